// The UPS server client against servers that misbehave, on loopback sockets: each is
// out of reach with a reason, and the client comes back by itself once the server
// answers properly again.

#include "standins/engine/enginecore.h"
#include "standins/engine/nutclient.h"
#include "standins/engine/nutsource.h"
#include "tests/support/scriptednutserver.h"
#include "tests/support/waitfor.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <atomic>
#include <thread>

namespace {

using gwserver::CNutClient;
using gwtest::ScriptedNutServer;
using gwtest::waitFor;

// A server that answers like a healthy one with one variable.
void healthy(QTcpSocket& peer, const QByteArray& request)
{
    if (request.startsWith("LIST VAR"))
        peer.write("BEGIN LIST VAR ups\nVAR ups battery.charge \"87\"\nEND LIST VAR ups\n");
    else if (request.startsWith("LIST CMD"))
        peer.write("BEGIN LIST CMD ups\nCMD ups load.off\nEND LIST CMD ups\n");
    else if (request.startsWith("LIST RW"))
        peer.write("BEGIN LIST RW ups\nEND LIST RW ups\n");
    else
        peer.write("OK\n");
}

class NutClient : public ::testing::Test {
protected:
    void start()
    {
        CNutClient::Options options;
        options.address =
            *gwserver::CNutAddress::parse(QStringLiteral("ups@127.0.0.1:%1").arg(server.port()));
        options.pollMs = 20;
        options.retryMinMs = 10;
        options.retryMaxMs = 40;
        options.replyTimeoutMs = 300;
        client =
            std::make_unique<CNutClient>(options, [this](const QString& line) { log << line; });
        client->onReadings([this](const CNutClient::Variables& v) { readings << v; });
        client->onUnreachable([this](const QString& reason) { reasons << reason; });
        client->start();
    }

    ScriptedNutServer server;
    std::unique_ptr<CNutClient> client;
    QList<CNutClient::Variables> readings;
    QStringList reasons;
    QStringList log;
};

TEST_F(NutClient, ReadsTheUpsAndItsCommands)
{
    server.script = healthy;
    start();
    ASSERT_TRUE(waitFor([&] { return readings.size() >= 2; }));
    EXPECT_EQ(readings.first().value("battery.charge"), "87");
    EXPECT_TRUE(client->reachable());
    EXPECT_TRUE(client->commands().contains("load.off"));
    EXPECT_TRUE(reasons.isEmpty());
    EXPECT_EQ(server.connections, 1);
}

TEST_F(NutClient, MisbehavingServersAreOutOfReachUntilTheyAnswerProperly)
{
    const QByteArray huge(1 << 20, 'x');
    const struct {
        const char* what;
        ScriptedNutServer::Script script;
        const char* reason;
        bool reconnects;
    } cases[] = {
        {"ERR to everything",
         [](QTcpSocket& p, const QByteArray&) { p.write("ERR UNKNOWN-UPS\n"); }, "ERR UNKNOWN-UPS",
         false},
        {"dropped mid-line",
         [](QTcpSocket& p, const QByteArray& r) {
             if (!r.startsWith("LIST VAR"))
                 return healthy(p, r);
             p.write("BEGIN LIST VAR ups\nVAR ups battery.ch");
             p.flush();
             p.disconnectFromHost();
         },
         "closed", true},
        {"a 1 MB line",
         [huge](QTcpSocket& p, const QByteArray& r) {
             if (!r.startsWith("LIST VAR"))
                 return healthy(p, r);
             p.write("BEGIN LIST VAR ups\nVAR ups x \"" + huge + "\"\n");
         },
         "longer than 8192", true},
        {"a list that never ends",
         [](QTcpSocket& p, const QByteArray& r) {
             if (!r.startsWith("LIST VAR"))
                 return healthy(p, r);
             p.write("BEGIN LIST VAR ups\nVAR ups a \"1\"\n");
         },
         "no answer", true},
        {"an answer nobody asked for",
         [](QTcpSocket& p, const QByteArray& r) {
             healthy(p, r);
             p.write("OK\n");
         },
         "answered with \"OK\"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.script = c.script;
        readings.clear();
        reasons.clear();
        server.connections = 0;
        start();
        ASSERT_TRUE(waitFor([&] { return !reasons.isEmpty(); }));
        EXPECT_TRUE(reasons.first().contains(QLatin1String(c.reason), Qt::CaseInsensitive))
            << reasons.first().toStdString();
        EXPECT_FALSE(client->reachable());
        if (c.reconnects) {
            EXPECT_TRUE(waitFor([&] { return server.connections >= 3; })) << "tries again";
        }
        server.script = healthy;
        EXPECT_TRUE(waitFor([&] { return client->reachable() && !readings.isEmpty(); }));
        EXPECT_EQ(readings.last().value("battery.charge"), "87");
    }
}

TEST_F(NutClient, CommandsCarryCredentialsAndQuotedValues)
{
    server.script = healthy;
    start();
    ASSERT_TRUE(waitFor([&] { return client->reachable(); }));
    client->instantCommand("load.off");
    client->setVariable("ups.id", "Rack \"A\"\nLOGOUT");
    ASSERT_TRUE(waitFor([&] { return server.requests.contains("GET VAR \"ups\" \"ups.id\""); }));
    EXPECT_TRUE(server.requests.contains("INSTCMD \"ups\" \"load.off\""));
    EXPECT_TRUE(server.requests.contains("SET VAR \"ups\" \"ups.id\" \"Rack \\\"A\\\"LOGOUT\""));
    EXPECT_FALSE(server.requests.contains("LOGOUT"));
    client.reset();
    EXPECT_TRUE(waitFor([&] { return server.requests.contains("LOGOUT"); }));
}

TEST_F(NutClient, AnOutletSwitchesOnTheUpsAfterTheOperatorsDelay)
{
    server.script = [](QTcpSocket& peer, const QByteArray& request) {
        if (request.startsWith("LIST VAR"))
            peer.write("BEGIN LIST VAR ups\nVAR ups ups.status \"OL\"\n"
                       "VAR ups outlet.2.status \"on\"\nVAR ups outlet.2.switchable \"yes\"\n"
                       "END LIST VAR ups\n");
        else if (request.startsWith("LIST CMD"))
            peer.write("BEGIN LIST CMD ups\nCMD ups outlet.2.load.off\nEND LIST CMD ups\n");
        else
            healthy(peer, request);
    };
    CNutClient::Options options;
    options.address =
        *gwserver::CNutAddress::parse(QStringLiteral("ups@127.0.0.1:%1").arg(server.port()));
    auto source = std::make_unique<gwserver::CNutSource>(options, [](const QString&) {});
    source->start();
    const CNutClient& nut = source->client();
    gwserver::CEngineCore core(gwserver::CEngineSettings{}, "HOST");
    core.setSource(std::move(source));
    ASSERT_TRUE(waitFor([&] { return nut.commands().contains("outlet.2.load.off"); }));
    ASSERT_TRUE(waitFor([&] { return core.simulation().outletStates() == "11"; }));

    core.runCommand({gwserver::kOutletOff, {"2 Outlet 2", "3"}});
    core.advance(2);
    // Requests leave in order on the one connection: a reading asked for later arrives
    // after anything sent before it.
    const qsizetype asked = server.requests.size();
    ASSERT_TRUE(waitFor([&] { return server.requests.mid(asked).contains("LIST VAR \"ups\""); }));
    EXPECT_FALSE(server.requests.contains("INSTCMD \"ups\" \"outlet.2.load.off\""));
    core.advance(1);
    EXPECT_TRUE(
        waitFor([&] { return server.requests.contains("INSTCMD \"ups\" \"outlet.2.load.off\""); }));
}

// The engine over servers that offer what they then refuse, or refuse everything: each
// command's refusal goes to the console that sent it, nothing is written as carried out,
// and the list offers only what the UPS lists.
TEST(NutCommands, RefusalsReachTheirConsoleAndTheListFollowsTheServer)
{
    const struct {
        const char* what;
        ScriptedNutServer::Script script;
        QList<QByteArray> offered;
        QByteArray refusal; // of a Self Test sent by console 7
    } cases[] = {
        {"lists a command it refuses",
         [](QTcpSocket& peer, const QByteArray& request) {
             if (request.startsWith("LIST CMD"))
                 peer.write("BEGIN LIST CMD ups\nCMD ups test.battery.start\nEND LIST CMD ups\n");
             else if (request.startsWith("INSTCMD"))
                 peer.write("ERR INSTCMD-FAILED\n");
             else
                 healthy(peer, request);
         },
         {"Self Test", "Operating System Shutdown", "Test Alarm"},
         "Command Self Test refused by the UPS of HOST: the UPS's driver could not carry it out "
         "(ERR INSTCMD-FAILED)"},
        {"answers ERR to everything but the reading",
         [](QTcpSocket& peer, const QByteArray& request) {
             if (request.startsWith("LIST VAR"))
                 healthy(peer, request);
             else
                 peer.write("ERR ACCESS-DENIED\n");
         },
         {"Operating System Shutdown", "Test Alarm"},
         "Command Self Test refused by the UPS of HOST: the UPS offers no instant command "
         "test.battery.start"},
    };
    for (const auto& c : cases) {
        ScriptedNutServer server;
        server.script = c.script;
        CNutClient::Options options;
        options.address =
            *gwserver::CNutAddress::parse(QStringLiteral("ups@127.0.0.1:%1").arg(server.port()));
        QList<std::pair<QByteArray, quint64>> told;
        QList<QByteArray> broadcasts, log;
        auto source = std::make_unique<gwserver::CNutSource>(options, [](const QString&) {});
        source->start();
        gwserver::CEngineCore core(gwserver::CEngineSettings{}, "HOST");
        core.setSource(std::move(source));
        core.setSendTo([&](const QByteArray& m, quint64 to) { told.append({m, to}); });
        core.setBroadcast([&](const QByteArray& m) { broadcasts.append(m); });
        core.setLog([&](const QString& line) { log.append(line.toLatin1()); });
        ASSERT_TRUE(waitFor([&] { return !core.simulation().commLost(); })) << c.what;

        QList<QByteArray> names;
        const gwserver::CCommandCatalog catalog = core.catalog();
        for (const gwserver::CCommandDef& command : catalog.commands())
            names.append(command.name);
        EXPECT_EQ(names, c.offered) << c.what;

        core.runCommand({gwserver::kSelfTest, {}}, 7);
        ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); })) << c.what;
        EXPECT_EQ(told.front(), std::make_pair("650,0,HOST," + c.refusal, quint64(7))) << c.what;
        for (const QByteArray& message : broadcasts)
            EXPECT_FALSE(message.startsWith("650")) << c.what << message.constData();
        EXPECT_FALSE(log.join('\n').contains("carried out")) << c.what;
    }
}

// "*@host": the UPSes a server names, within the engine's bound however many it names,
// and a clear reason when it names none.
TEST(NutUpsList, AServerNamesItsUpsesWithinABound)
{
    const struct {
        int count;
        QByteArray answer; // empty: count UPSes named ups0, ups1 …
        qsizetype expected;
        const char* reason;
    } cases[] = {
        {2, {}, 2, ""},
        {10000, {}, gwserver::CNutSource::kMaxUpses, ""},
        {0, "ERR ACCESS-DENIED\n", 0, "ERR ACCESS-DENIED"},
        {0, "BEGIN LIST UPS\nEND LIST UPS\n", 0, ""},
    };
    for (const auto& c : cases) {
        ScriptedNutServer server;
        server.script = [&c](QTcpSocket& peer, const QByteArray& request) {
            if (!request.startsWith("LIST UPS"))
                return;
            if (!c.answer.isEmpty()) {
                peer.write(c.answer);
                return;
            }
            QByteArray list = "BEGIN LIST UPS\n";
            for (int i = 0; i < c.count; ++i)
                list += "UPS ups" + QByteArray::number(i) + " \"a UPS\"\n";
            peer.write(list + "END LIST UPS\n");
        };
        // The server answers on this thread's event loop: the blocking list runs beside it.
        QString error;
        QList<QByteArray> names;
        std::atomic<bool> answered = false;
        const auto address =
            *gwserver::CNutAddress::parse(QStringLiteral("x@127.0.0.1:%1").arg(server.port()));
        std::thread asking([&] {
            names = gwserver::CNutSource::listUps(address, 30000, &error);
            answered = true;
        });
        waitFor([&] { return answered.load(); });
        asking.join();
        EXPECT_EQ(names.size(), c.expected) << c.count;
        if (c.expected > 0) {
            EXPECT_EQ(names.front(), "ups0");
        }
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

} // namespace
