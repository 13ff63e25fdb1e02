/*
 * Turns NotifySocket's non-blocking operations into blocking ones: after WouldBlock, each
 * operation waits in waitForEvent for its event and tries again. The mutex guards the waiting
 * state that cancel() and close() touch from other threads, and the waker's descriptor lets them
 * end the poll early. A close asked for by another thread during a wait is put off until the
 * waiting thread's poll returns.
 */
#include "enginelink/blockingsocket.h"

#include "platform/net/socketerror.h"

#include <QThread>

using namespace platform;

BlockingSocket::BlockingSocket(QObject* parent) : NotifySocket(parent) {}

BlockingSocket::~BlockingSocket()
{
    // A wait still running is woken before the socket closes.
    cancel();
    closeNotifySocket();
}

bool BlockingSocket::waitInProgress() const
{
    const std::lock_guard lock(m_mutex);
    return m_waiting;
}

bool BlockingSocket::refuseWhileWaiting()
{
    if (!waitInProgress())
        return false;
    setError(sockerr::InProgress);
    return true;
}

bool BlockingSocket::waitForEvent(unsigned event)
{
    {
        const std::lock_guard lock(m_mutex);
        // setError's result becomes the result of the wait.
        if (m_waiting)
            return setError(sockerr::InProgress);
        if (!isOpen())
            return setError(sockerr::NotSocket);
        m_waiting = true;
        m_cancelled = false;
        m_waitingThread = std::this_thread::get_id();
        // It is cleared under the lock, so a wake left over from an earlier cancel cannot end this
        // wait at once.
        m_waker.clear();
    }
    // The poll runs outside the lock, so cancel() and close() can take it meanwhile.
    const SocketWaitResult result = streamSocket().waitForEvent(event, m_waitTimeout, m_waker.fd());
    bool cancelled;
    bool closeRequested;
    {
        const std::lock_guard lock(m_mutex);
        cancelled = m_cancelled;
        closeRequested = m_closeRequested;
        m_waiting = false;
        m_cancelled = false;
        m_closeRequested = false;
    }
    // Only a connect wait that saw the connect event records its error, and that is what ends
    // connectTo's loop.
    if (event == SocketConnect && result.event == SocketConnect)
        m_connectResult = result.error;
    // The close that another thread asked for is carried out here, on the waiting thread.
    if (closeRequested)
        closeNotifySocket();
    if (cancelled || result.woken)
        return setError(sockerr::Interrupted);
    return true;
}

void BlockingSocket::cancel()
{
    const std::lock_guard lock(m_mutex);
    if (m_waiting) {
        m_cancelled = true;
        m_waker.wake();
    }
}

void BlockingSocket::close()
{
    {
        const std::lock_guard lock(m_mutex);
        // When another thread is waiting, the close is marked and left to the waiter instead of
        // closing the socket under it.
        if (m_waiting && m_waitingThread != std::this_thread::get_id()) {
            m_cancelled = true;
            m_closeRequested = true;
            m_waker.wake();
            return;
        }
    }
    // Otherwise the close is posted to the thread that owns the socket.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
        return;
    }
    cancel();
    closeNotifySocket();
}

int BlockingSocket::receive(char* buffer, int length)
{
    if (refuseWhileWaiting())
        return -1;
    for (;;) {
        const int n = NotifySocket::receive(buffer, length);
        // Only WouldBlock leads to a wait. A count of zero or more, or any other error, returns at
        // once.
        if (n >= 0 || error() != sockerr::WouldBlock)
            return n;
        if (!waitForEvent(SocketRead))
            return -1;
    }
}

int BlockingSocket::send(const char* buffer, int length)
{
    if (refuseWhileWaiting())
        return -1;
    if (length < 1)
        return 0;
    int sent = 0;
    while (sent < length) {
        const int n = NotifySocket::send(buffer + sent, length - sent);
        if (n >= 0) {
            sent += n;
            continue;
        }
        if (error() != sockerr::WouldBlock || !waitForEvent(SocketWrite))
            return -1;
    }
    return sent;
}

bool BlockingSocket::accept(NotifySocket& socket)
{
    if (refuseWhileWaiting())
        return false;
    for (;;) {
        if (NotifySocket::accept(socket))
            return true;
        if (error() != sockerr::WouldBlock || !waitForEvent(SocketAccept))
            return false;
    }
}

bool BlockingSocket::connectTo(const QString& host, quint16 port)
{
    if (refuseWhileWaiting())
        return false;
    m_connectResult = -1;
    if (NotifySocket::connectTo(host, port))
        return true;
    if (error() != sockerr::WouldBlock)
        return false;
    // A wait that ends by timeout leaves the result at -1 and loops. A close during the wait ends
    // the loop with NotSocket.
    while (m_connectResult == -1) {
        if (!waitForEvent(SocketConnect))
            return false;
        if (!isOpen())
            return setError(sockerr::NotSocket);
    }
    return m_connectResult == 0 || setError(m_connectResult);
}
