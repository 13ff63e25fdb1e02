#include "enginelink/engineconnection.h"

#include "shell/consolesettings.h"
#include "shell/datedisplay.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"
#include "enginelink/clientsocket.h"
#include "enginelink/enginelinkhost.h"
#include "wire/fieldreader.h"
#include "enginelink/keepalivewatchdog.h"
#include "enginelink/logindlg.h"
#include "enginelink/portmanagerclient.h"
#include "enginelink/registration.h"
#include "enginelink/selectsystemdlg.h"
#include "enginelink/upsdatamodel.h"
#include "platform/net/socketerror.h"
#include "platform/system/decimal.h"
#include "platform/system/systeminfo.h"
#include "wire/fieldreader.h"

#include <QApplication>
#include <QTimer>

namespace {

constexpr const char* kCaption = "Gridwarden";
constexpr const char* kSelectAnother = "You will need to select another system to continue.";

int sendText(const QString& message)
{
    const QByteArray bytes = message.toLatin1();
    return enginelink::sendRequest(std::string_view(bytes.constData(), size_t(bytes.size())));
}

int sendCode(int code)
{
    return sendText(QString::number(code));
}

// The wait cursor while an operation runs.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

EngineConnection::EngineConnection(EngineLinkHost& host, UpsDataModel& model,
                                   ConsoleSettings& settings, Timing timing, QObject* parent)
    : QObject(parent), m_host(host), m_model(model), m_settings(settings), m_timing(timing)
{
    UpsDataModel::Presentation presentation;
    presentation.translate = [](const QString& text) { return Translate(text); };
    presentation.showDate = [](const QString& compact) {
        return DateDisplay::compactToShown(compact, session().display.dateFormat);
    };
    m_model.setPresentation(presentation);
    registerHandlers();
    enginelink::setEngineMessageHandler(this);
}

EngineConnection::~EngineConnection()
{
    if (enginelink::engineMessageHandler() == this)
        enginelink::setEngineMessageHandler(nullptr);
    if (m_socket) {
        CClientSocket::setCurrent(nullptr);
        delete m_socket;
    }
}

CSelectSystemDlg* EngineConnection::selectSystemDialog() const
{
    return m_selectSystemDlg;
}

void EngineConnection::setSelectSystemDialog(CSelectSystemDlg* dialog)
{
    m_selectSystemDlg = dialog;
}

void EngineConnection::setLogInDialog(CLogInDlg* dialog)
{
    m_logInDlg = dialog;
}

bool EngineConnection::isConnected() const
{
    return m_socket != nullptr;
}

bool EngineConnection::connectTo(const QString& system, int port)
{
    WaitCursor wait;
    if (m_socket)
        disconnect(true);

    auto createSocket = [this]() -> CClientSocket* {
        auto* socket = new CClientSocket(m_timing.connectTimeoutMs);
        if (socket->create())
            return socket;
        const int error = socket->error();
        delete socket;
        if (error == platform::sockerr::FamilyNotSupported) {
            session().socketMode = 0;
            enginelink::setSocketMode(false);
        } else {
            GwMessageBox::show(
                QString::asprintf("%s - %d", qUtf8Printable(Translate("Create socket failed")),
                                  error),
                m_host.dialogParent(), kCaption, GwMessageBox::Ok | GwMessageBox::SystemModal);
        }
        return nullptr;
    };

    CClientSocket* socket = createSocket();
    if (!socket)
        return false;
    int usedPort = port;
    bool connected = port > 0 && port <= 65535 && socket->connectTo(system, quint16(port));
    int error = socket->error();
    if (!connected) {
        PortManagerClient portManager([] { return 1; },
                                      {m_timing.portManagerRounds, m_timing.portManagerPeriodMs});
        int found = 0;
        if (portManager.lookUp(system, 0, PortManagerClient::kEngineService, &found) && found > 0 &&
            found <= 65535) {
            // A socket whose connect failed is not used again.
            if (port != 0) {
                delete socket;
                socket = createSocket();
                if (!socket)
                    return false;
            }
            connected = socket->connectTo(system, quint16(found));
            error = socket->error();
            usedPort = found;
        } else if (port == 0) {
            error = portManager.socketError();
        }
    }
    if (connected) {
        m_socket = socket;
        CClientSocket::setCurrent(socket);
        session().setCurrentSystemName(system);
        session().connectPort = usedPort;
        // A new engine has log-in security until it says otherwise.
        session().loginEnabled = 1;
        m_settings.saveLastSystem(system, port);
        sendRegistration();
        m_host.refreshCaption();
        return true;
    }

    delete socket;
    if (error == platform::sockerr::HostUnreachable ||
        (error == platform::sockerr::InvalidArgument && system == platform::computerName())) {
        session().socketMode = 0;
        enginelink::setSocketMode(false);
        return false;
    }
    m_host.destroySplash();
    m_host.bringToFront();
    GwMessageBox::show(
        QString::asprintf(
            "%s (%s, %u)  %s",
            qUtf8Printable(Translate("Failed to connect with specified server and port")),
            qUtf8Printable(system), unsigned(port), qUtf8Printable(Translate(kSelectAnother))),
        m_host.dialogParent(), kCaption, GwMessageBox::Ok | GwMessageBox::SystemModal);
    return false;
}

void EngineConnection::disconnect(bool goodbye)
{
    if (!m_socket) {
        m_host.refreshCaption();
        return;
    }
    if (goodbye)
        sendCode(103);
    // Without a link there is nothing to watch until the next registration.
    if (m_watchdog)
        m_watchdog->setEnabled(false);
    session().setCommunicationLost(true);
    m_host.refreshStatusBar();
    CClientSocket::setCurrent(nullptr);
    // The socket may be the one whose data is being dispatched right now.
    m_socket->deleteLater();
    m_socket = nullptr;
    m_host.refreshCaption();
}

bool EngineConnection::firstConnection()
{
    if (!session().socketMode)
        return openSharedMemoryLink();
    const bool connected = connectTo(session().currentSystemName(), session().connectPort);
    if (!session().socketMode)
        return openSharedMemoryLink();
    if (connected) {
        session().setCommunicationLost(false);
        return true;
    }
    m_host.destroySplash();
    session().setCommunicationLost(true);
    if (!selectSystem()) {
        m_host.endMainWindow(2);
        return false;
    }
    return true;
}

bool EngineConnection::openSharedMemoryLink()
{
    // This build has no shared-memory carrier: both blocks count as not found (2).
    constexpr int kNotFound = 2;
    session().setCommunicationLost(true);
    GwMessageBox::show(
        QString::asprintf("%s  S=%d C=%d",
                          qUtf8Printable(Translate("Connection to Gridwarden UPS Engine failed.")),
                          kNotFound, kNotFound),
        m_host.dialogParent(), kCaption, GwMessageBox::Ok | GwMessageBox::SystemModal);
    m_host.endMainWindow(2);
    return false;
}

void EngineConnection::sendRegistration()
{
    sendText(
        Registration::registerMessage(session().currentSystemName(), platform::computerName()));
}

bool EngineConnection::registrationTimerExpired()
{
    if (session().registered || session().registrationRetries != 0)
        return false;
    session().registrationRetries = Registration::kStopRetrying;
    m_host.refreshCaption();
    return true;
}

void EngineConnection::dataArrived()
{
    if (m_watchdog)
        m_watchdog->dataArrived();
}

wire::Flow EngineConnection::handleMessage(int code, std::string_view rest)
{
    return m_dispatcher.dispatch(code, rest) == MessageDispatcher::StopBatch ? wire::Flow::Stop
                                                                             : wire::Flow::Continue;
}

void EngineConnection::registerHandlers()
{
    using Outcome = MessageDispatcher::Outcome;
    auto modelHandler = [this](auto apply) {
        return [this, apply](std::string_view rest) {
            applyModelChanges(apply(rest));
            return MessageDispatcher::Continue;
        };
    };
    m_dispatcher.setHandler(101, [this](std::string_view rest) { return onRegistered(rest); });
    m_dispatcher.setHandler(102, [this](std::string_view rest) { return onRefused(rest); });
    m_dispatcher.setHandler(103, [this](std::string_view) { return onEngineExit(); });
    m_dispatcher.setHandler(105, [this](std::string_view rest) { return onLogInAccepted(rest); });
    m_dispatcher.setHandler(106, [this](std::string_view) { return onLogInRefused(); });
    m_dispatcher.setHandler(204, modelHandler([this](std::string_view rest) {
                                return m_model.applyDefinitions(rest, session().engineLevel);
                            }));
    m_dispatcher.setHandler(
        201, modelHandler([this](std::string_view rest) { return m_model.applyValues(rest); }));
    m_dispatcher.setHandler(
        203, modelHandler([this](std::string_view rest) { return m_model.applyRanges(rest); }));
    m_dispatcher.setHandler(
        207, modelHandler([this](std::string_view rest) { return m_model.applyBatteryAge(rest); }));
    m_dispatcher.setHandler(
        301, modelHandler([this](std::string_view rest) { return m_model.applyStatus(rest); }));
    m_dispatcher.setHandler(
        311, modelHandler([this](std::string_view rest) { return m_model.applyDriverInfo(rest); }));
    m_dispatcher.setHandler(
        317, modelHandler([this](std::string_view rest) { return m_model.applyManufacturer(rest); }));
    m_dispatcher.setHandler(313, [this](std::string_view rest) {
        if (m_model.applyContacts(rest))
            m_host.contactsChanged();
        return Outcome::Continue;
    });
    auto logging = [](std::string_view rest) {
        // The network alert log server is the text after the fourth ",".
        wire::FieldReader reader(rest);
        for (int i = 0; i < 4; ++i) {
            if (!reader.field())
                return Outcome::Continue;
        }
        session().alertLogServerName = wire::text(reader.remainder());
        return Outcome::Continue;
    };
    m_dispatcher.setHandler(151, logging);
    m_dispatcher.setHandler(152, logging);
    m_dispatcher.setHandler(650, [this](std::string_view rest) {
        if (const std::optional<BroadcastMessage> b = parseBroadcast(rest)) {
            GwMessageBox::show(
                QString::asprintf("%s \n%s:\n\n%s",
                                  qUtf8Printable(Translate("Message received from Gridwarden on")),
                                  qUtf8Printable(b->sender), qUtf8Printable(Translate(b->text))),
                nullptr,
                QString::asprintf("%s %s", kCaption,
                                  qUtf8Printable(Translate("Broadcast Message"))),
                GwMessageBox::Ok | GwMessageBox::IconExclamation);
        }
        return Outcome::Continue;
    });
}

void EngineConnection::applyModelChanges(const ModelChanges& changes)
{
    for (int variable : changes.variables)
        m_host.variableChanged(variable);
    if (changes.upsNameChanged)
        m_host.refreshCaption();
    if (changes.upsTypeChanged)
        m_host.upsTypeChanged();
    if (changes.metersChanged)
        m_host.metersChanged();
    if (changes.statusChanged)
        m_host.refreshStatusBar();
    if (changes.summaryChanged)
        m_host.summaryChanged();
    if (changes.requestRangesOf >= 0)
        sendText(QStringLiteral("202,%1").arg(changes.requestRangesOf));
}

MessageDispatcher::Outcome EngineConnection::onRegistered(std::string_view rest)
{
    SessionState& s = session();
    s.monitorOnly = 0;
    s.registrationRetries = 0;
    s.registered = 1;
    m_host.refreshCaption();
    const Registration::Reply reply = Registration::parseAccepted(rest);
    if (!reply.hasFields) {
        m_host.destroySplash();
        return MessageDispatcher::StopBatch;
    }
    if (reply.major < Registration::kConsoleMajor)
        m_host.destroySplash();
    if (Registration::versionRefused(reply.major, reply.minor)) {
        GwMessageBox::show(QString::asprintf("%s %d.%d cannot connect to Engine %d.%d", kCaption,
                                             Registration::kConsoleMajor,
                                             Registration::kConsoleMinor, reply.major, reply.minor),
                           m_host.dialogParent(), kCaption,
                           GwMessageBox::Ok | GwMessageBox::SystemModal);
        return MessageDispatcher::StopBatch;
    }
    s.monitorOnly = reply.monitorOnly;
    const int level = Registration::engineLevel(reply.major, reply.minor);
    if (level != s.engineLevel) {
        s.engineLevel = level;
        m_host.engineLevelChanged();
    }
    m_host.refreshCaption();
    m_model.clearNewAlarms();
    s.globallyEnabledActionKinds =
        (s.globallyEnabledActionKinds & 0xFFFF0000u) | Registration::kAllActionKinds;
    s.availableActionKinds =
        (s.availableActionKinds & 0xFFFF0000u) |
        (s.monitorOnly ? Registration::kMonitorOnlyActionKinds : Registration::kAllActionKinds);
    for (int code : Registration::initialRequests(level, s.socketMode))
        sendCode(code);
    m_host.refreshStatusBar();
    if (!m_watchdog) {
        m_watchdog = std::make_unique<KeepAliveWatchdog>(
            [] { sendCode(190); }, [this] { serverLost(true); }, m_timing.keepAlivePeriodMs,
            m_timing.keepAliveLimit);
    } else {
        m_watchdog->dataArrived();
        m_watchdog->setEnabled(true);
    }
    m_host.rearmSplash(1500);
    return MessageDispatcher::Continue;
}

MessageDispatcher::Outcome EngineConnection::onRefused(std::string_view rest)
{
    SessionState& s = session();
    s.registered = 0;
    const int reason = platform::leadingInt(rest);
    if (reason == 100 || reason == 102) {
        showRefusal(reason);
    } else if (s.registrationRetries < Registration::kMaxRetries) {
        // The retry runs from the event loop, outside the dispatch of this batch, since
        // it replaces the socket whose data is being dispatched.
        QTimer::singleShot(m_timing.registrationRetryDelayMs, this,
                           &EngineConnection::retryRegistration);
    } else if (s.registrationRetries == Registration::kMaxRetries) {
        showRefusal(reason);
    }
    return MessageDispatcher::StopBatch;
}

void EngineConnection::retryRegistration()
{
    SessionState& s = session();
    if (s.registered || s.registrationRetries >= Registration::kMaxRetries)
        return;
    ++s.registrationRetries;
    if (s.socketMode)
        connectTo(s.currentSystemName(), s.connectPort);
    else
        sendRegistration();
    m_host.refreshCaption();
}

void EngineConnection::showRefusal(int reason)
{
    m_host.destroySplash();
    session().setCommunicationLost(true);
    m_host.refreshStatusBar();
    const QString text = Translate(Registration::refusalText(reason)) + QStringLiteral("\n\n") +
                         Translate(kSelectAnother);
    if (session().socketMode)
        disconnect(true);
    GwMessageBox::show(text, m_host.dialogParent(), kCaption,
                       GwMessageBox::Ok | GwMessageBox::SystemModal);
    if (!selectSystem())
        m_host.exitConsole();
}

MessageDispatcher::Outcome EngineConnection::onEngineExit()
{
    return serverLost(false) ? MessageDispatcher::Continue : MessageDispatcher::StopBatch;
}

bool EngineConnection::serverLost(bool notResponding)
{
    disconnect(false);
    session().setCommunicationLost(true);
    m_host.refreshStatusBar();
    m_host.closeAllToolDialogs();
    if (!session().socketMode) {
        GwMessageBox::show(
            Translate(notResponding ? "The server is not responding" : "The server has exited") +
                QStringLiteral(" - ") + session().currentSystemName(),
            m_host.dialogParent(), kCaption,
            GwMessageBox::Ok | GwMessageBox::IconExclamation | GwMessageBox::SystemModal);
        m_host.exitConsole();
        return false;
    }
    const QString text = Translate(
        notResponding
            ? "The server is not responding.  You will need to select another system to continue"
            : "The server has exited.  You will need to select another system to continue");
    if (m_selectSystemDlg) {
        GwMessageBox::show(text, m_host.dialogParent(), kCaption,
                           GwMessageBox::Ok | GwMessageBox::SystemModal);
        return true;
    }
    if (!selectSystem(text)) {
        m_host.exitConsole();
        return false;
    }
    return true;
}

bool EngineConnection::selectSystem(const QString& message)
{
    CSelectSystemDlg dialog(*this, m_settings, m_host, message, m_host.dialogParent());
    return dialog.exec() == QDialog::Accepted;
}

void EngineConnection::sendLogIn(const QString& name, const QString& password)
{
    const QByteArray message =
        "104," + Registration::encodeCredentials(name.toLatin1() + ',' + password.toLatin1());
    enginelink::sendRequest(std::string_view(message.constData(), size_t(message.size())));
}

int EngineConnection::logIn(const QString& message)
{
    int result = CLogInDlg::run(*this, message, m_host.dialogParent());
    if (result == CLogInDlg::kRefused)
        result = CLogInDlg::run(
            *this, Translate("Your attempt to log in was unsuccessful, please try again"),
            m_host.dialogParent());
    return result;
}

void EngineConnection::logOut()
{
    const int answer = GwMessageBox::show(
        QStringLiteral("Are you sure you want to log out?"), m_host.dialogParent(), kCaption,
        GwMessageBox::YesNo | GwMessageBox::IconQuestion | GwMessageBox::SystemModal);
    if (answer == GwMessageBox::IdYes)
        logOutSilently();
}

void EngineConnection::logOutSilently()
{
    session().loggedIn = 0;
    if (session().socketMode)
        sendCode(107);
    m_host.logInStateChanged();
    m_host.refreshStatusBar();
}

MessageDispatcher::Outcome EngineConnection::onLogInAccepted(std::string_view rest)
{
    session().loggedIn = 1;
    // An engine without log-in security answers "0".
    session().loginEnabled = rest != "0";
    m_host.logInStateChanged();
    closeLogInDialog(QDialog::Accepted);
    m_host.refreshStatusBar();
    return MessageDispatcher::Continue;
}

MessageDispatcher::Outcome EngineConnection::onLogInRefused()
{
    session().loggedIn = 0;
    m_host.logInStateChanged();
    if (m_logInDlg)
        m_logInDlg->refused(Translate("Your attempt to log in was unsuccessful, please try again"));
    m_host.refreshStatusBar();
    return MessageDispatcher::Continue;
}

void EngineConnection::closeLogInDialog(int result)
{
    if (m_logInDlg)
        m_logInDlg->done(result);
}
