#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

class QTcpSocket;

namespace gwserver {

// Sends log files to consoles that asked with 801: it connects to the port the console
// listens on, writes the file and closes. A console has at most kMaxPerConsole
// transfers at a time; a port that does not accept within the connect time is dropped.
class CLogSender : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPerConsole = 4;

    explicit CLogSender(int connectTimeoutMs = 20000, QObject* parent = nullptr);
    ~CLogSender() override;

    // Starts sending path to peer:port for the console owner; the reason when it cannot.
    QString start(const void* owner, const QHostAddress& peer, quint16 port, const QString& path);
    // A console that goes away takes its transfers along.
    void cancelAll(const void* owner);
    int running(const void* owner) const;

private:
    QList<QTcpSocket*> m_sockets;
    int m_connectTimeoutMs;
};

} // namespace gwserver
