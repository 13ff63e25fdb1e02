/*
 * Plays the console's side of the wire protocol on a blocking QTcpSocket, so a test needs no
 * running event loop. waitFor reads what the socket has into a wire::ReceiveBuffer, splits it into
 * whole messages queued in m_pending, and offers them in arrival order to a matcher, appending
 * each one it looks at to seen. Messages behind the match stay queued, so successive waits see
 * each message once.
 */
#pragma once

#include "wire/receivebuffer.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QTcpSocket>

#include <functional>

namespace gwtest {

// A console as bytes on a socket: sends engine messages and reads the answers, blocking,
// so a test can talk to a stand-in program without an event loop.
class RawConsole {
public:
    bool connectTo(quint16 port) { return connectTo(QStringLiteral("127.0.0.1"), port); }
    bool connectTo(const QString& host, quint16 port)
    {
        m_socket.connectToHost(host, port);
        return m_socket.waitForConnected(5000);
    }
    // Two bars end each message on the wire; sendRaw writes the bytes without adding them.
    void send(const QByteArray& message) { sendRaw(message + "||"); }
    void sendRaw(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(5000);
    }
    // Reads until a message matches; messages read on the way are kept in seen.
    QByteArray waitFor(const std::function<bool(const QByteArray&)>& match, int ms = 5000)
    {
        QDeadlineTimer deadline(ms);
        for (;;) {
            // Queued messages go first, so one that came in the same read as an earlier match
            // needs no further socket read.
            while (!m_pending.isEmpty()) {
                const QByteArray m = m_pending.takeFirst();
                seen.append(m);
                if (match(m))
                    return m;
            }
            if (deadline.hasExpired() || m_socket.state() != QAbstractSocket::ConnectedState)
                return {};
            // With nothing buffered, waits for the remaining time but at least 1 ms, so a nearly
            // expired deadline never passes zero.
            if (m_socket.bytesAvailable() == 0)
                m_socket.waitForReadyRead(
                    static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
            m_received.append(wire::view(m_socket.readAll()));
            std::string_view message;
            while (m_received.takeMessage(&message))
                m_pending.append(QByteArray(message.data(), qsizetype(message.size())));
        }
    }
    QByteArray waitForPrefix(const QByteArray& prefix, int ms = 5000)
    {
        return waitFor([&](const QByteArray& m) { return m.startsWith(prefix); }, ms);
    }
    bool waitClosed(int ms)
    {
        QDeadlineTimer deadline(ms);
        while (m_socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            m_socket.waitForReadyRead(50);
            // Bytes read here only feed the buffer; they reach m_pending on a later waitFor.
            m_received.append(wire::view(m_socket.readAll()));
        }
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }
    QTcpSocket& socket() { return m_socket; }
    QList<QByteArray> seen;

private:
    QTcpSocket m_socket;
    wire::ReceiveBuffer m_received;
    QList<QByteArray> m_pending;
};

} // namespace gwtest
