#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace gwserver {

// One message handed to an SMTP server: the envelope's sender and recipient, and the
// text (header lines, a blank line and the body, lines ended by CRLF).
struct CMailMessage {
    QByteArray from;
    QByteArray to;
    QByteArray text;
};

// The SMTP conversation for one message: each step sends a line and waits for the reply
// code that lets it go on. The outcome ("sent" or "failed: ...") is reported once, then
// the object deletes itself. It belongs to its parent (the one that hears the outcome):
// when the parent goes first, the conversation ends without a word.
class CSmtpMail : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QString& outcome)>;

    // server: "host" or "host:port" (port 25 when left out).
    CSmtpMail(const QByteArray& server, const CMailMessage& message, int timeoutMs, Done done,
              QObject* parent);
    ~CSmtpMail() override;

private:
    void onRead();
    void finish(const QString& outcome);

    QTcpSocket m_socket;
    QTimer m_timer;
    QByteArray m_buffer;
    QList<QPair<QByteArray, int>> m_steps; // what to send, and the reply that lets it go
    int m_step = 0;
    Done m_done;
};

} // namespace gwserver
