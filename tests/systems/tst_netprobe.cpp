// The subnet search against real port managers, each on its own loopback address.
#include "systems/netprobe.h"
#include "tests/support/namespacelan.h"
#include "tests/systems/loopbacksubnet.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

TEST_F(LoopbackSubnet, FindsExactlyTheManagersThatNameTheServiceInHostOrder)
{
    CNetProbe probe(settings());
    int steps = 0;
    probe.setProgress([&] { ++steps; });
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
    EXPECT_EQ(addressesOf(found),
              QStringList({"127.0.0.9:5009", "127.0.0.77:5077", "127.0.0.200:5200"}));
}

TEST_F(LoopbackSubnet, CancelWhileTheSilentHostIsAskedEndsTheScanWithWhatWasFound)
{
    // The silent manager would keep the scan for a minute: only the cancel ends it.
    CNetProbe probe(settings(600));
    int steps = 0;
    probe.setProgress([&] {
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
        const linger hardClose{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hardClose, sizeof hardClose);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(s_port);
        to.sin_addr.s_addr = htonl(0x7F000005);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0) << i;
        probes.push_back(fd);
    }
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
    for (const auto& [host, services] : {std::pair{5, "0=4005\n"}, std::pair{9, "0=4009\n"}}) {
        const QString name = lan.addHost(host);
        ASSERT_FALSE(name.isEmpty()) << lan.why().toStdString();
        managers.push_back(
            std::make_unique<PortDeskProcess>(lan.address(host), s_port, QStringList(), services));
        managers.back()->setLauncher(NamespaceLan::launcherFor(name));
        ASSERT_TRUE(managers.back()->start()) << managers.back()->log().toStdString();
    }
    ASSERT_FALSE(lan.addHost(7).isEmpty()) << lan.why().toStdString();
    ASSERT_TRUE(lan.enter()) << lan.why().toStdString();
    CNetProbe probe(settings());
    QList<FoundServer> found;
    EXPECT_TRUE(
        probe.Scan(lan.address(1), "255.255.255.0", PortManagerClient::kEngineService, found));
    lan.leave();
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
    EXPECT_FALSE(probe.Scan(GetParam().address, GetParam().mask, 0, found));
    EXPECT_TRUE(found.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Bad, ScanInput,
                         ::testing::Values(BadInput{"no-such-host.invalid", "255.255.255.0"},
                                           BadInput{"127.0.0.1", "255.255.255.x"},
                                           BadInput{"127.0.0.1", "255.255.255.255"}));

} // namespace
