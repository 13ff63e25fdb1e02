/*
 * Stands in for an engine over loopback TCP. The constructor listens on the given address and, for
 * each accepted socket, keeps the socket in m_peers and gives it a ReceiveBuffer of its own, so
 * that partial reads are joined into whole framed messages before answer sees them. answer counts
 * each message and hands it to onMessage first, then replies from the public reply strings, chosen
 * by the message's code. push writes to the sockets that are still connected, and dropAll aborts
 * them all. Tests change the reply strings or onMessage before a console connects, because answer
 * reads them afresh for each message.
 */
#pragma once

#include "wire/receivebuffer.h"
#include "wire/wiremessage.h"

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

namespace gwtest {

// An engine of a few variables on an address of its own, for the overview's links: it
// answers the registration as told, the definitions, status and event table from what
// the test set, and pushes what the test sends to every registered console.
class FakeEngine : public QTcpServer {
public:
    explicit FakeEngine(const QString& address)
    {
        // A failed listen is not reported here; startEngines checks isListening afterwards.
        listen(QHostAddress(address));
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several queued sockets, so the loop drains
            // them all.
            while (QTcpSocket* s = nextPendingConnection()) {
                m_peers.append(s);
                // A shared_ptr lets the readyRead lambda hold the buffer for as long as the
                // connection lives, one buffer per socket.
                auto buffer = std::make_shared<wire::ReceiveBuffer>();
                connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
                    buffer->append(wire::view(s->readAll()));
                    std::string_view text;
                    // One read can carry several messages. takeMessage returns false once no
                    // complete message is left, and the rest stays in the buffer for the next
                    // readyRead.
                    while (buffer->takeMessage(&text))
                        answer(s, QByteArray(text.data(), qsizetype(text.size())));
                });
            }
        });
    }

    // Empty: the engine stalls, answering nothing at all.
    QByteArray registration = "101,11,0,0,0,0,0";
    // Each reply string is framed and written as it stands for its request code. An empty status,
    // definitions or events string leaves only that request unanswered.
    QByteArray status = "301,0,0,1,NA";
    // Variables 0 to 3; the engine has no UPS Temperature.
    QByteArray definitions = "204,"
                             "0,Input Voltage,Input,1,111,1,V,230.0,3,"
                             "1,Output Load,Output,0,111,0,%,35,3,"
                             "2,Battery Capacity,Battery,0,111,0,%,100,3,"
                             "3,Runtime Remaining,Battery,0,111,0,Min,45,3";
    QByteArray events = "401,0,Utility Power Failure,Utility Power Restored,2,1,3,0,"
                        "00000000000000000000000000000000,0";
    // Counts every message, including those that arrive while stalled or on a socket that
    // onMessage aborts, because answer increments it before any check.
    int received = 0;
    // Runs before any reply, so it can abort the socket; the state check in answer then skips the
    // reply.
    std::function<void(QTcpSocket*, const QByteArray&)> onMessage;

    void push(const QByteArray& message)
    {
        // Only sockets still in ConnectedState receive the frame; each gets its own write of the
        // framed message.
        for (QTcpSocket* s : registeredPeers())
            s->write(wire::frame(wire::view(message)));
    }
    QList<QTcpSocket*> registeredPeers() const
    {
        QList<QTcpSocket*> result;
        // A QPointer reads as null once its socket is deleted, so deleted peers are skipped
        // instead of dereferenced.
        for (const QPointer<QTcpSocket>& s : m_peers)
            if (s && s->state() == QAbstractSocket::ConnectedState)
                result.append(s);
        return result;
    }
    void dropAll()
    {
        for (const QPointer<QTcpSocket>& s : m_peers)
            if (s)
                s->abort();
        // Cleared after the aborts, so later pushes and dropAll calls see only connections
        // accepted after this call.
        m_peers.clear();
    }

private:
    void answer(QTcpSocket* s, const QByteArray& message)
    {
        ++received;
        if (onMessage)
            onMessage(s, message);
        // An empty registration makes the engine stall on every code, not only on the registration
        // request.
        if (registration.isEmpty() || s->state() != QAbstractSocket::ConnectedState)
            return;
        // Codes that match no case below fall through the switch and get no reply.
        const int code = wire::decode(wire::view(message)).code;
        auto reply = [s](const QByteArray& m) {
            if (!m.isEmpty())
                s->write(wire::frame(wire::view(m)));
        };
        switch (code) {
        case 100:
            reply(registration);
            break;
        case 190:
            reply("190");
            break;
        case 205:
            reply(definitions);
            break;
        case 300:
            reply(status);
            break;
        case 400:
            reply(events);
            break;
        // Closes with disconnectFromHost instead of abort, so data already written is flushed
        // before the socket closes.
        case 103:
            s->disconnectFromHost();
            break;
        }
    }

    // Holds every accepted socket until dropAll; QPointer lets deleted sockets drop out without
    // leaving a dangling entry.
    QList<QPointer<QTcpSocket>> m_peers;
};

} // namespace gwtest
