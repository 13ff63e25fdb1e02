#pragma once

#include "enginelink/notifysocket.h"

#include <mutex>
#include <thread>

// A NotifySocket whose operations block until they are done. While an operation
// would block, it waits for its event in poll(): nothing else of the thread is
// dispatched, and the wait ends at the event, at a close of the connection, after the
// wait timeout (the operation is then simply tried again) or when cancelled. One wait
// at a time: every operation fails with InProgress (10036) while a wait runs.
//
// The socket belongs to the thread that created it. cancel() and close() may be
// called from any thread; a close that ends another thread's wait is carried out by
// the waiting thread as its wait ends.
class BlockingSocket : public NotifySocket {
    Q_OBJECT
public:
    static constexpr int kDefaultWaitTimeout = 2000;

    explicit BlockingSocket(QObject* parent = nullptr);
    ~BlockingSocket() override;

    int waitTimeout() const { return m_waitTimeout; }
    void setWaitTimeout(int ms) { m_waitTimeout = ms; }
    bool waitInProgress() const;
    // The error the connect event reported, -1 while unknown.
    int connectResult() const { return m_connectResult; }

    bool accept(NotifySocket& socket) override;
    int receive(char* buffer, int length) override;
    // Sends every byte; a length below 1 sends nothing and gives 0.
    int send(const char* buffer, int length) override;
    void close() override;
    bool connectTo(const QString& host, quint16 port) override;

    // Waits for one event (one of platform::SocketEvent). True when the event, a close
    // or the timeout ended the wait; false when it was cancelled (Interrupted) or could
    // not start (InProgress, NotSocket).
    bool waitForEvent(unsigned event);
    // Ends the current wait, which then fails with Interrupted.
    void cancel();

private:
    bool refuseWhileWaiting();

    int m_waitTimeout = kDefaultWaitTimeout;
    int m_connectResult = -1;
    mutable std::mutex m_mutex;
    bool m_waiting = false;
    bool m_cancelled = false;
    bool m_closeRequested = false;
    std::thread::id m_waitingThread;
    platform::WaitWaker m_waker;
};
