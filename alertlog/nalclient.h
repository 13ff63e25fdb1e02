#pragma once

#include "alertlog/nalconversation.h"
#include "enginelink/blockingsocket.h"
#include "enginelink/portmanagerclient.h"

#include <QObject>
#include <QString>

#include <memory>

class NalClient;
class NestedWait;

// The socket of one conversation with the network alert log server: it hands every
// receive (at most kMaxReceive bytes) to its client.
class CNalClientSocket : public BlockingSocket {
    Q_OBJECT
public:
    static constexpr int kMaxReceive = 1024;

    explicit CNalClientSocket(NalClient& client) : m_client(client) {}

protected:
    void onReceive(int error) override;
    void onClose(int error) override;

private:
    // Bytes held by the system when the server closes are read up to this many receives.
    static constexpr int kReadsAtClose = 64;
    bool receiveOnce();

    NalClient& m_client;
};

// One query of the network alert log: open (a given port, else service 5 through the
// host's port manager), hello, query, the answer block by block, goodbye, close. The
// waits serve the event loop, so the console goes on meanwhile; a wait ends when the
// server has answered, stops, closes, or stays quiet for the quiet time after the last
// accepted block.
class NalClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultQuietMs = 10000;

    struct Options {
        int quietMs = kDefaultQuietMs;
        quint16 portManagerPort = 0; // 0: the one of the installation's settings
        PortManagerClient::ReplyWait portManagerWait;
    };

    explicit NalClient(Options options, QObject* parent = nullptr);
    explicit NalClient(QObject* parent = nullptr) : NalClient(Options(), parent) {}
    ~NalClient() override;

    // Runs one whole conversation; false when it could not be opened (no port, no
    // connection, no acceptance). The record callback gets every alert record.
    bool query(const QString& host, quint16 port, const QString& queryText,
               NalConversation::RecordCallback recordCallback);
    bool isRunning() const { return m_running; }
    // Ends the running query at once (its result is then false when it was not open).
    void abort();

    bool registered() const { return m_conversation.registered(); }
    int endCount() const { return m_conversation.endCount(); }

    // From the socket.
    void received(std::string_view bytes);
    void connectionClosed();

signals:
    // Each received block has been handled (its records went to the callback).
    void blockHandled();

private:
    bool open(const QString& host, quint16 port);
    bool connectSocket(const QString& host, quint16 port);
    quint16 lookUpPort(const QString& host);
    bool wait();
    void close();
    void send(std::string_view message);
    void endWait(bool signalled);

    Options m_options;
    NalConversation m_conversation;
    std::unique_ptr<CNalClientSocket> m_socket;
    NestedWait* m_wait = nullptr; // the wait that runs, on the stack of query()
    bool m_signalled = false;
    bool m_running = false;
    bool m_aborted = false;
};
