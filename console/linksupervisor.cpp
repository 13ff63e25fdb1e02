/*
 * Turns the engine link's reports into what the operator sees and chooses: connection outcomes,
 * losses, refusals, broadcasts and splash timing. Every link signal but splashTimeChanged is
 * connected queued, so each handler runs after the link's own code has returned. firstConnection
 * or switchSystem records in m_afterConnect what the next connectFinished report should lead to,
 * and that report uses the record up; a failure then opens Select System, and cancelling it ends
 * the main window or the console. The m_open flags, one per Kind, keep a second box of a kind from
 * opening while one is shown, and m_selectSystem marks a Select System dialog in progress.
 */
#include "console/linksupervisor.h"

#include "console/consoleapp.h"
#include "console/selectsystemdlg.h"
#include "enginelink/registration.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"

#include <QDialog>

#include <utility>

namespace {

// Caption of every box shown here; broadcast boxes add a translated suffix to it.
constexpr const char* kCaption = "Gridwarden";
// English text, translated where it is used, that ends the failure and refusal messages.
constexpr const char* kSelectAnother = "You will need to select another system to continue.";

} // namespace

LinkSupervisor::LinkSupervisor(EngineConnection& link, ConsoleSettings& settings, Host& host,
                               QObject* parent)
    : QObject(parent), m_link(link), m_settings(settings), m_host(host)
{
    // Queued: each report is taken up after the link's handler has returned.
    connect(&link, &EngineConnection::connectFinished, this, &LinkSupervisor::onConnectFinished,
            Qt::QueuedConnection);
    connect(&link, &EngineConnection::lost, this, &LinkSupervisor::onLost, Qt::QueuedConnection);
    connect(&link, &EngineConnection::registrationRefused, this,
            &LinkSupervisor::onRegistrationRefused, Qt::QueuedConnection);
    connect(&link, &EngineConnection::versionRefused, this, &LinkSupervisor::onVersionRefused,
            Qt::QueuedConnection);
    connect(&link, &EngineConnection::broadcastReceived, this, &LinkSupervisor::onBroadcast,
            Qt::QueuedConnection);
    // Unlike the others this connection uses the default type, so with both objects in one thread
    // the splash is armed or removed from inside the link's own handler.
    connect(&link, &EngineConnection::splashTimeChanged, this,
            &LinkSupervisor::onSplashTimeChanged);
    connect(
        &link, &EngineConnection::settingsNotSaved, this,
        [this] {
            // A console told at its start that it keeps nothing is not told again.
            if (!m_settings.isReadOnly())
                tell(SettingsFailure, Translate("Error: Settings update failed"),
                     GwMessageBox::Ok | GwMessageBox::SystemModal);
        },
        Qt::QueuedConnection);
}

LinkSupervisor::~LinkSupervisor()
{
    // Broadcast boxes are shown without a parent, so the ones still open are deleted here; entries
    // whose box is already gone hold null, and deleting null does nothing.
    for (const QPointer<QDialog>& box : std::as_const(m_broadcasts))
        delete box.data();
}

CSelectSystemDlg* LinkSupervisor::selectSystemDialog() const
{
    return m_selectSystem;
}

int LinkSupervisor::openBroadcastBoxes() const
{
    // A QPointer turns null when its box is destroyed, and such entries stay in the list until the
    // next broadcast prunes them, so they are subtracted: five entries with two nulls give 3.
    return int(m_broadcasts.size() - m_broadcasts.count(nullptr));
}

void LinkSupervisor::firstConnection()
{
    // Without socket mode there is no network connection to make: the shared-memory link is opened
    // at once and no outcome is awaited.
    if (!session().socketMode) {
        openSharedMemory();
        return;
    }
    // Set before connectTo so the queued outcome report finds it; when connectTo refuses, the mark
    // is cleared so a later outcome is not taken for this request.
    m_afterConnect = AfterConnect::FirstConnection;
    if (!m_link.connectTo(session().currentSystemName(), session().connectPort))
        m_afterConnect = AfterConnect::Nothing;
}

bool LinkSupervisor::maySwitch() const
{
    // While the operator is told of a failed connection or chooses a system, requests
    // from elsewhere wait their turn: they are refused.
    using State = EngineConnection::State;
    return !m_selectSystem && !m_open[ConnectFailure] && m_link.state() != State::Connecting &&
           m_link.state() != State::AskingPortManager;
}

bool LinkSupervisor::switchSystem(const QString& system, int port)
{
    // connectTo is not called at all when switching is refused; setting the mark after it is
    // enough because the outcome arrives queued, after this returns.
    if (!maySwitch() || !m_link.connectTo(system, port))
        return false;
    m_afterConnect = AfterConnect::SwitchSystem;
    return true;
}

void LinkSupervisor::tell(Kind kind, const QString& text, unsigned flags)
{
    // When a box of this kind is open the new text is dropped, and only its first 200 characters
    // reach the log.
    if (m_open[kind]) {
        qCInfo(lcConsole) << "not shown, one like it is open:" << text.left(200);
        return;
    }
    // The flag stays set for as long as GwMessageBox::show runs, so a report of the same kind
    // handled before it returns is only logged.
    m_open[kind] = true;
    GwMessageBox::show(text, m_host.dialogParent(), QString::fromLatin1(kCaption), flags);
    m_open[kind] = false;
}

void LinkSupervisor::onConnectFinished(EngineConnection::ConnectOutcome outcome,
                                       const QString& system, int askedPort, int error)
{
    using Outcome = EngineConnection::ConnectOutcome;
    // The mark is read and reset in one step, so each outcome uses up at most one pending request
    // and an outcome with no request behind it sees Nothing.
    const AfterConnect after = std::exchange(m_afterConnect, AfterConnect::Nothing);
    qCInfo(lcConsole) << "current system" << session().currentSystemName() << "port"
                      << session().connectPort
                      << (outcome == Outcome::Connected ? "connected" : "not connected");
    switch (outcome) {
    case Outcome::Connected:
        // An outcome with no pending request leaves the communication-lost flag as it is.
        if (after != AfterConnect::Nothing)
            session().setCommunicationLost(false);
        return;
    case Outcome::SharedMemory:
        // A system served over shared memory is opened that way only on the first connection;
        // after a switch nothing more is done.
        if (after == AfterConnect::FirstConnection)
            openSharedMemory();
        return;
    case Outcome::CreateFailed:
        // The error number follows the translated text, for example "Create socket failed - 10048"
        // in English.
        tell(ConnectFailure,
             QStringLiteral("%1 - %2").arg(Translate("Create socket failed")).arg(error),
             GwMessageBox::Ok | GwMessageBox::SystemModal);
        break;
    case Outcome::Failed:
        // The splash goes and the main window comes forward before the box is shown.
        m_host.destroySplash();
        m_host.bringToFront();
        // For system "ups1" and port 5000 the English text reads "Failed to connect with specified
        // server and port (ups1, 5000)  You will need to select another system to continue."
        tell(ConnectFailure,
             QStringLiteral("%1 (%2, %3)  %4")
                 .arg(Translate("Failed to connect with specified server and port"), system)
                 .arg(unsigned(askedPort))
                 .arg(Translate(kSelectAnother)),
             GwMessageBox::Ok | GwMessageBox::SystemModal);
        break;
    }
    // Failures with no pending request stop here, after their message; only the console's own
    // first connection or switch goes on to Select System.
    if (after == AfterConnect::Nothing)
        return;
    m_host.destroySplash();
    session().setCommunicationLost(true);
    // The failure has been told already, so no message is passed; giving up ends the main window
    // with 2 on the first connection and exits the console after a switch.
    offerAnotherSystem(QString(), after == AfterConnect::FirstConnection);
}

void LinkSupervisor::offerAnotherSystem(const QString& message, bool endMainWindowOnCancel)
{
    if (m_selectSystem) {
        // The operator is choosing already; the open dialog decides.
        if (!message.isEmpty())
            tell(Loss, message, GwMessageBox::Ok | GwMessageBox::SystemModal);
        return;
    }
    // True only when the dialog ended Accepted, that is, connected.
    if (selectSystem(message))
        return;
    if (endMainWindowOnCancel)
        m_host.endMainWindow(2);
    else
        m_host.exitConsole();
}

bool LinkSupervisor::selectSystem(const QString& message)
{
    // The same check as in offerAnotherSystem, because this method is also called directly.
    if (m_selectSystem) {
        if (!message.isEmpty())
            tell(Loss, message, GwMessageBox::Ok | GwMessageBox::SystemModal);
        return false;
    }
    // Open tool dialogs are closed first (each ends with result 5, as Host says) before the modal
    // dialog opens.
    m_host.closeAllToolDialogs();
    // The dialog lives on this stack frame; m_selectSystem points at it only while exec runs, so
    // maySwitch and later failures see the choice in progress, and it is cleared before the frame
    // ends.
    CSelectSystemDlg dialog(m_link, m_settings, message, m_host.dialogParent());
    m_selectSystem = &dialog;
    const bool connected = dialog.exec() == QDialog::Accepted;
    m_selectSystem = nullptr;
    return connected;
}

void LinkSupervisor::onLost(bool notResponding)
{
    m_host.closeAllToolDialogs();
    // In shared-memory mode there is no other system to pick: the loss is told with the system's
    // name and the console exits.
    if (!session().socketMode) {
        tell(Loss,
             Translate(notResponding ? "The server is not responding" : "The server has exited") +
                 QStringLiteral(" - ") + session().currentSystemName(),
             GwMessageBox::Ok | GwMessageBox::IconExclamation | GwMessageBox::SystemModal);
        m_host.exitConsole();
        return;
    }
    // In socket mode another system is offered; cancelling exits the console rather than only
    // ending the main window.
    offerAnotherSystem(Translate(notResponding
                                     ? "The server is not responding.  You will need to select "
                                       "another system to continue"
                                     : "The server has exited.  You will need to select another "
                                       "system to continue"),
                       false);
}

void LinkSupervisor::onRegistrationRefused(int reason)
{
    m_host.destroySplash();
    const QString text = Translate(Registration::refusalText(reason)) + QStringLiteral("\n\n") +
                         Translate(kSelectAnother);
    // Checked here instead of through tell because the flag must stay set across
    // offerAnotherSystem as well: a refusal reported while Select System runs from here is only
    // logged.
    if (m_open[Refusal]) {
        qCInfo(lcConsole) << "refusal not shown again:" << reason;
        return;
    }
    m_open[Refusal] = true;
    GwMessageBox::show(text, m_host.dialogParent(), QString::fromLatin1(kCaption),
                       GwMessageBox::Ok | GwMessageBox::SystemModal);
    offerAnotherSystem(QString(), false);
    m_open[Refusal] = false;
}

// With console constants 3 and 1 and an engine of 2.0, the text reads "Gridwarden 3.1 cannot
// connect to Engine 2.0".
void LinkSupervisor::onVersionRefused(int major, int minor)
{
    tell(VersionRefusal,
         QString::asprintf("%s %d.%d cannot connect to Engine %d.%d", kCaption,
                           Registration::kConsoleMajor, Registration::kConsoleMinor, major, minor),
         GwMessageBox::Ok | GwMessageBox::SystemModal);
}

void LinkSupervisor::onBroadcast(const QString& sender, const QString& text)
{
    // Boxes the operator has closed are null by now and are pruned first, so only open boxes count
    // toward the limit.
    m_broadcasts.removeAll(nullptr);
    // With five boxes open the oldest is closed and dropped before the new one, so after the
    // append at most kMaxBroadcastBoxes are tracked.
    while (m_broadcasts.size() >= kMaxBroadcastBoxes) {
        if (QDialog* oldest = m_broadcasts.takeFirst())
            oldest->close();
    }
    // Modeless and without a parent, so a broadcast neither blocks the console nor depends on
    // another window staying open.
    QDialog* box = GwMessageBox::showModeless(
        QStringLiteral("%1 \n%2:\n\n%3")
            .arg(Translate("Message received from Gridwarden on"), sender, Translate(text)),
        nullptr,
        QStringLiteral("%1 %2").arg(QLatin1String(kCaption), Translate("Broadcast Message")),
        GwMessageBox::Ok | GwMessageBox::IconExclamation);
    if (box)
        m_broadcasts.append(box);
}

void LinkSupervisor::onSplashTimeChanged(int milliseconds)
{
    // Zero or a negative time removes the splash; a positive one arms it for that many
    // milliseconds.
    if (milliseconds <= 0)
        m_host.destroySplash();
    else
        m_host.armSplash(milliseconds);
}

void LinkSupervisor::openSharedMemory()
{
    // The session is marked as communicating and the menu is notified before the open, so a
    // failure below only has to flip the flag back.
    session().setCommunicationLost(false);
    session().notify(SessionState::Menu);
    const SharedMemoryLink::Errors errors = m_link.openSharedMemory();
    if (errors.ok())
        return;
    session().setCommunicationLost(true);
    // The server and client error numbers of the link's result follow the translated text as S=
    // and C=.
    tell(Loss,
         QString::asprintf("%s  S=%d C=%d",
                           qUtf8Printable(Translate("Connection to Gridwarden UPS Engine failed.")),
                           errors.server, errors.client),
         GwMessageBox::Ok | GwMessageBox::SystemModal);
    // A failed shared-memory link ends the main window with 2, as a first connection given up
    // does.
    m_host.endMainWindow(2);
}
