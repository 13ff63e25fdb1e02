/*
 * Implements the console's link to one engine, over a socket or over the local engine's shared
 * blocks. connectTo either opens a socket to a valid port or asks the port manager first. If a
 * direct port fails, the port manager is asked once; each attempt's outcome goes out through
 * connectFinished. Bytes from the socket, or from polling the shared block, go into m_received and
 * are cut into messages. The dispatcher routes these to the handlers set up in the constructor,
 * which update the model, the events and the shared session() state. Registration answers move the
 * state to Connected, arm the keep-alive watchdog or schedule retries through m_retryTimer.
 */
#include "enginelink/engineconnection.h"

#include "enginelink/clientsocket.h"
#include "enginelink/engineio.h"
#include "enginelink/enginelog.h"
#include "enginelink/keepalivewatchdog.h"
#include "enginelink/portmanagerclient.h"
#include "enginelink/registration.h"
#include "enginelink/upsdatamodel.h"
#include "platform/net/socketerror.h"
#include "platform/system/decimal.h"
#include "platform/system/systeminfo.h"
#include "shell/consolesettings.h"
#include "shell/datedisplay.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"
#include "wire/fieldreader.h"
#include "wire/wiremessage.h"

namespace {

// Ports 1 to 65535 are used as given. Anything else, 0 above all, sends connectTo to the port
// manager: connectTo(system, 5000) opens a socket at once, while connectTo(system, 0) asks first.
bool isTcpPort(int port)
{
    return port > 0 && port <= 65535;
}

// Gap between the end of one shared-block poll and the start of the next.
constexpr int kSharedBlockPollMs = 1000;
// How often the local engine writes to its block at the least.
constexpr qint64 kEngineSecondMs = 1000;

} // namespace

// Gives the model translation and the session's date format for what it shows, and wires the
// single-shot timers. Sets both handler tables before making this the process's current link, so
// enginelink::sendRequest reaches it.
EngineConnection::EngineConnection(UpsDataModel& model, ConsoleSettings& settings, Timing timing,
                                   QObject* parent)
    : QObject(parent), m_model(model), m_events(model), m_settings(settings), m_timing(timing)
{
    // Indicator changes in the events only ask for a status bar redraw.
    m_events.setIndicatorObserver([] { session().notify(SessionState::StatusBar); });
    UpsDataModel::Presentation presentation;
    presentation.translate = [](const QString& text) { return Translate(text); };
    presentation.showDate = [](const QString& compact) {
        return DateDisplay::compactToShown(compact, session().display.dateFormat);
    };
    m_model.setPresentation(presentation);
    // One refusal arms one retry: onRefused starts this timer again on each refusal it does not
    // take as final.
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &EngineConnection::retryRegistration);
    // Restarted only by pollSharedBlock while a shared link exists, so dropping the link also ends
    // the polling.
    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &EngineConnection::pollSharedBlock);
    registerHandlers();
    registerEventHandlers();
    enginelink::setCurrentLink(this);
}

EngineConnection::~EngineConnection()
{
    // Clears the global only when it still points here, so a link made later keeps its place.
    if (enginelink::currentLink() == this)
        enginelink::setCurrentLink(nullptr);
    // m_socket is a QPointer, so a socket already destroyed reads as null here.
    if (m_socket)
        m_socket->close();
}

void EngineConnection::setState(State state)
{
    // Redraws the caption only on a real change of state.
    if (m_state == state)
        return;
    m_state = state;
    session().notify(SessionState::Caption);
}

bool EngineConnection::isConnected() const
{
    // Registering already counts: the link exists before the engine has accepted the console.
    return m_state == State::Registering || m_state == State::Connected;
}

quint32 EngineConnection::localAddress() const
{
    // 0 means no socket link, as in shared-memory mode.
    return m_socket ? m_socket->localAddress() : 0;
}

quint32 EngineConnection::peerAddress() const
{
    return m_socket ? m_socket->peerAddress() : 0;
}

bool EngineConnection::connectTo(const QString& system, int port)
{
    // A second attempt while one is under way is refused, and the first goes on untouched.
    if (m_state == State::Connecting || m_state == State::AskingPortManager) {
        qCInfo(lcEngine) << "connect to" << system << "refused: a connection is being made to"
                         << m_system;
        return false;
    }
    // The old engine gets the goodbye 103 before its link is closed.
    if (isConnected())
        disconnect(true);
    m_system = system;
    m_askedPort = port;
    // Reset for each attempt, so the port-manager fallback is available once more and an earlier
    // error is not reported for this one.
    m_portManagerAsked = false;
    m_lastError = 0;
    qCInfo(lcEngine) << "connecting to" << system << "port" << port;
    if (isTcpPort(port))
        startSocket(port);
    else
        askPortManager();
    return true;
}

void EngineConnection::cancelConnect()
{
    // Only an attempt in progress is given up, with no goodbye. Late socket reports are dropped
    // because they compare their socket with m_socket, which disconnect clears.
    if (m_state == State::Connecting || m_state == State::AskingPortManager)
        disconnect(false);
}

// Each lambda captures the socket it was made for and acts only while that socket is still
// m_socket. Reports from a replaced or abandoned socket therefore do nothing.
void EngineConnection::startSocket(int port)
{
    setState(State::Connecting);
    CClientSocket::Limits limits;
    limits.connectTimeoutMs = m_timing.connectTimeoutMs;
    limits.sendStallMs = m_timing.sendStallMs;
    limits.sendQueueLimit = m_timing.sendQueueLimit;
    auto* socket = new CClientSocket(limits, this);
    m_socket = socket;
    // Leftover bytes from an earlier engine must not be joined to the new engine's first message.
    m_received.clear();
    socket->setDataHandler([this](std::string_view bytes) { onSocketData(bytes); });
    // The port really dialled, which after a port-manager lookup differs from m_askedPort.
    m_usedPort = port;
    connect(socket, &CClientSocket::connectFinished, this, [this, socket](int error) {
        if (socket == m_socket)
            onSocketConnected(error);
    });
    connect(socket, &CClientSocket::sendFailed, this, [this, socket](int error) {
        // A send fails inside whatever sent; the link is given up after that returns.
        qCInfo(lcEngine) << "the engine takes nothing sent:" << error;
        // The socket check skips the loss when the link was replaced or closed in the meantime.
        QTimer::singleShot(0, this, [this, socket] {
            if (socket == m_socket)
                serverLost(true);
        });
    });
    // Without a socket the attempt ends at once, back in Idle. The report is still deferred so
    // connectFinished never comes from inside connectTo.
    if (!socket->create()) {
        const int error = socket->error();
        m_socket = nullptr;
        socket->deleteLater();
        setState(State::Idle);
        // An unsupported address family switches the session to shared memory (socketMode 0), and
        // the outcome says SharedMemory instead of CreateFailed.
        const bool noIpv4 = error == platform::sockerr::FamilyNotSupported;
        if (noIpv4)
            session().socketMode = 0;
        QTimer::singleShot(0, this, [this, error, noIpv4] {
            emit connectFinished(noIpv4 ? ConnectOutcome::SharedMemory
                                        : ConnectOutcome::CreateFailed,
                                 m_system, m_askedPort, error);
        });
        return;
    }
    // An immediate startConnect failure takes the same path as an asynchronous one, deferred, so
    // it too can fall back to the port manager.
    if (!socket->startConnect(m_system, quint16(port))) {
        const int error = socket->error();
        QTimer::singleShot(0, this, [this, socket, error] {
            if (socket == m_socket)
                onSocketConnected(error);
        });
    }
}

// On error, the first failure of a directly asked port falls back to the port manager. Once the
// manager has been asked the failure is final. Example: port 5000 refused leads to askPortManager;
// if the port it returns also fails, failConnect gets that error. With port 0 the manager was
// asked first, so a failure goes straight to failConnect.
void EngineConnection::onSocketConnected(int error)
{
    if (error != 0) {
        // Kept so onPortManagerAnswer can report the socket's error when the manager finds
        // nothing.
        m_lastError = error;
        m_socket->closeAndDispose();
        m_socket = nullptr;
        if (!m_portManagerAsked)
            askPortManager();
        else
            failConnect(error);
        return;
    }
    const int usedPort = m_usedPort;
    setState(State::Registering);
    SessionState& s = session();
    s.setCurrentSystemName(m_system);
    // The port really used; retryRegistration reconnects with it.
    s.connectPort = usedPort;
    // A new engine has log-in security until it says otherwise.
    s.loginEnabled = 1;
    // The asked port is saved only when it worked without the port manager. Otherwise 0 is saved,
    // so the next start asks the manager again.
    if (!m_settings.saveLastSystem(m_system, m_portManagerAsked ? 0 : m_askedPort))
        emit settingsNotSaved();
    qCInfo(lcEngine) << "connected to" << m_system << "port" << usedPort;
    sendRegistration();
    emit connectFinished(ConnectOutcome::Connected, m_system, m_askedPort, 0);
}

// Every lookup gets a new client with the timing's rounds and period. Setting m_portManagerAsked
// makes any later socket failure in this attempt final.
void EngineConnection::askPortManager()
{
    setState(State::AskingPortManager);
    m_portManagerAsked = true;
    m_portManager = std::make_unique<PortManagerClient>(
        PortManagerClient::ReplyWait{m_timing.portManagerRounds, m_timing.portManagerPeriodMs});
    if (!m_portManagerSettingsFile.isEmpty())
        m_portManager->setSettingsFile(m_portManagerSettingsFile);
    connect(m_portManager.get(), &PortManagerClient::finished, this,
            &EngineConnection::onPortManagerAnswer);
    m_portManager->lookUp(m_system, 0, PortManagerClient::kEngineService);
}

void EngineConnection::onPortManagerAnswer(bool found, int port)
{
    // Read before the client is released below.
    const int managerError = m_portManager->socketError();
    // The client may not be destroyed inside its own report.
    m_portManager.release()->deleteLater();
    // A found port outside 1..65535 counts as not found.
    if (found && isTcpPort(port)) {
        startSocket(port);
        return;
    }
    // When port 0 was asked, the manager's own socket error explains the failure. When a direct
    // port was asked, the error of that first socket attempt does.
    failConnect(m_askedPort == 0 ? managerError : m_lastError);
}

// HostUnreachable, or InvalidArgument when the system is this computer, switches the session to
// shared memory and reports SharedMemory. Every other error reports Failed with that error.
void EngineConnection::failConnect(int error)
{
    setState(State::Idle);
    qCInfo(lcEngine) << "connect to" << m_system << "failed:" << error;
    if (error == platform::sockerr::HostUnreachable ||
        (error == platform::sockerr::InvalidArgument && m_system == platform::computerName())) {
        session().socketMode = 0;
        emit connectFinished(ConnectOutcome::SharedMemory, m_system, m_askedPort, error);
        return;
    }
    session().notify(SessionState::Caption);
    emit connectFinished(ConnectOutcome::Failed, m_system, m_askedPort, error);
}

void EngineConnection::disconnect(bool goodbye)
{
    // Stopped first so a pending retry cannot reconnect the link being closed.
    m_retryTimer.stop();
    if (m_portManager) {
        // An unfinished lookup is aborted and its client deleted from the event loop, never inside
        // its own call.
        m_portManager->abort();
        m_portManager.release()->deleteLater();
    }
    // Computed before the socket and shared link are dropped below.
    const bool hadLink = m_socket != nullptr || m_shared != nullptr;
    if (m_socket) {
        if (goodbye && m_socket->isConnected())
            m_socket->send("103");
        m_socket->closeAndDispose();
        m_socket = nullptr;
    }
    m_pollTimer.stop();
    m_shared.reset();
    // Whatever the old engine sent and is still waiting is not handled any more.
    m_received.clear();
    // Alarms are cleared only when the console leaves an engine it was linked to with a goodbye. A
    // loss or a switch to shared memory keeps them.
    setState(State::Idle);
    // The console leaves this engine: what it reported goes with it.
    if (goodbye && hadLink)
        clearAlarms();
    // With no link there was nothing to lose: the caption is redrawn, and the lost flag and the
    // watchdog stay as they were.
    if (!hadLink) {
        session().notify(SessionState::Caption);
        return;
    }
    // Without a link there is nothing to watch until the next registration.
    if (m_watchdog)
        m_watchdog->setEnabled(false);
    session().setCommunicationLost(true);
    session().notify(SessionState::Caption | SessionState::StatusBar);
}

// Carries the current system's name and this computer's name, converted to Latin-1.
void EngineConnection::sendRegistration()
{
    sendRequest(
        Registration::registerMessage(session().currentSystemName(), platform::computerName())
            .toLatin1()
            .toStdString());
}

// For example, sendCode(190) sends the text "190".
int EngineConnection::sendCode(int code)
{
    return sendRequest(std::to_string(code));
}

// In socket mode a missing or unconnected socket returns -1 without touching the lost flag. In
// shared mode without blocks the result stays -1 and sets it. The flag is written only when it
// changes.
int EngineConnection::sendRequest(std::string_view message)
{
    int result = -1;
    if (session().socketMode) {
        if (!m_socket || !m_socket->isConnected())
            return -1;
        result = m_socket->send(message);
    } else if (m_shared) {
        result = m_shared->send(message);
    }
    const bool lost = result == -1;
    if (session().communicationLost() != lost)
        session().setCommunicationLost(lost);
    return result;
}

// Only an expiry while unregistered, with the retry count at 0, counts as the time-out. Setting
// kStopRetrying records that it was taken.
bool EngineConnection::registrationTimerExpired()
{
    if (session().registered || session().registrationRetries != 0)
        return false;
    session().registrationRetries = Registration::kStopRetrying;
    session().notify(SessionState::Caption);
    return true;
}

// Every chunk of bytes counts as a sign of life for the watchdog. The cut hands each message to
// handleMessage until one asks to stop.
void EngineConnection::onSocketData(std::string_view bytes)
{
    if (m_watchdog)
        m_watchdog->dataArrived();
    m_received.append(bytes);
    m_received.cut([this](int code, std::string_view rest) { return handleMessage(code, rest); });
}

// The blocks are opened into a local object first, so a failed open leaves the current link as it
// was.
SharedMemoryLink::Errors EngineConnection::openSharedMemory()
{
    auto shared = std::make_unique<SharedMemoryLink>();
    const SharedMemoryLink::Errors errors = shared->open();
    if (!errors.ok()) {
        qCInfo(lcEngine) << "shared blocks missing: server" << errors.server << "client"
                         << errors.client;
        return errors;
    }
    // Run before m_shared is set, because disconnect also drops the shared link and stops the poll
    // timer.
    disconnect(false);
    m_shared = std::move(shared);
    SessionState& s = session();
    s.socketMode = 0;
    m_system = platform::computerName();
    s.setCurrentSystemName(m_system);
    if (!m_settings.saveLastSystem(m_system, 0))
        emit settingsNotSaved();
    s.loginEnabled = 1;
    setState(State::Registering);
    qCInfo(lcEngine) << "shared blocks open for" << m_system;
    sendRegistration();
    // The two-second staleness measure starts at the opening.
    m_sinceSharedData.start();
    m_pollTimer.start(kSharedBlockPollMs);
    s.setCommunicationLost(false);
    s.notify(SessionState::Caption | SessionState::StatusBar | SessionState::Menu);
    return errors;
}

// Polls never overlap: the next one starts a full period after this one ended.
void EngineConnection::pollSharedBlock()
{
    if (!m_shared)
        return;
    const std::string text = m_shared->take();
    if (!text.empty()) {
        m_sinceSharedData.start();
        // Any text makes a stale model fresh again before its messages are handled.
        if (m_model.stale())
            applyModelChanges(m_model.markFresh());
        dispatchSharedBlock(text);
    } else if (session().registered && !m_model.stale() &&
               m_sinceSharedData.hasExpired(2 * kEngineSecondMs)) {
        // The engine writes at least once a second: two without a word, and what the
        // console shows may no longer be the UPS's state.
        applyModelChanges(m_model.markStale());
    }
    // A message handled above may have closed the link, for example a 103 through serverLost. Then
    // polling is not restarted.
    if (m_shared)
        m_pollTimer.start(kSharedBlockPollMs);
}

void EngineConnection::dispatchSharedBlock(std::string_view text)
{
    if (m_watchdog)
        m_watchdog->dataArrived();
    // The block's text replaces whatever the buffer held instead of adding to it.
    m_received.replace(text);
    m_received.cut([this](int code, std::string_view rest) { return handleMessage(code, rest); });
}

wire::Flow EngineConnection::handleMessage(int code, std::string_view rest)
{
    // StopBatch ends the cut, so after a 103 or a registration answer that stops, the rest of that
    // batch is not handled.
    return m_dispatcher.dispatch(code, rest) == MessageDispatcher::StopBatch ? wire::Flow::Stop
                                                                             : wire::Flow::Continue;
}

void EngineConnection::registerHandlers()
{
    using Outcome = MessageDispatcher::Outcome;
    // Wraps a model apply so its changes go through applyModelChanges, and the batch always
    // continues.
    auto modelHandler = [this](auto apply) {
        return [this, apply](std::string_view rest) {
            applyModelChanges(apply(rest));
            return MessageDispatcher::Continue;
        };
    };
    m_dispatcher.setHandler(101, [this](std::string_view rest) { return onRegistered(rest); });
    m_dispatcher.setHandler(102, [this](std::string_view rest) { return onRefused(rest); });
    m_dispatcher.setHandler(103, [this](std::string_view) {
        serverLost(false);
        return Outcome::StopBatch;
    });
    m_dispatcher.setHandler(105,
                            [this](std::string_view rest) { return onLogInAnswer(true, rest); });
    m_dispatcher.setHandler(106,
                            [this](std::string_view rest) { return onLogInAnswer(false, rest); });
    // Definitions are read at the engine level that onRegistered last stored.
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
    m_dispatcher.setHandler(317, modelHandler([this](std::string_view rest) {
                                return m_model.applyManufacturer(rest);
                            }));
    m_dispatcher.setHandler(
        321, modelHandler([this](std::string_view rest) { return m_model.applyLayout(rest); }));
    // contactsChanged is emitted only when applyContacts reports a change.
    m_dispatcher.setHandler(313, [this](std::string_view rest) {
        if (m_model.applyContacts(rest))
            emit contactsChanged();
        return Outcome::Continue;
    });
    // For the body "a,b,c,d,srv" the server is "srv". With fewer than four fields nothing is
    // stored or emitted.
    auto logging = [this](std::string_view rest) {
        // The network alert log server is the text after the fourth ",".
        wire::FieldReader reader(rest);
        for (int i = 0; i < 4; ++i) {
            if (!reader.field())
                return Outcome::Continue;
        }
        session().alertLogServerName = wire::text(reader.remainder());
        emit loggingReported(QByteArray(rest.data(), qsizetype(rest.size())));
        return Outcome::Continue;
    };
    m_dispatcher.setHandler(151, logging);
    m_dispatcher.setHandler(152, logging);
    // A broadcast that does not parse is dropped without a signal.
    m_dispatcher.setHandler(650, [this](std::string_view rest) {
        if (const std::optional<BroadcastMessage> b = parseBroadcast(rest))
            emit broadcastReceived(b->sender, b->text);
        return Outcome::Continue;
    });
}

void EngineConnection::registerEventHandlers()
{
    // Takes a member of EventData to call on m_events. A signal goes out only when the table
    // changed or an alarm was added.
    auto eventHandler = [this](EventChanges (EventData::*apply)(std::string_view)) {
        return [this, apply](std::string_view rest) {
            const EventChanges changes = (m_events.*apply)(rest);
            if (changes.tableChanged || changes.alarmAdded)
                emit eventsChanged(changes);
            return MessageDispatcher::Continue;
        };
    };
    m_dispatcher.setHandler(401, eventHandler(&EventData::applyTable));
    m_dispatcher.setHandler(402, eventHandler(&EventData::applyChange));
    m_dispatcher.setHandler(403, eventHandler(&EventData::applyCrossing));
}

void EngineConnection::clearAlarms()
{
    m_events.clearAlarms();
    emit alarmsCleared();
}

void EngineConnection::applyModelChanges(const ModelChanges& changes)
{
    emit modelChanged(changes);
    // A negative index means no ranges are wanted. requestRangesOf 3 sends "202,3".
    if (changes.requestRangesOf >= 0)
        sendRequest("202," + std::to_string(changes.requestRangesOf));
}

// Registration takes effect before the version gate. An answer without fields, or with a refused
// version, stops the batch and leaves the state at Registering. Otherwise the link is Connected:
// the engine level, action kinds and watchdog are set, the initial requests go out, and the splash
// may go after 1500 ms.
MessageDispatcher::Outcome EngineConnection::onRegistered(std::string_view rest)
{
    SessionState& s = session();
    s.monitorOnly = 0;
    s.registrationRetries = 0;
    s.registered = 1;
    s.notify(SessionState::Caption);
    const Registration::Reply reply = Registration::parseAccepted(rest);
    if (!reply.hasFields) {
        // No fields: the splash goes at once and nothing more is set up.
        emit splashTimeChanged(0);
        return MessageDispatcher::StopBatch;
    }
    if (reply.major < Registration::kConsoleMajor)
        emit splashTimeChanged(0);
    if (Registration::versionRefused(reply.major, reply.minor)) {
        qCInfo(lcEngine) << "engine version" << reply.major << reply.minor << "refused";
        emit versionRefused(reply.major, reply.minor);
        return MessageDispatcher::StopBatch;
    }
    setState(State::Connected);
    s.monitorOnly = reply.monitorOnly;
    const int level = Registration::engineLevel(reply.major, reply.minor);
    unsigned changed = SessionState::Caption | SessionState::StatusBar;
    // A new engine level also redraws the menu and the tabs, since these depend on it.
    if (level != s.engineLevel) {
        s.engineLevel = level;
        changed |= SessionState::Menu | SessionState::Tabs;
    }
    clearAlarms();
    // Only the low 16 bits are replaced; the high 16 bits keep whatever was set there.
    s.globallyEnabledActionKinds =
        (s.globallyEnabledActionKinds & 0xFFFF0000u) | Registration::kAllActionKinds;
    s.availableActionKinds =
        (s.availableActionKinds & 0xFFFF0000u) |
        (s.monitorOnly ? Registration::kMonitorOnlyActionKinds : Registration::kAllActionKinds);
    for (int code : Registration::initialRequests(level, s.socketMode))
        sendCode(code);
    s.notify(changed);
    // Created once: it sends the keep-alive 190 and declares the engine lost at its limit. Later
    // registrations re-arm it, since disconnect disabled it.
    if (!m_watchdog) {
        m_watchdog = std::make_unique<KeepAliveWatchdog>(
            [this] { sendCode(190); }, [this] { serverLost(true); }, m_timing.keepAlivePeriodMs,
            m_timing.keepAliveLimit);
    } else {
        m_watchdog->dataArrived();
        m_watchdog->setEnabled(true);
    }
    emit splashTimeChanged(1500);
    return MessageDispatcher::Continue;
}

MessageDispatcher::Outcome EngineConnection::onRefused(std::string_view rest)
{
    SessionState& s = session();
    s.registered = 0;
    const int reason = platform::leadingInt(rest);
    // Reasons 100 and 102, or reaching kMaxRetries, are final. Any other reason below the limit
    // schedules a retry.
    const bool final =
        reason == 100 || reason == 102 || s.registrationRetries == Registration::kMaxRetries;
    if (!final && s.registrationRetries < Registration::kMaxRetries) {
        // The retry replaces this link, so it runs from the event loop, later.
        m_retryTimer.start(m_timing.registrationRetryDelayMs);
    } else if (final) {
        qCInfo(lcEngine) << "registration refused:" << reason;
        s.setCommunicationLost(true);
        // Only a socket link is closed; in shared mode the blocks stay open.
        if (s.socketMode)
            disconnect(true);
        s.notify(SessionState::Caption | SessionState::StatusBar);
        emit registrationRefused(reason);
    }
    return MessageDispatcher::StopBatch;
}

void EngineConnection::retryRegistration()
{
    SessionState& s = session();
    // A registration that succeeded meanwhile, or the limit already reached, cancels the retry.
    if (s.registered || s.registrationRetries >= Registration::kMaxRetries)
        return;
    ++s.registrationRetries;
    // Socket mode reconnects to the port used last, closing the old link with a goodbye through
    // connectTo. Shared mode only sends the registration again.
    if (s.socketMode)
        connectTo(s.currentSystemName(), s.connectPort);
    else
        sendRegistration();
    s.notify(SessionState::Caption);
}

void EngineConnection::serverLost(bool notResponding)
{
    // An engine that is already gone is not lost twice.
    if (!isConnected())
        return;
    qCInfo(lcEngine) << "engine" << (notResponding ? "not responding" : "exited");
    // No goodbye: the engine is gone or not answering. lost is emitted only after the link is
    // closed.
    disconnect(false);
    emit lost(notResponding);
}

void EngineConnection::sendLogIn(const QString& name, const QString& password)
{
    // The name and password are joined as "name,password" in Latin-1, encoded, and sent after
    // "104,".
    const QByteArray message =
        "104," + Registration::encodeCredentials(name.toLatin1() + ',' + password.toLatin1());
    sendRequest(wire::view(message));
}

void EngineConnection::logOutSilently()
{
    session().loggedIn = 0;
    // The log-out 107 is sent only over a socket; in shared mode only the state changes.
    if (session().socketMode)
        sendCode(107);
    session().notify(SessionState::Menu | SessionState::StatusBar);
}

MessageDispatcher::Outcome EngineConnection::onLogInAnswer(bool accepted, std::string_view rest)
{
    SessionState& s = session();
    s.loggedIn = accepted ? 1 : 0;
    // An engine without log-in security answers "0".
    if (accepted)
        s.loginEnabled = rest != "0";
    s.notify(SessionState::Menu | SessionState::StatusBar);
    emit logInAnswered(accepted);
    return MessageDispatcher::Continue;
}
