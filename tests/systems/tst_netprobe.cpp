// The subnet search against real port managers, each on its own loopback address.
#include "systems/netprobe.h"
#include "tests/enginelink/portdeskprocess.h"

#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Port managers on 127.0.0.x, all on one free port: two that know the engine, and one
// of every kind that must be left out.
class LoopbackSubnet : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        s_port = probe.serverPort();
        probe.close();
        const struct {
            const char* address;
            QStringList keys;
            QByteArray services;
        } hosts[] = {
            {"127.0.0.5", {}, "0=4005\n"},
            {"127.0.0.9", {}, "0=4009\n5=5009\n"},
            {"127.0.0.33", {"Registration=Refuse"}, "0=4033\n"},
            {"127.0.0.77", {}, "5=5077\n"},
            {"127.0.0.120", {"Registration=Silent"}, "0=4120\n"},
            {"127.0.0.200", {"AnswerService=5"}, "0=4200\n5=5200\n"},
        };
        for (const auto& host : hosts) {
            s_managers.push_back(
                std::make_unique<PortDeskProcess>(host.address, s_port, host.keys, host.services));
            ASSERT_TRUE(s_managers.back()->start()) << host.address;
        }
    }
    static void TearDownTestSuite() { s_managers.clear(); }

    static CNetProbe::Settings settings(int replyRounds = 2)
    {
        CNetProbe::Settings s;
        s.managerPort = s_port;
        s.nameLookupMs = 300;
        s.reply = {replyRounds, 100};
        return s;
    }
    static QStringList addressesOf(const QList<FoundServer>& found)
    {
        QStringList out;
        for (const FoundServer& server : found)
            out << QStringLiteral("%1:%2").arg(server.address).arg(server.port);
        return out;
    }

    static inline quint16 s_port = 0;
    static inline std::vector<std::unique_ptr<PortDeskProcess>> s_managers;
};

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
