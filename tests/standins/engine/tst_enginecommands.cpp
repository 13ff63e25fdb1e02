// The engine stand-in's commands, schedule and shutdown clients, through its sessions.
#include "control/commandtable.h"
#include "platform/profile/profilefile.h"
#include "standins/engine/credentials.h"
#include "standins/engine/enginecore.h"
#include "standins/engine/enginesession.h"
#include "tests/support/qtprinters.h"
#include "wire/wiremessage.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <ctime>

#include <gtest/gtest.h>

using namespace gwserver;

namespace {

const QByteArray kRegister = "100,11,0,1,ENGINEHOST,CONSOLE1,2";

// Fixture with settings saved in a temporary folder, one user, a fixed clock start and a simulated
// today equal to that start's day, so that date limits and schedule times are known. Every
// broadcast and log line the core produces is kept for checks.
class EngineCommands : public ::testing::Test {
protected:
    EngineCommands()
    {
        // Set commands and the schedule are saved to this file; iniValue and CEngineSettings::load
        // read it back.
        settings.path = dir.filePath(QStringLiteral("gwserver.ini"));
        settings.users.insert(QStringLiteral("admin"), "gridwarden");
        // The clock starts 30 s before a whole minute, so an entry for the next minute falls due
        // after 30 simulated seconds (see OneTimeEntryRunsAtItsMinuteAndGoes).
        settings.clockStart = QDateTime(QDate(2026, 12, 13), QTime(10, 0, 30));
        settings.simulation.today = settings.clockStart.date();
        // With this battery date the self test reports 1; SelfTestFailsWithAnOldBattery sets an
        // older one and gets 2.
        settings.simulation.batteryDate = QDate(2024, 6, 1);
    }
    // The core is made when a test first needs it, after it has changed the settings.
    CEngineCore& core()
    {
        if (!m_core) {
            m_core = std::make_unique<CEngineCore>(settings, "ENGINEHOST");
            // Broadcasts and log lines go to the fixture's lists, and the uptime is a constant 100
            // rather than a measured one.
            m_core->setBroadcast([this](const QByteArray& m) { broadcasts.append(m); });
            m_core->setLog([this](const QString& line) { logged.append(line); });
            m_core->setUptime([] { return 100.0; });
        }
        return *m_core;
    }
    // Each call makes a new session on the one shared core and registers it. With logIn it also
    // sends the credentials of the fixture's user. console(false) gives a session that is
    // registered but not logged in, which the refusal test uses to get "may not act".
    std::unique_ptr<CEngineSession> console(bool logIn = true)
    {
        auto session = std::make_unique<CEngineSession>(core());
        session->handle(kRegister);
        if (logIn)
            session->handle("104," + encodeCredentials("admin,gridwarden"));
        return session;
    }
    // Reads the file on disk, so a check sees what was saved, not only what the simulation holds.
    QString iniValue(const char* section, const char* key) const
    {
        return platform::ProfileFile(settings.path)
            .readString(QLatin1String(section), QLatin1String(key));
    }

    QTemporaryDir dir;
    CEngineSettings settings;
    QList<QByteArray> broadcasts;
    QStringList logged;

private:
    std::unique_ptr<CEngineCore> m_core;
};

TEST_F(EngineCommands, CommandListReadsAsTheConsoleReadsIt)
{
    // The reply is parsed with the console's own CommandTable. The table must then agree on the
    // count, the names, the schedulable commands and the parameter details.
    const QList<QByteArray> out = console()->handle("350");
    ASSERT_EQ(out.size(), 1);
    EXPECT_TRUE(out[0].endsWith(",Test Alarm,0,1")) << "the last field ends the message";
    CommandTable table;
    // mid(4) drops the three-digit message code and its comma before the fields are parsed.
    table.parse(wire::view(out[0].mid(4)));
    ASSERT_EQ(table.count(), kCommandCount);
    EXPECT_EQ(table.at(kTestAlarm)->name, "Test Alarm");
    EXPECT_EQ(table.schedulable(),
              QList<int>({kSelfTest, kCalibration, kOsShutdown, kUpsShutdown, kTestAlarm}));
    const CommandParameter& restart = table.at(kUpsShutdown)->parameters[1];
    EXPECT_EQ(restart.kind, CommandParameter::List);
    EXPECT_EQ(restart.choices, "Never|When Utility Returns");
    EXPECT_EQ(table.at(kOutletOn)->parameters[0].choices,
              "1 File Server|2 Disk Array|3 Router|4 Network Switch|5 Monitor|6 Laser Printer")
        << "the controllable outlets";
    // The maximum is settings.simulation.today written as yyyyMMdd.
    EXPECT_EQ(table.at(kSetBatteryDate)->parameters[0].maximum, 20261213) << "up to today";
}

TEST_F(EngineCommands, SelfTestByIndexRecordsItsResult)
{
    auto session = console();
    // A command gives no direct reply. Its effects show only through the simulation and the
    // broadcasts.
    EXPECT_TRUE(session->handle("600,0").isEmpty()) << "no answer";
    // After 3 s the test is running on battery; after 13 s in all it is over, with its result and
    // today's date recorded.
    core().advance(3);
    EXPECT_TRUE(core().simulation().onBattery()) << "the test runs on battery";
    core().advance(10);
    EXPECT_FALSE(core().simulation().onBattery());
    EXPECT_EQ(core().simulation().wireValue(CUpsSimulation::SelfTestResult), "1");
    EXPECT_EQ(core().simulation().wireValue(CUpsSimulation::LastSelfTest), "20261213");
}

// A test runs on battery with the utility present: nothing a power failure would send
// (its event, its broadcast, a shutdown countdown) goes out, and the input stays.
TEST_F(EngineCommands, TestsOnBatteryRaiseNoUtilityFailure)
{
    // Both commands run against the one core. The broadcasts are cleared at the start of each
    // case, so each case checks only its own messages.
    for (const char* command : {"600,Self Test", "600,Runtime Calibration"}) {
        SCOPED_TRACE(command);
        broadcasts.clear();
        auto session = console();
        session->handle(command);
        core().advance(3);
        ASSERT_TRUE(core().simulation().onBattery()) << "the test runs on battery";
        // An input above 200 while on battery shows that the utility is still present.
        EXPECT_GT(core().simulation().number(CUpsSimulation::InputVoltage), 200);
        bool statusOnBattery = false;
        for (const QByteArray& m : std::as_const(broadcasts)) {
            statusOnBattery = statusOnBattery || m.startsWith("301,0,1,");
            EXPECT_FALSE(m.startsWith("402,0,")) << m.toStdString();
            EXPECT_FALSE(m.startsWith("650,")) << m.toStdString();
        }
        EXPECT_TRUE(statusOnBattery) << "consoles see the UPS on battery";
        EXPECT_EQ(core().simulation().eventState(CUpsSimulation::EvUtilityFailure), 0);
        // A minute passes before the next case, which uses the same core.
        core().advance(60);
    }
}

TEST_F(EngineCommands, SelfTestFailsWithAnOldBattery)
{
    // This takes effect only because it is set before core() first builds the core.
    settings.simulation.batteryDate = QDate(2021, 1, 1);
    console()->handle("600,Self Test");
    core().advance(12);
    EXPECT_EQ(core().simulation().wireValue(CUpsSimulation::SelfTestResult), "2");
}

TEST_F(EngineCommands, RefusedRequestsChangeNothingAndAreLogged)
{
    auto session = console();
    const QList<QByteArray> refused = {
        "600,3,0,121",          // not a multiple of 15
        "600,3,0,3601",         // above the maximum
        "600,3,0,abc",          // not a number
        "600,3,2,0",            // no such slot
        "600,3,1,Sometimes",    // no such choice
        "600,3,0",              // a slot without a value
        "600,99",               // no such command
        "600,8,0,12x",          // a real that is not a number
        "600,9,0,20250230",     // no such day
        "600,9,0,20271213",     // after today
        "600,Format Hard Disk", // no such name
        "600,Turn Outlet 8 On", // an outlet that cannot be switched
    };
    for (const QByteArray& request : refused) {
        logged.clear();
        EXPECT_TRUE(session->handle(request).isEmpty());
        EXPECT_EQ(logged.size(), 1) << request.constData();
        EXPECT_TRUE(logged.value(0).startsWith("command refused")) << request.constData();
    }
    EXPECT_TRUE(broadcasts.isEmpty());
    logged.clear();
    // A session that registered but never logged in is refused with its own log text, and nothing
    // is broadcast.
    console(false)->handle("600,11");
    EXPECT_TRUE(logged.value(0).contains("may not act"));
    EXPECT_TRUE(broadcasts.isEmpty());
}

// Each set command changes the simulation and writes its value to the settings file. A fresh load
// of that file reads the values back.
TEST_F(EngineCommands, SetCommandsChangeTheirVariablesAndLast)
{
    auto session = console();
    session->handle("600,10,0,Rack A UPS");
    // The choice "High" becomes sensitivity 2, as the checks below show.
    session->handle("600,7,0,High");
    session->handle("600,8,0,190.5");
    session->handle("600,9,0,20250101");
    const CUpsSimulation& sim = core().simulation();
    EXPECT_EQ(sim.upsName(), "Rack A UPS");
    EXPECT_EQ(sim.sensitivity(), 2);
    EXPECT_EQ(sim.transferLow(), 190.5);
    EXPECT_EQ(sim.batteryDate(), QDate(2025, 1, 1));
    EXPECT_EQ(iniValue("UPS", "Name"), "Rack A UPS");
    EXPECT_EQ(iniValue("Simulation", "Sensitivity"), "2");
    EXPECT_EQ(iniValue("Simulation", "TransferLow"), "190.5");
    EXPECT_EQ(iniValue("Simulation", "BatteryDate"), "20250101");
    const CEngineSettings again = CEngineSettings::load(settings.path);
    EXPECT_EQ(again.simulation.sensitivity, 2);
    EXPECT_EQ(again.simulation.transferLow, 190.5);
}

TEST_F(EngineCommands, OutletCommandsSwitchAfterTheirDelay)
{
    auto session = console();
    // The outlet is chosen by its list entry. After 5 s nothing has switched; by 25 s two
    // characters of the status string have turned to 0, and that string is also broadcast.
    session->handle("600,5,0,3 Router,1,20");
    core().advance(5);
    EXPECT_EQ(core().outletStatusMessage(), "1375,111111111");
    core().advance(20);
    EXPECT_EQ(core().outletStatusMessage(), "1375,111001111") << "outlets 3 and 4 share a group";
    EXPECT_TRUE(broadcasts.contains("1375,111001111"));
}

TEST_F(EngineCommands, UpsShutdownCountsDownAndRestartsWhenChosen)
{
    auto session = console();
    // This is a 30 s countdown with "When Utility Returns" as the restart choice. By 32 s the
    // output-off message has gone out, and by 35 s the output is on again because the utility is
    // present.
    session->handle("600,3,0,30,1,When Utility Returns");
    core().advance(5);
    EXPECT_NE(core().statusMessage().right(2), "NA") << "the countdown shows in 301";
    EXPECT_EQ(core().simulation().eventState(CUpsSimulation::EvShutdownPending), 1);
    core().advance(27);
    EXPECT_TRUE(broadcasts.contains("402,6,1")) << "the output went off";
    core().advance(3);
    EXPECT_TRUE(core().simulation().outputOn()) << "and came back";
    // The same command with 0 and "Never" turns the output off, and it stays off.
    session->handle("600,3,0,0,1,Never");
    core().advance(10);
    EXPECT_FALSE(core().simulation().outputOn());
}

TEST_F(EngineCommands, ScheduleIsCheckedStoredAndShared)
{
    auto session = console();
    auto other = console();
    // The fields are month/day/year, hours:minutes, 0 for a one-time entry or 1 for a daily one,
    // and a command name.
    const QByteArray entry = "12/24/2026,22:15,1,Test Alarm";
    EXPECT_TRUE(session->handle("702," + entry).isEmpty());
    // A new entry gives the sender no reply and is broadcast to all. The same entry sent again is
    // not stored twice, and only the sender gets it back.
    EXPECT_EQ(broadcasts, QList<QByteArray>{"702," + entry}) << "every console hears it";
    EXPECT_EQ(session->handle("702," + entry), QList<QByteArray>{"702," + entry})
        << "a duplicate is echoed";
    EXPECT_EQ(core().schedule().size(), 1);
    // These are refused: a day that does not exist, a repeat value of 7, a command that cannot be
    // scheduled, a past year, and removal of an entry that differs from the stored one only in its
    // repeat field.
    for (const QByteArray bad :
         {"702,02/30/2026,10:00,0,Self Test", "702,12/24/2026,10:00,7,Self Test",
          "702,12/24/2026,10:00,0,Set UPS Name", "702,12/24/1989,10:00,0,Self Test",
          "703,12/24/2026,22:15,0,Test Alarm"})
        EXPECT_TRUE(session->handle(bad).isEmpty()) << bad.constData();
    EXPECT_EQ(core().schedule().size(), 1);
    // Any session can list the schedule; each entry comes back as one 701 message.
    EXPECT_EQ(other->handle("700"), QList<QByteArray>{"701," + entry});
    EXPECT_EQ(iniValue("Schedule", "Entry1"), entry);
    EXPECT_EQ(CEngineSettings::load(settings.path).schedule.size(), 1) << "it survives a restart";
    broadcasts.clear();
    // Removal works from any session. It is broadcast, and it also clears the saved entry.
    other->handle("703," + entry);
    EXPECT_EQ(broadcasts, QList<QByteArray>{"703," + entry});
    EXPECT_TRUE(core().schedule().isEmpty());
    EXPECT_TRUE(iniValue("Schedule", "Entry1").isEmpty());
}

TEST_F(EngineCommands, OneTimeEntryRunsAtItsMinuteAndGoes)
{
    auto session = console();
    // The clock starts at 10:00:30, so the one-time alarm is due 30 s later and the daily self
    // test 90 s later.
    session->handle("702,12/13/2026,10:01,0,Test Alarm");
    session->handle("702,12/13/2026,10:02,1,Self Test");
    broadcasts.clear();
    // The clock reaches 10:00:55, still before the alarm's minute, so the alarm must not have run.
    core().advance(25);
    EXPECT_TRUE(broadcasts.isEmpty() || !broadcasts.join('\n').contains("Test Alarm"));
    // The clock passes 10:01, so the alarm runs. Being one-time, its entry is removed, and the
    // removal is broadcast as a 703.
    core().advance(10);
    EXPECT_TRUE(broadcasts.contains("650,0,ENGINEHOST,Test Alarm"));
    EXPECT_TRUE(broadcasts.contains("703,12/13/2026,10:01,0,Test Alarm"));
    ASSERT_EQ(core().schedule().size(), 1) << "the daily entry stays";
    // At 10:02:05 the daily self test's minute has passed, so the test is running on battery.
    core().advance(60);
    EXPECT_TRUE(core().simulation().onBattery()) << "the daily self test started at 10:02";
}

// Local time as in a time zone, for the time of a test.
class LocalTimeZone {
public:
    // Sets TZ and calls tzset so that the C library's local time follows the zone. Each loop case
    // holds one of these, so each case gets its own zone.
    explicit LocalTimeZone(const char* zone)
        : m_had(qEnvironmentVariableIsSet("TZ")), m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Puts back the earlier TZ, or unsets it if there was none, and calls tzset again so later
    // tests see the usual local time.
    ~LocalTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // This is needed because qgetenv returns an empty array both for an unset TZ and for an empty
    // one.
    bool m_had;
    QByteArray m_saved;
};

// The schedule follows the local minutes of a clock that runs in UTC: across a change to
// or from summer time every entry runs once, those of a skipped hour at the jump.
TEST_F(EngineCommands, EntriesRunOnceAcrossSummerTimeChanges)
{
    // Each case starts shortly before the change and runs past it with one daily alarm per entry
    // time. For example, Berlin in spring runs from 01:58:30 for 6 minutes: the entries at 02:00,
    // 02:30 and 02:59 fall in the skipped hour and run at 03:00, together with the 03:00 entry. In
    // autumn the repeated hour still runs each entry only once.
    const struct {
        const char* name;
        const char* zone;
        QDate day;
        QTime start;
        int seconds;
        QStringList entries;
        QStringList runs; // "<local time of the run> <entry>"
    } cases[] = {
        {"Berlin, spring: 02:00 becomes 03:00",
         "Europe/Berlin",
         QDate(2026, 3, 29),
         QTime(1, 58, 30),
         6 * 60,
         {"01:59", "02:00", "02:30", "02:59", "03:00", "03:01"},
         {"01:59 01:59", "03:00 02:00", "03:00 02:30", "03:00 02:59", "03:00 03:00",
          "03:01 03:01"}},
        {"Berlin, autumn: 03:00 becomes 02:00",
         "Europe/Berlin",
         QDate(2026, 10, 25),
         QTime(1, 58, 30),
         2 * 3600 + 6 * 60,
         {"01:59", "02:00", "02:30", "02:59", "03:00"},
         {"01:59 01:59", "02:00 02:00", "02:30 02:30", "02:59 02:59", "03:00 03:00"}},
        {"New York, spring: 02:00 becomes 03:00",
         "America/New_York",
         QDate(2026, 3, 8),
         QTime(1, 58, 30),
         6 * 60,
         {"02:15", "03:00"},
         {"03:00 02:15", "03:00 03:00"}},
        {"New York, autumn: 02:00 becomes 01:00",
         "America/New_York",
         QDate(2026, 11, 1),
         QTime(0, 58, 30),
         2 * 3600 + 6 * 60,
         {"01:00", "01:30", "01:59", "02:00"},
         {"01:00 01:00", "01:30 01:30", "01:59 01:59", "02:00 02:00"}},
    };
    for (const auto& c : cases) {
        const LocalTimeZone zone(c.zone);
        // This copy has an empty path, so this core is not given the fixture's settings file.
        CEngineSettings s = settings;
        s.path.clear();
        // The start is built in local time, so it is read in the zone just set.
        s.clockStart = QDateTime(c.day, c.start);
        for (const QString& time : c.entries)
            s.schedule.append(*wire::ScheduleFields::parse(
                (c.day.toString(QStringLiteral("MM/dd/yyyy")) + ',' + time + ",1,Test Alarm")
                    .toStdString()));
        CEngineCore core(s, "ENGINEHOST");
        QStringList runs;
        // Each "scheduled" log line is paired with the core's local time at that moment, giving
        // the "<run> <entry>" form of c.runs. The regular expression is static, so it is built
        // once and shared by all cases.
        core.setLog([&](const QString& line) {
            static const QRegularExpression scheduled(
                QStringLiteral("^scheduled \"Test Alarm\" for \\S+ (\\d\\d:\\d\\d)$"));
            if (const auto m = scheduled.match(line); m.hasMatch())
                runs.append(core.now().toString(QStringLiteral("HH:mm ")) + m.captured(1));
        });
        core.advance(c.seconds);
        EXPECT_EQ(runs, c.runs) << c.name;
    }
}

TEST_F(EngineCommands, ShutdownClientsAreListedWhileConnected)
{
    settings.staticShutdownClients = {"DEMO-PC"};
    auto remote = std::make_unique<CEngineSession>(core());
    // This session registers with 2 in the fourth field instead of kRegister's 1. It is answered
    // with 101 and becomes a shutdown client; a console does not.
    EXPECT_EQ(remote->handle("100,11,0,2,ENGINEHOST,FILESERVER,2").value(0).left(4), "101,");
    EXPECT_TRUE(remote->shutdownClient());
    auto session = console();
    EXPECT_FALSE(session->shutdownClient());
    // The list holds the static names from settings and then the names of connected shutdown
    // clients.
    EXPECT_EQ(session->handle("120"), QList<QByteArray>{"121,DEMO-PC,FILESERVER"});
    // Destroying the session takes its name off the list, while the static name stays.
    remote.reset();
    EXPECT_EQ(session->handle("120"), QList<QByteArray>{"121,DEMO-PC"});
}

} // namespace
