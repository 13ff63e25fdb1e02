/*
 * Runs one SMTP delivery over a QTcpSocket. The constructor parses the server, builds the lines to
 * send and starts both the connection and one overall timer. onRead gathers reply lines, and each
 * final reply that carries the expected code sends the next line. finish reports the outcome once,
 * drops the connection and schedules deletion, and the destructor silences all of this when the
 * parent goes first.
 */
#include "standins/engine/smtpmail.h"

namespace gwserver {

namespace {

constexpr qsizetype kMaxReply = 64 * 1024;

} // namespace

CSmtpMail::CSmtpMail(const QByteArray& server, const CMailMessage& message, int timeoutMs,
                     Done done, QObject* parent)
    : QObject(parent), m_done(std::move(done))
{
    QByteArray host = server.trimmed();
    quint16 port = 25;
    // Only a colon after the first character splits off a port: "mail:2525" gives port 2525.
    if (const qsizetype colon = host.lastIndexOf(':'); colon > 0) {
        port = quint16(host.mid(colon + 1).toUInt());
        host = host.left(colon);
    }
    QByteArray text = message.text;
    // A body line that starts with "." gets a second dot, so it cannot end the data early.
    text.replace("\r\n.", "\r\n..");
    // Each line is sent when the previous reply carries its code. The 220 greeting sends EHLO, the
    // 250 after RCPT sends DATA, the 354 sends the text with its closing dot, and the 250
    // accepting the message sends QUIT.
    m_steps = {
        {"EHLO gwserver\r\n", 220},
        {"MAIL FROM:<" + message.from + ">\r\n", 250},
        {"RCPT TO:<" + message.to + ">\r\n", 250},
        {"DATA\r\n", 250},
        {text + ".\r\n", 354},
        {"QUIT\r\n", 250},
    };
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] { onRead(); });
    connect(&m_socket, &QTcpSocket::errorOccurred, this,
            [this] { finish(QStringLiteral("failed: ") + m_socket.errorString()); });
    connect(&m_timer, &QTimer::timeout, this,
            [this] { finish(QStringLiteral("failed: no answer in time")); });
    // One deadline for the whole conversation, not one for each step.
    m_timer.setSingleShot(true);
    m_timer.start(timeoutMs);
    m_socket.connectToHost(QString::fromLatin1(host), port);
}

CSmtpMail::~CSmtpMail()
{
    // Closing the socket must not report an outcome to a parent that is going.
    m_done = nullptr;
    m_socket.disconnect(this);
    m_socket.abort();
}

void CSmtpMail::onRead()
{
    m_buffer += m_socket.readAll();
    if (m_buffer.size() > kMaxReply)
        return finish(QStringLiteral("failed: the server talks too much"));
    qsizetype end;
    while ((end = m_buffer.indexOf("\r\n")) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        // "250-..." lines continue; the one with a blank after the code ends a reply.
        if (line.size() >= 4 && line[3] == '-')
            continue;
        // The reply to the goodbye ends the conversation; the message was taken.
        if (m_step >= m_steps.size())
            return finish(QStringLiteral("sent"));
        if (line.left(3).toInt() != m_steps[m_step].second)
            return finish(QStringLiteral("failed: the server answered \"%1\"")
                              .arg(QString::fromLatin1(line.left(120))));
        m_socket.write(m_steps[m_step].first);
        ++m_step;
    }
}

void CSmtpMail::finish(const QString& outcome)
{
    // A later call from the timer, a socket error or another reply finds m_done empty and does
    // nothing.
    if (!m_done)
        return;
    m_timer.stop();
    const Done done = std::move(m_done);
    // This is cleared explicitly because a moved-from std::function is left in an unspecified
    // state.
    m_done = nullptr;
    m_socket.abort();
    done(outcome);
    // This uses deleteLater because finish runs inside a signal of the socket or the timer.
    deleteLater();
}

} // namespace gwserver
