/*
 * Runs the dialog for choosing a system. While open, it registers itself with the connection,
 * switches off the keep-alive watchdog and closes tool dialogs. It lists the systems the settings
 * offer. OK trims the name, logs out silently and connects with the port the settings give for
 * that name; the dialog is accepted only on success. Cancel, and reject (which routes to it), asks
 * before closing when no system is connected. One optional system list editor, stored in a
 * function-local static, is shared by every dialog.
 */
#include "enginelink/selectsystemdlg.h"

#include "shell/consolesettings.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"
#include "shell/translatewindow.h"
#include "enginelink/engineconnection.h"
#include "enginelink/enginelinkhost.h"
#include "enginelink/enginelog.h"
#include "enginelink/keepalivewatchdog.h"
#include "platform/system/systeminfo.h"
#include "ui_selectsystemdlg.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

namespace {
// Stays empty until setSystemListEditor is called; editSystemList checks for that before calling
// it.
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

CSelectSystemDlg::CSelectSystemDlg(EngineConnection& connection, ConsoleSettings& settings,
                                   EngineLinkHost& host, const QString& message, QWidget* parent)
    : QDialog(parent), m_connection(connection), m_settings(settings), m_host(host)
{
    // Remembers whether the watchdog was on, so the destructor turns back on only what this dialog
    // turned off. Without a watchdog the flag stays false.
    if (KeepAliveWatchdog* watchdog = m_connection.watchdog()) {
        m_watchdogWasEnabled = watchdog->isEnabled();
        watchdog->setEnabled(false);
    }
    m_host.closeAllToolDialogs();
    // The connection keeps this pointer until the destructor clears it.
    m_connection.setSelectSystemDialog(this);
    // The message is shown system-modal before the dialog's own controls are built.
    if (!message.isEmpty()) {
        GwMessageBox::show(
            message, parent, QStringLiteral("Gridwarden - ") + session().currentSystemName(),
            GwMessageBox::Ok | GwMessageBox::IconExclamation | GwMessageBox::SystemModal);
    }
    qCInfo(lcEngine) << "Select System dialog open";
    Ui::CSelectSystemDlg ui;
    ui.setupUi(this);
    // Controls are found by numeric id. The combo box must be found before fillSystems runs.
    // Button 1 calls chooseSystem, 2 calls cancel and 1057 calls editSystemList.
    m_systems = controlById<QComboBox>(this, 1088);
    TranslateWindow(this, true);
    fillSystems(session().currentSystemName());
    connect(controlById<QPushButton>(this, 1), &QPushButton::clicked, this,
            [this] { chooseSystem(m_systems->currentText()); });
    connect(controlById<QPushButton>(this, 2), &QPushButton::clicked, this, [this] { cancel(); });
    connect(controlById<QPushButton>(this, 1057), &QPushButton::clicked, this,
            &CSelectSystemDlg::editSystemList);
}

CSelectSystemDlg::~CSelectSystemDlg()
{
    // A registration made meanwhile has armed the watchdog already; that stays.
    if (KeepAliveWatchdog* watchdog = m_connection.watchdog(); watchdog && m_watchdogWasEnabled)
        watchdog->setEnabled(true);
    // Cleared here so the connection never holds a pointer to a destroyed dialog.
    m_connection.setSelectSystemDialog(nullptr);
}

void CSelectSystemDlg::fillSystems(const QString& select)
{
    m_systems->clear();
    m_systems->addItems(
        m_settings.selectableSystems(session().currentSystemName(), platform::computerName()));
    // A name that is not in the list is put in the edit field, so a typed name survives a refill.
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
    // The editor may have changed the list, so it is rebuilt and the text the editor returns is
    // selected.
    fillSystems(systemListEditor()(this, m_systems->currentText()));
}

bool CSelectSystemDlg::chooseSystem(QString name)
{
    // Only leading spaces and tabs go; "  \tPlant " becomes "Plant ", with the trailing space
    // kept.
    while (name.startsWith(QLatin1Char(' ')) || name.startsWith(QLatin1Char('\t')))
        name.remove(0, 1);
    if (name.isEmpty()) {
        GwMessageBox::show(QStringLiteral("Please specify a system with which to connect"), this,
                           QStringLiteral("Gridwarden"),
                           GwMessageBox::Ok | GwMessageBox::SystemModal);
        m_systems->setFocus();
        return false;
    }
    // The wait cursor is restored before either outcome returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The current session ends first, so the old link is closed before the new connect.
    m_connection.logOutSilently();
    const bool connected = m_connection.connectTo(name, m_settings.connectPortOf(name));
    m_host.refreshCaption();
    QApplication::restoreOverrideCursor();
    // On failure the dialog stays open and focus moves to Cancel.
    if (!connected) {
        controlById<QPushButton>(this, 2)->setFocus();
        return false;
    }
    session().setCommunicationLost(false);
    accept();
    return true;
}

bool CSelectSystemDlg::cancel()
{
    // When connected, Cancel closes without asking. Otherwise No keeps the dialog and returns
    // false, and Yes rejects it.
    if (!m_connection.isConnected()) {
        QString question =
            Translate("You are not connected with any systems. Do you wish to exit %s?");
        // The translated question keeps a "%s" placeholder, which is filled in by hand.
        question.replace(QLatin1String("%s"), QLatin1String("Gridwarden"));
        const int answer = GwMessageBox::show(
            question, this, QStringLiteral("Gridwarden System Exit"),
            GwMessageBox::YesNo | GwMessageBox::IconQuestion | GwMessageBox::SystemModal);
        if (answer == GwMessageBox::IdNo)
            return false;
    }
    QDialog::reject();
    return true;
}
