#pragma once

#include "standins/engine/enginecore.h"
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
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void onDisconnected(QTcpSocket* socket);
    void onTick();
    void send(Connection& connection, const QByteArray& message);
    void broadcast(const QByteArray& message, const void* except = nullptr);
    void drop(QTcpSocket* socket, const char* why);
    void onRegisterDeadline(QTcpSocket* socket);
    Connection* find(QTcpSocket* socket);
    void log(const QString& text) const;

    CEngineCore& m_core;
    Options m_options;
    QTcpServer* m_server = nullptr;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::unique_ptr<CSharedMemoryConsole> m_local;
    CLogSender m_logSender;
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_simulatedSeconds = 0;
};

} // namespace gwserver
