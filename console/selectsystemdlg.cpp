/*
 * Lets the operator pick a system and starts the engine connection to it. The constructor turns
 * the keep-alive watchdog off for the dialog's life, and the destructor turns it back on only if
 * it was on before. OK trims the name and calls connectTo; setConnecting then greys OK and the
 * list and shows the wait cursor until connectFinished arrives. A Connected outcome accepts the
 * dialog. Cancel aborts a pending connection and, when nothing is connected, asks whether to exit.
 */
#include "console/selectsystemdlg.h"

#include "console/consoleapp.h"
#include "enginelink/keepalivewatchdog.h"
#include "platform/system/systeminfo.h"
#include "shell/consolesettings.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"
#include "shell/translatewindow.h"
#include "ui_selectsystemdlg.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

namespace {
// One editor shared by every Select System dialog in the process; it stays empty until
// setSystemListEditor installs one.
std::function<QString(QWidget*, const QString&)>& systemListEditor()
{
    static std::function<QString(QWidget*, const QString&)> editor;
    return editor;
}
} // namespace

void CSelectSystemDlg::setSystemListEditor(std::function<QString(QWidget*, const QString&)> editor)
{
    systemListEditor() = std::move(editor);
}

CSelectSystemDlg::CSelectSystemDlg(EngineConnection& link, ConsoleSettings& settings,
                                   const QString& message, QWidget* parent)
    : QDialog(parent), m_link(link), m_settings(settings)
{
    // The watchdog stays off while the dialog is open; its earlier state is saved so that the
    // destructor can restore it.
    if (KeepAliveWatchdog* watchdog = m_link.watchdog()) {
        m_watchdogWasEnabled = watchdog->isEnabled();
        watchdog->setEnabled(false);
    }
    // The message box runs before the dialog is built. It is parented to the caller's window and
    // titled with the current system's name.
    if (!message.isEmpty()) {
        GwMessageBox::show(
            message, parent, QStringLiteral("Gridwarden - ") + session().currentSystemName(),
            GwMessageBox::Ok | GwMessageBox::IconExclamation | GwMessageBox::SystemModal);
    }
    qCInfo(lcConsole) << "Select System dialog open";
    Ui::CSelectSystemDlg ui;
    ui.setupUi(this);
    m_systems = controlById<QComboBox>(this, 1088);
    TranslateWindow(this, true);
    fillSystems(session().currentSystemName());
    connect(controlById<QPushButton>(this, 1), &QPushButton::clicked, this,
            [this] { chooseSystem(m_systems->currentText()); });
    connect(controlById<QPushButton>(this, 2), &QPushButton::clicked, this, [this] { cancel(); });
    connect(controlById<QPushButton>(this, 1057), &QPushButton::clicked, this,
            &CSelectSystemDlg::editSystemList);
    connect(&m_link, &EngineConnection::connectFinished, this,
            [this](EngineConnection::ConnectOutcome outcome) { onConnectFinished(outcome); });
}

CSelectSystemDlg::~CSelectSystemDlg()
{
    // Pops the wait cursor if the dialog is destroyed while still connecting.
    setConnecting(false);
    // A registration made meanwhile has armed the watchdog already; that stays.
    if (KeepAliveWatchdog* watchdog = m_link.watchdog(); watchdog && m_watchdogWasEnabled)
        watchdog->setEnabled(true);
}

void CSelectSystemDlg::fillSystems(const QString& select)
{
    m_systems->clear();
    m_systems->addItems(
        m_settings.selectableSystems(session().currentSystemName(), platform::computerName()));
    // A name that is not in the list goes into the edit text, so the current system, or the text
    // the editor returned, is still shown.
    const int at = m_systems->findText(select);
    if (at >= 0)
        m_systems->setCurrentIndex(at);
    else
        m_systems->setEditText(select);
}

void CSelectSystemDlg::editSystemList()
{
    if (!systemListEditor())
        return; // the system list dialog is not part of this build
    fillSystems(systemListEditor()(this, m_systems->currentText()));
}

bool CSelectSystemDlg::chooseSystem(QString name)
{
    // Only leading spaces and tabs are stripped; for example, " \tnode" becomes "node", while
    // trailing blanks stay.
    while (name.startsWith(QLatin1Char(' ')) || name.startsWith(QLatin1Char('\t')))
        name.remove(0, 1);
    if (name.isEmpty()) {
        GwMessageBox::show(QStringLiteral("Please specify a system with which to connect"), this,
                           QStringLiteral("Gridwarden"),
                           GwMessageBox::Ok | GwMessageBox::SystemModal);
        m_systems->setFocus();
        return false;
    }
    // The operator's choice wins over a connection still being made.
    m_link.cancelConnect();
    m_link.logOutSilently();
    // When connectTo fails, false is returned and the controls stay enabled.
    if (!m_link.connectTo(name, m_settings.connectPortOf(name)))
        return false;
    setConnecting(true);
    return true;
}

void CSelectSystemDlg::setConnecting(bool connecting)
{
    // The early return keeps cursor pushes and restores paired, since each setOverrideCursor needs
    // exactly one restoreOverrideCursor.
    if (m_connecting == connecting)
        return;
    m_connecting = connecting;
    controlById<QPushButton>(this, 1)->setEnabled(!connecting);
    m_systems->setEnabled(!connecting);
    if (connecting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void CSelectSystemDlg::onConnectFinished(EngineConnection::ConnectOutcome outcome)
{
    // Results that arrive when this dialog has no connection under way, such as after Cancel, are
    // ignored.
    if (!m_connecting)
        return;
    setConnecting(false);
    if (outcome == EngineConnection::ConnectOutcome::Connected) {
        session().setCommunicationLost(false);
        accept();
        return;
    }
    // On failure the dialog stays open, with OK and the list enabled again.
    controlById<QPushButton>(this, 2)->setFocus();
}

bool CSelectSystemDlg::cancel()
{
    if (m_connecting) {
        m_link.cancelConnect();
        setConnecting(false);
    }
    // Without a connection the operator is asked whether to leave; No keeps the dialog open and
    // returns false.
    if (!m_link.isConnected()) {
        QString question =
            Translate("You are not connected with any systems. Do you wish to exit %s?");
        // %s is replaced after translation, so translated texts keep the placeholder.
        question.replace(QLatin1String("%s"), QLatin1String("Gridwarden"));
        const int answer = GwMessageBox::show(
            question, this, QStringLiteral(GW_TEXT("Gridwarden System Exit")),
            GwMessageBox::YesNo | GwMessageBox::IconQuestion | GwMessageBox::SystemModal);
        if (answer == GwMessageBox::IdNo)
            return false;
    }
    QDialog::reject();
    return true;
}
