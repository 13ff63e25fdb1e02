#pragma once

#include "tests/support/waitfor.h"

#include <QByteArrayList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A network alert log server that answers as a test says, over loopback: the hello with
// a given answer, a query with the given blocks (one write each, the next after each
// "155"), then "154,<records>". It keeps every message it was sent.
class NalPeer : public QObject {
public:
    NalPeer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                m_socket = s;
                ++m_connections;
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }

    QByteArray helloAnswer = "101,11,0,0,5||";
    QByteArrayList blocks; // the answer to a query
    // After the blocks, one block of this maker for every "155", without end.
    std::function<QByteArray(int block)> endless;
    bool endAfterBlocks = true;
    bool closeAfterFirstBlock = false; // the server goes away right after it

    const QByteArrayList& received() const { return m_received; }
    int connections() const { return m_connections; }
    bool closedByClient() const
    {
        return m_socket && m_socket->state() != QAbstractSocket::ConnectedState;
    }
    // Writes bytes as they stand, e.g. half a block.
    void write(const QByteArray& bytes)
    {
        m_socket->write(bytes);
        m_socket->flush();
    }

private:
    void read(QTcpSocket* s)
    {
        m_pending += s->readAll();
        qsizetype end;
        while ((end = m_pending.indexOf("||")) >= 0) {
            const QByteArray message = m_pending.left(end);
            m_pending.remove(0, end + 2);
            m_received << message;
            answer(s, message);
        }
    }
    void answer(QTcpSocket* s, const QByteArray& message)
    {
        if (message.startsWith("100,")) {
            s->write(helloAnswer);
        } else if (message.startsWith("150,")) {
            m_next = 0;
            sendBlock(s);
        } else if (message == "155") {
            sendBlock(s);
        }
    }
    void sendBlock(QTcpSocket* s)
    {
        if (m_next < blocks.size()) {
            s->write(blocks[m_next++]);
            if (closeAfterFirstBlock)
                s->disconnectFromHost();
        } else if (endless) {
            s->write(endless(int(m_next++ - blocks.size())));
        } else if (endAfterBlocks)
            s->write("154," + QByteArray::number(m_records()) + "||");
    }
    int m_records() const
    {
        int n = 0;
        for (const QByteArray& b : blocks)
            n += int(b.count("151,"));
        return n;
    }

    QTcpServer m_server;
    QTcpSocket* m_socket = nullptr;
    QByteArray m_pending;
    QByteArrayList m_received;
    qsizetype m_next = 0;
    int m_connections = 0;
};
