/*
 * Carries window messages between processes over local sockets named after the title in the IPC
 * directory. open claims a title only when no live server answers under it, then listens, and a
 * repeating timer calls keepListening to rebuild a failed listening socket. Each accepted
 * connection gets a Peer with a buffer and an idle timer. readyRead feeds serve, which cuts frames
 * with takeWindowMessage, calls the handler and writes its result back as eight little-endian
 * bytes. sendWindowMessage is the blocking client side of that exchange.
 */
#include "platform/ipc/windowchannel.h"

#include "platform/ipc/ipcdirectory.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QtEndian>
#include <QTimer>

#include <memory>

namespace platform {

namespace {
QString channelPath(const QString& title)
{
    return ipcObjectPath(title, QStringLiteral(".window"));
}

} // namespace

// What the channel keeps per sender: bytes of an unfinished frame, and whether a
// handler for this sender is running.
struct WindowChannel::Peer {
    QPointer<QLocalSocket> socket;
    QPointer<QTimer> idle;
    QByteArray pending;
    bool busy = false;
};

WindowChannel::WindowChannel(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)), m_relisten(new QTimer(this))
{
    m_relisten->setInterval(kRelistenIntervalMs);
    connect(m_relisten, &QTimer::timeout, this, &WindowChannel::keepListening);
}

WindowChannel::~WindowChannel()
{
    close();
}

bool WindowChannel::open(const QString& title)
{
    close();
    // Probing first keeps listen's removeServer from deleting the name of a live window's server.
    if (windowExists(title))
        return false;
    m_title = title;
    if (!listen()) {
        m_title.clear();
        return false;
    }
    m_relisten->start();
    return true;
}

bool WindowChannel::listen()
{
    const QString path = channelPath(m_title);
    QLocalServer::removeServer(path); // a stale name, or ours after a failure
    m_server = new QLocalServer(this);
    // Only processes of the same user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &WindowChannel::accept);
    return true;
}

// A failed accept (no descriptors left) closes the listening socket and removes its
// name; the channel comes back as soon as listening works again.
void WindowChannel::keepListening()
{
    // Runs from the timer and after every accept, so it does nothing while the server still
    // listens.
    if (m_server && m_server->isListening())
        return;
    delete m_server;
    m_server = nullptr;
    listen();
}

void WindowChannel::close()
{
    m_relisten->stop();
    m_title.clear();
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
}

bool WindowChannel::isOpen() const
{
    return !m_title.isEmpty();
}

void WindowChannel::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Over the limit the connection is dropped before a Peer exists, so the count is
        // untouched.
        if (m_peerCount >= kMaxPeers) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Peers belong to the channel, so they outlive a listening socket that failed.
        socket->setParent(this);
        ++m_peerCount;
        // The count falls whenever the socket object goes: idle time-out, disconnect or the
        // channel's destruction.
        connect(socket, &QObject::destroyed, this, [this] { --m_peerCount; });
        // The readyRead lambda shares the Peer, so it lasts as long as the connection; its
        // QPointers turn null once the socket or timer is deleted, which serve checks.
        auto peer = std::make_shared<Peer>();
        peer->socket = socket;
        peer->idle = new QTimer(socket);
        peer->idle->setSingleShot(true);
        connect(peer->idle, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // Restarted only after an answered message, so a sender trickling a partial frame is still
        // closed after the time-out.
        peer->idle->start(m_idleTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, peer] { serve(*peer); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
    // Notices at once when accepting left the server no longer listening, instead of at the next
    // timer tick.
    keepListening();
}

void WindowChannel::serve(Peer& peer)
{
    // A handler may run a nested event loop; frames arriving meanwhile wait their turn.
    if (peer.busy || !peer.socket)
        return;
    peer.busy = true;
    // Each pass reads the socket again, since bytes may arrive while the handler runs, so all
    // frames already buffered are answered in one call.
    while (peer.socket) {
        peer.pending += peer.socket->readAll();
        bool malformed = false;
        const std::optional<WindowMessage> message = takeWindowMessage(peer.pending, malformed);
        // pending may never exceed one largest frame, 36 + 65536 = 65572 bytes, even when it holds
        // several smaller frames.
        if (malformed || peer.pending.size() > kWindowFrameHeader + kMaxCopyData) {
            peer.socket->abort();
            break;
        }
        if (!message)
            break;
        const qint64 result = m_handler ? m_handler(*message) : 0;
        // The handler may run events that delete the socket; then no reply is written.
        if (!peer.socket)
            break;
        char reply[8];
        qToLittleEndian<qint64>(result, reply);
        peer.socket->write(reply, sizeof reply);
        peer.socket->flush();
        if (peer.idle)
            peer.idle->start(m_idleTimeoutMs);
    }
    peer.busy = false;
}

bool windowExists(const QString& title)
{
    QLocalSocket probe;
    probe.connectToServer(channelPath(title));
    const bool live = probe.waitForConnected(1000);
    probe.abort();
    return live;
}

std::optional<qint64> sendWindowMessage(const QString& title, const WindowMessage& message,
                                        int timeoutMs)
{
    // Refused before connecting, as the receiver would close the connection on such a frame.
    if (message.copyData.size() > kMaxCopyData)
        return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(channelPath(title));
    if (!socket.waitForConnected(2000))
        return std::nullopt;
    socket.write(encodeWindowMessage(message));
    if (!socket.waitForBytesWritten(2000))
        return std::nullopt;
    // The reply is exactly eight bytes; a negative timeoutMs makes waitForReadyRead wait without
    // limit.
    while (socket.bytesAvailable() < 8) {
        if (!socket.waitForReadyRead(timeoutMs))
            return std::nullopt;
    }
    char reply[8];
    socket.read(reply, sizeof reply);
    socket.disconnectFromServer();
    return qFromLittleEndian<qint64>(reply);
}

} // namespace platform
