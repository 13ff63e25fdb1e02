/*
 * Implements CClientSocket on a non-blocking StreamSocket whose notifications all arrive through
 * onEvent. Sending appends framed messages to one buffer, and m_sentOfOutgoing marks how much of
 * it has left. flush drains the buffer until the socket would block, after which the write
 * notification resumes it. After closeAndDispose, events go to lingerOn instead, which drains the
 * queue, discards input and deletes the object.
 */
#include "enginelink/clientsocket.h"

#include "platform/net/socketerror.h"
#include "wire/wiremessage.h"

#include <QPointer>

#include <vector>

using namespace platform;

CClientSocket::CClientSocket(Limits limits, QObject* parent) : QObject(parent), m_limits(limits)
{
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        // The half-open socket is closed before the report. A connect event that arrives later is
        // ignored, because finishConnect has already cleared m_connecting.
        m_socket.close();
        finishConnect(sockerr::TimedOut);
    });
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, [this] { failSending(sockerr::TimedOut); });
}

CClientSocket::~CClientSocket() = default;

bool CClientSocket::create()
{
    if (!m_socket.create()) {
        m_error = m_socket.error();
        return false;
    }
    // Every notification is routed to onEvent, and close() removes this selection.
    m_socket.selectEvents(SocketRead | SocketWrite | SocketConnect | SocketClose,
                          [this](SocketEvent event, int error) { onEvent(event, error); });
    return true;
}

bool CClientSocket::startConnect(const QString& host, quint16 port)
{
    quint32 address = 0;
    if (!resolveHostAddress(host, &address)) {
        m_error = sockerr::InvalidArgument;
        return false;
    }
    if (!m_socket.isOpen() && !create())
        return false;
    // WouldBlock means connecting is under way and IsConnected means it already succeeded, so both
    // count as started.
    if (!m_socket.connectTo(address, port) && m_socket.error() != sockerr::WouldBlock &&
        m_socket.error() != sockerr::IsConnected) {
        m_error = m_socket.error();
        m_socket.close();
        return false;
    }
    // Even a connection made at once is reported by its connect event.
    m_connecting = true;
    m_connectTimer.start(m_limits.connectTimeoutMs);
    return true;
}

void CClientSocket::finishConnect(int error)
{
    // Acts once per attempt: whichever of the timer and the connect event comes second finds
    // m_connecting false.
    if (!m_connecting)
        return;
    m_connecting = false;
    m_connectTimer.stop();
    m_error = error;
    m_connected = error == 0;
    if (!m_connected)
        m_socket.close();
    emit connectFinished(error);
}

void CClientSocket::onEvent(SocketEvent event, int error)
{
    if (m_disposing) {
        lingerOn(event);
        return;
    }
    switch (event) {
    case SocketConnect:
        finishConnect(error);
        break;
    case SocketRead:
        readOnce();
        break;
    case SocketWrite:
        flush();
        break;
    case SocketClose:
        m_connected = false;
        emit peerClosed(error);
        break;
    default:
        break;
    }
}

void CClientSocket::readOnce()
{
    // One receive per notification, of at most maxReceive bytes (4095 by default).
    std::vector<char> chunk(size_t(m_limits.maxReceive));
    const int n = m_socket.receive(chunk.data(), int(chunk.size()));
    // A receive of zero bytes, or one that failed, hands nothing to the handler.
    if (n > 0 && m_dataHandler)
        m_dataHandler(std::string_view(chunk.data(), size_t(n)));
}

int CClientSocket::send(std::string_view message)
{
    if (!m_connected || m_failed) {
        // A failed socket keeps the error that made it fail.
        m_error = m_failed ? m_error : sockerr::NotConnected;
        return -1;
    }
    const QByteArray framed = wire::frame(message);
    // The limit counts the unsent bytes plus this frame. With the default 1,048,576-byte limit and
    // 1,048,000 bytes waiting, a 600-byte frame fails the socket.
    if (queuedBytes() + framed.size() > m_limits.sendQueueLimit) {
        failSending(sockerr::NoBuffers);
        return -1;
    }
    // A buffer that has been fully sent is reset before the append.
    if (m_sentOfOutgoing > 0 && m_sentOfOutgoing == m_outgoing.size()) {
        m_outgoing.clear();
        m_sentOfOutgoing = 0;
    }
    m_outgoing.append(framed);
    if (!flush())
        return -1;
    return int(framed.size());
}

bool CClientSocket::flush()
{
    const QPointer<CClientSocket> self(this);
    while (m_sentOfOutgoing < m_outgoing.size()) {
        const int n = m_socket.send(m_outgoing.constData() + m_sentOfOutgoing,
                                    int(m_outgoing.size() - m_sentOfOutgoing));
        if (n > 0) {
            m_sentOfOutgoing += n;
            // Any progress stops the stall timer, so the timer only runs while bytes wait without
            // moving.
            m_stallTimer.stop();
            continue;
        }
        if (m_socket.error() == sockerr::WouldBlock) {
            // The write notification takes it from here.
            if (!m_stallTimer.isActive())
                m_stallTimer.start(m_limits.sendStallMs);
            return true;
        }
        failSending(m_socket.error());
        return false;
    }
    // Once everything has left, the buffer is emptied.
    m_stallTimer.stop();
    m_outgoing.clear();
    m_sentOfOutgoing = 0;
    return true;
}

void CClientSocket::failSending(int error)
{
    // Reports only once, and later failures keep the first error.
    if (m_failed)
        return;
    m_failed = true;
    m_error = error;
    m_stallTimer.stop();
    m_outgoing.clear();
    m_sentOfOutgoing = 0;
    emit sendFailed(error);
}

void CClientSocket::closeAndDispose(int lingerMs)
{
    if (m_disposing)
        return;
    m_disposing = true;
    m_dataHandler = {};
    m_connectTimer.stop();
    m_connecting = false;
    disconnect(this, nullptr, nullptr, nullptr); // nobody hears of this socket again
    // Without a connection there is nothing to drain, so the object is closed and deleted at once.
    if (!m_connected) {
        close();
        deleteLater();
        return;
    }
    m_connected = false;
    m_stallTimer.stop();
    // This timer bounds how long the object lingers while waiting for the peer's close.
    QTimer::singleShot(lingerMs, this, [this] {
        close();
        deleteLater();
    });
    // Starts draining the queue now instead of waiting for a write notification.
    lingerOn(SocketWrite);
}

void CClientSocket::lingerOn(SocketEvent event)
{
    switch (event) {
    case SocketWrite:
        // The rest of the queue first, then the end of the sending side.
        while (m_sentOfOutgoing < m_outgoing.size()) {
            const int n = m_socket.send(m_outgoing.constData() + m_sentOfOutgoing,
                                        int(m_outgoing.size() - m_sentOfOutgoing));
            if (n > 0) {
                m_sentOfOutgoing += n;
                continue;
            }
            if (m_socket.error() == sockerr::WouldBlock)
                return;
            break; // broken: nothing more leaves
        }
        m_outgoing.clear();
        m_sentOfOutgoing = 0;
        // Reached after a full drain or a broken send, but not while the socket would block.
        m_socket.shutdownSend();
        break;
    case SocketRead: {
        char sink[4096];
        // One read of up to 4096 bytes per notification, and the bytes are discarded.
        m_socket.receive(sink, int(sizeof sink));
        break;
    }
    case SocketClose:
        close();
        deleteLater();
        break;
    default:
        break;
    }
}

void CClientSocket::close()
{
    m_connecting = false;
    m_connected = false;
    m_connectTimer.stop();
    m_stallTimer.stop();
    m_outgoing.clear();
    m_sentOfOutgoing = 0;
    // The event handler is replaced with an empty one before the socket closes.
    m_socket.selectEvents(0, {});
    m_socket.close();
}
