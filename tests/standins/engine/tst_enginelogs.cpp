// The engine stand-in's logs: files by archive period, what is recorded each simulated
// second, the history made up before the start, and the log requests of a console.
#include "standins/engine/enginecore.h"
#include "standins/engine/enginesession.h"
#include "standins/engine/logarchive.h"
#include "standins/engine/loghistory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gwserver;

namespace {

// A missing file gives an empty list, so size checks also catch a file that was never written. The
// empty piece after the last newline is dropped.
QList<QByteArray> lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> result = file.readAll().split('\n');
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

struct PeriodCase {
    const char* name;
    QDate day;
    int period;
    const char* file;
};

class ArchivePeriods : public ::testing::TestWithParam<PeriodCase> {};

// A weekly file is named after the Monday that begins its week, and a monthly file after the first
// of its month. A Sunday belongs to the week that began the Monday before, even when that Monday
// is in the previous month.
TEST_P(ArchivePeriods, NameTheFileAfterItsFirstDay)
{
    EXPECT_EQ(CLogArchive::fileName(GetParam().day, GetParam().period), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Days, ArchivePeriods,
    ::testing::Values(
        PeriodCase{"Daily", QDate(2026, 3, 12), CLogArchive::Daily, "20260312.log"},
        PeriodCase{"WeeklyThursday", QDate(2026, 3, 12), CLogArchive::Weekly, "20260309.log"},
        PeriodCase{"WeeklyMonday", QDate(2026, 3, 9), CLogArchive::Weekly, "20260309.log"},
        PeriodCase{"WeeklyAcrossTheMonth", QDate(2026, 3, 1), CLogArchive::Weekly, "20260223.log"},
        PeriodCase{"Monthly", QDate(2026, 3, 31), CLogArchive::Monthly, "20260301.log"}),
    [](const auto& info) { return std::string(info.param.name); });

// pathOf gives a path only for a name of the exact form that exists under the kind it is asked
// for. Traversal, wrong lengths, odd suffixes, days with no file, another kind and a kind of 2 all
// give an empty path.
TEST(LogArchive, ServesOnlyItsOwnNames)
{
    QTemporaryDir dir;
    const CLogArchive archive(dir.filePath("log"));
    ASSERT_TRUE(archive.append(CLogArchive::Data, QDate(2026, 3, 12), 0, "x\n"));
    EXPECT_EQ(archive.names(CLogArchive::Data), QStringList{"20260312.log"});
    EXPECT_FALSE(archive.pathOf(CLogArchive::Data, "20260312.log").isEmpty());
    for (const char* bad : {"../data/20260312.log", "20260312", "2026031.log", "20260312.l/g",
                            "20260312..", "20260313.log"})
        EXPECT_TRUE(archive.pathOf(CLogArchive::Data, bad).isEmpty()) << bad;
    EXPECT_TRUE(archive.pathOf(CLogArchive::Event, "20260312.log").isEmpty());
    EXPECT_TRUE(archive.pathOf(2, "20260312.log").isEmpty());
}

// An engine whose settings file lies in <root>/ini, so its logs go to <root>/log.
class EngineLogs : public ::testing::Test {
protected:
    EngineLogs()
    {
        QDir(dir.path()).mkpath("ini");
        settings.path = dir.filePath("ini/gwserver.ini");
        // The clock starts two minutes before midnight, so a short run crosses into the next day's
        // file.
        settings.clockStart = QDateTime(QDate(2026, 3, 12), QTime(23, 58, 0));
        settings.simulation.today = settings.clockStart.date();
        settings.logging.interval = 60;
    }
    QString dataFile(const char* name) const { return dir.filePath(QString("log/data/") + name); }
    QString eventFile(const char* name) const { return dir.filePath(QString("log/event/") + name); }
    QTemporaryDir dir;
    CEngineSettings settings;
};

TEST_F(EngineLogs, RecordsEveryIntervalIntoTheDaysFile)
{
    CEngineCore core(settings, "HOST");
    core.advance(180); // 23:58:00 .. 00:01:00
    const auto before = lines(dataFile("20260312.log"));
    const auto after = lines(dataFile("20260313.log"));
    // With a 60 s interval, records are made at 23:59, 00:00 and 00:01, which puts one in the old
    // day's file and two in the new one.
    ASSERT_EQ(before.size(), 1);
    ASSERT_EQ(after.size(), 2);
    EXPECT_TRUE(before[0].startsWith("2026,03,12,23:59:00,"));
    EXPECT_TRUE(after[0].startsWith("2026,03,13,00:00:00,"));
    // Time, then one value per logged variable.
    int logged = 0;
    // A variable is logged when its flags do not begin with '0'. The 4 extra fields are the year,
    // month, day and time that begin each line.
    for (const auto& d : CUpsSimulation::definitions())
        logged += !d.flags.startsWith('0');
    EXPECT_EQ(before[0].split(',').size(), 4 + logged);
    EXPECT_EQ(logged, 15) << "Battery Status and Last Self Test are logged too";
}

TEST_F(EngineLogs, ChangedLoggingAppliesAtOnce)
{
    CEngineCore core(settings, "HOST");
    core.advance(60);
    // After one daily record at 23:59, records every 30 s go to the month's file: 23:59:30 and
    // 00:00:00.
    core.settings().logging.dataArchive = CLogArchive::Monthly;
    core.settings().logging.interval = 30;
    core.advance(60);
    EXPECT_EQ(lines(dataFile("20260312.log")).size(), 1);
    EXPECT_EQ(lines(dataFile("20260301.log")).size(), 2);
}

TEST_F(EngineLogs, EventsCrossingsAndCommandsAreRecorded)
{
    // This step fails the utility within the first seconds of the run, giving the failure event
    // searched for below.
    settings.simulation.scenario.steps.append({CScenarioStep::UtilityFail, 5, 100, 0});
    CEngineCore core(settings, "HOST");
    core.advance(120);
    core.runCommandNamed("Test Alarm");
    QList<QByteArray> events = lines(eventFile("20260312.log"));
    events += lines(eventFile("20260313.log"));
    ASSERT_FALSE(events.isEmpty());
    bool failure = false;
    bool crossing = false;
    for (const QByteArray& line : events) {
        failure |=
            line.startsWith("2026,03,12,23:58:0") && line.endsWith(",2,0,1,Utility Power Failure");
        crossing |= line.contains(",3,") && line.contains(",4,Input Voltage = ");
    }
    EXPECT_TRUE(failure) << events.join('\n').toStdString();
    EXPECT_TRUE(crossing);
    // A command run by name is logged as the newest event.
    EXPECT_TRUE(events.last().endsWith(",0,0,5,Command Test Alarm carried out"));
}

TEST_F(EngineLogs, HistoryFillsTheDaysBeforeTheStartButNoExistingFile)
{
    QDir(dir.path()).mkpath("log/data");
    QFile kept(dataFile("20260309.log"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("kept\n");
    kept.close();
    // Of the three days before the start, the one that already has a data file is skipped
    // entirely, with not even an event file written. That leaves 2 days written, each with 1440
    // lines, one per minute.
    EXPECT_EQ(fillLogHistory(settings, dir.filePath("log"), settings.clockStart, 3), 2);
    EXPECT_EQ(lines(dataFile("20260309.log")), QList<QByteArray>{"kept"});
    EXPECT_FALSE(QFile::exists(eventFile("20260309.log")));
    EXPECT_EQ(lines(dataFile("20260310.log")).size(), 1440);
    EXPECT_EQ(lines(dataFile("20260311.log")).size(), 1440);
    EXPECT_FALSE(QFile::exists(dataFile("20260312.log"))) << "the day of the start is live";
    // Every second day has its utility failure.
    const auto failures = [&](const char* file) {
        int n = 0;
        for (const QByteArray& line : lines(eventFile(file)))
            n += line.endsWith("Utility Power Failure");
        return n;
    };
    EXPECT_EQ(failures("20260310.log") + failures("20260311.log"), 1);
    EXPECT_EQ(fillLogHistory(settings, dir.filePath("log"), settings.clockStart, 3), 0)
        << "a second start finds its days written";
}

TEST(HistoryScenario, IsTheSameForTheSameDay)
{
    // Two scenarios built from the same arguments have the same step times, so history made again
    // for a day is the same.
    const CScenario a = historyScenario(QDate(2026, 3, 10), 1, 35, 24);
    const CScenario b = historyScenario(QDate(2026, 3, 10), 1, 35, 24);
    ASSERT_EQ(a.steps.size(), b.steps.size());
    for (int i = 0; i < a.steps.size(); ++i)
        EXPECT_EQ(a.steps[i].at, b.steps[i].at);
    EXPECT_GT(a.lastValue(CScenarioStep::Load, 15 * 3600, 0),
              a.lastValue(CScenarioStep::Load, 3 * 3600, 0))
        << "more load by day than by night";
}

class LogRequests : public EngineLogs {
protected:
    void SetUp() override
    {
        // A run of 120 s from the fixture's start writes data files for both days. The session
        // registers without logging in, which these requests do not need.
        core = std::make_unique<CEngineCore>(settings, "HOST");
        core->advance(120);
        session = std::make_unique<CEngineSession>(*core);
        session->handle("100,11,0,1,HOST,CONSOLE,2");
    }
    QList<QByteArray> ask(const QByteArray& request) { return session->handle(request); }
    std::unique_ptr<CEngineCore> core;
    std::unique_ptr<CEngineSession> session;
};

TEST_F(LogRequests, ListsCopiesAndRefuses)
{
    EXPECT_EQ(ask("380,0,0"), QList<QByteArray>{"381,20260312.log,20260313.log"});
    EXPECT_TRUE(ask("380,1,0").value(0).startsWith("381,"));
    // A copy lands in console/temp under the root and is answered with 1. A name outside the
    // archive, or one with no file, gets 0.
    EXPECT_EQ(ask("380,0,1,20260312.log"), QList<QByteArray>{"381,1"});
    EXPECT_EQ(lines(dir.filePath("console/temp/20260312.log")), lines(dataFile("20260312.log")));
    EXPECT_EQ(ask("380,0,1,../ini/gwserver.ini"), QList<QByteArray>{"381,0"});
    EXPECT_EQ(ask("380,0,1,20260101.log"), QList<QByteArray>{"381,0"});
    // These get no reply: missing fields, kind 7, a kind that is not a number, action 2, and a
    // name given to a list request.
    for (const char* malformed : {"380", "380,7,0", "380,0", "380,x,0", "380,0,2,a", "380,0,0,x"})
        EXPECT_TRUE(ask(malformed).isEmpty()) << malformed;
}

TEST_F(LogRequests, TransfersAreCheckedBeforeAnyConnection)
{
    QList<quint16> started;
    session->setTransferStarter([&](quint16 port, const QString&) {
        started << port;
        return QString();
    });
    // The name check and the file check are answered with an 803 error before the transfer starter
    // is ever called.
    EXPECT_EQ(ask("801,4000,7,20260312.l/g,0"), QList<QByteArray>{"803,7,0,Invalid file name"});
    EXPECT_EQ(ask("801,4000,8,2026031.log,0"), QList<QByteArray>{"803,8,0,Invalid file name"});
    EXPECT_EQ(ask("801,4000,9,20260101.log,0"), QList<QByteArray>{"803,9,0,File not found"});
    EXPECT_TRUE(started.isEmpty());
    // These get no reply: port 0, a port beyond 16 bits, a missing field and a port that is not a
    // number.
    for (const char* malformed : {"801,0,1,20260312.log,0", "801,70000,1,20260312.log,0",
                                  "801,4000,1,20260312.log", "801,x,1,20260312.log,0"})
        EXPECT_TRUE(ask(malformed).isEmpty()) << malformed;
    // A valid request calls the starter with its port and gives no immediate reply.
    EXPECT_TRUE(ask("801,4000,10,20260312.log,0").isEmpty());
    EXPECT_EQ(started, QList<quint16>{4000});
    EXPECT_EQ(ask("803,10,1,20260312.log"), QList<QByteArray>{"803,10,1,20260312.log"});
}

TEST_F(LogRequests, EmptyListAndConsoleWithoutSocket)
{
    // This session has no transfer starter set, so it answers with an error instead of starting a
    // transfer.
    EXPECT_EQ(ask("801,4000,3,20260312.log,0"),
              QList<QByteArray>{"803,3,0,Transfers need a socket connection"});
    QDir(dir.filePath("log/data")).removeRecursively();
    // With the data folder gone, the list reply is 381 with no names.
    EXPECT_EQ(ask("380,0,0"), QList<QByteArray>{"381,"});
}

} // namespace
