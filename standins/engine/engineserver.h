#pragma once

#include "standins/engine/enginecore.h"
#include "standins/engine/enginesession.h"
#include "standins/engine/wiremessage.h"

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
        qsizetype receiveLimit = CWireCutter::kDefaultLimit;
        qint64 sendLimit = 4 * 1024 * 1024; // a console that stops reading is dropped
        int maxConnections = 64;
    };

    CEngineServer(CEngineCore& core, Options options, QObject* parent = nullptr);
    ~CEngineServer() override;

    bool listen();
    quint16 port() const;
    QString errorString() const;
    int connectionCount() const { return static_cast<int>(m_connections.size()); }

    // Says goodbye (103) to every console, then closes all connections.
    void shutdown();

private:
    struct Connection {
        QTcpSocket* socket = nullptr;
        CWireCutter cutter;
        std::unique_ptr<CEngineSession> session;
        QString peer;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void onDisconnected(QTcpSocket* socket);
    void onTick();
    void send(Connection& connection, const QByteArray& message);
    void broadcast(const QByteArray& message);
    void drop(QTcpSocket* socket, const char* why);
    Connection* find(QTcpSocket* socket);
    void log(const QString& text) const;

    CEngineCore& m_core;
    Options m_options;
    QTcpServer* m_server = nullptr;
    std::vector<std::unique_ptr<Connection>> m_connections;
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_simulatedSeconds = 0;
};

} // namespace gwserver
