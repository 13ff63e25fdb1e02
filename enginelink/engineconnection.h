#pragma once

#include "enginelink/engineio.h"
#include "enginelink/messagedispatcher.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CClientSocket;
class CLogInDlg;
class CSelectSystemDlg;
class ConsoleSettings;
class EngineLinkHost;
class KeepAliveWatchdog;
class UpsDataModel;

// The console's link to one engine: connect (with the port manager when the port is
// unknown), register with the version gate, keep the link alive, log in and out, and
// react when the engine goes away. It receives every engine message and routes it
// through its dispatcher.
class EngineConnection : public QObject, public enginelink::EngineMessageHandler {
    Q_OBJECT
public:
    // Periods that tests shorten; the product keeps the defaults.
    struct Timing {
        int keepAlivePeriodMs = 15000;
        int keepAliveLimit = 4;
        int registrationRetryDelayMs = 500;
        int portManagerRounds = 40;
        int portManagerPeriodMs = 250;
        int connectTimeoutMs = 20000;
    };

    EngineConnection(EngineLinkHost& host, UpsDataModel& model, ConsoleSettings& settings,
                     Timing timing, QObject* parent = nullptr);
    EngineConnection(EngineLinkHost& host, UpsDataModel& model, ConsoleSettings& settings,
                     QObject* parent = nullptr)
        : EngineConnection(host, model, settings, Timing(), parent)
    {}
    ~EngineConnection() override;

    // The one place where other parts of the console take over message codes.
    MessageDispatcher& dispatcher() { return m_dispatcher; }

    bool connectTo(const QString& system, int port);
    void disconnect(bool goodbye);
    bool isConnected() const;
    // The main window's first connection; false when the console ends.
    bool firstConnection();

    // Registration time-out, driven by the splash timer: true when this expiry was
    // taken as the time-out (the splash then stays until the next expiry).
    bool registrationTimerExpired();

    // Menu commands.
    // Offers the log-in, with the larger dialog when a (translated) message says why;
    // the result is how the last dialog ended (1 logged in, 0 cancelled, 5 closed by
    // the console).
    int logIn(const QString& message = QString());
    void logOut();
    // Logs out without asking, as a switch of systems does.
    void logOutSilently();
    // The Select System dialog; true when it ended connected.
    bool selectSystem(const QString& message = QString());

    // The engine went away (103) or stopped answering; false when the console ends.
    bool serverLost(bool notResponding);

    KeepAliveWatchdog* watchdog() const { return m_watchdog.get(); }
    // The open dialogs register here so the engine's answers reach them.
    CSelectSystemDlg* selectSystemDialog() const;
    void setSelectSystemDialog(CSelectSystemDlg* dialog);
    void setLogInDialog(CLogInDlg* dialog);
    // Ends an open Log In dialog with the result (5 when the console closes its dialogs).
    void closeLogInDialog(int result);
    // Sends the log-in request for the name and password (104).
    void sendLogIn(const QString& name, const QString& password);

    // EngineMessageHandler
    void dataArrived() override;
    wire::Flow handleMessage(int code, std::string_view rest) override;

private:
    void registerHandlers();
    bool openSharedMemoryLink();
    MessageDispatcher::Outcome onRegistered(std::string_view rest);
    MessageDispatcher::Outcome onRefused(std::string_view rest);
    MessageDispatcher::Outcome onEngineExit();
    MessageDispatcher::Outcome onLogInAccepted(std::string_view rest);
    MessageDispatcher::Outcome onLogInRefused();
    void showRefusal(int reason);
    void retryRegistration();
    void sendRegistration();
    void applyModelChanges(const struct ModelChanges& changes);

    EngineLinkHost& m_host;
    UpsDataModel& m_model;
    ConsoleSettings& m_settings;
    Timing m_timing;
    MessageDispatcher m_dispatcher;
    CClientSocket* m_socket = nullptr;
    std::unique_ptr<KeepAliveWatchdog> m_watchdog;
    QPointer<CSelectSystemDlg> m_selectSystemDlg;
    QPointer<CLogInDlg> m_logInDlg;
};
