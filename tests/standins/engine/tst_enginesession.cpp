/*
 * Runs a CEngineSession against a CEngineCore and checks two things: the replies that handle
 * returns for each message line, and the messages the core broadcasts to every console. The Engine
 * helper wraps the core, records each broadcast in a list and pins the uptime, so every test sees
 * the same clock. Most tests send kRegister first, because an unregistered session answers nothing
 * but keep-alives. Changes such as thresholds, logging and outlet commands also need a login by a
 * user who is not monitor-only. File-backed tests point settings.path into a temporary directory
 * so that saves can be reloaded, and the Core tests call advance to step the simulation and read
 * what it broadcast.
 */
#include "standins/engine/credentials.h"
#include "standins/engine/enginecore.h"
#include "standins/engine/enginesession.h"

#include "platform/profile/profilefile.h"
#include "tests/support/brokenfiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gwserver;

namespace {

// Shared settings with three users. The one with an empty password shows that such a user cannot
// log in, and guest is monitor-only. There are eight contact fields. Today and the battery date
// are two years apart, so the 206 request reads "2.0,Years". The eleven-entry layout comes back
// unchanged from the 320 request.
CEngineSettings baseSettings()
{
    CEngineSettings s;
    // User keys are lower-case; the NameWithoutRegardToCase login case shows that a mixed-case
    // name still matches.
    s.users.insert(QStringLiteral("admin"), "gridwarden");
    s.users.insert(QStringLiteral("guest"), "guest");
    s.users.insert(QStringLiteral("newcomer"), ""); // not set up yet
    s.monitorOnlyUsers = {QStringLiteral("guest")};
    s.contacts = {"Dana", "555-1", "555-2", "dana@example.com",
                  "Lee",  "555-3", "555-4", "lee@example.com"};
    s.simulation.today = QDate(2025, 3, 15);
    s.simulation.batteryDate = QDate(2023, 3, 15);
    s.layout = {0, 7, 9, 11, 5, 1, 10, 14, 12, 8, 15};
    return s;
}

// A core with a recorder for what goes to every console.
struct Engine {
    // The default uptime of 100 s is far past any slowStartSeconds a test sets, so registration is
    // refused as initializing only when a case passes a smaller uptime.
    explicit Engine(CEngineSettings settings = baseSettings(), double uptime = 100)
        : core(std::move(settings), "ENGINEHOST")
    {
        // The lambda captures this, so an Engine must stay where it was built; a copy's core would
        // still append to the original's list.
        core.setBroadcast([this](const QByteArray& m) { broadcasts.append(m); });
        // The uptime is captured by value, so the clock the core sees never moves during a test.
        core.setUptime([uptime] { return uptime; });
    }
    CEngineCore core;
    QList<QByteArray> broadcasts;
};

// Its version field 11 is accepted, while the OldConsole case with 9 is refused. CONSOLE1 is
// matched against monitorOnlyHosts without regard to case.
const QByteArray kRegister = "100,11,0,1,ENGINEHOST,CONSOLE1,2";

// The name and password are joined by a comma and encoded; the PlainText case shows that the same
// text sent unencoded is refused.
QByteArray login(const char* name, const char* password)
{
    return "104," + encodeCredentials(QByteArray(name) + ',' + password);
}

// prefixOnly compares only the start of long replies such as 201 or 205; an empty reply means the
// session must return nothing.
struct RequestCase {
    const char* name;
    QByteArray request;
    QByteArray reply; // empty: no reply
    bool prefixOnly;
};

class SessionRequests : public ::testing::TestWithParam<RequestCase> {};

TEST_P(SessionRequests, RegisteredConsoleGetsTheAnswer)
{
    Engine engine;
    CEngineSession session(engine.core);
    // Without an accepted registration, every empty-reply case would pass for the wrong reason, so
    // the test stops here.
    ASSERT_EQ(session.handle(kRegister).value(0).left(4), QByteArray("101,"));
    const QList<QByteArray> out = session.handle(GetParam().request);
    if (GetParam().reply.isEmpty()) {
        EXPECT_TRUE(out.isEmpty()) << out.value(0).constData();
        return;
    }
    ASSERT_EQ(out.size(), 1);
    if (GetParam().prefixOnly)
        EXPECT_TRUE(out[0].startsWith(GetParam().reply)) << out[0].constData();
    else
        EXPECT_EQ(out[0], GetParam().reply);
}

// flagString writes bit 0 first as 32 characters, so this is the value with its low ten bits set.
const QByteArray kFlags10 = "11111111110000000000000000000000";

// Each case name becomes the test's suffix, so it must stay a plain identifier with no spaces.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, SessionRequests,
    ::testing::Values(
        RequestCase{"KeepAlive", "190", "190", false}, RequestCase{"Logout", "107", "107", false},
        RequestCase{"AllValues", "200", "201,0,", true},
        RequestCase{"RangesOfBatteryCapacity", "202,9", "203,9,0,100,MIN,20,20,50,50,MAX", false},
        RequestCase{"RangesOfVoltage", "202,0", "203,0,160,280,MIN,MAX,196,264,207,253", false},
        RequestCase{"Definitions", "205", "204,0,Input Voltage,Input,1,111,1,V,", true},
        RequestCase{"BatteryAge", "206,Battery Age", "207,Battery Age,2.0,Years", false},
        RequestCase{"Thresholds", "220,7", "221,7,3,3,80,2,95,1", false},
        RequestCase{"Status", "300", "301,0,0,1,NA", false},
        RequestCase{"Driver", "310", "311,0,20240110,3.1,Gridwarden Smart Serial Driver", false},
        RequestCase{"Contacts", "312",
                    "313,Dana,555-1,555-2,dana@example.com,Lee,555-3,555-4,lee@example.com", false},
        RequestCase{"OutletConfiguration", "314", "315,1,2,4,1,1,File Server,1,1,2,Disk Array,1,1,",
                    true},
        RequestCase{"Model", "316", "317,Gridwarden,GW Smart 3000", false},
        RequestCase{"Layout", "320", "321,0,7,9,11,5,1,10,14,12,8,15", false},
        RequestCase{"EventTable", "400",
                    "401,0,Utility Power Failure,Utility Power Restored,2,1,3,0,", true},
        RequestCase{"ActionKinds", "1001", "1000," + kFlags10 + ',' + kFlags10, false},
        RequestCase{"EventActions", "1011,2", "1010,2,10000010100000000000000000000000", false},
        RequestCase{"OutletStatus", "1376", "1375,111111111", false},
        RequestCase{"Logging", "150", "151,1,0,600,0,none", false},
        // What the engine does not know or cannot read gets no answer.
        RequestCase{"UnknownCode", "999", "", false},
        RequestCase{"GarbageCode", "abc,1", "", false},
        RequestCase{"RangesOfUnknownVariable", "202,22", "", false},
        RequestCase{"RangesNegative", "202,-1", "", false},
        RequestCase{"RangesHugeNumber", "202,99999999999999999999", "", false},
        RequestCase{"RangesNotANumber", "202,x5", "", false},
        RequestCase{"RangesTruncated", "202", "", false},
        RequestCase{"BatteryAgeOfSomethingElse", "206,Age", "", false},
        RequestCase{"EventActionsOutOfTable", "1011,8", "", false},
        RequestCase{"ThresholdsTruncated", "220,", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Before registration only 190 is echoed; every other request, an outlet command included, gets no
// reply and leaves the session unregistered.
TEST(Session, UnregisteredConsoleOnlyRegistersAndKeepsAlive)
{
    Engine engine;
    CEngineSession session(engine.core);
    for (const char* request : {"205", "200", "300", "400", "150", "600,Turn Outlet 1 Off"})
        EXPECT_TRUE(session.handle(request).isEmpty()) << request;
    EXPECT_EQ(session.handle("190"), QList<QByteArray>{"190"});
    EXPECT_FALSE(session.registered());
}

// setup edits the settings before the Engine is built from them; uptime becomes the fixed clock.
struct RegisterCase {
    const char* name;
    std::function<void(CEngineSettings&)> setup;
    double uptime;
    QByteArray request;
    QByteArray reply;
};

class Registration : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(Registration, AnswersByTheEnginesState)
{
    CEngineSettings settings = baseSettings();
    // A case with no setup holds an empty std::function, and calling it would throw, hence the
    // check.
    if (GetParam().setup)
        GetParam().setup(settings);
    Engine engine(settings, GetParam().uptime);
    CEngineSession session(engine.core);
    EXPECT_EQ(session.handle(GetParam().request), QList<QByteArray>{GetParam().reply});
    // registered() must agree with the reply: true only after a 101 acceptance.
    EXPECT_EQ(session.registered(), GetParam().reply.startsWith("101,"));
}

// The slow-start pair marks the boundary: uptime 4.9 against 5 s is refused with 101, and exactly
// 5.0 is accepted. The last field of an accepted reply is 1 when the console's host is
// monitor-only, whether by its name or by "*".
INSTANTIATE_TEST_SUITE_P(
    Cases, Registration,
    ::testing::Values(
        RegisterCase{"Accepted", {}, 100, kRegister, "101,11,0,0,0,0,0"},
        RegisterCase{"RefusedVersionSwitch", [](auto& s) { s.refuseReason = 100; }, 100, kRegister,
                     "102,100"},
        RegisterCase{"RefusedInitializingSwitch", [](auto& s) { s.refuseReason = 101; }, 100,
                     kRegister, "102,101"},
        RegisterCase{"RefusedNoUpsSwitch", [](auto& s) { s.refuseReason = 102; }, 100, kRegister,
                     "102,102"},
        RegisterCase{"SlowStartStillInitializing", [](auto& s) { s.slowStartSeconds = 5; }, 4.9,
                     kRegister, "102,101"},
        RegisterCase{"SlowStartOver", [](auto& s) { s.slowStartSeconds = 5; }, 5.0, kRegister,
                     "101,11,0,0,0,0,0"},
        RegisterCase{"OldConsole", {}, 100, "100,9,5,1,A,B,2", "102,100"},
        RegisterCase{"VersionNotANumber", {}, 100, "100,x,0,1,A,B,2", "102,100"},
        RegisterCase{"NoFields", {}, 100, "100", "102,100"},
        RegisterCase{"UpsOutOfReach",
                     [](auto& s) {
                         // A scenario that loses communication from the start makes registration
                         // fail with 102,102, the same reply as refuseReason 102; parse's return
                         // value is not checked here.
                         CScenario::parse(QStringLiteral("commlost 0 0"), s.simulation.scenario);
                     },
                     100, kRegister, "102,102"},
        RegisterCase{"MonitorOnlyHost",
                     [](auto& s) { s.monitorOnlyHosts = {QStringLiteral("console1")}; }, 100,
                     kRegister, "101,11,0,0,0,0,1"},
        RegisterCase{"MonitorOnlyEveryHost",
                     [](auto& s) { s.monitorOnlyHosts = {QStringLiteral("*")}; }, 100, kRegister,
                     "101,11,0,0,0,0,1"},
        RegisterCase{"OtherEngineVersion",
                     [](auto& s) {
                         // The engine version set here comes back as the second and third fields
                         // of the 101 reply.
                         s.versionMajor = 10;
                         s.versionMinor = 2;
                     },
                     100, kRegister, "101,10,2,0,0,0,0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Compared with kFlags10, the second flag string of a monitor-only console has its fifth character
// cleared; the first string stays the same.
TEST(Session, MonitorOnlyConsoleIsOfferedNoUpsShutdown)
{
    CEngineSettings settings = baseSettings();
    settings.monitorOnlyHosts = {QStringLiteral("console1")};
    Engine engine(settings);
    CEngineSession session(engine.core);
    session.handle(kRegister);
    EXPECT_EQ(session.handle("1001").value(0),
              "1000," + kFlags10 + ",11110111110000000000000000000000");
}

struct LoginCase {
    const char* name;
    QByteArray request;
    QByteArray reply;
    bool loggedIn;
};

class Login : public ::testing::TestWithParam<LoginCase> {};

// Success answers 105,1 and sets loggedIn; any refusal answers 106 alone and leaves the session
// logged out.
TEST_P(Login, ChecksDecodedCredentialsAgainstTheUserList)
{
    Engine engine;
    CEngineSession session(engine.core);
    session.handle(kRegister);
    EXPECT_EQ(session.handle(GetParam().request), QList<QByteArray>{GetParam().reply});
    EXPECT_EQ(session.loggedIn(), GetParam().loggedIn);
}

// The name ignores case but the password does not. An empty-password user, extra trailing text,
// plain unencoded text, a bare 104 and a 60000-byte field are all refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, Login,
    ::testing::Values(
        LoginCase{"Accepted", login("admin", "gridwarden"), "105,1", true},
        LoginCase{"NameWithoutRegardToCase", login("Admin", "gridwarden"), "105,1", true},
        LoginCase{"WrongPassword", login("admin", "gridwarde"), "106", false},
        LoginCase{"PasswordIsCaseSensitive", login("admin", "GRIDWARDEN"), "106", false},
        LoginCase{"UnknownUser", login("mallory", "gridwarden"), "106", false},
        LoginCase{"UserWithoutPassword", login("newcomer", ""), "106", false},
        LoginCase{"LongCredentials", login("admin", "gridwarden-and-more-text"), "106", false},
        LoginCase{"PlainText", "104,admin,gridwarden", "106", false},
        LoginCase{"Empty", "104", "106", false},
        LoginCase{"Huge", "104," + QByteArray(60000, '~'), "106", false}),
    [](const auto& info) { return std::string(info.param.name); });

// With loginSecurity off, even text that cannot be decoded is accepted, and the reply is 105,0
// rather than 105,1.
TEST(Session, EngineWithoutLoginSecurityAcceptsAnyone)
{
    CEngineSettings settings = baseSettings();
    settings.loginSecurity = false;
    Engine engine(settings);
    CEngineSession session(engine.core);
    session.handle(kRegister);
    EXPECT_EQ(session.handle("104,whatever"), QList<QByteArray>{"105,0"});
}

// After 107 the session is logged out, so the outlet command that follows changes nothing and no
// broadcast appears.
TEST(Session, LogoutEndsTheRightToChange)
{
    Engine engine;
    CEngineSession session(engine.core);
    session.handle(kRegister);
    session.handle(login("admin", "gridwarden"));
    session.handle("107");
    EXPECT_FALSE(session.loggedIn());
    session.handle("600,Turn Outlet 1 Off");
    EXPECT_TRUE(engine.broadcasts.isEmpty());
}

// 103 gets no reply; the session only marks itself for closing, and the caller is expected to read
// closeRequested.
TEST(Session, GoodbyeAsksToClose)
{
    Engine engine;
    CEngineSession session(engine.core);
    session.handle(kRegister);
    EXPECT_TRUE(session.handle("103").isEmpty());
    EXPECT_TRUE(session.closeRequested());
}

// Saves go to a file in a fresh temporary directory; the ASSERT in SetUp stops the test if that
// directory could not be made.
class SessionWithFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = baseSettings();
        settings.path = dir.filePath(QStringLiteral("gwserver.ini"));
    }
    QTemporaryDir dir;
    CEngineSettings settings;
};

// The same save message is sent three times. Its reply is always the thresholds the engine now
// holds, so it shows both what was refused and what was kept.
TEST_F(SessionWithFile, ThresholdsAreStoredOnlyForAConsoleThatMayChangeThem)
{
    Engine engine(settings);
    CEngineSession session(engine.core);
    session.handle(kRegister);
    // The trailing empty fields ",,0,,0" do not appear in the stored form that the replies carry.
    const QByteArray save = "221,7,3,3,70,2,90,1,,0,,0";
    EXPECT_EQ(session.handle(save), QList<QByteArray>{"221,7,3,3,80,2,95,1"}); // not logged in

    session.handle(login("guest", "guest")); // a user who may only watch
    EXPECT_TRUE(session.loggedIn());
    EXPECT_EQ(session.handle(save), QList<QByteArray>{"221,7,3,3,80,2,95,1"});

    // Logging in again as admin on the same session replaces the monitor-only guest login.
    session.handle(login("admin", "gridwarden"));
    EXPECT_EQ(session.handle(save), QList<QByteArray>{"221,7,3,3,70,2,90,1"});
    // The ranges of variable 7 now follow the saved 70 and 90 rather than the defaults of 80 and
    // 95.
    EXPECT_EQ(session.handle("202,7"), QList<QByteArray>{"203,7,0,125,90,MAX,70,90,MIN,70"});

    // Bad layouts are refused and leave the thresholds as they were.
    for (const QByteArray& bad :
         {QByteArray("221,7,3,3,90,2,70,1"), QByteArray("221,7,4,3,1,2,2,1,3,1"),
          QByteArray("221,7,3,3,x,2,90,1"), QByteArray("221,7,3"), QByteArray("221,7"),
          QByteArray("221,17,1,3")})
        EXPECT_EQ(session.handle(bad).value(0, "none"), bad.startsWith("221,17")
                                                            ? QByteArray("221,17,1,3")
                                                            : QByteArray("221,7,3,3,70,2,90,1"))
            << bad.constData();

    // A new engine on the same file starts with the stored thresholds.
    Engine restarted(CEngineSettings::load(settings.path));
    // thresholdsMessage is asked of the new core directly, so no session or registration is needed
    // to read what was loaded from disk.
    EXPECT_EQ(restarted.core.thresholdsMessage(7), QByteArray("221,7,3,3,70,2,90,1"));
}

// A 152 from a logged-in console gets no reply of its own; instead it goes to every console as a
// broadcast, and a later 150 returns the same fields as 151.
TEST_F(SessionWithFile, LoggingSettingsAreStoredAndSentToEveryConsole)
{
    Engine engine(settings);
    CEngineSession session(engine.core);
    session.handle(kRegister);
    session.handle(login("admin", "gridwarden"));
    EXPECT_TRUE(session.handle("152,0,2,3600,1,ALERTHOST").isEmpty());
    EXPECT_EQ(engine.broadcasts, QList<QByteArray>{"152,0,2,3600,1,ALERTHOST"});
    EXPECT_EQ(session.handle("150"), QList<QByteArray>{"151,0,2,3600,1,ALERTHOST"});

    // Out-of-range values are not stored; the console gets the engine's settings back.
    EXPECT_EQ(session.handle("152,1,7,3600,1,X"), QList<QByteArray>{"151,0,2,3600,1,ALERTHOST"});
    // A level of 7, a negative interval or a truncated message is not stored, and the reply is the
    // settings that stay in force.
    EXPECT_EQ(session.handle("152,1,0,-5,1,X"), QList<QByteArray>{"151,0,2,3600,1,ALERTHOST"});
    EXPECT_EQ(session.handle("152,1"), QList<QByteArray>{"151,0,2,3600,1,ALERTHOST"});

    // Reloading from the path shows that the accepted save reached the file, not just the running
    // engine.
    const CEngineSettings reread = CEngineSettings::load(settings.path);
    EXPECT_EQ(reread.logging.interval, 3600);
    EXPECT_EQ(reread.logging.netAlertServer, QByteArray("ALERTHOST"));

    // A save the disk cannot take applies to this run and says that it was not kept.
    QStringList logged;
    // logged is captured by reference and outlives the call, so the core's log lines land in it.
    engine.core.setLog([&](const QString& line) { logged.append(line); });
    {
        // While fullDisk is in scope the test expects the write to fail; it ends at the closing
        // brace, before the checks.
        const brokenfiles::FileSizeLimit fullDisk(0);
        session.handle("152,1,2,3600,1,A-MUCH-LONGER-ALERT-HOST");
    }
    // The running engine uses the new settings even though the write failed, while the file below
    // keeps the earlier server name.
    EXPECT_EQ(session.handle("150"), QList<QByteArray>{"151,1,2,3600,1,A-MUCH-LONGER-ALERT-HOST"});
    EXPECT_TRUE(logged.contains(QStringLiteral("logging settings not written to ") + settings.path))
        << logged.join('\n').toStdString();
    EXPECT_EQ(CEngineSettings::load(settings.path).logging.netAlertServer, "ALERTHOST");
}

// Each 312 reads the contacts from the file, so a key written after the engine started shows in
// the very next reply.
TEST_F(SessionWithFile, ContactsAreReadAgainAtEveryRequest)
{
    platform::ProfileFile file(settings.path);
    ASSERT_TRUE(file.writeString(QStringLiteral("Contacts"), QStringLiteral("PrimaryName"),
                                 QStringLiteral("Robin, Ops")));
    Engine engine(CEngineSettings::load(settings.path));
    CEngineSession session(engine.core);
    session.handle(kRegister);
    // The comma inside the name becomes a space, so the reply still has exactly eight contact
    // fields.
    EXPECT_EQ(session.handle("312"), QList<QByteArray>{"313,Robin  Ops,,,,,,,"});
    ASSERT_TRUE(file.writeString(QStringLiteral("Contacts"), QStringLiteral("SecondaryEmail"),
                                 QStringLiteral("sam@example.com")));
    EXPECT_EQ(session.handle("312"), QList<QByteArray>{"313,Robin  Ops,,,,,,,sam@example.com"});
}

// A site definition for event 0 replaces its texts and numbers in the event table, while the
// action flags stay the simulation's defaults.
TEST(Core, SiteEventsAndTheirStatesInTheEventTable)
{
    CEngineSettings settings = baseSettings();
    settings.eventDefinitions.insert(0, {"Mains Lost", "Mains Back", 2, 4, 5, 0});
    CScenario::parse(QStringLiteral("fail 2 0; commlost 5 0"), settings.simulation.scenario);
    Engine engine(settings);
    // The expected table is built from the same default flags the core uses, so the check does not
    // hard-code the flag bits.
    const QByteArray flags0 = flagString(CUpsSimulation::defaultEvents()[0].actionFlags);
    EXPECT_TRUE(engine.core.eventTableMessage().startsWith("401,0,Mains Lost,Mains Back,2,4,5,0," +
                                                           flags0 + ",0,1,Low Battery,"));
    // After 3 s the scenario's first step has happened: event 0 is set (state 1), a 403 notice and
    // a 650 with the site's text are broadcast.
    engine.core.advance(3);
    EXPECT_TRUE(engine.broadcasts.contains("402,0,1"));
    EXPECT_TRUE(engine.broadcasts.contains("403,12,Discharging,2.00"));
    EXPECT_TRUE(engine.broadcasts.contains("650,0,ENGINEHOST,Mains Lost"));
    EXPECT_TRUE(engine.core.eventTableMessage().contains(",0," + flags0 + ",1,1,"));
    // After 3 s more the table shows state 2 for event 0, which the assertion message ties to the
    // UPS being out of reach.
    engine.core.advance(3);
    EXPECT_TRUE(engine.core.eventTableMessage().contains(",0," + flags0 + ",2,1,"))
        << "on battery is not known while the UPS is out of reach";
}

// A logged-in console's outlet command is answered by broadcasting the whole outlet status. An
// uncontrollable outlet, an oversized argument or a bare 600 broadcasts nothing.
TEST(Session, OutletCommandOfALoggedInConsoleReachesEveryConsole)
{
    Engine engine;
    CEngineSession session(engine.core);
    session.handle(kRegister);
    session.handle(login("admin", "gridwarden"));
    EXPECT_TRUE(session.handle("600,Turn Outlet 3 Off").isEmpty());
    EXPECT_EQ(engine.broadcasts, QList<QByteArray>{"1375,111001111"});
    engine.broadcasts.clear();
    session.handle("600,Turn Outlet 7 Off"); // not controllable
    session.handle("600," + QByteArray(5000, 'x'));
    session.handle("600");
    EXPECT_TRUE(engine.broadcasts.isEmpty());
}

TEST(Core, SimulationCourseReachesTheConsoles)
{
    CEngineSettings settings = baseSettings();
    CScenario::parse(QStringLiteral("fail 3 40"), settings.simulation.scenario);
    Engine engine(settings);
    // The first 3 s produce only periodic all-values messages, so the first broadcast is a 201.
    engine.core.advance(3);
    EXPECT_TRUE(engine.broadcasts.value(0).startsWith("201,"))
        << engine.broadcasts.value(0).constData();
    engine.broadcasts.clear();
    engine.core.advance(1);
    const QList<QByteArray>& b = engine.broadcasts;
    ASSERT_GE(b.size(), 5);
    // The step that cuts mains power comes next; its first broadcast is a 201 with the new values.
    EXPECT_TRUE(b[0].startsWith("201,0,0.0,1,")) << b[0].constData();
    EXPECT_TRUE(b.contains("403,0,0.0 V,0.00"));
    EXPECT_TRUE(b.contains("402,0,1"));
    EXPECT_TRUE(b.contains("650,0,ENGINEHOST,Utility Power Failure"));
    EXPECT_TRUE(b.contains("1375,111110001")); // unprotected outlets drop
    // Either order of the final outlet and status messages is allowed: the last one is a 1375, or
    // a 301 with the expected fields was sent.
    EXPECT_TRUE(b.last().startsWith("1375,") || b.contains("301,0,1,99,NA"));
    // The event state change must be broadcast before its 650 notice.
    EXPECT_LT(b.indexOf("402,0,1"), b.indexOf("650,0,ENGINEHOST,Utility Power Failure"));

    engine.broadcasts.clear();
    // After 30 s on battery, some 301 status ends in ",2:00" and event 5 is set.
    engine.core.advance(30); // 30 s on battery: the countdown begins
    bool countdown = false;
    for (const QByteArray& m : engine.broadcasts)
        countdown = countdown || (m.startsWith("301,0,1,") && m.endsWith(",2:00"));
    EXPECT_TRUE(countdown);
    EXPECT_TRUE(engine.broadcasts.contains("402,5,1"));
}

} // namespace
