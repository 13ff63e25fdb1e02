#pragma once

#include "platform/net/streamsocket.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <string_view>

// One TCP conversation of the console (the engine link, a port manager conversation),
// driven entirely by notifications so that nothing ever waits on the user-interface
// thread:
//  - connect starts at once and reports its outcome through connectFinished, or
//    TimedOut after the connect time-out;
//  - received bytes are taken at most maxReceive at a time, one read per readable
//    notification, and handed to the data handler;
//  - send queues the framed message behind what the peer has not taken yet and
//    returns at once; a peer that takes nothing while the queue grows past its limit,
//    or for the stall time while bytes wait, makes the socket fail (sendFailed);
//  - close stops every notification at once: nothing is delivered afterwards, not
//    even data that already arrived.
class CClientSocket : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxReceive = 4095;

    struct Limits {
        int connectTimeoutMs = 20000;
        int maxReceive = kMaxReceive;
        qsizetype sendQueueLimit = qsizetype(1) << 20;
        int sendStallMs = 15000;
    };

    // The bytes of one read; the view lives until the handler returns. The handler
    // may close (not destroy) the socket.
    using DataHandler = std::function<void(std::string_view bytes)>;

    explicit CClientSocket(Limits limits, QObject* parent = nullptr);
    explicit CClientSocket(QObject* parent = nullptr) : CClientSocket(Limits(), parent) {}
    ~CClientSocket() override;

    void setDataHandler(DataHandler handler) { m_dataHandler = std::move(handler); }

    // The stream socket; fails with the socket error (FamilyNotSupported when the
    // machine has no IPv4).
    bool create();
    // Resolves the host (a name that does not resolve fails with InvalidArgument) and
    // starts connecting (creating the socket first when needed). False when that failed
    // at once (see error()); otherwise connectFinished follows, never from inside this
    // call.
    bool startConnect(const QString& host, quint16 port);
    bool isConnected() const { return m_connected; }
    bool isOpen() const { return m_socket.isOpen(); }
    int error() const { return m_error; }
    // The two ends of the connection in host byte order; 0 when unknown.
    quint32 localAddress() const { return m_socket.localAddress(); }
    quint32 peerAddress() const { return m_socket.peerAddress(); }

    // Frames the message, queues it and sends what the peer takes now. The message's
    // length with its terminator, or -1 when the socket is not connected or has failed.
    int send(std::string_view message);
    qsizetype queuedBytes() const { return m_outgoing.size() - m_sentOfOutgoing; }

    void close();
    // Ends the conversation politely and disposes of this object: what is queued still
    // leaves, then the sending side closes, and what the peer still sends is read and
    // dropped until it closes too or the linger time passes. Closing with unread input
    // would make the system reset the connection and lose the last message (a goodbye).
    // Nothing is delivered any more from the moment of this call.
    void closeAndDispose(int lingerMs = kDefaultLingerMs);
    static constexpr int kDefaultLingerMs = 2000;

signals:
    // 0 when connected, else the socket error.
    void connectFinished(int error);
    // The peer stopped taking what is sent (the queue limit or the stall time passed)
    // or the connection broke while sending.
    void sendFailed(int error);
    // The peer closed its side or the connection broke (error 0 for an orderly close).
    void peerClosed(int error);

private:
    void onEvent(platform::SocketEvent event, int error);
    void finishConnect(int error);
    void readOnce();
    bool flush();
    void failSending(int error);
    void lingerOn(platform::SocketEvent event);

    Limits m_limits;
    platform::StreamSocket m_socket;
    DataHandler m_dataHandler;
    QByteArray m_outgoing;
    qsizetype m_sentOfOutgoing = 0;
    QTimer m_connectTimer;
    QTimer m_stallTimer;
    int m_error = 0;
    bool m_connecting = false;
    bool m_connected = false;
    bool m_failed = false;
    bool m_disposing = false;
};
