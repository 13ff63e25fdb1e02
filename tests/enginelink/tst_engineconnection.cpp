// The engine link against scripted engines over loopback: what it sends, what it
// reports, and what a dead or hostile engine cannot make it do.
#include "enginelink/clientsocket.h"
#include "enginelink/engineconnection.h"
#include "enginelink/engineio.h"
#include "enginelink/keepalivewatchdog.h"
#include "enginelink/sharedmemorylink.h"
#include "enginelink/upsdatamodel.h"
#include "platform/net/socketerror.h"
#include "platform/system/systeminfo.h"
#include "shell/consolesettings.h"
#include "shell/sessionstate.h"
#include "tests/support/qtprinters.h"
#include "tests/support/scriptedengine.h"
#include "tests/support/waitfor.h"
#include "wire/sharedblocktext.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

#include <unistd.h>

using gwtest::ScriptedEngine;
using gwtest::waitFor;
using Outcome = EngineConnection::ConnectOutcome;

namespace {

// Returns a loopback port that was free a moment ago. The probe server closes when it goes out of
// scope, so nothing listens there afterwards.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

class EngineLinkTest : public ::testing::Test {
protected:
    // session() is not owned by the fixture and keeps whatever the previous test left, so every
    // field the link reads or the tests check is set back here.
    void SetUp() override
    {
        SessionState& s = session();
        // 1 selects the TCP link. openSharedMemory sets it to 0, and SharedMemoryTest puts 1 back
        // in its TearDown.
        s.socketMode = 1;
        s.registered = 0;
        s.registrationRetries = 0;
        s.monitorOnly = 0;
        s.engineLevel = 2;
        s.loggedIn = 0;
        s.loginEnabled = 1;
        s.availableActionKinds = 1;
        s.connectPort = 0;
        // No port manager listens where the settings point, unless a test says so.
        ASSERT_TRUE(dir.isValid());
    }
    // The link is destroyed first, while the model, settings and engines it talks to still exist.
    void TearDown() override { link.reset(); }

    // Each call replaces any earlier link. The timing is passed in here because the link takes it
    // only when built.
    EngineConnection& makeLink(EngineConnection::Timing timing = shortTiming())
    {
        link = std::make_unique<EngineConnection>(model, settings, timing);
        // A port manager where nothing listens, unless a test sets one up.
        QFile ini(dir.filePath("nobody.ini"));
        ini.open(QIODevice::WriteOnly);
        // The file names a port closedPort just found free, so a port-manager lookup fails to
        // connect.
        ini.write("[Application]\nPort=" + QByteArray::number(closedPort()) + "\n");
        ini.close();
        link->setPortManagerSettingsFile(dir.filePath("nobody.ini"));
        return *link;
    }
    static EngineConnection::Timing shortTiming()
    {
        EngineConnection::Timing timing;
        // The short retry delay keeps the 31 registrations of the Refusals case quick.
        timing.registrationRetryDelayMs = 5;
        // Two rounds 50 ms apart bound how long a connect without a reachable port manager takes
        // to give up.
        timing.portManagerRounds = 2;
        timing.portManagerPeriodMs = 50;
        // The tests drive the watchdog themselves.
        timing.keepAlivePeriodMs = 3600 * 1000;
        return timing;
    }
    // Connects to the engine and waits for the registration request.
    bool connectTo(ScriptedEngine& to)
    {
        if (!link)
            makeLink();
        // Counting registration requests from before the call lets the helper serve a second
        // engine, or a second connect to the same engine.
        const int before = to.count(100);
        return link->connectTo("127.0.0.1", to.serverPort()) &&
               waitFor([&] { return to.count(100) == before + 1; });
    }
    // Answers the fixture engine's registration request with reply. True means only that the
    // request arrived and the reply was sent, not that the link accepted it.
    bool registerWith(const QByteArray& reply)
    {
        if (!connectTo(engine))
            return false;
        engine.send(reply);
        return true;
    }

    QTemporaryDir dir;
    ConsoleSettings settings{dir.filePath("gwclient.ini")};
    UpsDataModel model;
    ScriptedEngine engine;
    std::unique_ptr<EngineConnection> link;
};

TEST_F(EngineLinkTest, RegistrationSendsTheInitialBatchInOrder)
{
    makeLink();
    QSignalSpy finished(link.get(), &EngineConnection::connectFinished);
    QSignalSpy splash(link.get(), &EngineConnection::splashTimeChanged);
    ASSERT_TRUE(registerWith("101,11,0,0,0,0,0"));
    // 150 ends the batch, so its arrival means every request before it was sent.
    ASSERT_TRUE(waitFor([&] { return engine.count(150) == 1; }));
    EXPECT_EQ(engine.codes(),
              QList<int>({100, 1001, 310, 300, 400, 205, 320, 312, 314, 1376, 150}));
    EXPECT_TRUE(engine.messages[0].startsWith("100,11,0,1,127.0.0.1,"));
    EXPECT_EQ(session().registered, 1);
    // Only the low 16 bits are compared.
    EXPECT_EQ(session().availableActionKinds & 0xFFFF, 0x3Du);
    EXPECT_EQ(link->state(), EngineConnection::State::Connected);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].value<Outcome>(), Outcome::Connected);
    ASSERT_EQ(splash.size(), 1);
    EXPECT_EQ(splash[0][0].toInt(), 1500);
    // The port that worked is stored under its host, for later connects to the same host.
    EXPECT_EQ(settings.connectPortOf("127.0.0.1"), engine.serverPort());
}

TEST_F(EngineLinkTest, OldEngineGetsOnlyTheOldRequests)
{
    QSignalSpy changes(&session(), &SessionState::changed);
    // A version 9 engine is not sent 1001, 312, 314 or 1376 from the full batch.
    ASSERT_TRUE(registerWith("101,9,5"));
    ASSERT_TRUE(waitFor([&] { return engine.count(150) == 1; }));
    EXPECT_EQ(engine.codes(), QList<int>({100, 310, 300, 400, 205, 320, 150}));
    EXPECT_EQ(session().engineLevel, -1);
    bool tabsRebuilt = false;
    for (const QList<QVariant>& change : changes)
        tabsRebuilt |= (change[0].toUInt() & SessionState::Tabs) != 0;
    EXPECT_TRUE(tabsRebuilt);
}

TEST_F(EngineLinkTest, Engine10_1IsRefusedOnceAndAskedNothing)
{
    makeLink();
    QSignalSpy refused(link.get(), &EngineConnection::versionRefused);
    ASSERT_TRUE(registerWith("101,10,1,0,0,0,0"));
    ASSERT_TRUE(waitFor([&] { return refused.size() == 1; }));
    // The refused version arrives as its two numbers, 10 and 1.
    EXPECT_EQ(refused[0][0].toInt(), 10);
    EXPECT_EQ(refused[0][1].toInt(), 1);
    // A keep-alive answered shows the engine's whole reply was handled meanwhile.
    engine.send("190");
    // An empty receive buffer shows that every byte received so far was taken apart and handled.
    ASSERT_TRUE(waitFor([&] { return link->receiveBuffer().size() == 0; }));
    EXPECT_EQ(engine.codes(), QList<int>({100}));
    EXPECT_TRUE(link->isConnected()) << "the link stays open";
}

TEST_F(EngineLinkTest, MonitorOnlyRemovesUpsShutdown)
{
    ASSERT_TRUE(registerWith("101,11,0,0,0,0,1"));
    ASSERT_TRUE(waitFor([&] { return session().registered == 1; }));
    EXPECT_EQ(session().monitorOnly, 1);
    // With the last field 1, the action kinds lack bit 0x10, which the full registration's 0x3D
    // has.
    EXPECT_EQ(session().availableActionKinds & 0xFFFF, 0x2Du);
}

// A refusal reply "102,<reason>" is given to every registration request, together with the reason
// the console should report.
struct RefusalCase {
    const char* name;
    const char* reply;
    int reason;
    int registrations; // how often the console registered before it gave up
};

class Refusals : public EngineLinkTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, AreReportedOnceAfterTheirRetries)
{
    makeLink();
    QSignalSpy refused(link.get(), &EngineConnection::registrationRefused);
    // Answering every registration request, not only the first, lets the retries be counted.
    engine.onMessage = [&](const QByteArray& m) {
        if (m.startsWith("100,"))
            engine.send(GetParam().reply);
    };
    ASSERT_TRUE(link->connectTo("127.0.0.1", engine.serverPort()));
    // 20000 ms leaves room for 31 rounds of registration and refusal.
    ASSERT_TRUE(waitFor([&] { return refused.size() == 1; }, 20000));
    EXPECT_EQ(engine.count(100), GetParam().registrations);
    EXPECT_EQ(refused[0][0].toInt(), GetParam().reason);
    EXPECT_FALSE(link->isConnected());
    EXPECT_TRUE(session().communicationLost());
    // The refused link said goodbye.
    EXPECT_TRUE(waitFor([&] { return engine.count(103) == GetParam().registrations; }));
}

INSTANTIATE_TEST_SUITE_P(
    Engine, Refusals,
    ::testing::Values(RefusalCase{"VersionConflictIsNotRetried", "102,100", 100, 1},
                      RefusalCase{"NoUpsIsNotRetried", "102,102", 102, 1},
                      RefusalCase{"InitializingIsAskedThirtyTimesMore", "102,101", 101, 31}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(EngineLinkTest, EngineExitIsReportedOnceAndClosesTheLink)
{
    makeLink();
    QSignalSpy lost(link.get(), &EngineConnection::lost);
    ASSERT_TRUE(registerWith("101,11,0,0,0,0,0"));
    ASSERT_TRUE(waitFor([&] { return engine.count(150) == 1; }));
    // Whatever follows the goodbye in the same batch is not handled.
    engine.send("103||101,11,0,0,0,0,0||201,0,1,0");
    ASSERT_TRUE(waitFor([&] { return lost.size() == 1; }));
    // lost carries false when the engine said goodbye itself. It carries true when the engine went
    // silent or stopped reading, as the later tests show.
    EXPECT_FALSE(lost[0][0].toBool());
    EXPECT_FALSE(link->isConnected());
    EXPECT_TRUE(session().communicationLost());
    EXPECT_TRUE(waitFor([&] { return engine.closed == 1; }));
    EXPECT_EQ(engine.count(103), 0) << "no goodbye to an engine that left";
}

TEST_F(EngineLinkTest, SilenceIsNoticedOnceAfterFourKeepAlives)
{
    makeLink();
    QSignalSpy lost(link.get(), &EngineConnection::lost);
    ASSERT_TRUE(registerWith("101,11,0,0,0,0,0"));
    ASSERT_TRUE(waitFor([&] { return link->watchdog() != nullptr; }));
    // Eight unanswered ticks give four keep-alives and a single loss, so the ticks after the loss
    // report nothing more.
    for (int tick = 0; tick < 8; ++tick)
        link->watchdog()->tick();
    ASSERT_TRUE(waitFor([&] { return engine.count(190) == 4; }));
    ASSERT_EQ(lost.size(), 1);
    EXPECT_TRUE(lost[0][0].toBool());
}

// An engine already declared not responding that speaks up later is not heard: its
// 103 brings no second report and its 101 arms nothing.
TEST_F(EngineLinkTest, AnEngineGivenUpIsNotHeardAnyMore)
{
    makeLink();
    QSignalSpy lost(link.get(), &EngineConnection::lost);
    ASSERT_TRUE(registerWith("101,11,0,0,0,0,0"));
    ASSERT_TRUE(waitFor([&] { return link->watchdog() != nullptr; }));
    // Five unanswered ticks are already enough to give the engine up.
    for (int tick = 0; tick < 5; ++tick)
        link->watchdog()->tick();
    ASSERT_EQ(lost.size(), 1);
    // Cleared so that a 101 handled by the link would show up as registered again.
    session().registered = 0;
    engine.send("103");
    engine.send("101,11,0,0,0,0,0");
    // The old socket reads what still comes and drops it, and goes when the engine closes.
    ASSERT_TRUE(waitFor([&] { return engine.closed == 1; }));
    ASSERT_TRUE(waitFor([&] { return link->findChildren<CClientSocket*>().isEmpty(); }));
    EXPECT_EQ(lost.size(), 1);
    EXPECT_EQ(session().registered, 0);
    EXPECT_FALSE(link->watchdog()->isEnabled());
}

// Text a dead engine left half-sent belongs to it; the next engine's first message
// is read as it was sent.
TEST_F(EngineLinkTest, LeftoversOfAPreviousEngineDoNotReachTheNext)
{
    ASSERT_TRUE(registerWith("101,11,0,0,0,0,0"));
    ASSERT_TRUE(waitFor([&] { return engine.count(150) == 1; }));
    // "201,0,23" has no "||" after it, so its 8 bytes stay in the receive buffer.
    engine.peer->write("201,0,23");
    engine.peer->flush();
    ASSERT_TRUE(waitFor([&] { return link->receiveBuffer().size() == 8; }));

    ScriptedEngine next;
    // Cleared so that only the next engine's registration can set it back to 1.
    session().registered = 0;
    ASSERT_TRUE(connectTo(next));
    // If this reply were read after the old 8 bytes, it would continue "201,0,23". Registering
    // therefore shows the buffer was emptied.
    next.send("101,11,0,0,0,0,0");
    ASSERT_TRUE(waitFor([&] { return session().registered == 1; }));
    EXPECT_TRUE(waitFor([&] { return next.count(150) == 1; }));
    EXPECT_TRUE(waitFor([&] { return engine.count(103) == 1; })) << "the old one heard goodbye";
}

// A connection being made refuses a second one: nothing is overwritten or leaked.
TEST_F(EngineLinkTest, ASecondConnectWhileConnectingIsRefused)
{
    makeLink();
    QSignalSpy finished(link.get(), &EngineConnection::connectFinished);
    ScriptedEngine other;
    ASSERT_TRUE(link->connectTo("127.0.0.1", engine.serverPort()));
    EXPECT_EQ(link->state(), EngineConnection::State::Connecting);
    // The refused call leaves the pending connect untouched. The first engine still gets its
    // registration request, and the other engine sees no connection.
    EXPECT_FALSE(link->connectTo("127.0.0.1", other.serverPort()));
    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
    EXPECT_TRUE(waitFor([&] { return engine.count(100) == 1; }));
    EXPECT_EQ(other.connections, 0);

    // Once connected, a new connect replaces the link with a goodbye.
    ASSERT_TRUE(connectTo(other));
    EXPECT_TRUE(waitFor([&] { return engine.count(103) == 1 && engine.closed == 1; }));
    // Still one connection: replacing the link did not reconnect to the first engine.
    EXPECT_EQ(engine.connections, 1);
}

TEST_F(EngineLinkTest, AClosedPortWithoutPortManagerFailsWithTheAskedPort)
{
    makeLink();
    QSignalSpy finished(link.get(), &EngineConnection::connectFinished);
    const quint16 port = closedPort();
    // Neither the port nor the port manager named in makeLink answers, so the outcome comes after
    // the port-manager rounds.
    ASSERT_TRUE(link->connectTo("127.0.0.1", port));
    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
    EXPECT_EQ(finished[0][0].value<Outcome>(), Outcome::Failed);
    EXPECT_EQ(finished[0][1].toString(), "127.0.0.1");
    EXPECT_EQ(finished[0][2].toInt(), port);
    // After failing, the link is back to Idle and can connect again.
    EXPECT_EQ(link->state(), EngineConnection::State::Idle);
}

// A port manager answers the engine's port; the settings keep 0 so the next start
// asks again.
TEST_F(EngineLinkTest, PortManagerSuppliesThePort)
{
    ScriptedEngine portManager;
    // The port manager is itself a scripted engine. It accepts the registration and answers
    // "170,0" with "171,0," followed by the engine's port.
    portManager.onMessage = [&](const QByteArray& m) {
        if (m.startsWith("100,"))
            portManager.send("101,11,0,0,6");
        else if (m == "170,0")
            portManager.send("171,0," + QByteArray::number(engine.serverPort()));
    };
    QFile ini(dir.filePath("portdesk.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Application]\nPort=" + QByteArray::number(portManager.serverPort()) + "\n");
    ini.close();
    makeLink();
    link->setPortManagerSettingsFile(dir.filePath("portdesk.ini"));
    QSignalSpy finished(link.get(), &EngineConnection::connectFinished);
    // Port 0 means no known port, so the link asks the port manager.
    ASSERT_TRUE(link->connectTo("127.0.0.1", 0));
    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
    EXPECT_EQ(finished[0][0].value<Outcome>(), Outcome::Connected);
    EXPECT_TRUE(waitFor([&] { return engine.count(100) == 1; }));
    EXPECT_EQ(session().connectPort, engine.serverPort());
    // The port found is used for this session only, and the stored entry stays 0.
    EXPECT_EQ(settings.connectPortOf("127.0.0.1"), 0);
    EXPECT_TRUE(waitFor([&] { return portManager.count(103) == 1; }));
}

// An engine that takes nothing it is sent cannot hold the console up: every send
// returns at once, and when its queue is full the engine counts as not responding.
TEST_F(EngineLinkTest, AnEngineThatStopsReadingIsGivenUpWithoutWaiting)
{
    EngineConnection::Timing timing = shortTiming();
    // 256 KiB bounds the link's send queue, so the loop below ends once it is full.
    timing.sendQueueLimit = 256 * 1024;
    makeLink(timing);
    // With the engine not reading, bytes pile up first in the system's buffers and then in the
    // link's queue.
    engine.reading = false;
    QSignalSpy lost(link.get(), &EngineConnection::lost);
    ASSERT_TRUE(link->connectTo("127.0.0.1", engine.serverPort()));
    ASSERT_TRUE(waitFor([&] { return link->isConnected(); }));
    const std::string request(4000, 'x');
    QElapsedTimer clock;
    clock.start();
    int sends = 0;
    // sendRequest returns 0 or less once the queue is full. The cap only keeps the loop finite
    // otherwise.
    while (link->sendRequest(request) > 0 && sends < 100000)
        ++sends;
    const qint64 elapsed = clock.elapsed();
    EXPECT_LT(sends, 100000) << "the queue is bounded";
    EXPECT_TRUE(session().communicationLost());
    ASSERT_TRUE(waitFor([&] { return lost.size() == 1; }));
    EXPECT_TRUE(lost[0][0].toBool());
    // Not a speed limit: a send that waited for the peer would take seconds.
    EXPECT_LT(elapsed, 5000);
}

TEST_F(EngineLinkTest, TheSendFlagFollowsEachResult)
{
    makeLink();
    // Starting from false shows that the failed send below leaves the flag alone.
    session().setCommunicationLost(false);
    // No link in socket mode: nothing leaves and the flag stays.
    EXPECT_EQ(enginelink::sendRequest("190"), -1);
    EXPECT_FALSE(session().communicationLost());

    ASSERT_TRUE(connectTo(engine));
    session().setCommunicationLost(true);
    QSignalSpy refreshes(&session(), &SessionState::communicationLostSet);
    // Framed lengths as on the socket: 5 + 2 = 7 and 3 + 2 = 5.
    EXPECT_EQ(enginelink::sendRequest("202,5"), 7);
    EXPECT_EQ(enginelink::sendRequest("107"), 5);
    EXPECT_TRUE(waitFor([&] { return engine.messages.contains("107"); }));
    EXPECT_FALSE(session().communicationLost());
    // Two successful sends make one change from true to false, and communicationLostSet fires only
    // on that change.
    EXPECT_EQ(refreshes.size(), 1) << "only a change refreshes the status bar";
}

// The local engine's blocks, made by the test as the engine would.
class SharedMemoryTest : public EngineLinkTest {
protected:
    void SetUp() override
    {
        EngineLinkTest::SetUp();
        // The block names get a prefix from this process and test, so parallel runs and earlier
        // tests do not find each other's blocks.
        qputenv("GW_SHM_PREFIX",
                QByteArray("gwtest-") + QByteArray::number(::getpid()) + '-' +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        EngineLinkTest::TearDown();
        // The blocks are removed while the prefix is still set, so the names match those created.
        platform::SharedBlock::remove(wire::sharedblock::kServerBlock);
        platform::SharedBlock::remove(wire::sharedblock::kClientBlock);
        qunsetenv("GW_SHM_PREFIX");
        // openSharedMemory switched the session away from sockets, and the next test expects them.
        session().socketMode = 1;
    }
    std::unique_ptr<platform::SharedBlock> makeBlock(const char* name, size_t size)
    {
        int error = 0;
        return platform::SharedBlock::create(name, size, &error);
    }
};

TEST_F(SharedMemoryTest, MissingBlocksAreReportedEachWithItsError)
{
    makeLink();
    SharedMemoryLink::Errors errors = link->openSharedMemory();
    // Each block reports its own error value, and 0 means that block opened.
    EXPECT_EQ(errors.server, 2);
    EXPECT_EQ(errors.client, 2);
    const auto server = makeBlock(wire::sharedblock::kServerBlock, 256);
    errors = link->openSharedMemory();
    EXPECT_EQ(errors.server, 0);
    EXPECT_EQ(errors.client, 2);
    EXPECT_FALSE(link->isConnected());
    // No registration was written without the client block, so the first byte stays 0.
    EXPECT_EQ(server->data()[0], 0) << "nothing is sent without both blocks";
}

TEST_F(SharedMemoryTest, RegistersSendsAndPollsThroughTheBlocks)
{
    const auto server = makeBlock(wire::sharedblock::kServerBlock, 64);
    const auto client = makeBlock(wire::sharedblock::kClientBlock, 256);
    makeLink();
    ASSERT_TRUE(link->openSharedMemory().ok());
    // Opening both blocks switches the session to shared memory, named after the local computer.
    EXPECT_EQ(session().socketMode, 0);
    EXPECT_EQ(session().currentSystemName(), platform::computerName());
    const QString registration = QString::fromLatin1(server->data());
    // The computer name appears twice in the registration request.
    EXPECT_TRUE(
        registration.startsWith(QStringLiteral("100,11,0,1,%1,%1,").arg(platform::computerName())))
        << registration.toStdString();

    // Requests follow what the engine has not taken; one that does not fit is not written.
    server->data()[0] = 0;
    // Clearing the first byte, as the engine does when it takes the block, makes requests start
    // from the beginning. "300||" is 5 bytes, and "202,9||" brings the total to 12.
    EXPECT_EQ(enginelink::sendRequest("300"), 5);
    EXPECT_EQ(enginelink::sendRequest("202,9"), 7);
    EXPECT_STREQ(server->data(), "300||202,9||");
    // 60 characters plus "||" do not fit into the 64-byte block after the 12 already there, so
    // nothing is written and -1 comes back.
    EXPECT_EQ(enginelink::sendRequest(std::string(60, '9')), -1);
    EXPECT_TRUE(session().communicationLost());
    EXPECT_STREQ(server->data(), "300||202,9||");
    // "190||" still fits, 17 bytes in all, and this successful send clears the flag again.
    EXPECT_EQ(enginelink::sendRequest("190"), 5);
    EXPECT_FALSE(session().communicationLost());

    // The engine's answers are taken at the next poll, once; an unfinished last one is lost.
    QSignalSpy changes(link.get(), &EngineConnection::modelChanged);
    std::strcpy(client->data(), "317,Maker,Model||201,0,");
    // The link clears the client block's first byte once it has taken the contents.
    ASSERT_TRUE(waitFor([&] { return client->data()[0] == 0; }));
    EXPECT_EQ(model.manufacturer, "Maker");
    EXPECT_EQ(changes.size(), 1);

    // The engine's goodbye ends the link.
    QSignalSpy lost(link.get(), &EngineConnection::lost);
    std::strcpy(client->data(), "103||103||");
    ASSERT_TRUE(waitFor([&] { return lost.size() == 1; }));
    EXPECT_FALSE(link->isConnected());
}

// A local engine that stops writing (it writes at least once a second while it runs): after
// two silent seconds the readings show as not known and the UPS as out of touch, and the
// engine's next word brings back what they were.
TEST_F(SharedMemoryTest, ReadingsOfASilentEngineAreMarkedUntilItWritesAgain)
{
    const auto server = makeBlock(wire::sharedblock::kServerBlock, 256);
    const auto client = makeBlock(wire::sharedblock::kClientBlock, 1024);
    makeLink();
    ASSERT_TRUE(link->openSharedMemory().ok());
    // The engine registers through the client block, as it would over a socket.
    std::strcpy(client->data(), "101,11,0,0,0,0,0||");
    ASSERT_TRUE(waitFor([&] { return session().registered == 1; }));
    // The states 2 and 0 given here are what the silence overwrites with 5 and the next message
    // restores.
    std::strcpy(client->data(), "204,0,Input Voltage,Input,1,1,1,V,229.9,2,"
                                "1,Output Load,Output,0,1,0,%,35,0||301,0,0,-1,NA||");
    ASSERT_TRUE(waitFor([&] { return model.variableCount() == 2; }));
    QSignalSpy changes(link.get(), &EngineConnection::modelChanged);

    // No further writes follow, so after two silent seconds the model turns stale.
    ASSERT_TRUE(waitFor([&] { return model.stale(); }));
    EXPECT_EQ(model.variables()[0].state, 5);
    EXPECT_EQ(model.variables()[1].state, 5);
    EXPECT_EQ(model.status.upsCommunicationLost, 1);
    EXPECT_EQ(model.variables()[0].valueText, "229.9") << "the last value stays";
    EXPECT_EQ(changes.size(), 1);

    // Any message, here a keep-alive, ends the silence.
    std::strcpy(client->data(), "190||");
    ASSERT_TRUE(waitFor([&] { return !model.stale(); }));
    EXPECT_EQ(model.variables()[0].state, 2);
    EXPECT_EQ(model.variables()[1].state, 0);
    EXPECT_EQ(model.status.upsCommunicationLost, 0);
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(EngineLinkTest, SharedBlocksReplaceWhatWasLeft)
{
    makeLink();
    QSignalSpy changes(link.get(), &EngineConnection::modelChanged);
    // The unfinished "201,0," is not kept: the next block replaces the buffer instead of extending
    // it.
    link->dispatchSharedBlock("311,1,20240301,4.2,Driver||201,0,");
    EXPECT_EQ(changes.size(), 1);
    link->dispatchSharedBlock("317,Maker,Model||");
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(model.manufacturer, "Maker");
    EXPECT_EQ(link->receiveBuffer().size(), 0u);
}

} // namespace

namespace {

TEST_F(EngineLinkTest, EventMessagesAreKeptAndTheAlarmsGoWithTheEngine)
{
    makeLink();
    QSignalSpy reports(link.get(), &EngineConnection::eventsChanged);
    QSignalSpy cleared(link.get(), &EngineConnection::alarmsCleared);
    QSignalSpy sessionChanges(&session(), &SessionState::changed);
    ASSERT_TRUE(registerWith("101,11,0,0,0,0,0"));
    // Registering empties the alarm list and emits alarmsCleared.
    ASSERT_TRUE(waitFor([&] { return cleared.size() == 1; })) << "registration empties them";
    // Variable 0 must be defined before the 403 crossing that names it.
    engine.send("204,0,Input Voltage,Input,1,1,1,V,229.9,3");
    // 401 brings a one-event table. 402,0,1 sets event 0, and 403 reports a crossing on variable
    // 0.
    engine.send("401,0,Utility Power Failure,Utility Power Restored,2,1,3,0,1,0");
    engine.send("402,0,1");
    engine.send("403,0,250 V,250");
    // Event 5 is outside the one-entry table, so this message adds no alarm.
    engine.send("402,5,1");
    ASSERT_TRUE(waitFor([&] { return reports.size() == 3; }));
    // Two alarms, one for the change of event 0 and one for the crossing.
    EXPECT_EQ(link->events().table().count(), 1);
    ASSERT_EQ(link->events().alarms().count(), 2);
    EXPECT_EQ(reports[1][0].value<EventChanges>().event, 0);
    EXPECT_EQ(model.status.newAlarmIndicator, 1);
    bool statusBarRefreshed = false;
    for (const QList<QVariant>& change : sessionChanges)
        statusBarRefreshed |= (change[0].toUInt() & SessionState::StatusBar) != 0;
    EXPECT_TRUE(statusBarRefreshed);

    // Leaving the engine for another one takes its alarms along.
    ScriptedEngine other;
    ASSERT_TRUE(connectTo(other));
    // Switching engines takes the alarms and the indicator away and sends another alarmsCleared.
    EXPECT_EQ(link->events().alarms().count(), 0);
    EXPECT_EQ(model.status.newAlarmIndicator, 0);
    EXPECT_GE(cleared.size(), 2);
}

} // namespace
