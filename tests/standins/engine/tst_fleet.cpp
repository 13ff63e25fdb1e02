// The fleet mode of the engine stand-in: how failures are spread over the members, what
// each member is given, and the real program serving several UPSes from one process.

#include "standins/engine/fleet.h"
#include "tests/support/rawconsole.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using gwserver::CFleetPlan;
using gwserver::CFleetScenario;

// One row of the parse table: the spread text, whether parse() accepts it, and the percent, period
// and outage length expected when it does.
struct SpreadCase {
    const char* name;
    const char* text;
    bool ok;
    double percent, every, duration;
};

TEST(FleetScenario, ReadsTheSpreadAndRefusesTheRest)
{
    // With no outage given, the expected length is the smaller of 60 and half the period: 600
    // gives 60, 100 gives 50 and 20 gives 10. The empty text gives 0% every 600 for 60.
    const SpreadCase cases[] = {
        {"empty is no failures", "", true, 0, 600, 60},
        {"percent and period", "fail 3% every 600", true, 3, 600, 60},
        {"short period halves the outage", "fail 10% every 20", true, 10, 20, 10},
        {"explicit outage", "fail 10 % every 20 for 5", true, 10, 20, 5},
        {"any case", "FAIL 50% EVERY 100", true, 50, 100, 50},
        {"over a hundred percent", "fail 101% every 600", false, 0, 0, 0},
        {"outage as long as the period", "fail 5% every 60 for 60", false, 0, 0, 0},
        {"no period", "fail 5%", false, 0, 0, 0},
        {"negative", "fail -5% every 60", false, 0, 0, 0},
        {"trailing words", "fail 5% every 60 then stop", false, 0, 0, 0},
        {"another verb", "load 5% every 60", false, 0, 0, 0},
    };
    for (const SpreadCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFleetScenario spread;
        QString error;
        // parse() returns whether it accepted the text and fills error otherwise; the spread's
        // fields are checked only for accepted texts.
        ASSERT_EQ(CFleetScenario::parse(QString::fromLatin1(c.text), spread, &error), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(error.contains(QLatin1String("bad fleet scenario")));
            continue;
        }
        EXPECT_DOUBLE_EQ(spread.percent, c.percent);
        EXPECT_DOUBLE_EQ(spread.every, c.every);
        EXPECT_DOUBLE_EQ(spread.duration, c.duration);
    }
}

gwserver::CEngineSettings baseSettings(int port)
{
    gwserver::CEngineSettings base;
    // The path points nowhere, so the test can show that no member inherits it.
    base.path = QStringLiteral("/nonexistent/ini/gwserver.ini");
    base.port = port;
    return base;
}

TEST(FleetPlan, MembersHaveTheirOwnNamePortSeedAndLogs)
{
    CFleetScenario spread;
    ASSERT_TRUE(CFleetScenario::parse(QStringLiteral("fail 10% every 600"), spread));
    // Twenty members from base port 46100: member i gets port 46100 + i, address 127.0.0.(i + 1)
    // and the name UPS- with i + 1 in three digits.
    const CFleetPlan plan(baseSettings(46100), 20, spread);
    ASSERT_EQ(plan.size(), 20);
    QSet<unsigned> seeds;
    QSet<QString> logs;
    QSet<QString> addresses;
    for (int i = 0; i < plan.size(); ++i) {
        const gwserver::CEngineSettings& m = plan.member(i);
        EXPECT_EQ(m.port, 46100 + i);
        EXPECT_TRUE(m.path.isEmpty()) << "members must not write the engine's settings file";
        // Each member's base load lies strictly between 0 and 100.
        EXPECT_GT(m.simulation.baseLoad, 0);
        EXPECT_LT(m.simulation.baseLoad, 100);
        seeds.insert(m.simulation.seed);
        logs.insert(m.logDirectory);
        addresses.insert(m.bindAddress);
    }
    EXPECT_EQ(plan.member(0).bindAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(plan.member(19).bindAddress, QStringLiteral("127.0.0.20"));
    EXPECT_EQ(addresses.size(), 20);
    EXPECT_EQ(plan.member(0).simulation.upsName, QByteArray("UPS-001"));
    EXPECT_EQ(plan.member(19).simulation.upsName, QByteArray("UPS-020"));
    // Sets of 20 seeds and 20 log folders mean that no two members share either.
    EXPECT_EQ(seeds.size(), 20);
    EXPECT_EQ(logs.size(), 20);
    // Index 41 is numbered 42, and with 1000 members the number has four digits, where twenty
    // members got three.
    EXPECT_EQ(CFleetPlan::memberName(41, 1000), QByteArray("UPS-0042"));
}

TEST(FleetPlan, FailuresAreSpreadAndStaggered)
{
    struct Case {
        const char* name;
        int count;
        const char* spread;
        int failing;
    };
    // 10% of 20 fails 2 and 3% of 500 fails 15. 3% of 5 is 0.15 of a member and still fails 1, and
    // 100% of 4 fails all 4.
    const Case cases[] = {
        {"two of twenty", 20, "fail 10% every 600", 2},
        {"three percent of five hundred", 500, "fail 3% every 600", 15},
        {"a share below one member still fails one", 5, "fail 3% every 600", 1},
        {"none", 20, "", 0},
        {"all", 4, "fail 100% every 60", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFleetScenario spread;
        ASSERT_TRUE(CFleetScenario::parse(QString::fromLatin1(c.spread), spread));
        const CFleetPlan plan(baseSettings(0), c.count, spread);
        ASSERT_EQ(plan.failing().size(), c.failing);
        QList<double> firstFailures;
        for (int i = 0; i < plan.size(); ++i) {
            const gwserver::CScenario& scenario = plan.member(i).simulation.scenario;
            // Members not chosen to fail get a scenario with no steps.
            if (!plan.failing().contains(i)) {
                EXPECT_TRUE(scenario.steps.isEmpty()) << i;
                continue;
            }
            ASSERT_FALSE(scenario.steps.isEmpty());
            // The first step's time is taken as the moment this member first loses the utility.
            const double first = scenario.steps.first().at;
            firstFailures.append(first);
            // Down for the outage, back before the next period.
            EXPECT_FALSE(scenario.utilityFailed(first - 1));
            EXPECT_TRUE(scenario.utilityFailed(first + spread.duration - 1));
            EXPECT_FALSE(scenario.utilityFailed(first + spread.duration + 1));
            // One full period after the first failure the utility is down again, so the outage
            // repeats every period.
            EXPECT_TRUE(scenario.utilityFailed(first + spread.every));
        }
        // The set is as large as the list only when no two failing members share a first failure
        // time.
        EXPECT_EQ(QSet<double>(firstFailures.begin(), firstFailures.end()).size(),
                  firstFailures.size())
            << "members fail at their own times";
    }
}

// The real program: one process, several engines on consecutive ports, each answering
// with its own UPS name; a failing member goes on battery.
TEST(FleetProcess, ServesEachMemberOnItsOwnPort)
{
    // GW_TEST_TMP, when set, replaces the system temp folder. mkpath creates it before
    // QTemporaryDir makes its own folder inside.
    const QString base = qEnvironmentVariable("GW_TEST_TMP", QDir::tempPath());
    QDir().mkpath(base);
    QTemporaryDir dir(base + QStringLiteral("/fleet-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("gwserver.ini"));
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Port 0 lets each member take a free port, and ClockSpeed=20 runs simulated time twenty
        // times faster.
        file.write("[Application]\nCommMode=1\nPort=0\n[Simulation]\nClockSpeed=20\n");
    }
    QProcess process;
    process.setProgram(QStringLiteral(GWSERVER_PATH));
    // Three members with 34% failing every 40 s for 20 s. The log check below expects UPS-003 to
    // be the failing one.
    process.setArguments({QStringLiteral("--ini"), ini, QStringLiteral("--fleet"),
                          QStringLiteral("3"), QStringLiteral("--fleet-scenario"),
                          QStringLiteral("fail 34% every 40 for 20")});
    const QString logPath = dir.filePath(QStringLiteral("gwserver.log"));
    // The program's log is read back from this file by polling.
    process.setStandardErrorFile(logPath);
    process.start();
    ASSERT_TRUE(process.waitForStarted(5000));
    auto log = [&] {
        QFile file(logPath);
        // Empty until the file can be opened.
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    };
    static const QRegularExpression listening(
        QStringLiteral(R"(listening on 127\.0\.0\.1:(\d+) \(fleet of 3, ports (\d+)-(\d+)\))"));
    QRegularExpressionMatch match;
    // Polls the log about every 20 ms for up to 20 s. waitForFinished serves as the pause, and the
    // loop stops early once the program has exited.
    for (QDeadlineTimer deadline(20000);
         !deadline.hasExpired() && process.state() != QProcess::NotRunning;) {
        if ((match = listening.match(log())).hasMatch())
            break;
        process.waitForFinished(20);
    }
    // The log is printed when the listening line never appeared.
    ASSERT_TRUE(match.hasMatch()) << log().toStdString();
    EXPECT_TRUE(log().contains(QLatin1String("UPS-003 fail"))) << log().toStdString();

    // With port 0 each member takes a free port; ask each one for its name.
    QList<quint16> ports;
    QList<QString> hosts;
    // Only one digit follows UPS-00, enough for three members; captures 2 and 3 are the host and
    // the port.
    static const QRegularExpression member(
        QStringLiteral(R"(UPS-00(\d) listening on ([0-9.]+):(\d+))"));
    for (auto it = member.globalMatch(log()); it.hasNext();) {
        const auto m = it.next();
        hosts.append(m.captured(2));
        ports.append(quint16(m.captured(3).toUInt()));
    }
    // The members' addresses appear in member order.
    EXPECT_EQ(hosts, QList<QString>({"127.0.0.1", "127.0.0.2", "127.0.0.3"}));
    ASSERT_EQ(ports.size(), 3) << log().toStdString();
    for (int i = 0; i < 3; ++i) {
        gwtest::RawConsole console;
        // Registers, then asks with 200 for a reply that carries this member's own name.
        ASSERT_TRUE(console.connectTo(hosts[i], ports[i]));
        console.send("100,11,0,1,ENGINE,CONSOLE1,2");
        EXPECT_TRUE(console.waitForPrefix("101,").startsWith("101,11,0"));
        console.send("200");
        EXPECT_TRUE(console.waitForPrefix("201,").contains(QByteArray(",17,UPS-00") +
                                                           QByteArray::number(i + 1)))
            << i;
        if (i == 2) { // the failing one: on battery at simulated second 20, one real second
            EXPECT_FALSE(console.waitForPrefix("301,0,1,", 30000).isEmpty());
        }
    }
    // terminate asks the program to stop, and exit code 0 shows that it shut down by itself.
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
}

} // namespace
