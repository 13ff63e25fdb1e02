/*
 * Serves a small comma-separated text protocol over TCP: each accepted connection becomes a Client
 * owned by m_clients under a growing id, with its own receive buffer and idle timer. Bytes pass
 * from readFrom into the buffer, whole messages go to handle, and answers go out through reply. A
 * client is closed through drop when it overflows, floods or goes silent, and its entry is erased
 * only from the socket's disconnected handler. Every connection handler captures the raw Client
 * pointer, so it stays valid only while the map entry lives.
 */
#include "standins/portdesk/portdeskserver.h"

#include "platform/profile/profilefile.h"
#include "wire/fieldreader.h"
#include "wire/receivebuffer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

// One connection's state; the map entry owns it, and the socket is freed with deleteLater once it
// disconnects.
struct PortDeskServer::Client {
    int id = 0;
    QTcpSocket* socket = nullptr;
    // Bounded by kMaxMessage; a longer message shows up as a nonzero overflowCount.
    wire::ReceiveBuffer received{kMaxMessage};
    QTimer idle;
    // Set by an accepted registration and not read elsewhere in this code.
    bool registered = false;
};

void portdeskLog(const QString& line)
{
    // Flushed at once so that lines from several clients show up in order even when standard error
    // is buffered.
    std::fprintf(stderr, "portdesk: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

namespace {

// Bytes a client may have waiting that are read in one pass, so that one flooding
// client cannot keep the others waiting.
constexpr qint64 kReadPerPass = 16 * 1024;

// Makes peer bytes fit for one log line: the first 80 bytes, each outside 32..126 shown as '?',
// and "..." added when more followed.
QString printable(std::string_view text)
{
    QString out;
    for (const char c : text.substr(0, 80))
        out += (c >= 32 && c < 127) ? QChar(c) : QChar('?');
    if (text.size() > 80)
        out += QStringLiteral("...");
    return out;
}

} // namespace

// Out-of-range values fall back or are clamped. A port outside 0..65535 gives kDefaultPort. A
// Registration other than the four names, compared without case, stays Accept. SplitDelay is held
// to 0..10000 ms and IdleTimeout to 10 ms..24 h.
PortDeskServer::Settings PortDeskServer::readSettings(const QString& path)
{
    const platform::ProfileFile ini(path);
    Settings s;
    const int port = ini.readInt("Application", "Port", kDefaultPort);
    s.port = (port >= 0 && port <= 65535) ? quint16(port) : kDefaultPort;
    const QString address = ini.readString("Application", "Address");
    // An address that does not parse is only logged.
    if (!address.isEmpty() && !s.address.setAddress(address))
        portdeskLog(QStringLiteral("ignoring address \"%1\"").arg(address));
    if (address.isEmpty())
        s.address = QHostAddress::Any;
    const QString mode = ini.readString("Application", "Registration", "Accept").toLower();
    if (mode == "refuse")
        s.registration = Registration::Refuse;
    else if (mode == "reject")
        s.registration = Registration::Reject;
    else if (mode == "old")
        s.registration = Registration::Old;
    else if (mode == "silent")
        s.registration = Registration::Silent;
    s.answerService = ini.readInt("Application", "AnswerService", -1);
    s.together = ini.readInt("Application", "Together", 0) != 0;
    s.splitReplies = ini.readInt("Application", "SplitReplies", 0) != 0;
    s.splitDelayMs = std::clamp(ini.readInt("Application", "SplitDelay", 100), 0, 10000);
    s.idleMs = std::clamp(ini.readInt("Application", "IdleTimeout", kDefaultIdleMs), 10, 86400000);
    // Each [Services] key that parses as an integer, after trimming, maps a service to its port.
    // Other keys are skipped, and a key without a numeric value maps to -1.
    for (const QString& key : ini.keyNames("Services")) {
        bool ok = false;
        const int service = key.trimmed().toInt(&ok);
        if (ok)
            s.services.insert(service, ini.readInt("Services", key, -1));
    }
    return s;
}

PortDeskServer::PortDeskServer(Settings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_server(new QTcpServer(this))
{
    // Connected before listen so that no pending connection goes unnoticed.
    connect(m_server, &QTcpServer::newConnection, this, &PortDeskServer::accept);
}

bool PortDeskServer::listen()
{
    if (!m_server->listen(m_settings.address, m_settings.port)) {
        portdeskLog(QStringLiteral("cannot listen on %1:%2: %3")
                        .arg(m_settings.address.toString())
                        .arg(m_settings.port)
                        .arg(m_server->errorString()));
        return false;
    }
    // serverPort gives the real port, which differs from the setting when that was 0.
    portdeskLog(QStringLiteral("listening on %1:%2")
                    .arg(m_settings.address.toString())
                    .arg(m_server->serverPort()));
    return true;
}

PortDeskServer::~PortDeskServer()
{
    if (!m_clients.empty())
        portdeskLog(QStringLiteral("closing %1 connections").arg(m_clients.size()));
    // The server's signals are cut first so that the disconnected handler cannot erase map entries
    // while this loop walks the map.
    for (auto& [id, client] : m_clients) {
        client->socket->disconnect(this);
        client->socket->abort();
    }
}

quint16 PortDeskServer::serverPort() const
{
    return m_server->serverPort();
}

void PortDeskServer::accept()
{
    // Takes every pending connection, since one newConnection signal may stand for several.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto owned = std::make_unique<Client>();
        Client* client = owned.get();
        client->id = m_nextId++;
        // The map takes ownership before any handler is connected, so each handler's raw pointer
        // refers to a live entry.
        m_clients.emplace(client->id, std::move(owned));
        client->socket = socket;
        portdeskLog(QStringLiteral("client %1 connected from %2:%3")
                        .arg(client->id)
                        .arg(socket->peerAddress().toString())
                        .arg(socket->peerPort()));
        client->idle.setSingleShot(true);
        connect(&client->idle, &QTimer::timeout, this, [this, client] {
            drop(client, QStringLiteral("silent for %1 s").arg(m_settings.idleMs / 1000.0));
        });
        // Started here so that a client that never sends anything is still closed after idleMs.
        client->idle.start(m_settings.idleMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, client] { readFrom(client); });
        connect(socket, &QTcpSocket::disconnected, this, [this, client] {
            portdeskLog(QStringLiteral("client %1 closed").arg(client->id));
            client->socket->deleteLater();
            m_clients.erase(client->id);
        });
        // Bytes that came in with the connection are read at once.
        if (socket->bytesAvailable() > 0)
            readFrom(client);
    }
}

void PortDeskServer::drop(Client* client, const QString& why)
{
    portdeskLog(QStringLiteral("client %1: %2, closing").arg(client->id).arg(why));
    // The buffer is emptied so that no leftover message is handled after the socket goes.
    client->received.clear();
    client->idle.stop();
    client->socket->abort();
}

void PortDeskServer::readFrom(Client* client)
{
    // The QPointer notices if handling a message deleted the socket.
    QPointer<QTcpSocket> socket = client->socket;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Any data, even part of a message, counts as activity and restarts the idle timeout.
    client->idle.start(m_settings.idleMs);
    // At most kReadPerPass bytes per pass; the rest is read in a queued call below.
    const QByteArray bytes = socket->read(kReadPerPass);
    client->received.append(wire::view(bytes));
    if (client->received.overflowCount() > 0) {
        drop(client, QStringLiteral("message too long"));
        return;
    }
    std::string_view message;
    while (client->received.takeMessage(&message)) {
        handle(client, message);
        // handle may have closed the socket, for example on a 103, so the loop stops before
        // writing again.
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        // Checked after each answer so that a client that sends many requests without reading
        // cannot queue more than kMaxUnsent.
        if (socket->bytesToWrite() > kMaxUnsent) {
            drop(client, QStringLiteral("does not read its answers"));
            return;
        }
    }
    // What is left waits for the next pass, after the other clients had theirs.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(
            this,
            [this, socket, id = client->id] {
                // Looks the client up again by id because it may have been erased before the
                // queued call ran.
                if (socket && m_clients.count(id))
                    readFrom(m_clients.at(id).get());
            },
            Qt::QueuedConnection);
}

void PortDeskServer::reply(Client* client, const QByteArray& text)
{
    portdeskLog(
        QStringLiteral("client %1: answer %2").arg(client->id).arg(printable(wire::view(text))));
    // Replies shorter than 2 bytes cannot be split and go out whole.
    if (!m_settings.splitReplies || text.size() < 2) {
        client->socket->write(text);
        return;
    }
    // A reply in two parts tests that clients wait for the terminator.
    const qsizetype half = text.size() - 4 > 0 ? text.size() - 4 : text.size() / 2;
    client->socket->write(text.left(half));
    client->socket->flush();
    QPointer<QTcpSocket> socket = client->socket;
    const QByteArray rest = text.mid(half);
    QTimer::singleShot(m_settings.splitDelayMs, this, [socket, rest] {
        // The delayed part is dropped if the socket closed or was deleted meanwhile.
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            socket->write(rest);
    });
}

void PortDeskServer::handle(Client* client, std::string_view message)
{
    const wire::Message decoded = wire::decode(message);
    // The code is what comes before the first comma, parsed strictly. A message with a non-numeric
    // head is logged and ignored.
    const std::string_view head = message.substr(0, message.find(','));
    const std::optional<int> code = wire::strictInt(head);
    if (!code) {
        portdeskLog(QStringLiteral("client %1: ignoring malformed %2")
                        .arg(client->id)
                        .arg(printable(message)));
        return;
    }
    const std::string_view rest = decoded.rest;
    switch (*code) {
    case 100: {
        portdeskLog(
            QStringLiteral("client %1: 100 register %2").arg(client->id).arg(printable(rest)));
        QByteArray answer;
        // The registration mode picks the fixed answer; Silent answers nothing at all.
        switch (m_settings.registration) {
        case Registration::Accept:
            answer = "101,11,0,0,6||";
            client->registered = true;
            break;
        case Registration::Refuse:
            answer = "101,11,0,0,5||";
            break;
        case Registration::Reject:
            answer = "102,1||";
            break;
        case Registration::Old:
            answer = "101,10,1,0,6||";
            break;
        case Registration::Silent:
            portdeskLog(QStringLiteral("client %1: staying silent").arg(client->id));
            return;
        }
        // With together set, a 174 goes in the same write as the registration answer.
        if (m_settings.together)
            answer += "174,1||";
        reply(client, answer);
        break;
    }
    case 170: {
        // The service number is the first field of the rest; without one the request gets no
        // answer.
        const std::optional<int> service = wire::strictInt(
            wire::FieldReader(rest).field(wire::FieldReader::LastMayEnd).value_or(""));
        if (!service) {
            portdeskLog(
                QStringLiteral("client %1: ignoring 170 without a service").arg(client->id));
            return;
        }
        portdeskLog(QStringLiteral("client %1: 170 service %2").arg(client->id).arg(*service));
        // Override example: with AnswerService 7 and services 7=60000, a request for any service
        // is answered "171,7,60000||". An unknown service gets port -1.
        const int named = m_settings.answerService >= 0 ? m_settings.answerService : *service;
        const int port = m_settings.services.value(named, -1);
        reply(client, QStringLiteral("171,%1,%2||").arg(named).arg(port).toLatin1());
        break;
    }
    case 103:
        portdeskLog(QStringLiteral("client %1: 103 goodbye").arg(client->id));
        // A graceful close, so answers already queued are still sent before the socket closes.
        client->socket->disconnectFromHost();
        break;
    default:
        portdeskLog(
            QStringLiteral("client %1: ignoring %2").arg(client->id).arg(printable(message)));
        break;
    }
}
