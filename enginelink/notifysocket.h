#pragma once

#include "platform/net/streamsocket.h"

#include <QObject>
#include <QString>

#include <atomic>

// The console's own small socket layer for short conversations (port manager, network
// alert log server). Events of the socket reach the overridable notifications on the
// thread that created it; each notification gets the event's error number.
class NotifySocket : public QObject {
    Q_OBJECT
public:
    static constexpr int kConnectRetryMs = 500;

    explicit NotifySocket(QObject* parent = nullptr);
    ~NotifySocket() override;

    // A TCP socket bound to port and local address (0 or INADDR_NONE: any), with
    // notifications of all six events. The log-off flag says whether the socket's
    // notification target answers session-end queries itself; this platform asks
    // none, so it is only kept.
    bool create(quint16 port = 0, quint32 localAddress = 0, bool answerLogOffQueries = true);
    bool listen(int backlog = 5);

    virtual bool accept(NotifySocket& socket);
    virtual int receive(char* buffer, int length);
    virtual int send(const char* buffer, int length);
    virtual void close();
    virtual int query() const { return 0; }

    // Host: a dotted address or a name. A name that does not resolve fails with
    // InvalidArgument. A connection still being made is given kConnectRetryMs before
    // it is asked again; only then being connected counts as success.
    virtual bool connectTo(const QString& host, quint16 port);

    bool isOpen() const { return m_socket.isOpen(); }
    int handle() const { return m_socket.handle(); }
    quint16 localPort() const { return m_socket.localPort(); }
    bool answersLogOffQueries() const { return m_answersLogOffQueries; }
    // The error of the last failed operation of this socket.
    int error() const { return m_error; }

protected:
    virtual void onReceive(int /*error*/) {}
    virtual void onSend(int /*error*/) {}
    virtual void onOutOfBandData(int /*error*/) {}
    virtual void onAccept(int /*error*/) {}
    virtual void onConnect(int /*error*/) {}
    virtual void onClose(int /*error*/) {}

    platform::StreamSocket& streamSocket() { return m_socket; }
    bool setError(int socketError);
    void closeNotifySocket();

private:
    void notify(platform::SocketEvent event, int error);

    platform::StreamSocket m_socket;
    bool m_answersLogOffQueries = true;
    std::atomic<int> m_error{0}; // also set by callers refused during another thread's wait
};
