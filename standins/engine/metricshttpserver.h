#pragma once

#include "standins/engine/httprequestreader.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace gwserver {

// A small HTTP/1.1 server for scrapers: GET (or HEAD) /metrics answers with the text the
// render function gives, anything else with 404 or 405. Connections stay open between
// requests and pipelined requests are answered in order. It runs on the engine's thread
// and never waits: what each client may make it hold is bounded (one request head, one
// answer), a client that sends or reads too slowly is closed, and places are limited:
// a newcomer takes the place of the oldest connection that has said nothing, else of the
// one idle longest between requests.
class CMetricsHttpServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        QHostAddress address = QHostAddress(QHostAddress::LocalHost);
        quint16 port = 0;
        int maxClients = 64;
        // Connections that have sent nothing yet hold at most this many of those places,
        // so a flood of them cannot keep scrapers out.
        int maxSilent = 16;
        qsizetype requestLimit = 8192;
        // A request must arrive whole within this time of its first byte.
        int requestTimeoutMs = 10000;
        // A connection with no request under way is closed after this long.
        int idleTimeoutMs = 60000;
        // An answer that makes no progress for this long closes the connection.
        int writeTimeoutMs = 10000;
    };
    using Render = std::function<QByteArray()>;

    CMetricsHttpServer(Options options, Render render, QObject* parent = nullptr);
    ~CMetricsHttpServer() override;

    bool listen();
    quint16 port() const;
    QString errorString() const;
    int clientCount() const { return int(m_clients.size()); }

private:
    struct Client {
        QTcpSocket* socket = nullptr;
        CHttpRequestReader reader;
        QTimer deadline;
        qint64 idleSince = 0; // on m_age: accepted, or last answer written
        bool closing = false; // the last answer is out: close once it is written
        bool heard = false;   // it has sent something
        enum class Phase { Idle, Reading, Writing } phase = Phase::Idle; // what the deadline times
        explicit Client(qsizetype limit) : reader(limit) {}
    };

    void onNewConnection();
    void takePending();
    bool makeRoom();
    Client* victim(const std::vector<QTcpSocket*>& spared) const;
    void onReadable(QTcpSocket* socket);
    void serve(Client& client);
    void answer(Client& client, int status, const QByteArray& body, bool withBody, bool close,
                const QByteArray& extraHeaders = {});
    void onWritten(QTcpSocket* socket);
    void onDeadline(QTcpSocket* socket);
    void arm(Client& client, bool progress = false);
    void drop(QTcpSocket* socket);
    Client* find(QTcpSocket* socket);

    Options m_options;
    Render m_render;
    QTcpServer* m_server = nullptr;
    std::vector<std::unique_ptr<Client>> m_clients;
    QElapsedTimer m_age;
    bool m_takeQueued = false;
};

} // namespace gwserver
