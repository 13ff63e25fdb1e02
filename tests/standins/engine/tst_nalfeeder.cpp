// The engine's alerts to the network alert log server: what each notice becomes, and
// the delivery through the port manager, with a bounded queue while no server answers.
#include "standins/engine/enginecore.h"
#include "standins/engine/nalfeeder.h"
#include "tests/enginelink/portdeskprocess.h"
#include "tests/support/netlogsvcprocess.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace gwserver;
using gwtest::waitFor;

namespace {

// Builds engine settings that name the alert server and fix the simulated clock, so the first
// seven fields of every alert body are known in advance. An omitted scenario is passed to the
// parser as an empty string, and the parser must accept it. EXPECT is used rather than ASSERT
// because gtest's ASSERT macros can only be used in functions that return void.
CEngineSettings settingsWith(const QByteArray& server, const QString& scenario = {})
{
    CEngineSettings s;
    s.logging.netAlertServer = server;
    s.clockStart = QDateTime(QDate(2026, 3, 4), QTime(12, 0));
    // The simulation's day follows the clock start, so the daily file the log server writes has a
    // name the delivery test can open.
    s.simulation.today = s.clockStart.date();
    QString error;
    EXPECT_TRUE(CScenario::parse(scenario, s.simulation.scenario, &error)) << error.toStdString();
    return s;
}

// Builds an event-change notice: the second value is the event's index and the third is its state,
// where 1 is raised and 0 is cleared.
CUpsSimulation::CNotice event(int e, int state)
{
    return {CUpsSimulation::CNotice::EventChange, e, state};
}

// Builds a threshold-crossing notice: the second value is the variable's index and the third is
// the zone it entered.
CUpsSimulation::CNotice crossing(int variable, int zone)
{
    return {CUpsSimulation::CNotice::ThresholdCrossing, variable, zone};
}

TEST(NalFeederAlerts, PictureByCategoryStateAndZone)
{
    CEngineCore core(settingsWith("none"), "GWHOST");
    // The port lookup returns 1 here. The test never checks whether anything is delivered, because
    // alertBody only formats the alert.
    CNalFeeder feeder(core, [] { return 1; });
    const struct {
        CUpsSimulation::CNotice notice;
        int picture;
    } cases[] = {
        {event(CUpsSimulation::EvUtilityFailure, 1), 2}, // power: yellow
        {event(CUpsSimulation::EvOverload, 1), 1},       // critical: red
        {event(CUpsSimulation::EvReplaceBattery, 1), 4}, // information: blue
        {event(CUpsSimulation::EvCommLost, 1), 5},       // black
        {event(CUpsSimulation::EvUtilityFailure, 0), 3}, // any clear: green
        {crossing(0, 1), 1},
        {crossing(0, 2), 2},
        {crossing(0, 3), 3},
    };
    for (const auto& c : cases) {
        // A body has eleven comma-separated fields: seven for the timestamp and host, the notice
        // index at field 7, a field at 8, the picture at 9 and the text at 10.
        const QList<QByteArray> f = feeder.alertBody(c.notice).split(',');
        ASSERT_EQ(f.size(), 11) << feeder.alertBody(c.notice).constData();
        EXPECT_EQ(f.mid(0, 7), QList<QByteArray>({"2026", "03", "04", "12", "00", "00", "GWHOST"}));
        EXPECT_EQ(f[7].toInt(), c.notice.index);
        EXPECT_EQ(f[9].toInt(), c.picture) << feeder.alertBody(c.notice).constData();
    }
    // In this body field 8 reads 0 and the picture is 2, just before the text.
    EXPECT_TRUE(feeder.alertBody(event(0, 1)).endsWith(",0,0,2,Utility Power Failure"));
    EXPECT_TRUE(feeder.alertBody(event(0, 0)).endsWith(",Utility Power Restored"));
    EXPECT_TRUE(feeder.alertBody(crossing(0, 3)).contains(",Input Voltage "));
}

TEST(NalFeederAlerts, NoServerIsReportedAsNoneAndFedNothing)
{
    // An empty value, a blank value and "NONE" all disable the feeder. Logging message 151 reports
    // "none" for the blank values and keeps "NONE" as it was written.
    for (const QByteArray& none : {QByteArray(""), QByteArray("  "), QByteArray("NONE")}) {
        CEngineCore core(settingsWith(none), "GWHOST");
        EXPECT_TRUE(
            core.loggingMessage(151).endsWith(none.trimmed().isEmpty() ? ",none" : ",NONE"));
        CNalFeeder feeder(core, [] { return 1; });
        feeder.notice(event(0, 1));
        // With no server set, the notice is dropped rather than held in the queue.
        EXPECT_EQ(feeder.queued(), 0);
    }
}

TEST(NalFeederDelivery, ASimulatedFailureReachesTheServerThroughThePortManager)
{
    gwtest::NetlogsvcProcess server;
    ASSERT_TRUE(server.start());
    // The port desk's table maps key 5 to the log server's port, so the feeder finds the server
    // only by asking the port manager.
    PortDeskProcess portdesk("127.0.0.1", 0, {}, "5=" + QByteArray::number(server.port()) + "\n");
    ASSERT_TRUE(portdesk.start());
    CEngineCore core(settingsWith("127.0.0.1", "fail 5 20"), "GWHOST");
    // The feeder looks up the port manager's port through this lambda.
    CNalFeeder feeder(core, [&] { return int(portdesk.port()); });
    // Notices reach the feeder only through this sink, so the alerts come from advancing the core.
    core.setNoticeSink([&](const CUpsSimulation::CNotice& n) { feeder.notice(n); });
    core.advance(10);
    core.advance(20);
    // The test waits for at least four deliveries and an empty queue. If it fails, the server's
    // log is printed.
    ASSERT_TRUE(waitFor([&] { return feeder.delivered() >= 4 && feeder.queued() == 0; }))
        << server.log().toStdString();
    // The server keeps one file per day, and the fixed clock start decides its name.
    QFile day(QDir(server.dataDirectory()).filePath("20260304.nal"));
    ASSERT_TRUE(day.open(QIODevice::ReadOnly));
    const QByteArray stored = day.readAll();
    EXPECT_TRUE(stored.contains(",GWHOST,0,0,2,Utility Power Failure\n")) << stored.constData();
    EXPECT_TRUE(stored.contains(",GWHOST,0,0,3,Utility Power Restored\n")) << stored.constData();
    // In a threshold crossing, field 8 is written with two decimals, where an event's field 8 is a
    // plain 0.
    EXPECT_TRUE(stored.contains(",GWHOST,0,0.00,1,Input Voltage 0.0 V\n")) << stored.constData();
    // The server stores one line per delivered alert, so the line count must equal the delivered
    // count.
    EXPECT_EQ(stored.count('\n'), feeder.delivered());
}

TEST(NalFeederDelivery, KeepsTheNewestThousandWhileNoServerAnswersThenDeliversThem)
{
    CEngineCore core(settingsWith("127.0.0.1"), "GWHOST");
    // Nothing listens on port 1, so every delivery attempt fails and the notices stay queued.
    quint16 portManager = 1; // nothing listens there
    CNalFeeder feeder(
        core, [&] { return int(portManager); }, 200);
    // 1200 crossings, alternating variables 0 and 1 and cycling through zones 1 to 3, is more than
    // the queue may hold.
    for (int i = 0; i < 1200; ++i)
        feeder.notice(crossing(i % 2, 1 + i % 3));
    EXPECT_EQ(feeder.queued(), CNalFeeder::kMaxQueued);
    // Runs the event loop briefly so that delivery attempts fail while no server answers.
    gwtest::serveBriefly(50);

    gwtest::NetlogsvcProcess server;
    ASSERT_TRUE(server.start());
    PortDeskProcess portdesk("127.0.0.1", 0, {}, "5=" + QByteArray::number(server.port()) + "\n");
    ASSERT_TRUE(portdesk.start());
    // The lambda reads this variable on every lookup, so the next attempt reaches the new port
    // desk.
    portManager = portdesk.port();
    // Only kMaxQueued alerts ever arrive. The notices beyond the cap never reach the server, even
    // after it starts answering. The wait is allowed up to 60 seconds.
    ASSERT_TRUE(waitFor([&] { return feeder.delivered() == CNalFeeder::kMaxQueued; }, 60000))
        << feeder.delivered();
    EXPECT_EQ(feeder.queued(), 0);
}

} // namespace
