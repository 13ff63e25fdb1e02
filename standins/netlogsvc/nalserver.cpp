/*
 * Runs the alert log server on Qt's event loop. accept gives each connection a Client, readFrom
 * cuts the incoming bytes into messages, and handle dispatches each message by its code. Queries
 * (150, 155) are served only after a console hello (100) has set the client's kind, and alerts
 * (160) only after an engine hello. Answers read at most kStoreBytesPerPass of the store per pass;
 * sendBlocks queues itself again when that budget runs out. Only the socket's disconnected signal
 * removes a client, while drop just aborts the socket. Timers prune the store and log the alerts
 * turned away for the rate.
 */
#include "standins/netlogsvc/nalserver.h"

#include "platform/profile/profilefile.h"
#include "standins/netlogsvc/nalanswer.h"
#include "wire/fieldreader.h"
#include "wire/wiremessage.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace netlogsvc {

namespace {

// readFrom reads at most this much per call; the rest waits for a queued call, so one busy peer
// cannot keep the loop to itself.
constexpr qint64 kReadPerPass = 16 * 1024;
constexpr int kConsoleKind = -1;
constexpr int kEngineKind = 1;

// Makes a log-safe copy of at most 80 characters, with '?' for anything outside printable ASCII.
QString printable(std::string_view text)
{
    QString out;
    for (const char c : text.substr(0, 80))
        out += (c >= 32 && c < 127) ? QChar(c) : QChar('?');
    if (text.size() > 80)
        out += QStringLiteral("...");
    return out;
}

// Names compare case-insensitively; an empty or unknown name gives Accept.
CNalServer::Answer answerNamed(const QString& name)
{
    using A = CNalServer::Answer;
    static const std::pair<const char*, A> names[] = {
        {"old", A::Old},       {"kind", A::Kind},   {"refuse", A::Refuse},
        {"silent", A::Silent}, {"split", A::Split},
    };
    for (const auto& [text, answer] : names) {
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return answer;
    }
    return A::Accept;
}

// The allocator keeps what an answer freed for later; a server that may stay idle for
// days gives it back.
void releaseFreedMemory()
{
#ifdef __GLIBC__
    // On glibc this gives free heap memory back to the system; on other platforms the function
    // does nothing.
    malloc_trim(0);
#endif
}

} // namespace

void nalLog(const QString& line)
{
    // The line is flushed at once, so the log is up to date even if the process ends right after.
    std::fprintf(stderr, "netlogsvc: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

struct CNalServer::Client {
    enum class Kind { Unknown, Console, Engine };
    int id = 0;
    QTcpSocket* socket = nullptr;
    wire::ReceiveBuffer received{kMaxRequest};
    QTimer idle;
    Kind kind = Kind::Unknown;
    QString peer;                       // address, for the rate of alerts
    std::unique_ptr<CNalAnswer> answer; // of the last query
    int blocksAsked = 0;                // of that answer, not sent yet
    bool answerQueued = false;          // its next pass waits in the event loop
    bool endLogged = false;
    std::optional<QByteArray> splitRest; // Split: the second part, written later
};

CNalServer::Settings CNalServer::readSettings(const QString& path,
                                              const QString& defaultDataDirectory)
{
    const platform::ProfileFile ini(path);
    const QString app = QStringLiteral("Application");
    Settings s;
    const int port = ini.readInt(app, QStringLiteral("Port"), kDefaultPort);
    // A port out of range falls back to the default; for example, 70000 gives 53335.
    s.port = (port >= 0 && port <= 65535) ? quint16(port) : kDefaultPort;
    const QString address = ini.readString(app, QStringLiteral("BindAddress"));
    // An unreadable address is logged and localhost is used instead.
    if (!address.isEmpty() && !s.address.setAddress(address)) {
        nalLog(QStringLiteral("ignoring bind address \"%1\"").arg(address));
        s.address = QHostAddress::LocalHost;
    }
    // For example, BlockBytes 10 becomes 64.
    s.blockBytes = std::clamp(ini.readInt(app, QStringLiteral("BlockBytes"), 1000), 64, 65536);
    s.dataDirectory = ini.readString(app, QStringLiteral("DataDirectory"));
    if (s.dataDirectory.isEmpty())
        s.dataDirectory = defaultDataDirectory;
    // The megabytes are widened to qint64 before the multiplication, since 1000000 × 1024 × 1024
    // does not fit in an int.
    s.retention.maxBytes =
        qint64(std::clamp(ini.readInt(app, QStringLiteral("MaxMegabytes"), 100), 0, 1000000)) *
        1024 * 1024;
    // 0 turns age pruning off, and MaxMegabytes 0 turns size pruning off, as the store checks for
    // values above zero.
    s.retention.maxDays = std::clamp(ini.readInt(app, QStringLiteral("MaxDays"), 90), 0, 36600);
    s.maxAlertsPerSecond =
        std::clamp(ini.readInt(app, QStringLiteral("MaxAlertsPerSecond"), 20), 0, 1000000);
    const QString test = QStringLiteral("Test");
    s.answer = answerNamed(ini.readString(test, QStringLiteral("Answer")));
    s.reportMs = std::clamp(ini.readInt(test, QStringLiteral("ReportMs"), 60000), 10, 3600000);
    return s;
}

// m_store and m_rate read m_settings, which works because m_settings is declared before them.
CNalServer::CNalServer(Settings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)),
      m_store(m_settings.dataDirectory, m_settings.retention, nalLog),
      m_rate(m_settings.maxAlertsPerSecond), m_server(new QTcpServer(this))
{
    m_clock.start();
    connect(m_server, &QTcpServer::newConnection, this, &CNalServer::accept);
    connect(&m_report, &QTimer::timeout, this, &CNalServer::reportDropped);
    m_report.start(m_settings.reportMs);
    connect(&m_prune, &QTimer::timeout, this,
            [this] { m_store.prune(QDateTime::currentDateTime()); });
    m_prune.start(m_settings.pruneMs);
    // The store is pruned once at start, since the timer first fires only after pruneMs.
    m_store.prune(QDateTime::currentDateTime());
}

CNalServer::~CNalServer()
{
    // Disconnecting first keeps the socket's signals from calling remove while the map of clients
    // is being torn down.
    for (auto& [id, client] : m_clients) {
        client->socket->disconnect(this);
        client->socket->abort();
    }
}

bool CNalServer::listen()
{
    if (!m_server->listen(m_settings.address, m_settings.port)) {
        nalLog(QStringLiteral("cannot listen on %1:%2: %3")
                   .arg(m_settings.address.toString())
                   .arg(m_settings.port)
                   .arg(m_server->errorString()));
        return false;
    }
    return true;
}

quint16 CNalServer::serverPort() const
{
    return m_server->serverPort();
}

void CNalServer::log(Client* client, const QString& line) const
{
    nalLog(QStringLiteral("client %1: %2").arg(client->id).arg(line));
}

void CNalServer::accept()
{
    // The loop takes every pending connection, not just one per signal.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto owned = std::make_unique<Client>();
        Client* client = owned.get();
        client->id = m_nextId++;
        client->socket = socket;
        client->peer = socket->peerAddress().toString();
        // The map owns the client. The lambdas below capture the raw pointer, which is valid until
        // remove erases it.
        m_clients.emplace(client->id, std::move(owned));
        log(client, QStringLiteral("connected from %1:%2")
                        .arg(socket->peerAddress().toString())
                        .arg(socket->peerPort()));
        client->idle.setSingleShot(true);
        connect(&client->idle, &QTimer::timeout, this, [this, client] { drop(client, "idle"); });
        client->idle.start(m_settings.idleMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, client] { readFrom(client); });
        connect(socket, &QTcpSocket::disconnected, this, [this, client] { remove(client); });
        // Bytes that arrived before readyRead was connected are read now, since no later signal
        // would announce them.
        if (socket->bytesAvailable() > 0)
            readFrom(client);
    }
}

void CNalServer::remove(Client* client)
{
    log(client, QStringLiteral("closed"));
    // The allocator is trimmed only after a client that had an answer, since answers are where
    // larger amounts of memory are freed.
    const bool answered = client->answer != nullptr;
    // deleteLater is used because remove runs from the socket's own disconnected signal.
    client->socket->deleteLater();
    m_clients.erase(client->id);
    if (answered)
        releaseFreedMemory();
}

// The socket is aborted here; the cleanup is left to remove through the disconnected signal.
void CNalServer::drop(Client* client, const QString& why)
{
    log(client, why + QStringLiteral(", closing"));
    client->received.clear();
    client->idle.stop();
    client->socket->abort();
}

void CNalServer::readFrom(Client* client)
{
    // handle can end in remove, which erases the client. The QPointer, whose socket is deleted
    // only later, lets the loop find out from the socket's state without touching the freed
    // client.
    QPointer<QTcpSocket> socket = client->socket;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    client->idle.start(m_settings.idleMs);
    const QByteArray bytes = socket->read(kReadPerPass);
    client->received.append(wire::view(bytes));
    std::string_view message;
    // However it arrives, no request is this long.
    const auto tooLong = [&] {
        // A request counts as too long when the buffer overflowed or a whole message is longer
        // than kMaxRequest.
        return client->received.overflowCount() > 0 || message.size() > kMaxRequest;
    };
    while (client->received.takeMessage(&message) && !tooLong()) {
        if (m_settings.verbose)
            log(client, QStringLiteral("<- %1").arg(printable(message)));
        handle(client, message);
        // A 103 or a drop inside handle can close the connection, so the client must not be used
        // past this point.
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (socket->bytesToWrite() > kMaxUnsent) {
            drop(client, QStringLiteral("does not read its answers"));
            return;
        }
    }
    if (tooLong()) {
        drop(client, QStringLiteral("request too long"));
        return;
    }
    // Bytes left over from the capped read get a queued call. It captures the id and re-checks the
    // map, because the client may be gone by then.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(
            this,
            [this, socket, id = client->id] {
                if (socket && m_clients.count(id))
                    readFrom(m_clients.at(id).get());
            },
            Qt::QueuedConnection);
}

void CNalServer::write(Client* client, const QByteArray& bytes)
{
    if (m_settings.verbose)
        log(client, QStringLiteral("-> %1").arg(printable(wire::view(bytes))));
    // Split: two parts some time apart, as clients must wait for a message's terminator.
    // What is written meanwhile follows the second part.
    if (client->splitRest) {
        client->splitRest->append(bytes);
        return;
    }
    if (m_settings.answer != Answer::Split || bytes.size() < 2) {
        client->socket->write(bytes);
        return;
    }
    // For example, the 14-byte "101,11,0,0,5||" goes as 7 bytes now and 7 after splitDelayMs.
    const qsizetype half = bytes.size() / 2;
    client->socket->write(bytes.left(half));
    client->socket->flush();
    client->splitRest = bytes.mid(half);
    QTimer::singleShot(m_settings.splitDelayMs, this, [this, id = client->id] {
        const auto found = m_clients.find(id);
        if (found == m_clients.end())
            return;
        Client* c = found->second.get();
        // When the socket is no longer connected, the held part is dropped.
        if (c->socket->state() == QAbstractSocket::ConnectedState)
            c->socket->write(*c->splitRest);
        c->splitRest.reset();
    });
}

void CNalServer::handle(Client* client, std::string_view message)
{
    // The code is the text before the first comma and must be strictly an integer; a message
    // without a comma is checked as a whole.
    const std::optional<int> code = wire::strictInt(message.substr(0, message.find(',')));
    if (!code) {
        log(client, QStringLiteral("ignoring malformed %1").arg(printable(message)));
        return;
    }
    const std::string_view rest = wire::decode(message).rest;
    // Any client may say goodbye, whatever its kind.
    if (*code == 103) {
        log(client, QStringLiteral("goodbye"));
        client->idle.stop();
        client->socket->disconnectFromHost();
        return;
    }
    if (*code == 100) {
        hello(client, rest);
        return;
    }
    using Kind = Client::Kind;
    // A request whose code does not match the client's kind is logged and ignored, so no query
    // runs before a console hello.
    if (*code == 150 && client->kind == Kind::Console)
        query(client, rest);
    else if (*code == 155 && client->kind == Kind::Console)
        sendMore(client);
    else if (*code == 160 && client->kind == Kind::Engine)
        storeAlert(client, rest);
    else
        log(client, QStringLiteral("ignoring %1").arg(printable(message)));
}

void CNalServer::hello(Client* client, std::string_view rest)
{
    const wire::Fields f(rest);
    const std::optional<int> kind = f.integer(2);
    log(client, QStringLiteral("100 hello from %1, kind %2")
                    .arg(printable(f.at(3)))
                    .arg(kind ? QString::number(*kind) : QStringLiteral("?")));
    // Engines are always accepted; the test answers apply only to consoles.
    if (kind == kEngineKind) {
        client->kind = Client::Kind::Engine;
        write(client, "101,11,0,0,5||");
        return;
    }
    // A missing kind or any other kind is refused with 102.
    if (kind != kConsoleKind) {
        write(client, "102||");
        return;
    }
    switch (m_settings.answer) {
    case Answer::Accept:
    case Answer::Split:
        client->kind = Client::Kind::Console;
        write(client, "101,11,0,0,5||");
        break;
    // Old and Kind reply but set no kind, so the console's later requests are ignored.
    case Answer::Old:
        write(client, "101,10,2,0,5||");
        break;
    case Answer::Kind:
        write(client, "101,11,0,0,4||");
        break;
    case Answer::Refuse:
        write(client, "102||");
        break;
    case Answer::Silent:
        log(client, QStringLiteral("staying silent"));
        break;
    }
}

void CNalServer::query(Client* client, std::string_view rest)
{
    const std::optional<NalQuery> q = NalQuery::parse(rest);
    log(client, QStringLiteral("150 query %1").arg(printable(rest)));
    // A new query replaces any answer in progress. A pass already queued goes on with the new
    // answer.
    client->answer =
        std::make_unique<CNalAnswer>(m_settings.dataDirectory, q, m_settings.blockBytes);
    client->blocksAsked = 0;
    client->endLogged = false;
    sendMore(client);
}

void CNalServer::sendMore(Client* client)
{
    if (!client->answer)
        return;
    // Each 155 asks for one more block, up to kMaxBlocksAhead; the query itself asks for the
    // first.
    client->blocksAsked = std::min(client->blocksAsked + 1, kMaxBlocksAhead);
    // When a pass is already queued, only the count grows, and that pass sends the blocks.
    if (!client->answerQueued)
        sendBlocks(client->id);
}

void CNalServer::sendBlocks(int clientId)
{
    const auto found = m_clients.find(clientId);
    if (found == m_clients.end())
        return;
    Client* client = found->second.get();
    client->answerQueued = false;
    QTcpSocket* socket = client->socket;
    // One budget covers every block of this pass, so a pass reads at most kStoreBytesPerPass
    // however many blocks were asked for.
    qint64 budget = kStoreBytesPerPass;
    while (client->blocksAsked > 0 && socket->state() == QAbstractSocket::ConnectedState) {
        const std::optional<QByteArray> block = client->answer->nextBlock(budget);
        if (!block) {
            // The rest of the block is read in a later pass, after the other clients.
            client->answerQueued = true;
            QMetaObject::invokeMethod(
                this, [this, clientId] { sendBlocks(clientId); }, Qt::QueuedConnection);
            return;
        }
        --client->blocksAsked;
        // The count is logged once, when the last records leave; later "154" answers are not
        // logged again.
        if (!client->endLogged && client->answer->atEnd()) {
            client->endLogged = true;
            log(client, QStringLiteral("%1 alerts answered").arg(client->answer->count()));
        }
        write(client, *block);
        // A client holding more than kMaxUnsent of unread answers is dropped, rather than the
        // server buffering without limit.
        if (socket->bytesToWrite() > kMaxUnsent) {
            drop(client, QStringLiteral("does not read its answers"));
            return;
        }
    }
}

void CNalServer::storeAlert(Client* client, std::string_view rest)
{
    // Refused without a line each: the log counts them once a minute.
    if (!m_rate.take(client->peer, m_clock.elapsed())) {
        write(client, "162||");
        return;
    }
    const std::optional<NalAlert> alert = NalAlert::parse(rest);
    if (!alert) {
        log(client, QStringLiteral("malformed alert %1").arg(printable(rest)));
        write(client, "162||");
        return;
    }
    QString error;
    // An alert that cannot be stored gets 162, the same as a malformed or rate-limited one.
    if (!m_store.add(*alert, &error)) {
        log(client, QStringLiteral("cannot store the alert: %1").arg(error));
        write(client, "162||");
        return;
    }
    log(client, QStringLiteral("160 alert %1").arg(printable(wire::view(alert->body()))));
    write(client, "161||");
}

void CNalServer::reportDropped()
{
    // takeDropped returns the peers sorted by address, and only those with alerts turned away
    // since the last report.
    for (const CNalRateLimit::Dropped& d : m_rate.takeDropped(m_clock.elapsed()))
        nalLog(QStringLiteral("dropped %1 alerts of %2 over the rate of %3 a second")
                   .arg(d.count)
                   .arg(d.peer)
                   .arg(m_settings.maxAlertsPerSecond));
}

} // namespace netlogsvc
