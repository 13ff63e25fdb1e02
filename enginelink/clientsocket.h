#pragma once

#include "platform/net/streamsocket.h"

#include <QObject>
#include <QString>

#include <string_view>

// The console's connection to its engine. Sends whole messages, reports readable data
// to the engine message dispatch (which takes at most kMaxReceive bytes per
// notification) and ignores every other socket event: a connection the engine closes
// shows only through the keep-alive and failing sends.
class CClientSocket : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxReceive = 4095;
    static constexpr int kDefaultConnectTimeoutMs = 20000;
    static constexpr int kDefaultSendStallMs = 15000;

    // A connect gives up after connectTimeoutMs; a send whose peer takes no byte for
    // sendStallMs fails.
    explicit CClientSocket(int connectTimeoutMs = kDefaultConnectTimeoutMs,
                           int sendStallMs = kDefaultSendStallMs, QObject* parent = nullptr);
    ~CClientSocket() override;

    // The stream socket with notifications of all six events; fails with the socket
    // error (FamilyNotSupported when the machine has no IPv4).
    bool create();
    // Resolves the host (a name that does not resolve fails with InvalidArgument) and
    // connects. Waiting for the connection runs a nested event loop that serves
    // everything but user input.
    bool connectTo(const QString& host, quint16 port);
    bool isConnected() const { return m_socket.isConnected(); }
    int error() const { return m_error; }

    // Sends the message and its "||" completely (without dispatching anything while the
    // peer is slow) and sets the communication lost flag from the result. Gives the
    // bytes sent or -1.
    int send(std::string_view message);
    // At most length bytes; 0 when nothing could be taken, -1 on failure.
    int receive(char* buffer, int length);

    // The connection of the process, or none.
    static CClientSocket* current();
    static void setCurrent(CClientSocket* socket);

protected:
    // Readable data: hands over to the engine message dispatch.
    virtual void onDataAvailable();

private:
    void onEvent(platform::SocketEvent event, int error);
    bool fail(int socketError);

    platform::StreamSocket m_socket;
    int m_connectTimeoutMs;
    int m_sendStallMs;
    int m_error = 0;
    int m_connectResult = -1;
    class QEventLoop* m_connectLoop = nullptr;
};
