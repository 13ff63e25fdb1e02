#include "console/maindlg.h"

#include "console/consoleapp.h"
#include "console/shell/languagetable.h"
#include "console/shell/sessionstate.h"
#include "console/shell/translatewindow.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

CMainDlg::CMainDlg(ConsoleApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setWindowTitle(QStringLiteral("Gridwarden"));
    setMinimumSize(480, 240);
    auto* layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_status->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_status);
}

void CMainDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_initialised) {
        m_initialised = true;
        // Initialise once the window is up, as a dialog's initialisation runs.
        QTimer::singleShot(0, this, &CMainDlg::initialise);
    }
}

void CMainDlg::initialise() {
    m_app.readConsoleSettings();
    m_app.readDriver();
    m_app.createSplash(5000);
    setWindowTitle(QStringLiteral("Gridwarden"));
    TranslateWindow(this, true);
    m_app.makeFirstConnection();
    refreshCaption();
}

void CMainDlg::refreshCaption() {
    QString base = windowTitle();
    base = base.left(base.indexOf(QLatin1String(" - ")));
    const QString system = session().currentSystemName();
    setWindowTitle(system.isEmpty() ? base : base + QLatin1String(" - ") + system);
    m_status->setText(
        Translate("System") + QLatin1String(": ") + system +
        (session().connectPort
             ? QStringLiteral("  (%1 %2)").arg(Translate("port")).arg(session().connectPort)
             : QString()));
}
