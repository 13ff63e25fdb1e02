/*
 * Sends files to consoles over outgoing TCP connections. Each socket owns its file and its connect
 * deadline as Qt children. The owner pointer is stored as a property on the socket, so running and
 * cancelAll can count or abort the transfers of one console. Data flows through pump, which
 * refills the socket's write queue each time bytes are written. A socket that reaches the
 * unconnected state removes itself from the list and is deleted later.
 */
#include "standins/engine/logsender.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>

namespace gwserver {

namespace {
constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kQueued = 256 * 1024; // written ahead of what the console has taken
const char* const kOwner = "gwOwner";
} // namespace

CLogSender::CLogSender(int connectTimeoutMs, QObject* parent)
    : QObject(parent), m_connectTimeoutMs(connectTimeoutMs)
{}

CLogSender::~CLogSender()
{
    for (QTcpSocket* socket : std::as_const(m_sockets))
        socket->abort();
}

int CLogSender::running(const void* owner) const
{
    int n = 0;
    for (const QTcpSocket* socket : m_sockets)
        n += socket->property(kOwner).value<quintptr>() == quintptr(owner);
    return n;
}

void CLogSender::cancelAll(const void* owner)
{
    // This loop iterates over a copy, because an abort can move a socket to the unconnected state,
    // whose handler removes it from m_sockets.
    for (QTcpSocket* socket : QList<QTcpSocket*>(m_sockets))
        if (socket->property(kOwner).value<quintptr>() == quintptr(owner))
            socket->abort();
}

QString CLogSender::start(const void* owner, const QHostAddress& peer, quint16 port,
                          const QString& path)
{
    if (running(owner) >= kMaxPerConsole)
        return QStringLiteral("Too many transfers");
    auto* file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return QStringLiteral("File not found");
    }
    auto* socket = new QTcpSocket(this);
    file->setParent(socket);
    socket->setProperty(kOwner, QVariant::fromValue(quintptr(owner)));
    m_sockets.append(socket);
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, &QTcpSocket::abort);
    deadline->start(m_connectTimeoutMs);

    // Keeps about kQueued bytes or fewer waiting in the socket. At end of file it disconnects,
    // which lets Qt send what is still queued before closing.
    const auto pump = [socket, file] {
        while (socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() < kQueued) {
            const QByteArray chunk = file->read(kChunk);
            if (chunk.isEmpty()) {
                socket->disconnectFromHost();
                return;
            }
            socket->write(chunk);
        }
    };
    // Once the socket has connected, the deadline no longer applies.
    connect(socket, &QTcpSocket::connected, socket, [deadline, pump] {
        deadline->stop();
        pump();
    });
    connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    connect(socket, &QTcpSocket::stateChanged, this, [this, socket](auto state) {
        if (state == QAbstractSocket::UnconnectedState) {
            m_sockets.removeAll(socket);
            socket->deleteLater();
        }
    });
    socket->connectToHost(peer, port);
    return {};
}

} // namespace gwserver
