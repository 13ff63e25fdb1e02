#include "standins/engine/metricshttpserver.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

#include <algorithm>

namespace gwserver {

namespace {

const char* reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 431:
        return "Request Header Fields Too Large";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Error";
    }
}

constexpr int kListenBacklog = 256;
// Connections taken from the listener in one turn of the loop.
constexpr int kAcceptsPerTurn = 16;
// A client closed after its last answer has this long to close its side.
constexpr int kLingerMs = 2000;

} // namespace

CMetricsHttpServer::CMetricsHttpServer(Options options, Render render, QObject* parent)
    : QObject(parent), m_options(options), m_render(std::move(render))
{
    m_age.start();
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &CMetricsHttpServer::onNewConnection);
}

CMetricsHttpServer::~CMetricsHttpServer()
{
    for (auto& c : m_clients) {
        c->socket->disconnect(this);
        c->socket->abort();
        c->socket->deleteLater();
    }
}

bool CMetricsHttpServer::listen()
{
    m_server->setListenBacklogSize(kListenBacklog);
    return m_server->listen(m_options.address, m_options.port);
}

quint16 CMetricsHttpServer::port() const
{
    return m_server->serverPort();
}

QString CMetricsHttpServer::errorString() const
{
    return m_server->errorString();
}

CMetricsHttpServer::Client* CMetricsHttpServer::find(QTcpSocket* socket)
{
    for (auto& c : m_clients)
        if (c->socket == socket)
            return c.get();
    return nullptr;
}

void CMetricsHttpServer::onNewConnection()
{
    if (m_takeQueued)
        return;
    m_takeQueued = true;
    QMetaObject::invokeMethod(this, &CMetricsHttpServer::takePending, Qt::QueuedConnection);
}

// Newcomers are taken a few at a time, each batch from a turn of the loop of its own: a
// peer that reconnects as fast as it is closed would otherwise keep the server accepting
// (the listener takes connections as long as they are taken from it) and the engine's
// tick, its consoles and the closed sockets' deletion waiting.
void CMetricsHttpServer::takePending()
{
    m_takeQueued = false;
    for (int taken = 0; taken < kAcceptsPerTurn && m_server->hasPendingConnections(); ++taken) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        if (!makeRoom()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto client = std::make_unique<Client>(m_options.requestLimit);
        client->socket = socket;
        client->idleSince = m_age.elapsed();
        // Qt stops taking bytes from the system once it holds this much, so a client
        // that floods waits in its own socket's buffers rather than in ours.
        socket->setReadBufferSize(m_options.requestLimit);
        client->deadline.setSingleShot(true);
        connect(&client->deadline, &QTimer::timeout, this, [this, socket] { onDeadline(socket); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { onWritten(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        m_clients.push_back(std::move(client));
        arm(*m_clients.back());
        if (socket->bytesAvailable() > 0)
            onReadable(socket);
    }
    if (m_server->hasPendingConnections())
        onNewConnection();
}

// The connection to close for a newcomer: the oldest of those that have said nothing,
// else the one idle longest between requests; never one answering or amid a request.
CMetricsHttpServer::Client* CMetricsHttpServer::victim(const std::vector<QTcpSocket*>& spared) const
{
    Client* best = nullptr;
    for (const auto& c : m_clients) {
        if (c->closing || c->socket->bytesToWrite() > 0 || !c->reader.empty() ||
            std::find(spared.cbegin(), spared.cend(), c->socket) != spared.cend())
            continue;
        if (!best || (best->heard && !c->heard) ||
            (best->heard == c->heard && c->idleSince < best->idleSince))
            best = c.get();
    }
    return best;
}

// Makes room for a newcomer when every place is taken or the silent connections have
// their share. What a connection has sent is read before it is closed, so one whose
// request is already there is answered and keeps its place. False: no room.
bool CMetricsHttpServer::makeRoom()
{
    std::vector<QTcpSocket*> spared;
    for (;;) {
        const int silent = int(std::count_if(m_clients.cbegin(), m_clients.cend(),
                                             [](const auto& c) { return !c->heard; }));
        const bool full = int(m_clients.size()) >= m_options.maxClients;
        if (!full && silent < m_options.maxSilent)
            return true;
        Client* c = victim(spared);
        if (!c || (!full && c->heard))
            return !full; // the silent ones all spoke up meanwhile: the newcomer comes in
        QTcpSocket* socket = c->socket;
        spared.push_back(socket);
        if (socket->bytesAvailable() == 0)
            socket->waitForReadyRead(0); // takes what the system holds; readyRead runs within
        else
            onReadable(socket);
        c = find(socket);
        if (c && !c->heard && c->reader.empty() && socket->bytesToWrite() == 0)
            drop(socket);
        else if (c && c->heard && c->reader.empty() && socket->bytesToWrite() == 0 && full)
            drop(socket);
    }
}

void CMetricsHttpServer::onReadable(QTcpSocket* socket)
{
    Client* c = find(socket);
    if (!c)
        return;
    if (c->closing) { // only its goodbye is awaited now
        socket->readAll();
        return;
    }
    c->heard = c->heard || socket->bytesAvailable() > 0;
    serve(*c);
    if ((c = find(socket)))
        arm(*c);
}

void CMetricsHttpServer::serve(Client& client)
{
    QTcpSocket* socket = client.socket;
    // One answer at a time: the next request is read once the last answer is written,
    // so a client that never reads holds one answer and no more.
    while (!client.closing && socket->bytesToWrite() == 0) {
        while (client.reader.room() > 0 && socket->bytesAvailable() > 0)
            client.reader.append(socket->read(client.reader.room()));
        CHttpRequestReader::Request request;
        switch (client.reader.next(&request)) {
        case CHttpRequestReader::Result::Incomplete:
            return;
        case CHttpRequestReader::Result::TooLarge:
            answer(client, 431, "request too large\n", true, true);
            return;
        case CHttpRequestReader::Result::Malformed:
            answer(client, 400, "malformed request\n", true, true);
            return;
        case CHttpRequestReader::Result::UnsupportedVersion:
            answer(client, 505, "HTTP/1.0 and HTTP/1.1 only\n", true, true);
            return;
        case CHttpRequestReader::Result::Complete:
            break;
        }
        // A body is not read: the connection ends after the answer.
        const bool close = request.close || request.hasBody;
        const bool head = request.method == "HEAD";
        const qsizetype query = request.target.indexOf('?');
        const QByteArray path = query < 0 ? request.target : request.target.first(query);
        if (path != "/metrics")
            answer(client, 404, "not found; the metrics are at /metrics\n", !head, close);
        else if (request.method != "GET" && !head)
            answer(client, 405, "GET or HEAD only\n", true, close, "Allow: GET, HEAD\r\n");
        else
            answer(client, 200, m_render(), !head, close);
    }
}

void CMetricsHttpServer::answer(Client& client, int status, const QByteArray& body, bool withBody,
                                bool close, const QByteArray& extraHeaders)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    head += status == 200 ? "Content-Type: text/plain; version=0.0.4\r\n"
                          : "Content-Type: text/plain; charset=utf-8\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (close)
        head += "Connection: close\r\n";
    head += extraHeaders + "\r\n";
    client.socket->write(withBody ? head + body : head);
    client.closing = close;
}

void CMetricsHttpServer::onWritten(QTcpSocket* socket)
{
    Client* c = find(socket);
    if (!c)
        return;
    if (socket->bytesToWrite() == 0) {
        if (c->closing) {
            // What the client still sends is read and thrown away until it closes too: a
            // close with unread input would reset the connection and lose the answer.
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
            c->deadline.start(kLingerMs);
            socket->readAll();
            return;
        }
        c->idleSince = m_age.elapsed();
        serve(*c); // the pipelined requests that waited
        if (!(c = find(socket)))
            return;
    }
    arm(*c, true);
}

// Starts the time-out of what the client is doing now: reading a request, waiting for a
// request, or taking an answer. A request's time runs from its first byte whatever
// trickles in after it; an answer's time starts again with every bit taken (progress).
void CMetricsHttpServer::arm(Client& client, bool progress)
{
    using Phase = Client::Phase;
    if (client.closing && client.socket->bytesToWrite() == 0)
        return; // lingering
    const Phase phase = client.socket->bytesToWrite() > 0 ? Phase::Writing
                        : client.reader.empty()           ? Phase::Idle
                                                          : Phase::Reading;
    if (!progress && client.deadline.isActive() && client.phase == phase)
        return;
    client.phase = phase;
    client.deadline.start(phase == Phase::Writing   ? m_options.writeTimeoutMs
                          : phase == Phase::Reading ? m_options.requestTimeoutMs
                                                    : m_options.idleTimeoutMs);
}

void CMetricsHttpServer::onDeadline(QTcpSocket* socket)
{
    Client* c = find(socket);
    if (!c)
        return;
    if (!c->closing && socket->bytesToWrite() == 0 && !c->reader.empty()) {
        answer(*c, 408, "request not complete in time\n", true, true);
        arm(*c);
        return;
    }
    drop(socket);
}

void CMetricsHttpServer::drop(QTcpSocket* socket)
{
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if ((*it)->socket != socket)
            continue;
        m_clients.erase(it);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        return;
    }
}

} // namespace gwserver
