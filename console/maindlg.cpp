#include "console/maindlg.h"

#include "console/consoleapp.h"
#include "console/shell/captionrule.h"
#include "console/shell/languagetable.h"
#include "console/shell/sessionstate.h"
#include "console/shell/translatewindow.h"
#include "enginelink/engineconnection.h"
#include "enginelink/upsdatamodel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

CMainDlg::CMainDlg(ConsoleApp& app, QWidget* parent) : QDialog(parent), m_app(app)
{
    setWindowTitle(QStringLiteral("Gridwarden"));
    resize(560, 420);
    auto* layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    layout->addWidget(m_status);
    m_variables = new QListWidget(this);
    layout->addWidget(m_variables, 1);
    auto* buttons = new QHBoxLayout;
    auto* select = new QPushButton(QStringLiteral("&Select System..."), this);
    m_logIn = new QPushButton(QStringLiteral("Log &In..."), this);
    m_logOut = new QPushButton(QStringLiteral("Log &Out"), this);
    buttons->addWidget(select);
    buttons->addStretch();
    buttons->addWidget(m_logIn);
    buttons->addWidget(m_logOut);
    layout->addLayout(buttons);
    connect(select, &QPushButton::clicked, this, [this] { m_app.connection().selectSystem(); });
    connect(m_logIn, &QPushButton::clicked, this, [this] { m_app.connection().logIn(); });
    connect(m_logOut, &QPushButton::clicked, this, [this] { m_app.connection().logOut(); });
    connect(&session(), &SessionState::communicationLostSet, this, [this] { refreshStatusBar(); });
}

void CMainDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_initialised) {
        m_initialised = true;
        // Initialise once the window is up, as a dialog's initialisation runs.
        QTimer::singleShot(0, this, &CMainDlg::initialise);
    }
}

void CMainDlg::initialise()
{
    m_app.readConsoleSettings();
    logInStateChanged();
    m_app.readDriver();
    m_app.createSplash(5000);
    setWindowTitle(QStringLiteral("Gridwarden"));
    TranslateWindow(this, true);
    m_app.makeFirstConnection();
    refreshCaption();
    refreshStatusBar();
}

void CMainDlg::refreshCaption()
{
    const SessionState& s = session();
    CaptionFacts facts;
    facts.upsName = upsData().identity.upsName;
    facts.systemName = s.currentSystemName();
    facts.socketMode = s.socketMode;
    facts.connected = m_app.connection().isConnected();
    facts.registered = s.registered;
    facts.registrationRetries = s.registrationRetries;
    facts.monitorOnly = s.monitorOnly;
    setWindowTitle(captionFor(windowTitle(), facts));
}

void CMainDlg::refreshStatusBar()
{
    const SessionState& s = session();
    const UpsStatus& status = upsData().status;
    QStringList parts;
    if (s.communicationLost() || !s.registered) {
        parts << Translate("Server communication lost");
    } else {
        if (s.loginEnabled)
            parts << Translate(s.loggedIn ? "Logged in" : "Logged out");
        if (status.upsCommunicationLost)
            parts << Translate("UPS communication lost");
        else
            parts << Translate(status.onBattery ? "UPS is on battery" : "UPS is on utility power");
        if (status.shutdownPending())
            parts << Translate("shutdown in: ") + status.shutdownText;
    }
    m_status->setText(parts.join(QStringLiteral("  |  ")));
}

void CMainDlg::logInStateChanged()
{
    const SessionState& s = session();
    m_logIn->setEnabled(s.loginEnabled && !s.loggedIn);
    m_logOut->setEnabled(s.loginEnabled && s.loggedIn);
}

void CMainDlg::destroySplash()
{
    m_app.destroySplash();
}

void CMainDlg::rearmSplash(int milliseconds)
{
    m_app.armSplash(milliseconds);
}

void CMainDlg::bringToFront()
{
    m_app.activateConsole();
}

void CMainDlg::closeAllToolDialogs()
{
    m_app.closeAllToolDialogs();
}

void CMainDlg::exitConsole()
{
    m_app.closeConsole();
}

void CMainDlg::variableChanged(int variable)
{
    const QList<UpsVariable>& variables = upsData().variables();
    if (variable < 0 || variable >= variables.size())
        return;
    while (m_variables->count() < variables.size())
        m_variables->addItem(QString());
    while (m_variables->count() > variables.size())
        delete m_variables->takeItem(m_variables->count() - 1);
    const UpsVariable& v = variables[variable];
    const bool showUnits = v.kind != UpsVariable::Choice && v.kind != UpsVariable::Date;
    m_variables->item(variable)->setText(v.displayName + QStringLiteral(":  ") + v.valueText +
                                         (showUnits && !v.unitsOrChoices.isEmpty()
                                              ? QLatin1Char(' ') + v.unitsOrChoices
                                              : QString()));
}
