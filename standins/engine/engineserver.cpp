#include "standins/engine/engineserver.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

#include <algorithm>

namespace gwserver {

namespace {

// One pass over a socket reads at most this much, so a flood from one console
// cannot starve the others or the clock.
constexpr qint64 kReadChunk = 64 * 1024;
constexpr int kMessagesPerPass = 2000;
// A slow clock must not make the engine replay hours in one tick after a stall.
constexpr qint64 kMaxStepsPerTick = 600;
constexpr int kListenBacklog = 256;

} // namespace

CEngineServer::CEngineServer(CEngineCore& core, Options options, QObject* parent)
    : QObject(parent), m_core(core), m_options(options),
      m_connectionLog([this](const QString& line) { log(line); },
                      [this] { return m_age.elapsed(); })
{
    m_age.start();
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &CEngineServer::onNewConnection);
    m_core.setBroadcast([this](const QByteArray& message) { broadcast(message); });
    m_core.setBroadcastExcept(
        [this](const QByteArray& message, const void* except) { broadcast(message, except); });
    m_core.setSendTo([this](const QByteArray& message, quint64 session) { sendTo(message, session); });
    m_core.setLog([this](const QString& text) { log(text); });
    m_tick.setInterval(qMax(1, m_options.tickMilliseconds));
    connect(&m_tick, &QTimer::timeout, this, &CEngineServer::onTick);
}

CEngineServer::~CEngineServer()
{
    m_core.setBroadcast({});
    m_core.setBroadcastExcept({});
    m_core.setSendTo({});
    m_core.setLog({});
}

bool CEngineServer::listen()
{
    // While a flood waits for places, consoles that connect wait in the system's queue
    // behind it rather than being turned away there.
    m_server->setListenBacklogSize(kListenBacklog);
    if (!m_server->listen(m_options.address, static_cast<quint16>(m_options.port)))
        return false;
    m_clock.start();
    m_tick.start();
    return true;
}

quint16 CEngineServer::port() const
{
    return m_server->serverPort();
}

QString CEngineServer::errorString() const
{
    return m_server->errorString();
}

void CEngineServer::log(const QString& text) const
{
    writeLogLine(text);
}

void CEngineServer::logConnection(const QString& kind, const QString& text)
{
    m_connectionLog.line(kind, text);
}

int CEngineServer::consoleCount() const
{
    return int(std::count_if(m_connections.cbegin(), m_connections.cend(),
                             [](const auto& c) { return c->session->registered(); }));
}

CEngineServer::Connection* CEngineServer::find(QTcpSocket* socket)
{
    for (auto& c : m_connections)
        if (c->socket == socket)
            return c.get();
    return nullptr;
}

void CEngineServer::onNewConnection()
{
    while (m_server->hasPendingConnections()) {
        const Room room = makeRoom();
        if (room == Room::Later) {
            // The kernel keeps the newcomers in order; the tick looks again.
            m_server->pauseAccepting();
            m_acceptPaused = true;
            return;
        }
        QTcpSocket* socket = m_server->nextPendingConnection();
        if (room == Room::Now) {
            admit(socket);
            continue;
        }
        logConnection(QStringLiteral("connection refused"),
                      QStringLiteral("connection from %1 refused: %2 consoles connected")
                          .arg(socket->peerAddress().toString())
                          .arg(m_connections.size()));
        socket->abort();
        socket->deleteLater();
    }
}

void CEngineServer::admit(QTcpSocket* socket)
{
    auto connection = std::make_unique<Connection>(m_options.receiveLimit);
    connection->socket = socket;
    connection->acceptedAt = m_age.elapsed();
    // Small replies go out at once rather than waiting for the previous ones to be
    // acknowledged; the goodbye at shutdown relies on it.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connection->registerDeadline.setSingleShot(true);
    connection->registerDeadline.setInterval(m_options.registerTimeoutMs);
    connect(&connection->registerDeadline, &QTimer::timeout, this,
            [this, socket] { onRegisterDeadline(socket); });
    connection->registerDeadline.start();
    connection->session = std::make_unique<CEngineSession>(m_core);
    connection->session->setTransferStarter([this, socket](quint16 port, const QString& path) {
        return m_logSender.start(socket, socket->peerAddress(), port, path);
    });
    connection->peer =
        QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
    logConnection(QStringLiteral("console connected"),
                  QStringLiteral("console connected from %1").arg(connection->peer));
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
    m_connections.push_back(std::move(connection));
    // A connection that waited for its place may have sent its registration meanwhile.
    if (socket->bytesAvailable() > 0)
        onReadyRead(socket);
}

// Room for one more connection: now, later (the oldest unregistered connection is still
// within its grace), or none (registered consoles hold every place; they are never
// pushed out). When the unregistered connections fill their share (or every place), the
// oldest of them goes; what it has sent is read first, so a console whose registration
// is already there stays, however many connections came after it.
CEngineServer::Room CEngineServer::makeRoom()
{
    std::vector<QTcpSocket*> served;
    for (;;) {
        Connection* oldest = nullptr;
        int unregistered = 0;
        for (const auto& c : m_connections) {
            if (c->session->registered())
                continue;
            if (!oldest)
                oldest = c.get();
            ++unregistered;
        }
        const int connected = static_cast<int>(m_connections.size());
        if (unregistered < m_options.maxUnregistered && connected < m_options.maxConnections)
            return Room::Now;
        if (!oldest)
            return Room::None;
        if (std::find(served.cbegin(), served.cend(), oldest->socket) == served.cend()) {
            served.push_back(oldest->socket);
            serveWaitingInput(oldest->socket); // may register it, or find it gone
            continue;
        }
        if (m_age.elapsed() - oldest->acceptedAt < m_options.unregisteredGraceMs)
            return Room::Later;
        drop(oldest->socket, "dropped for a newer connection");
    }
}

void CEngineServer::serveWaitingInput(QTcpSocket* socket)
{
    if (socket->bytesAvailable() > 0)
        onReadyRead(socket);
    else // reads what the system holds for it; readyRead is handled within
        socket->waitForReadyRead(0);
}

void CEngineServer::onReadyRead(QTcpSocket* socket)
{
    Connection* c = find(socket);
    if (!c)
        return;
    int handled = 0;
    const size_t overflowsBefore = c->received.overflowCount();
    while (socket->bytesAvailable() > 0 && handled < kMessagesPerPass) {
        const QByteArray bytes = socket->read(kReadChunk);
        c->received.append(wire::view(bytes));
        std::string_view message;
        while (c->received.takeMessage(&message)) {
            const QByteArray text(message.data(), qsizetype(message.size()));
            ++m_traffic.received;
            if (m_options.verbose)
                log(QStringLiteral("%1 <- %2").arg(c->peer, QString::fromLatin1(text.left(300))));
            const QList<QByteArray> replies = c->session->handle(text);
            // A broadcast made by the handler may have dropped this console.
            if (!(c = find(socket)))
                return;
            for (const QByteArray& reply : replies)
                send(*c, reply);
            if (!(c = find(socket)))
                return;
            if (c->session->closeRequested()) {
                drop(socket, "said goodbye");
                return;
            }
            ++handled;
        }
    }
    if (c->received.overflowCount() != overflowsBefore)
        log(QStringLiteral("%1: over-long message without terminator discarded").arg(c->peer));
    // Whatever is left is read on the next pass of the event loop.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(
            this, [this, socket] { onReadyRead(socket); }, Qt::QueuedConnection);
}

void CEngineServer::send(Connection& connection, const QByteArray& message)
{
    if (m_options.verbose)
        log(QStringLiteral("%1 -> %2")
                .arg(connection.peer, QString::fromLatin1(message.left(300))));
    connection.socket->write(wire::frame(wire::view(message)));
    ++m_traffic.sent;
    if (connection.socket->bytesToWrite() > m_options.sendLimit)
        drop(connection.socket, "does not read what it asks for");
}

void CEngineServer::broadcast(const QByteArray& message, const void* except)
{
    // Copy the sockets first: a send may drop a connection.
    std::vector<QTcpSocket*> sockets;
    for (auto& c : m_connections)
        if (c->session->registered() && !c->session->shutdownClient() && c->session.get() != except)
            sockets.push_back(c->socket);
    for (QTcpSocket* socket : sockets)
        if (Connection* c = find(socket))
            send(*c, message);
    if (m_local && !m_local->hasSession(except))
        m_local->deliver(message);
}

void CEngineServer::sendTo(const QByteArray& message, quint64 session)
{
    for (auto& c : m_connections)
        if (c->session->id() == session) {
            if (c->session->registered())
                send(*c, message);
            return;
        }
    if (m_local && m_local->hasSessionId(session))
        m_local->deliver(message);
}

void CEngineServer::setLocalConsole(std::unique_ptr<CSharedMemoryConsole> console)
{
    m_local = std::move(console);
}

void CEngineServer::drop(QTcpSocket* socket, const char* why)
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if ((*it)->socket != socket)
            continue;
        const QString closed = QStringLiteral("console closed: ") + QLatin1String(why);
        logConnection(closed,
                      QStringLiteral("console %1 closed: %2").arg((*it)->peer, QLatin1String(why)));
        m_connections.erase(it);
        m_logSender.cancelAll(socket);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        return;
    }
}

void CEngineServer::onRegisterDeadline(QTcpSocket* socket)
{
    if (Connection* c = find(socket); c && !c->session->registered())
        drop(socket, "did not register in time");
}

void CEngineServer::onDisconnected(QTcpSocket* socket)
{
    drop(socket, "connection ended");
}

void CEngineServer::onTick()
{
    m_connectionLog.flushDue();
    if (m_acceptPaused) {
        m_acceptPaused = false;
        m_server->resumeAccepting();
        onNewConnection(); // those Qt took before the pause
    }
    if (m_local)
        m_local->serve();
    const qint64 due =
        static_cast<qint64>(static_cast<double>(m_clock.elapsed()) * m_options.clockSpeed / 1000.0);
    qint64 steps = due - m_simulatedSeconds;
    if (steps <= 0)
        return;
    if (steps > kMaxStepsPerTick) {
        steps = kMaxStepsPerTick;
    }
    m_simulatedSeconds += steps;
    m_core.advance(static_cast<int>(steps));
}

void CEngineServer::shutdown()
{
    m_tick.stop();
    m_server->close();
    if (m_local) {
        m_local->sayGoodbye();
        m_local.reset();
    }
    for (auto& c : m_connections) {
        if (m_options.verbose)
            log(QStringLiteral("%1 -> 103").arg(c->peer));
        c->socket->disconnect(this);
        c->socket->write(wire::frame("103"));
        c->socket->flush();
    }
    // Closing a socket with unread input resets the connection, and a reset discards
    // what is still unsent, the goodbye included. So each connection is half-closed
    // once its goodbye is out, and what the console still sends is read and thrown
    // away until it closes its side or the time is up.
    const QDeadlineTimer deadline(m_options.closeTimeoutMs);
    for (auto& c : m_connections) {
        QTcpSocket* socket = c->socket;
        while (socket->bytesToWrite() > 0 && !deadline.hasExpired())
            socket->waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())));
        ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    }
    for (auto& c : m_connections) {
        QTcpSocket* socket = c->socket;
        while (socket->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            socket->readAll();
            socket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
        socket->abort();
    }
    m_connections.clear();
}

} // namespace gwserver
