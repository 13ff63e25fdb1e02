#pragma once

#include "standins/engine/enginecore.h"
#include "standins/engine/wiremessage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace gwserver {

// One console's conversation with the engine: registration, log-in and the
// requests. It takes message texts (without "||") and returns the replies for
// this console; what concerns every console goes through the core's broadcast.
class CEngineSession {
public:
    explicit CEngineSession(CEngineCore& core);
    ~CEngineSession();

    QList<QByteArray> handle(const QByteArray& text);

    // Starts sending a file to the console's port (801); the reason when it cannot.
    // A console without one (the shared-memory console) is refused every transfer.
    using TransferStarter = std::function<QString(quint16 port, const QString& path)>;
    void setTransferStarter(TransferStarter starter) { m_startTransfer = std::move(starter); }

    // Tells sessions apart for answers that come later: never 0, never used twice.
    quint64 id() const { return m_id; }
    bool registered() const { return m_registered; }
    // A remote shutdown client (registered with client kind 2) gets no console traffic.
    bool shutdownClient() const { return m_shutdownClient; }
    bool loggedIn() const { return m_loggedIn; }
    bool monitorOnly() const { return m_monitorOnly; }
    // The console said goodbye (103): the connection is to be closed.
    bool closeRequested() const { return m_closeRequested; }
    const QString& consoleHost() const { return m_host; }
    const QByteArray& user() const { return m_user; }
    // Changes to the engine's settings and commands need a console that may act.
    bool mayChange() const;

private:
    using Handler = void (CEngineSession::*)(const CWireFields&, const QByteArray& rest,
                                             QList<QByteArray>& out);
    struct Route {
        int code;
        Handler handler;
        bool needsRegistration;
    };
    static const QList<Route>& routes();

    std::optional<int> variableArg(const CWireFields& f) const;

    void onRegister(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onGoodbye(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onLogin(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onLogout(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onKeepAlive(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onLogging(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onSaveLogging(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onValues(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onRanges(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onDefinitions(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onBatteryAge(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onThresholds(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onSaveThresholds(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onStatus(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onDriver(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onContacts(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onOutletConfig(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onModel(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onLayout(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onEventTable(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onCommand(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onActionKinds(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onEventActions(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onOutletStatus(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onCommandList(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onSchedule(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onScheduleAdd(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onScheduleRemove(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onShutdownClients(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onLogFiles(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onSendLogFile(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onTransferEnd(const CWireFields&, const QByteArray&, QList<QByteArray>&);
    void onNotification(int code, const QByteArray& rest, QList<QByteArray>& out);

    CEngineCore& m_core;
    const quint64 m_id;
    bool m_registered = false;
    bool m_monitorOnly = false;
    bool m_loggedIn = false;
    bool m_userMonitorOnly = false;
    bool m_closeRequested = false;
    bool m_shutdownClient = false;
    QString m_host;
    QByteArray m_user;
    TransferStarter m_startTransfer;
};

} // namespace gwserver
