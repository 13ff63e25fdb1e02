#pragma once

#include "standins/engine/enginecore.h"
#include "standins/engine/enginelog.h"
#include "standins/engine/enginesession.h"
#include "standins/engine/logsender.h"
#include "standins/engine/sharedmemoryconsole.h"
#include "wire/receivebuffer.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace gwserver {

// The engine's TCP side: accepts consoles, cuts their byte streams into messages,
// runs a session per console and drives the simulation's clock.
class CEngineServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        QHostAddress address = QHostAddress::LocalHost;
        int port = 0;
        double clockSpeed = 1; // simulated seconds per real second
        int tickMilliseconds = 100;
        bool verbose = false;
        size_t receiveLimit = 64 * 1024;
        qint64 sendLimit = 4 * 1024 * 1024; // a console that stops reading is dropped
        int maxConnections = 64;
        // Connections that have not registered (yet) hold at most this many of those
        // places; a new one beyond it takes the place of the oldest of them, so peers
        // that open connections and say nothing cannot keep consoles out. A connection
        // keeps its place for unregisteredGraceMs at least (new ones wait meanwhile),
        // so a console has time to register however fast a peer opens connections.
        int maxUnregistered = 16;
        int unregisteredGraceMs = 50;
        // A connection that has not registered by then is closed, so idle or trickling
        // peers cannot hold the console slots.
        int registerTimeoutMs = 5000;
        // How long shutdown() waits for consoles to close after their goodbye.
        int closeTimeoutMs = 1000;
    };

    CEngineServer(CEngineCore& core, Options options, QObject* parent = nullptr);
    ~CEngineServer() override;

    bool listen();
    quint16 port() const;
    QString errorString() const;
    int connectionCount() const { return static_cast<int>(m_connections.size()); }
    // Connections that registered as consoles.
    int consoleCount() const;
    // Messages taken from and sent to consoles over TCP since the start.
    struct Traffic {
        quint64 received = 0;
        quint64 sent = 0;
    };
    const Traffic& traffic() const { return m_traffic; }

    // Serves the console of this computer through the shared blocks as well, on every
    // clock tick.
    void setLocalConsole(std::unique_ptr<CSharedMemoryConsole> console);

    // Says goodbye (103) to every console, then closes all connections.
    void shutdown();

private:
    struct Connection {
        explicit Connection(size_t receiveLimit) : received(receiveLimit) {}
        QTcpSocket* socket = nullptr;
        wire::ReceiveBuffer received;
        std::unique_ptr<CEngineSession> session;
        QString peer;
        QTimer registerDeadline;
        qint64 acceptedAt = 0; // on m_age
    };

    void onNewConnection();
    enum class Room { Now, Later, None };
    Room makeRoom();
    void admit(QTcpSocket* socket);
    void serveWaitingInput(QTcpSocket* socket);
    void onReadyRead(QTcpSocket* socket);
    void onDisconnected(QTcpSocket* socket);
    void onTick();
    void send(Connection& connection, const QByteArray& message);
    void broadcast(const QByteArray& message, const void* except = nullptr);
    void sendTo(const QByteArray& message, quint64 session);
    void drop(QTcpSocket* socket, const char* why);
    void onRegisterDeadline(QTcpSocket* socket);
    Connection* find(QTcpSocket* socket);
    void log(const QString& text) const;
    // Connection lines, which peers can cause at will: summarised each second.
    void logConnection(const QString& kind, const QString& text);

    CEngineCore& m_core;
    Options m_options;
    QTcpServer* m_server = nullptr;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::unique_ptr<CSharedMemoryConsole> m_local;
    CLogSender m_logSender;
    QTimer m_tick;
    QElapsedTimer m_clock;
    QElapsedTimer m_age; // since the server was made, for the summaries of the log
    CLogSummary m_connectionLog;
    bool m_acceptPaused = false; // new connections wait for the next tick
    qint64 m_simulatedSeconds = 0;
    Traffic m_traffic;
};

} // namespace gwserver
