/*
 * Wraps a non-blocking IPv4 TCP descriptor that reports readiness two ways: QSocketNotifiers set
 * up by selectEvents that call a handler, or a blocking poll in waitForEvent. Both turn readiness
 * into one event through takeReadable and takeWritable, which clear armed flags so each event is
 * reported once until receive, send or accept arms it again. updateNotifiers enables only
 * notifiers whose event is armed and wanted. fail stores each error on the object and as the
 * thread's last error; m_alive lets code after a handler see that the handler destroyed the
 * object.
 */
#include "platform/net/streamsocket.h"

#include "platform/net/socketerror.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// Urgent data, and not a hang-up or an error, which also wake an exception watch.
bool isUrgentDataOnly(short revents)
{
    return (revents & POLLPRI) && !(revents & (POLLHUP | POLLERR));
}

} // namespace

// Yields the address in host byte order. A dotted IPv4 literal is parsed without a lookup; any
// other name goes to getaddrinfo restricted to IPv4, and only its first result is used. A blank
// host fails at once.
bool resolveHostAddress(const QString& host, quint32* address)
{
    const QByteArray name = host.trimmed().toLatin1();
    if (name.isEmpty())
        return false;
    in_addr dotted{};
    if (inet_pton(AF_INET, name.constData(), &dotted) == 1) {
        *address = ntohl(dotted.s_addr);
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || !found)
        return false;
    *address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return true;
}

StreamSocket::StreamSocket(QObject* parent) : QObject(parent) {}

// Clearing the shared flag first tells any deliver or onWritable still on the stack, whose handler
// is destroying this socket, not to touch members afterwards.
StreamSocket::~StreamSocket()
{
    *m_alive = false;
    close();
}

// Returns false so callers can write return fail(...).
bool StreamSocket::fail(int socketError)
{
    m_error = socketError;
    setLastSocketError(socketError);
    return false;
}

bool StreamSocket::failFromErrno()
{
    // errno must still hold the failed call's value; nothing that changes it may run in between.
    return fail(socketErrorFromErrno(errno));
}

bool StreamSocket::create()
{
    // A socket that already holds a descriptor cannot be created again until closed.
    if (m_fd >= 0)
        return fail(sockerr::InvalidArgument);
    // Non-blocking from the start, so connect, accept and I/O never block; waiting happens only in
    // waitForEvent.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return failFromErrno();
    adopt(fd);
    m_state = State::Idle;
    return true;
}

// Resets the per-connection flags for a fresh descriptor from create or accept: read, accept and
// out-of-band start armed, write does not, as connect and accept arm it themselves.
void StreamSocket::adopt(int fd)
{
    m_fd = fd;
    m_error = 0;
    m_readArmed = true;
    m_writeArmed = false;
    m_acceptArmed = true;
    m_oobArmed = true;
    m_connectEventPending = false;
    m_closeTaken = false;
    const int one = 1;
    // Messages are short and answered one by one; do not hold them back.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool StreamSocket::bind(quint16 port, quint32 address)
{
    if (m_fd < 0)
        return fail(sockerr::NotSocket);
    // SO_REUSEADDR lets a port still in TIME_WAIT be bound again at once.
    const int one = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    // 0 and INADDR_NONE both bind to every interface.
    sa.sin_addr.s_addr =
        (address == 0 || address == INADDR_NONE) ? htonl(INADDR_ANY) : htonl(address);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
        return failFromErrno();
    return true;
}

bool StreamSocket::listen(int backlog)
{
    if (m_fd < 0)
        return fail(sockerr::NotSocket);
    if (::listen(m_fd, backlog) != 0)
        return failFromErrno();
    m_state = State::Listening;
    // Armed so a connection already waiting when events are selected is still reported.
    m_acceptArmed = true;
    updateNotifiers();
    return true;
}

bool StreamSocket::connectTo(quint32 address, quint16 port)
{
    if (m_fd < 0)
        return fail(sockerr::NotSocket);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    // An at-once connect still owes a connect event; m_connectEventPending keeps the write
    // notifier on until takeWritable or waitForEvent reports it.
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
        m_state = State::Connected;
        m_connectEventPending = true;
        m_writeArmed = true;
        updateNotifiers();
        return true;
    }
    const int err = errno;
    // The usual non-blocking case: reported as WouldBlock, and completion comes as SocketConnect
    // from the write notifier or waitForEvent.
    if (err == EINPROGRESS) {
        m_state = State::Connecting;
        updateNotifiers();
        return fail(sockerr::WouldBlock);
    }
    // A repeated connect after completion: if the event was not yet taken the state advances here,
    // though the call still reports IsConnected.
    if (err == EISCONN) {
        if (m_state == State::Connecting) {
            m_state = State::Connected;
            m_connectEventPending = true;
            m_writeArmed = true;
            updateNotifiers();
        }
        return fail(sockerr::IsConnected);
    }
    // A real failure ends a pending attempt; EALREADY means it is still running, so the state
    // stays Connecting.
    if (err != EALREADY && m_state == State::Connecting)
        m_state = State::Idle;
    updateNotifiers();
    return fail(socketErrorFromErrno(err));
}

bool StreamSocket::accept(StreamSocket& into)
{
    if (m_fd < 0)
        return fail(sockerr::NotSocket);
    // into must be closed, so its descriptor is never overwritten.
    if (into.isOpen())
        return fail(sockerr::InvalidArgument);
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // Re-armed whether or not a connection was taken, so the next one is reported.
    m_acceptArmed = true;
    updateNotifiers();
    if (fd < 0)
        return failFromErrno();
    into.adopt(fd);
    into.m_state = State::Connected;
    into.m_writeArmed = true;
    into.updateNotifiers();
    return true;
}

int StreamSocket::receive(char* data, int length)
{
    if (m_fd < 0) {
        fail(sockerr::NotSocket);
        return -1;
    }
    // A zero or negative length returns 0 without a system call.
    if (length <= 0)
        return 0;
    ssize_t n;
    do {
        n = ::recv(m_fd, data, size_t(length), 0);
    } while (n < 0 && errno == EINTR);
    // Saved before updateNotifiers can change errno.
    const int err = errno;
    // Receiving re-arms read and out-of-band events, so the next data or the end of stream is
    // reported again.
    m_readArmed = true;
    m_oobArmed = true;
    updateNotifiers();
    if (n < 0) {
        fail(socketErrorFromErrno(err));
        return -1;
    }
    return int(n);
}

int StreamSocket::send(const char* data, int length)
{
    if (m_fd < 0) {
        fail(sockerr::NotSocket);
        return -1;
    }
    if (length <= 0)
        return 0;
    ssize_t n;
    do {
        // MSG_NOSIGNAL turns a send on a closed connection into EPIPE, reported as
        // ConnectionReset, instead of raising SIGPIPE.
        n = ::send(m_fd, data, size_t(length), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        const int err = errno;
        // Only a full send buffer arms the write event; it then fires once the buffer drains.
        if (err == EAGAIN || err == EWOULDBLOCK) {
            m_writeArmed = true;
            updateNotifiers();
        }
        fail(socketErrorFromErrno(err));
        return -1;
    }
    return int(n);
}

int StreamSocket::pendingBytes()
{
    if (m_fd < 0) {
        fail(sockerr::NotSocket);
        return -1;
    }
    int count = 0;
    // FIONREAD counts bytes ready to read without taking them.
    if (::ioctl(m_fd, FIONREAD, &count) != 0) {
        failFromErrno();
        return -1;
    }
    return count;
}

bool StreamSocket::shutdownSend()
{
    if (m_fd < 0)
        return fail(sockerr::NotSocket);
    if (::shutdown(m_fd, SHUT_WR) != 0)
        return failFromErrno();
    return true;
}

// These getters return 0 when there is no descriptor or the call fails, and leave the error state
// alone.
quint16 StreamSocket::localPort() const
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return 0;
    return ntohs(sa.sin_port);
}

quint32 StreamSocket::localAddress() const
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return 0;
    return ntohl(sa.sin_addr.s_addr);
}

quint32 StreamSocket::peerAddress() const
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (m_fd < 0 || ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return 0;
    return ntohl(sa.sin_addr.s_addr);
}

// Reading SO_ERROR also clears it; 0 maps to None.
int StreamSocket::pendingSocketError() const
{
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
        return socketErrorFromErrno(errno);
    return socketErrorFromErrno(err);
}

void StreamSocket::close()
{
    // A second close finds no descriptor and only resets the state.
    deleteNotifiers();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_state = State::Closed;
}

void StreamSocket::deleteNotifiers()
{
    // Notifiers must stop watching before their descriptor closes. One of them may be
    // delivering right now (its handler closed the socket), so it goes later.
    for (QSocketNotifier** n : {&m_readNotifier, &m_writeNotifier, &m_exceptionNotifier}) {
        if (!*n)
            continue;
        (*n)->setEnabled(false);
        if (m_dispatchDepth > 0)
            (*n)->deleteLater();
        else
            delete *n;
        *n = nullptr;
    }
}

// With a zero mask the notifiers are deleted; with no descriptor yet only the mask and handler are
// stored, and notifiers come from a selectEvents call after create.
void StreamSocket::selectEvents(unsigned mask, EventHandler handler)
{
    m_mask = mask & SocketAllEvents;
    m_handler = std::move(handler);
    if (m_mask == 0) {
        deleteNotifiers();
        return;
    }
    if (m_fd < 0)
        return;
    // The three are made together, so testing the read notifier stands for all, here and in
    // updateNotifiers.
    if (!m_readNotifier) {
        m_readNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read);
        m_writeNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Write);
        m_exceptionNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Exception);
        connect(m_readNotifier, &QSocketNotifier::activated, this, [this] { onReadable(); });
        connect(m_writeNotifier, &QSocketNotifier::activated, this, [this] { onWritable(); });
        connect(m_exceptionNotifier, &QSocketNotifier::activated, this, [this] { onException(); });
    }
    updateNotifiers();
}

void StreamSocket::updateNotifiers()
{
    if (!m_readNotifier)
        return;
    bool read = false;
    bool write = false;
    bool exception = false;
    // A ready descriptor keeps a notifier firing, so only armed, wanted events may leave one
    // enabled.
    switch (m_state) {
    case State::Listening:
        read = m_acceptArmed && (m_mask & SocketAccept);
        break;
    case State::Connecting:
        write = true; // completion has to be noticed even when nobody asked for it
        break;
    case State::Connected:
        // Read serves both SocketRead and SocketClose, as an end of stream shows as readability;
        // once the close is taken, reading is no longer watched.
        read = m_readArmed && !m_closeTaken && (m_mask & (SocketRead | SocketClose));
        // A pending connect event keeps write on whatever the mask says, since only taking it
        // clears it.
        write = m_connectEventPending || (m_writeArmed && (m_mask & SocketWrite));
        exception = m_oobArmed && !m_closeTaken && (m_mask & SocketOutOfBand);
        break;
    default:
        break;
    }
    m_readNotifier->setEnabled(read);
    m_writeNotifier->setEnabled(write);
    m_exceptionNotifier->setEnabled(exception);
}

StreamSocket::Taken StreamSocket::takeReadable()
{
    Taken taken;
    if (m_state == State::Listening) {
        m_acceptArmed = false;
        taken.event = SocketAccept;
    } else if (m_state == State::Connected) {
        // For example, 5 bytes waiting gives SocketRead and disarms read until the next receive.
        if (!m_closeTaken && pendingBytes() > 0) {
            m_readArmed = false;
            taken.event = SocketRead;
            return taken;
        }
        // Nothing counted as waiting: only the receive itself tells data that came after
        // all, an end of stream and a broken connection from a notification that found
        // nothing, which is no event.
        char probe;
        const ssize_t n = m_closeTaken ? 0 : ::recv(m_fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) {
            m_readArmed = false;
            taken.event = SocketRead;
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            const int receiveError = n < 0 ? socketErrorFromErrno(errno) : 0;
            m_closeTaken = true;
            m_writeArmed = false; // nothing can be sent on a closed connection
            taken.event = SocketClose;
            // A zero-byte peek is an orderly end of stream, so SO_ERROR supplies the error, 0 when
            // none is pending.
            taken.error = receiveError != 0 ? receiveError : pendingSocketError();
        }
    }
    return taken;
}

StreamSocket::Taken StreamSocket::takeWritable()
{
    Taken taken;
    // Writability while Connecting ends the attempt: SO_ERROR 0 means connected, anything else
    // (ConnectionRefused, say) puts the socket back to Idle.
    if (m_state == State::Connecting) {
        taken.event = SocketConnect;
        taken.error = pendingSocketError();
        if (taken.error == 0) {
            m_state = State::Connected;
            m_writeArmed = true;
        } else {
            m_state = State::Idle;
        }
    } else if (m_state == State::Connected) {
        // The connect event owed by an at-once connect comes first; the write event follows on a
        // later wake.
        if (m_connectEventPending) {
            m_connectEventPending = false;
            taken.event = SocketConnect;
        } else {
            m_writeArmed = false;
            taken.event = SocketWrite;
        }
    }
    return taken;
}

// m_dispatchDepth counts handlers on the stack so deleteNotifiers defers deletion; the local copy
// of m_alive outlives the object, so the depth is only lowered when the handler did not destroy
// it.
void StreamSocket::deliver(SocketEvent event, int error)
{
    if (event == 0 || !(m_mask & event) || !m_handler)
        return;
    ++m_dispatchDepth;
    const std::shared_ptr<bool> alive = m_alive;
    // A copy: the handler may replace itself.
    const EventHandler handler = m_handler;
    handler(event, error);
    if (*alive)
        --m_dispatchDepth;
}

void StreamSocket::onReadable()
{
    const Taken taken = takeReadable();
    // Notifiers are updated before the handler runs, so a handler that calls receive or close
    // changes the current state, not a stale one.
    updateNotifiers();
    deliver(taken.event, taken.error);
}

void StreamSocket::onWritable()
{
    // Kept so the second delivery below is skipped when the first handler destroyed the socket.
    const std::shared_ptr<bool> alive = m_alive;
    const Taken taken = takeWritable();
    updateNotifiers();
    deliver(taken.event, taken.error);
    // A made connection is writable at once: that is reported right after it.
    if (*alive && taken.event == SocketConnect && taken.error == 0 && m_state == State::Connected &&
        m_writeArmed && (m_mask & SocketWrite)) {
        m_writeArmed = false;
        updateNotifiers();
        deliver(SocketWrite, 0);
    }
}

void StreamSocket::onException()
{
    // A zero time-out poll tells urgent data apart from a hang-up or error, which also wake the
    // exception notifier.
    pollfd p{m_fd, POLLPRI, 0};
    const bool urgent = ::poll(&p, 1, 0) == 1 && isUrgentDataOnly(p.revents);
    // Off until the next receive either way: a hang-up would wake the watch for ever.
    m_oobArmed = false;
    updateNotifiers();
    if (urgent)
        deliver(SocketOutOfBand, 0);
}

// Blocks until an event in mask, a close, a poll error, a write to wakeFd or the deadline (a
// negative timeoutMs waits for ever); a time-out gives event 0, a wake sets woken. It uses the
// same armed flags as the notifiers, so an event taken here is not delivered there too.
SocketWaitResult StreamSocket::waitForEvent(unsigned mask, int timeoutMs, int wakeFd)
{
    SocketWaitResult result;
    if (m_fd < 0) {
        result.event = SocketClose;
        result.error = sockerr::NotSocket;
        return result;
    }
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever
                                                : QDeadlineTimer(timeoutMs));
    if ((mask & SocketConnect) && m_connectEventPending) {
        // Connected at once: the connect event is already due.
        m_connectEventPending = false;
        updateNotifiers();
        result.event = SocketConnect;
        return result;
    }
    for (;;) {
        pollfd fds[2]{};
        fds[0].fd = m_fd;
        // Readability is only watched when data or a connection is awaited: unread data
        // would otherwise end every poll at once. A peer's close still shows as RDHUP.
        if (m_state == State::Listening || (mask & SocketRead))
            fds[0].events |= POLLIN;
        if (m_state == State::Connecting || (m_state == State::Connected && (mask & SocketWrite)))
            fds[0].events |= POLLOUT;
        if (mask & SocketOutOfBand)
            fds[0].events |= POLLPRI;
        if (m_state == State::Connected && !m_closeTaken)
            fds[0].events |= POLLRDHUP;
        fds[1].fd = wakeFd;
        fds[1].events = POLLIN;
        const int count = wakeFd >= 0 ? 2 : 1;
        // Each pass polls with what is left of the deadline, so passes after dropped events do not
        // lengthen the wait.
        const int remaining = deadline.isForever() ? -1 : int(deadline.remainingTime());
        const int ready = ::poll(fds, nfds_t(count), remaining);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            result.event = SocketClose;
            result.error = socketErrorFromErrno(errno);
            return result;
        }
        if (ready == 0)
            return result; // timed out
        // A wake wins over socket events from the same poll; the eventfd is not read here, so
        // until WaitWaker::clear later waits also return woken at once.
        if (count == 2 && (fds[1].revents & POLLIN)) {
            result.woken = true;
            return result;
        }
        const short re = fds[0].revents;
        Taken taken;
        // Among several ready conditions the order decides: data or a connection, connect
        // completion, writability, urgent data, hang-up, then an invalid descriptor.
        if ((re & POLLIN) && (m_state == State::Listening || m_state == State::Connected))
            taken = takeReadable();
        else if ((re & (POLLOUT | POLLERR | POLLHUP)) && m_state == State::Connecting)
            taken = takeWritable();
        else if ((re & POLLOUT) && m_state == State::Connected && (mask & SocketWrite))
            taken = takeWritable();
        else if (isUrgentDataOnly(re)) {
            m_oobArmed = false;
            taken.event = SocketOutOfBand;
        } else if ((re & (POLLRDHUP | POLLHUP | POLLERR)) && m_state == State::Connected) {
            m_closeTaken = true;
            taken.event = SocketClose;
            taken.error = pendingSocketError();
        } else if (re & POLLNVAL) {
            taken.event = SocketClose;
            taken.error = sockerr::NotSocket;
        }
        updateNotifiers();
        // Events nobody waits for are dropped, as the wait consumes them.
        if (taken.event != 0 && ((mask & taken.event) || taken.event == SocketClose)) {
            result.event = taken.event;
            result.error = taken.error;
            return result;
        }
        // For example, on a listening socket whose mask lacks SocketAccept an arriving connection
        // is taken, disarming accept, then dropped, and the loop polls again.
        if (deadline.hasExpired())
            return result;
    }
}

// The counter starts at 0; if eventfd fails m_fd is -1, which waitForEvent treats as no wake
// descriptor.
WaitWaker::WaitWaker() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WaitWaker::~WaitWaker()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void WaitWaker::wake()
{
    // Adds 1 to the counter, so any number of wakes before a clear read as one readable
    // descriptor.
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_fd, &one, sizeof one);
}

void WaitWaker::clear()
{
    quint64 value;
    // One read resets the counter to 0 whatever it held; on a zero counter it fails with EAGAIN
    // and changes nothing.
    [[maybe_unused]] const ssize_t n = ::read(m_fd, &value, sizeof value);
}

} // namespace platform
