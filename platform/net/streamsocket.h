#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

// What a socket can report, one bit each, so callers can ask for several at once.
enum SocketEvent : unsigned {
    SocketRead = 0x01,
    SocketWrite = 0x02,
    SocketOutOfBand = 0x04,
    SocketAccept = 0x08,
    SocketConnect = 0x10,
    SocketClose = 0x20,
    SocketAllEvents = 0x3f,
};

// How a blocking wait ended: by one event (with its error number), by a time-out
// (no event) or by the wake-up handle.
struct SocketWaitResult {
    SocketEvent event = SocketEvent(0);
    int error = 0;
    bool woken = false;
    bool timedOut() const { return event == 0 && !woken; }
};

// A dotted IPv4 address or a host name (resolved for IPv4) in host byte order.
bool resolveHostAddress(const QString& host, quint32* address);

// A non-blocking IPv4 TCP socket whose failures carry the socket error numbers of
// socketerror.h, and which reports its events in two ways:
//  - as notifications on the thread that asked for them (selectEvents), delivered by
//    that thread's event loop with the re-arming rules callers of asynchronous sockets
//    expect: a read (or out-of-band) notification comes again only after receive(), an
//    accept notification only after accept(), a write notification once after the
//    connection is made and again only after a send that would have blocked; connect
//    and close come once;
//  - by waitForEvent, which blocks in poll() and dispatches nothing else.
// Readable data of a connected socket is a read event; the end of the stream is the close
// event (error 0 for an orderly close, else why the connection broke), and readability
// that finds neither is no event. Out-of-band is urgent data only, never a hang-up or an
// error.
// Do not destroy the socket from inside its own notification handler.
class StreamSocket : public QObject {
    Q_OBJECT
public:
    using EventHandler = std::function<void(SocketEvent event, int error)>;

    explicit StreamSocket(QObject* parent = nullptr);
    ~StreamSocket() override;
    StreamSocket(const StreamSocket&) = delete;
    StreamSocket& operator=(const StreamSocket&) = delete;

    bool create();
    bool isOpen() const { return m_fd >= 0; }
    bool isConnected() const { return m_state == State::Connected; }
    int handle() const { return m_fd; }
    // The error of this socket's last failed operation.
    int error() const { return m_error; }

    // Address in host byte order; 0 binds to every local address.
    bool bind(quint16 port, quint32 address = 0);
    bool listen(int backlog = 16);
    // Starts connecting. While the connection is being made it fails with WouldBlock;
    // asked again afterwards it fails with IsConnected once the connection is up.
    bool connectTo(quint32 address, quint16 port);
    // Takes a waiting connection into `into`, which must not be open.
    bool accept(StreamSocket& into);
    // Bytes received, 0 when the peer closed its side, -1 on failure.
    int receive(char* data, int length);
    // Bytes sent (possibly fewer than asked), -1 on failure.
    int send(const char* data, int length);
    // Bytes waiting to be received, -1 on failure.
    int pendingBytes();
    quint16 localPort() const;
    // Addresses of a bound or connected socket in host byte order; 0 when unknown.
    quint32 localAddress() const;
    quint32 peerAddress() const;
    // Ends the sending side (the peer reads end of stream after the data sent so far);
    // receiving goes on.
    bool shutdownSend();
    void close();

    // Notifications of the events in mask go to handler on the calling thread. A mask
    // of 0 stops them.
    void selectEvents(unsigned mask, EventHandler handler);

    // Blocks until one of the events in mask happens (close is always reported), the
    // time-out passes (-1: no time-out) or wakeFd becomes readable.
    SocketWaitResult waitForEvent(unsigned mask, int timeoutMs, int wakeFd = -1);

private:
    enum class State { Closed, Idle, Listening, Connecting, Connected };

    struct Taken {
        SocketEvent event = SocketEvent(0);
        int error = 0;
    };

    bool fail(int socketError);
    bool failFromErrno();
    int pendingSocketError() const;
    void adopt(int fd);
    void updateNotifiers();
    void deleteNotifiers();
    void onReadable();
    void onWritable();
    void onException();
    Taken takeReadable();
    Taken takeWritable();
    void deliver(SocketEvent event, int error);

    int m_fd = -1;
    State m_state = State::Closed;
    int m_error = 0;

    unsigned m_mask = 0;
    EventHandler m_handler;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QSocketNotifier* m_exceptionNotifier = nullptr;
    bool m_readArmed = true;
    bool m_writeArmed = false;
    bool m_acceptArmed = true;
    bool m_oobArmed = true;
    bool m_connectEventPending = false;
    bool m_closeTaken = false;
    int m_dispatchDepth = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// A handle a blocking wait watches besides its socket, signalled from any thread to
// end the wait early.
class WaitWaker {
public:
    WaitWaker();
    ~WaitWaker();
    WaitWaker(const WaitWaker&) = delete;
    WaitWaker& operator=(const WaitWaker&) = delete;

    int fd() const { return m_fd; }
    void wake();
    void clear();

private:
    int m_fd = -1;
};

} // namespace platform
