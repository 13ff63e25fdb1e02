/*
 * Wraps a platform stream socket and turns its event callbacks into virtual notifications for
 * subclasses to override. Every failing operation goes through setError, which keeps the error on
 * this object and as the platform's last socket error, then returns false. Events are subscribed
 * in create and accept and unsubscribed in closeNotifySocket, which both close and the destructor
 * use. connectTo resolves the host and asks again, every 500 ms, about a connection that is still
 * being made.
 */
#include "enginelink/notifysocket.h"

#include "platform/net/socketerror.h"

using namespace platform;

NotifySocket::NotifySocket(QObject* parent) : QObject(parent) {}

NotifySocket::~NotifySocket()
{
    closeNotifySocket();
}

// Returning false lets a failing call end with return setError(...).
bool NotifySocket::setError(int socketError)
{
    m_error = socketError;
    setLastSocketError(socketError);
    return false;
}

bool NotifySocket::create(quint16 port, quint32 localAddress, bool answerLogOffQueries)
{
    if (!m_socket.create())
        return setError(m_socket.error());
    m_answersLogOffQueries = answerLogOffQueries;
    // Events are selected before binding, and a failed bind closes the socket, so a failed create
    // leaves nothing open.
    m_socket.selectEvents(SocketAllEvents,
                          [this](SocketEvent event, int error) { notify(event, error); });
    if (!m_socket.bind(port, localAddress)) {
        const int err = m_socket.error();
        m_socket.close();
        return setError(err);
    }
    return true;
}

bool NotifySocket::listen(int backlog)
{
    // On failure setError records the error and supplies the false result.
    return m_socket.listen(backlog) || setError(m_socket.error());
}

void NotifySocket::notify(SocketEvent event, int error)
{
    switch (event) {
    case SocketRead:
        // Data that another read already took is no reason to call anybody.
        if (m_socket.pendingBytes() <= 0 && error == 0)
            return;
        onReceive(error);
        break;
    case SocketWrite:
        onSend(error);
        break;
    case SocketOutOfBand:
        onOutOfBandData(error);
        break;
    case SocketAccept:
        onAccept(error);
        break;
    case SocketConnect:
        onConnect(error);
        break;
    case SocketClose:
        onClose(error);
        break;
    default:
        break;
    }
}

bool NotifySocket::accept(NotifySocket& socket)
{
    if (!m_socket.accept(socket.m_socket))
        return setError(m_socket.error());
    // Events of the accepted socket reach the accepted object's notify, not this one's.
    socket.m_socket.selectEvents(
        SocketAllEvents, [s = &socket](SocketEvent event, int error) { s->notify(event, error); });
    return true;
}

int NotifySocket::receive(char* buffer, int length)
{
    const int n = m_socket.receive(buffer, length);
    if (n < 0)
        setError(m_socket.error());
    return n;
}

int NotifySocket::send(const char* buffer, int length)
{
    const int n = m_socket.send(buffer, length);
    if (n < 0)
        setError(m_socket.error());
    return n;
}

void NotifySocket::close()
{
    closeNotifySocket();
}

void NotifySocket::closeNotifySocket()
{
    // Unsubscribing first keeps events of the closing socket from reaching notify, during
    // destruction too.
    m_socket.selectEvents(0, {});
    m_socket.close();
}

bool NotifySocket::connectTo(const QString& host, quint16 port)
{
    quint32 address = 0;
    if (!resolveHostAddress(host, &address))
        return setError(sockerr::InvalidArgument);
    if (m_socket.connectTo(address, port))
        return true;
    int err = m_socket.error();
    // Each round waits up to 500 ms for the connect event, then asks again.
    while (err == sockerr::WouldBlock) {
        const SocketWaitResult waited = m_socket.waitForEvent(SocketConnect, kConnectRetryMs);
        if ((waited.event == SocketConnect || waited.event == SocketClose) && waited.error != 0)
            return setError(waited.error); // asking again would start a new attempt
        if (m_socket.connectTo(address, port))
            return true;
        err = m_socket.error();
    }
    // IsConnected on a repeated attempt means an earlier attempt completed.
    if (err == sockerr::IsConnected)
        return true;
    return setError(err);
}
