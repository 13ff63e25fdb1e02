#pragma once

#include "enginelink/eventdata.h"
#include "enginelink/messagedispatcher.h"
#include "enginelink/sharedmemorylink.h"
#include "wire/receivebuffer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <string_view>

class CClientSocket;
class ConsoleSettings;
class KeepAliveWatchdog;
class PortManagerClient;
class UpsDataModel;
struct ModelChanges;

// The console's link to one engine: connect (asking the port manager when the port is
// unknown), register with the version gate, keep the link alive, log in and out, and
// notice when the engine goes away. It owns its socket and its receive buffer, cuts
// every message the engine sends and routes it through its dispatcher.
//
// Nothing here waits or asks the operator anything: a connection is made on
// notifications and its outcome is reported by connectFinished; what the operator
// must hear of (a refusal, the loss of the engine, a broadcast) is reported by a
// signal after the link has done its own part, and the windows decide what to show.
// A connection being made refuses a second one (connectTo gives false).
class EngineConnection : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Connecting, AskingPortManager, Registering, Connected };
    enum class ConnectOutcome {
        Connected,
        Failed,       // the connection could not be made
        CreateFailed, // not even a socket could be made
        SharedMemory, // no socket link here: the console goes on with the shared blocks
    };
    Q_ENUM(ConnectOutcome)

    // Periods and bounds that tests shorten; the product keeps the defaults.
    struct Timing {
        int keepAlivePeriodMs = 15000;
        int keepAliveLimit = 4;
        int registrationRetryDelayMs = 500;
        int portManagerRounds = 40;
        int portManagerPeriodMs = 250;
        int connectTimeoutMs = 20000;
        int sendStallMs = 15000;
        qsizetype sendQueueLimit = qsizetype(1) << 20;
    };

    EngineConnection(UpsDataModel& model, ConsoleSettings& settings, Timing timing,
                     QObject* parent = nullptr);
    EngineConnection(UpsDataModel& model, ConsoleSettings& settings, QObject* parent = nullptr)
        : EngineConnection(model, settings, Timing(), parent)
    {}
    ~EngineConnection() override;

    // The one place where other parts of the console take over message codes.
    MessageDispatcher& dispatcher() { return m_dispatcher; }

    State state() const { return m_state; }
    // Starts connecting to system on port (0: ask the system's port manager). A link
    // that exists is closed with a goodbye first. False when another connection is
    // still being made; otherwise connectFinished follows, never from inside this call.
    bool connectTo(const QString& system, int port);
    // Gives up a connection still being made, without a report.
    void cancelConnect();
    // Closes the link at once (after the goodbye 103 when asked): nothing the old engine
    // sent is handled any more.
    void disconnect(bool goodbye);
    // A link exists (registering or registered).
    bool isConnected() const;
    // The socket link's two ends in host byte order; 0 without a socket link.
    quint32 localAddress() const;
    quint32 peerAddress() const;

    // Registration time-out, driven by the splash timer: true when this expiry was
    // taken as the time-out (the splash then stays until the next expiry).
    bool registrationTimerExpired();

    // The one send operation for requests: over the socket in socket mode, into the
    // engine's shared block otherwise. The characters written or -1; sets the
    // communication lost flag from the result (not in socket mode without a link).
    int sendRequest(std::string_view message);

    // Shared-memory mode with the local engine: opens both blocks and, when they are
    // there, makes this computer the current system, registers through the block and
    // polls the engine's block every second. The errors of the two opens otherwise.
    SharedMemoryLink::Errors openSharedMemory();
    // The block's text replaces the receive buffer and is cut.
    void dispatchSharedBlock(std::string_view text);

    // Sends the log-in request for the name and password (104).
    void sendLogIn(const QString& name, const QString& password);
    // Logs out without asking, as a switch of systems does.
    void logOutSilently();

    // The port manager's settings file (the installation's unless set).
    void setPortManagerSettingsFile(const QString& path) { m_portManagerSettingsFile = path; }

    // The event table and the alarms of the engine this link talks to.
    EventData& events() { return m_events; }
    const EventData& events() const { return m_events; }

    KeepAliveWatchdog* watchdog() const { return m_watchdog.get(); }
    const wire::ReceiveBuffer& receiveBuffer() const { return m_received; }

signals:
    // askedPort is the port as it was asked for; error the socket error of a failure.
    void connectFinished(EngineConnection::ConnectOutcome outcome, const QString& system,
                         int askedPort, int error);
    // The splash may go: at once (0) or after the given time.
    void splashTimeChanged(int milliseconds);
    // An engine of 10.0 or 10.1 answered; the link stays open and nothing is asked.
    void versionRefused(int major, int minor);
    // The engine refused the registration for good; the link is closed already.
    void registrationRefused(int reason);
    // The engine went away (103) or stopped answering; the link is closed already.
    void lost(bool notResponding);
    // 105 (accepted) or 106 (refused).
    void logInAnswered(bool accepted);
    void broadcastReceived(const QString& sender, const QString& text);
    // The console's settings file did not take the system just connected to.
    void settingsNotSaved();
    void modelChanged(const ModelChanges& changes);
    void contactsChanged();
    // An event message changed the table or added an alarm.
    void eventsChanged(const EventChanges& changes);
    // The alarm list was emptied (a registration, or the console left the engine).
    void alarmsCleared();
    // The engine reported its logging settings (151 or 152): the body, whose alert log
    // server is already in the shared state. An open viewer reloads, an open logging
    // dialog shows the settings.
    void loggingReported(const QByteArray& body);

private:
    void registerHandlers();
    void registerEventHandlers();
    void clearAlarms();
    void setState(State state);
    void startSocket(int port);
    void onSocketConnected(int error);
    void askPortManager();
    void onPortManagerAnswer(bool found, int port);
    void failConnect(int error);
    void onSocketData(std::string_view bytes);
    wire::Flow handleMessage(int code, std::string_view rest);
    void serverLost(bool notResponding);
    void retryRegistration();
    void pollSharedBlock();
    void sendRegistration();
    int sendCode(int code);
    void applyModelChanges(const ModelChanges& changes);
    MessageDispatcher::Outcome onRegistered(std::string_view rest);
    MessageDispatcher::Outcome onRefused(std::string_view rest);
    MessageDispatcher::Outcome onLogInAnswer(bool accepted, std::string_view rest);

    UpsDataModel& m_model;
    EventData m_events;
    ConsoleSettings& m_settings;
    Timing m_timing;
    MessageDispatcher m_dispatcher;
    State m_state = State::Idle;
    // The connection being made or held: its socket (none before the port manager has
    // answered) and what was asked for.
    QPointer<CClientSocket> m_socket;
    std::unique_ptr<PortManagerClient> m_portManager;
    QString m_portManagerSettingsFile;
    QString m_system;
    int m_askedPort = 0;
    int m_usedPort = 0;
    bool m_portManagerAsked = false;
    int m_lastError = 0;
    wire::ReceiveBuffer m_received;
    std::unique_ptr<SharedMemoryLink> m_shared;
    QTimer m_pollTimer;
    QElapsedTimer m_sinceSharedData; // since the engine's block last held something
    std::unique_ptr<KeepAliveWatchdog> m_watchdog;
    QTimer m_retryTimer;
};
