/*
 * Scans a subnet for port managers in two phases on the calling thread. acceptingHosts starts a
 * non-blocking connect to every host at once and polls them all for up to connectWaitMs.
 * Conversations then asks the hosts that accepted, a bounded number at a time, for one service's
 * port. Scan walks the hosts in order: it awaits each accepted host's conversation, adds a
 * reverse-looked-up name for each host that named a port, and calls the progress step once per
 * host. Every wait goes through serveUntil, so a cancel() set by an event handler ends it.
 */
#include "systems/netprobe.h"

#include "shell/nestedwait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

namespace {

// addressOf tries a name at most this often; a try that times out is aborted before the next one
// starts.
constexpr int kNameTries = 3;
constexpr int kPauseBeforeCloseMs = 25;

std::optional<quint32> dottedIpv4(const QString& text)
{
    QHostAddress address;
    if (address.setAddress(text.trimmed()) && address.protocol() == QAbstractSocket::IPv4Protocol)
        return address.toIPv4Address();
    return std::nullopt;
}

// One connect in flight: closing it resets the connection at once.
struct Attempt {
    int host = 0;
    int fd = -1;
    bool accepted = false;
};

int startConnect(quint32 address, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // l_onoff 1 with l_linger 0 makes close() reset the connection rather than shut it down
    // gracefully.
    const linger hardClose{1, 0};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    // A non-blocking connect normally fails with EINPROGRESS, which counts as started; any other
    // failure closes the socket and gives -1.
    if (::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hardClose, sizeof hardClose) != 0 ||
        (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 &&
         errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A refused connect makes the socket writable as well: only no error is a connection.
bool connectSucceeded(int fd)
{
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

} // namespace

// The port manager conversations with the hosts that accepted, started in host order
// and run together, at most kMaxConversations at a time; each may take the reply wait
// plus the connect wait from its start.
class CNetProbe::Conversations {
public:
    // Each conversation's deadline is the full reply wait plus the connect wait; for example, 3
    // rounds of 500 ms and 200 ms give 1700 ms. The vector is sized once here and never grows, so
    // the element references kept by the finished handlers stay valid.
    Conversations(const QStringList& addresses, quint16 port, int service, const Settings& settings)
        : m_port(port), m_service(service), m_wait(settings.reply),
          m_limitMs(settings.reply.rounds * settings.reply.periodMs + settings.connectWaitMs),
          m_all(size_t(addresses.size()))
    {
        for (qsizetype i = 0; i < addresses.size(); ++i)
            m_all[size_t(i)].address = addresses[i];
        startMore();
    }

    // Serves the probe's events until conversation i ended, its time ran out or the
    // scan was cancelled; whether its port manager named a port, and which.
    bool await(size_t i, int& servicePort, CNetProbe& probe)
    {
        One& one = m_all[i];
        probe.serveUntil([&one] { return one.ended; }, int(one.deadline.remainingTime()));
        // A conversation that ran out of time or was cancelled is aborted and counted as ended
        // here. This frees its slot for the next host, unless the scan is cancelled.
        if (!one.ended) {
            one.client->abort();
            one.ended = true;
            --m_running;
            if (!probe.cancelled())
                startMore();
        }
        servicePort = one.port;
        one.client.reset();
        return one.found;
    }

private:
    struct One {
        QString address;
        std::unique_ptr<PortManagerClient> client;
        QDeadlineTimer deadline;
        bool ended = false;
        bool found = false;
        int port = 0;
    };

    void startMore()
    {
        // Starts conversations in host order until kMaxConversations are running or every host has
        // one; each finished handler calls this again, so a freed slot is refilled at once.
        while (m_running < kMaxConversations && m_next < m_all.size()) {
            One& one = m_all[m_next++];
            one.client = std::make_unique<PortManagerClient>(m_wait);
            one.deadline.setRemainingTime(m_limitMs);
            QObject::connect(one.client.get(), &PortManagerClient::finished,
                             [this, &one](bool found, int port) {
                                 one.ended = true;
                                 one.found = found;
                                 one.port = port;
                                 --m_running;
                                 startMore();
                             });
            ++m_running;
            one.client->lookUp(one.address, m_port, m_service);
        }
    }

    quint16 m_port;
    int m_service;
    PortManagerClient::ReplyWait m_wait;
    int m_limitMs;
    std::vector<One> m_all;
    size_t m_next = 0;
    int m_running = 0;
};

CNetProbe::CNetProbe(Settings settings) : m_settings(settings) {}

CNetProbe::~CNetProbe() = default;

void CNetProbe::cancel()
{
    m_cancelled = true;
}

void CNetProbe::serveUntil(const std::function<bool()>& done, int milliseconds)
{
    // Once cancelled, every later wait returns at once, which quickly ends all remaining steps of
    // a scan.
    if (m_cancelled)
        return;
    NestedWait wait;
    wait.run(milliseconds, done, [this] { return m_cancelled; });
}

QList<int> CNetProbe::acceptingHosts(quint32 base, int count, quint16 port)
{
    std::vector<Attempt> attempts;
    std::vector<pollfd> waiting;
    for (int host = 1; host <= count; ++host) {
        const int fd = startConnect(base | quint32(host), port);
        if (fd < 0)
            break; // no more sockets: the hosts started so far are still asked
        attempts.push_back({host, fd});
    }
    QElapsedTimer clock;
    clock.start();
    int open = int(attempts.size());
    // The loop ends when every connect has resolved, on cancel, or after connectWaitMs; each round
    // polls the still-pending sockets for 5 ms and then serves events.
    while (open > 0 && !m_cancelled && clock.elapsed() < m_settings.connectWaitMs) {
        waiting.clear();
        for (const Attempt& a : attempts) {
            if (a.fd >= 0 && !a.accepted)
                waiting.push_back({a.fd, POLLOUT, 0});
        }
        ::poll(waiting.data(), waiting.size(), 5);
        for (const pollfd& p : waiting) {
            if (!(p.revents & (POLLOUT | POLLERR | POLLHUP)))
                continue;
            for (Attempt& a : attempts) {
                if (a.fd != p.fd)
                    continue;
                // Each socket is reported once: afterwards it is either accepted or closed with fd
                // -1, so the next round no longer polls it and open drops by one.
                a.accepted = connectSucceeded(a.fd);
                if (!a.accepted) {
                    ::close(a.fd);
                    a.fd = -1;
                }
                --open;
            }
        }
        QCoreApplication::processEvents();
    }
    QList<int> accepted;
    for (const Attempt& a : attempts) {
        if (a.accepted)
            accepted << a.host;
    }
    // Accepted connections stay open through a short served pause; then every socket still open,
    // whether accepted or never resolved, is closed.
    if (!accepted.isEmpty())
        serveUntil([] { return false; }, kPauseBeforeCloseMs);
    for (const Attempt& a : attempts) {
        if (a.fd >= 0)
            ::close(a.fd);
    }
    return accepted;
}

std::optional<quint32> CNetProbe::addressOf(const QString& text)
{
    if (const std::optional<quint32> dotted = dottedIpv4(text))
        return dotted;
    for (int attempt = 0; attempt < kNameTries && !m_cancelled; ++attempt) {
        std::optional<QHostInfo> answer;
        QObject context;
        const int id = QHostInfo::lookupHost(text.trimmed(), &context,
                                             [&](const QHostInfo& info) { answer = info; });
        // The callback is bound to a local context object, so an answer that arrives after this
        // try has ended is not delivered into variables that are gone.
        serveUntil([&] { return answer.has_value(); }, m_settings.nameLookupMs);
        if (!answer) {
            QHostInfo::abortHostLookup(id);
            continue;
        }
        for (const QHostAddress& found : answer->addresses()) {
            if (found.protocol() == QAbstractSocket::IPv4Protocol)
                return found.toIPv4Address();
        }
        // A host reported as not found ends the retries; other errors, or an answer without an
        // IPv4 address, lead to another try.
        if (answer->error() == QHostInfo::HostNotFound)
            break;
    }
    return std::nullopt;
}

QString CNetProbe::nameOf(const QString& address)
{
    QString name;
    bool ended = false;
    QObject context;
    const int id = QHostInfo::lookupHost(address, &context, [&](const QHostInfo& info) {
        ended = true;
        // An answer that only repeats the address counts as no name.
        if (info.error() == QHostInfo::NoError && info.hostName() != address)
            name = info.hostName();
    });
    serveUntil([&] { return ended; }, m_settings.nameLookupMs);
    if (!ended)
        QHostInfo::abortHostLookup(id);
    return name;
}

bool CNetProbe::Scan(const QString& address, const QString& mask, int service,
                     QList<FoundServer>& results)
{
    results.clear();
    // Starting a scan clears an earlier cancel.
    m_cancelled = false;
    const std::optional<quint32> base = addressOf(address);
    const std::optional<quint32> netmask = dottedIpv4(mask);
    if (!base || !netmask)
        return false;
    const int count = int(std::min<quint32>(~*netmask, kMaxHosts + 1)) - 1;
    const quint16 port =
        m_settings.managerPort ? m_settings.managerPort : PortManagerClient::portManagerPort();
    const quint32 subnet = *base & *netmask;
    const QList<int> accepted = count > 0 ? acceptingHosts(subnet, count, port) : QList<int>();
    QStringList addresses;
    for (const int host : accepted)
        addresses << QHostAddress(subnet | quint32(host)).toString();
    Conversations conversations(addresses, port, service, m_settings);
    size_t next = 0; // of the accepted hosts
    // Every host number is walked so the progress step runs once per host, while next follows the
    // ascending accepted hosts and awaits each conversation when its host is reached.
    for (int host = 1; host <= count && !m_cancelled; ++host) {
        if (next < size_t(accepted.size()) && accepted[qsizetype(next)] == host) {
            int servicePort = 0;
            // Each found server also costs a reverse name look-up before its record is added.
            if (conversations.await(next, servicePort, *this) && !m_cancelled)
                results.append({nameOf(addresses[qsizetype(next)]), addresses[qsizetype(next)],
                                service, servicePort, false});
            ++next;
        }
        if (m_step)
            m_step();
    }
    return !results.isEmpty();
}
