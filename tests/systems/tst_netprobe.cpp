// The subnet search against real port managers, each on its own loopback address.
#include "systems/netprobe.h"
#include "tests/support/namespacelan.h"
#include "tests/systems/loopbacksubnet.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// Port managers of the test's own, each on its loopback address 127.0.0.<number>, all on
// one port. A held manager keeps each conversation waiting after the registration
// request until `holdUntil` conversations wait together; then, and from then on at
// once, those with a service port answer (after the host they wait for, if any) and
// the others close. A scan that asks one host after another never holds that many.
class HeldManagers {
public:
    struct Host {
        int number;
        int servicePort; // -1: never answers, closes when let go
        bool held;
        // 0: no host to wait for.
        int answersAfter = 0; // a host whose port answer goes out first
    };

    // The first listen passes port 0 and takes a free port; every later server listens on that
    // same port at its own address, so one managerPort reaches all hosts.
    HeldManagers(const std::vector<Host>& hosts, int holdUntil) : m_holdUntil(holdUntil)
    {
        for (const Host& host : hosts) {
            auto server = std::make_unique<QTcpServer>();
            // 0x7F000000 | number gives 127.0.0.<number>, e.g. 0x7F00000A is 127.0.0.10. A failed
            // listen returns early and leaves listening() false.
            if (!server->listen(QHostAddress(0x7F000000u | quint32(host.number)), m_port))
                return;
            m_port = server->serverPort();
            QObject::connect(server.get(), &QTcpServer::newConnection, server.get(),
                             [this, s = server.get(), host] {
                                 while (QTcpSocket* socket = s->nextPendingConnection())
                                     serve(socket, host);
                             });
            m_servers.push_back(std::move(server));
        }
        m_listening = true;
    }

    bool listening() const { return m_listening; }
    quint16 port() const { return m_port; }
    int conversations() const { return m_conversations; }
    int mostHeldAtOnce() const { return m_mostHeld; }
    // Hosts in the order their port answers went out.
    const QList<int>& answerOrder() const { return m_answerOrder; }

private:
    void serve(QTcpSocket* socket, const Host& host)
    {
        auto received = std::make_shared<QByteArray>();
        // A socket that closes while held or deferred is dropped from both, so no later release
        // writes to it.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            m_held.remove(socket);
            m_deferred.remove(socket);
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
            *received += socket->readAll();
            qsizetype end;
            // Splits on the two-bar terminator; a message cut across reads waits in received.
            while ((end = received->indexOf("||")) >= 0) {
                const QByteArray message = received->left(end);
                received->remove(0, end + 2);
                // A registration request opens a conversation: held hosts wait until enough are
                // held, the others are answered at once.
                if (message.startsWith("100,")) {
                    ++m_conversations;
                    if (host.held && !m_letGo)
                        hold(socket, host);
                    else
                        letGo(socket, host);
                } else if (message.startsWith("170,")) {
                    // Echoes the request's fields after its code, then the service port, e.g.
                    // 170,X from host 3 gets 171,X,4003.
                    socket->write("171," + message.mid(4) + "," +
                                  QByteArray::number(host.servicePort) + "||");
                    answered(host.number);
                } else if (message == "103") {
                    // 103 is the probe's goodbye; the manager closes the connection.
                    socket->disconnectFromHost();
                }
            }
        });
    }
    void hold(QTcpSocket* socket, const Host& host)
    {
        m_held.insert(socket, host);
        m_mostHeld = std::max(m_mostHeld, int(m_held.size()));
        // With fewer than m_holdUntil waiting, the socket just waits. The one that reaches the
        // count releases all of them, and m_letGo lets every later registration straight through.
        if (m_held.size() < m_holdUntil)
            return;
        m_letGo = true;
        // Taken out first, so m_held is already empty while the released sockets are answered.
        const QHash<QTcpSocket*, Host> held = std::exchange(m_held, {});
        for (auto it = held.begin(); it != held.end(); ++it)
            letGo(it.key(), it.value());
    }
    void letGo(QTcpSocket* socket, const Host& host)
    {
        // A host that must answer after another is parked in m_deferred until that host's port
        // answer is recorded.
        if (host.answersAfter && !m_answerOrder.contains(host.answersAfter)) {
            m_deferred.insert(socket, host);
            return;
        }
        // A service port of -1 closes instead of sending the registration reply; otherwise the
        // reply lets the probe go on to ask for the service.
        if (host.servicePort < 0)
            socket->disconnectFromHost();
        else
            socket->write("101,11,0,0,6||");
    }
    void answered(int number)
    {
        m_answerOrder << number;
        // Each deferred socket is tried again; any still waiting for another host goes back into
        // m_deferred through letGo.
        const QHash<QTcpSocket*, Host> deferred = std::exchange(m_deferred, {});
        for (auto it = deferred.begin(); it != deferred.end(); ++it)
            letGo(it.key(), it.value());
    }

    int m_holdUntil;
    quint16 m_port = 0;
    bool m_listening = false;
    bool m_letGo = false;
    std::vector<std::unique_ptr<QTcpServer>> m_servers;
    QHash<QTcpSocket*, Host> m_held;
    QHash<QTcpSocket*, Host> m_deferred;
    int m_conversations = 0;
    int m_mostHeld = 0;
    QList<int> m_answerOrder;
};

CNetProbe::Settings heldSettings(const HeldManagers& managers)
{
    CNetProbe::Settings s;
    s.managerPort = managers.port();
    s.nameLookupMs = 300;
    // Many rounds, as in LoopbackSubnet::settings, so a waiting conversation is not given up
    // before the held hosts are let go.
    s.reply = {30, 100}; // far longer than a scan that waits together needs
    return s;
}

// Five port managers that never answer, and a slow one, are asked together; the slow
// one answers after a later host did, and the results still come in host order.
TEST(ManagerConversations, StallingManagersAreWaitedForTogetherAndResultsStayInHostOrder)
{
    // Host 3 is held and answers after host 4; host 4 is never held; hosts 10 to 14 are held and
    // then close. The six held hosts are let go only when all six wait at once, so a scan asking
    // one host at a time would stall on them.
    std::vector<HeldManagers::Host> hosts{{3, 4003, true, 4}, {4, 4004, false}};
    for (int number = 10; number < 15; ++number)
        hosts.push_back({number, -1, true});
    HeldManagers managers(hosts, 6);
    ASSERT_TRUE(managers.listening());
    CNetProbe probe(heldSettings(managers));
    QList<FoundServer> found;
    EXPECT_TRUE(probe.Scan("127.0.0.1", "255.255.255.0", PortManagerClient::kEngineService, found));
    QStringList addresses;
    for (const FoundServer& server : found)
        addresses << QStringLiteral("%1:%2").arg(server.address).arg(server.port);
    // Host 4's port answer goes out first, yet .3 comes first in the results.
    EXPECT_EQ(addresses, QStringList({"127.0.0.3:4003", "127.0.0.4:4004"}));
    EXPECT_EQ(managers.answerOrder(), QList<int>({4, 3}));
    EXPECT_EQ(managers.mostHeldAtOnce(), 6);
    EXPECT_EQ(managers.conversations(), 7);
}

TEST(ManagerConversations, NoMoreThanTheBoundRunAtOnce)
{
    std::vector<HeldManagers::Host> hosts;
    for (int number = 30; number < 50; ++number)
        hosts.push_back({number, -1, true});
    // Twenty held hosts that never answer, with the hold count set to the bound: mostHeldAtOnce
    // equal to the bound shows the probe reached it and went no higher.
    HeldManagers managers(hosts, CNetProbe::kMaxConversations);
    ASSERT_TRUE(managers.listening());
    CNetProbe probe(heldSettings(managers));
    int steps = 0;
    probe.setProgress([&] { ++steps; });
    QList<FoundServer> found;
    // Scan returns false here, since no host gave a service port.
    EXPECT_FALSE(
        probe.Scan("127.0.0.1", "255.255.255.0", PortManagerClient::kEngineService, found));
    EXPECT_EQ(managers.mostHeldAtOnce(), CNetProbe::kMaxConversations);
    EXPECT_EQ(managers.conversations(), 20) << "every host is asked, once";
    // Progress steps once per host of the subnet, whether or not a manager answered.
    EXPECT_EQ(steps, CNetProbe::kMaxHosts);
}

TEST_F(LoopbackSubnet, FindsExactlyTheManagersThatNameTheServiceInHostOrder)
{
    CNetProbe probe(settings());
    int steps = 0;
    probe.setProgress([&] { ++steps; });
    // A stale entry shows that Scan clears found first.
    QList<FoundServer> found{{"stale", "1.2.3.4", 0, 1, true}};
    EXPECT_TRUE(
        probe.Scan(" 127.0.0.77 ", "255.255.255.0", PortManagerClient::kEngineService, found));
    EXPECT_EQ(addressesOf(found), QStringList({"127.0.0.5:4005", "127.0.0.9:4009"}));
    EXPECT_EQ(steps, CNetProbe::kMaxHosts);
    for (const FoundServer& server : found) {
        EXPECT_EQ(server.service, 0);
        EXPECT_FALSE(server.chosen);
    }
    PortDeskProcess& refusing = *s_managers[2];
    EXPECT_TRUE(refusing.waitForLog("103 goodbye")) << "the refusing manager hears the goodbye";
    EXPECT_FALSE(refusing.log().contains(": 170 ")) << "and is never asked for the service";
}

TEST_F(LoopbackSubnet, AskingForTheAlertLogServer)
{
    CNetProbe probe(settings());
    QList<FoundServer> found;
    EXPECT_TRUE(
        probe.Scan("127.0.0.1", "255.255.255.0", PortManagerClient::kAlertLogService, found));
    // Service 5 ports; .200 is the manager that answers only for this service.
    EXPECT_EQ(addressesOf(found),
              QStringList({"127.0.0.9:5009", "127.0.0.77:5077", "127.0.0.200:5200"}));
}

TEST_F(LoopbackSubnet, CancelWhileTheSilentHostIsAskedEndsTheScanWithWhatWasFound)
{
    // The silent manager would keep the scan for a minute: only the cancel ends it.
    CNetProbe probe(settings(600));
    int steps = 0;
    probe.setProgress([&] {
        // The cancel comes 100 ms after the 119th step, while the silent .120 host is being asked,
        // and that host's step is the last.
        if (++steps == 119)
            QTimer::singleShot(100, [&] { probe.cancel(); });
    });
    QList<FoundServer> found;
    probe.Scan("127.0.0.1", "255.255.255.0", PortManagerClient::kEngineService, found);
    EXPECT_TRUE(probe.cancelled());
    EXPECT_EQ(addressesOf(found), QStringList({"127.0.0.5:4005", "127.0.0.9:4009"}));
    EXPECT_EQ(steps, 120) << "the scan stops with the host it was asking";
}

TEST_F(LoopbackSubnet, APortManagerSurvivesHundredsOfProbesResetAtOnce)
{
    std::vector<int> probes;
    for (int i = 0; i < 400; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        // SO_LINGER on with a zero timeout makes close reset the connection instead of ending it
        // normally.
        const linger hardClose{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hardClose, sizeof hardClose);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(s_port);
        to.sin_addr.s_addr = htonl(0x7F000005);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0) << i;
        probes.push_back(fd);
    }
    // All 400 are closed back to back, so the .5 manager sees a burst of resets; the scan after it
    // must still find both engine managers.
    for (const int fd : probes)
        ::close(fd);
    CNetProbe probe(settings());
    QList<FoundServer> found;
    EXPECT_TRUE(probe.Scan("127.0.0.5", "255.255.255.0", PortManagerClient::kEngineService, found));
    EXPECT_EQ(addressesOf(found), QStringList({"127.0.0.5:4005", "127.0.0.9:4009"}));
}

TEST_F(LoopbackSubnet, FindsPortManagersOnOtherHostsOfANamespaceLan)
{
    NamespaceLan lan(41);
    if (!lan.ok())
        GTEST_SKIP() << lan.why().toStdString();
    // Port managers on .5 and .9, a host without one on .7; nobody at all behind the rest.
    std::vector<std::unique_ptr<PortDeskProcess>> managers;
    // Each manager runs inside its namespace host through the launcher, bound to that host's
    // address on the shared port.
    for (const auto& [host, services] : {std::pair{5, "0=4005\n"}, std::pair{9, "0=4009\n"}}) {
        const QString name = lan.addHost(host);
        ASSERT_FALSE(name.isEmpty()) << lan.why().toStdString();
        managers.push_back(
            std::make_unique<PortDeskProcess>(lan.address(host), s_port, QStringList(), services));
        managers.back()->setLauncher(NamespaceLan::launcherFor(name));
        ASSERT_TRUE(managers.back()->start()) << managers.back()->log().toStdString();
    }
    ASSERT_FALSE(lan.addHost(7).isEmpty()) << lan.why().toStdString();
    // The scan runs from inside the LAN, starting from its address 1.
    ASSERT_TRUE(lan.enter()) << lan.why().toStdString();
    CNetProbe probe(settings());
    QList<FoundServer> found;
    EXPECT_TRUE(
        probe.Scan(lan.address(1), "255.255.255.0", PortManagerClient::kEngineService, found));
    lan.leave();
    // Host 7 has no manager and the other addresses have nobody, so only .5 and .9 are found.
    EXPECT_EQ(addressesOf(found),
              QStringList({lan.address(5) + ":4005", lan.address(9) + ":4009"}));
}

struct BadInput {
    const char* address;
    const char* mask;
};

class ScanInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(ScanInput, FindsNothing)
{
    CNetProbe::Settings s;
    s.managerPort = 1;
    CNetProbe probe(s);
    QList<FoundServer> found{{"stale", "1.2.3.4", 0, 1, false}};
    // Scan returns false and clears the stale entry as well.
    EXPECT_FALSE(probe.Scan(GetParam().address, GetParam().mask, 0, found));
    EXPECT_TRUE(found.isEmpty());
}

// A name in the reserved .invalid domain never resolves, a mask with a letter does not parse, and
// a /32 mask leaves no host to scan.
INSTANTIATE_TEST_SUITE_P(Bad, ScanInput,
                         ::testing::Values(BadInput{"no-such-host.invalid", "255.255.255.0"},
                                           BadInput{"127.0.0.1", "255.255.255.x"},
                                           BadInput{"127.0.0.1", "255.255.255.255"}));

} // namespace
