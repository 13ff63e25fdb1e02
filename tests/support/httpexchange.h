#pragma once

// HTTP/1.1 as a scraper speaks it, blocking, on a socket of the test's: send requests,
// read answers one at a time (the head, then as many bytes as Content-Length says).

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QTcpSocket>

namespace gwtest {

struct HttpAnswer {
    int status = 0; // 0: no whole answer came
    QByteArray head;
    QByteArray body;

    QByteArray header(const QByteArray& name) const
    {
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

class HttpExchange {
public:
    bool connectTo(quint16 port)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return m_socket.waitForConnected(10000);
    }
    void send(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(10000);
    }
    // The next answer; a HEAD request's has no body whatever its Content-Length.
    HttpAnswer read(bool head = false, int ms = 30000)
    {
        QDeadlineTimer deadline(ms);
        HttpAnswer answer;
        qsizetype end = -1;
        while ((end = m_buffer.indexOf("\r\n\r\n")) < 0)
            if (!fill(deadline))
                return answer;
        answer.head = m_buffer.left(end + 2);
        m_buffer.remove(0, end + 4);
        const qsizetype length = head ? 0 : answer.header("Content-Length").toLongLong();
        while (m_buffer.size() < length)
            if (!fill(deadline))
                return answer;
        answer.body = m_buffer.left(length);
        m_buffer.remove(0, length);
        answer.status = answer.head.mid(9, 3).toInt();
        return answer;
    }
    // Whether the server closes the connection (reading and dropping what it still sends).
    bool waitClosed(int ms = 30000)
    {
        QDeadlineTimer deadline(ms);
        while (fill(deadline))
            ;
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }
    QTcpSocket& socket() { return m_socket; }

private:
    bool fill(const QDeadlineTimer& deadline)
    {
        while (m_socket.bytesAvailable() == 0) {
            if (m_socket.state() != QAbstractSocket::ConnectedState || deadline.hasExpired())
                return false;
            m_socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
        m_buffer += m_socket.readAll();
        return true;
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
};

// One GET on a connection of its own, as a scraper that closes after each scrape.
inline HttpAnswer httpGet(quint16 port, const QByteArray& target)
{
    HttpExchange http;
    if (!http.connectTo(port))
        return {};
    http.send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    return http.read();
}

} // namespace gwtest
