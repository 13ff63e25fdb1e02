/*
 * Checks how CEngineSettings::load turns an INI file into settings. It covers the defaults for a
 * missing file, each section's keys, the fallbacks for values out of range, the site's nominal
 * mains, site event texts, the port manager's own file, all-or-nothing logging saves, flag
 * strings, and the start-up warnings drawn from the users and the file's mode. A fault in the
 * scenario is reported through load's error out-parameter; other refused keys land in s.warnings.
 * The shipped demo and package settings files are loaded from the source tree as well.
 */
#include "standins/engine/enginesettings.h"

#include "platform/profile/profilefile.h"
#include "standins/engine/settingssafety.h"
#include "tests/support/brokenfiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using gwserver::CEngineSettings;
using gwserver::CUpsSimulation;

namespace {

class EngineSettingsFile : public ::testing::Test {
protected:
    // Each call overwrites the named file in the temporary directory. QFile closes on return, so
    // the text is on disk before load reads it. EXPECT is used rather than ASSERT because the
    // helper returns a value.
    QString write(const QByteArray& text, const QString& name = QStringLiteral("gwserver.ini"))
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    QTemporaryDir dir;
};

// A file that does not exist is not an error: error stays empty and every field keeps its default.
TEST_F(EngineSettingsFile, MissingFileGivesTheDefaults)
{
    QString error;
    const CEngineSettings s =
        CEngineSettings::load(dir.filePath(QStringLiteral("none.ini")), &error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(s.commMode, 1);
    EXPECT_EQ(s.port, 53334);
    EXPECT_EQ(s.bindAddress, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(s.loginSecurity);
    EXPECT_TRUE(s.users.isEmpty());
    EXPECT_EQ(s.clockSpeed, 1.0);
    EXPECT_TRUE(s.simulation.scenario.steps.isEmpty());
    EXPECT_EQ(s.contacts.size(), 8);
    EXPECT_EQ(s.layout.size(), 11);
    EXPECT_EQ(s.logging.netAlertServer, QByteArray("none"));
}

TEST_F(EngineSettingsFile, ReadsEveryGroupOfKeys)
{
    const QString path = write(R"([Application]
Port=0
EngineVersion=10.4
[Security]
LoginSecurity=0
MonitorOnlyUsers=Guest, Visitor
MonitorOnlyHosts=DESK7
[Users]
Admin=s3cret, with comma
[Test]
RefuseReason=101
SlowStartSeconds=2.5
[Simulation]
ClockSpeed=60
Scenario=fail 10 60; load 30 85
BaseLoad=50
BatteryDate=20200101
[UPS]
Name=Rack A, left
SummaryLayout=9,7,x,99
[Contacts]
PrimaryName=Dana, Ops
[Thresholds]
Output Load=3,3,70,2,90,1
Battery Capacity=3,1,50,2,20,3
[Actions]
GlobalKinds=1010000000
Event2=11
[Outlets]
Outlet1=Server,1,5
Outlet2=Lamp,0,0
)");
    QString error;
    // Every key in the file is valid, so error must stay empty; a non-empty error would point to a
    // parse change.
    const CEngineSettings s = CEngineSettings::load(path, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(s.port, 0);
    EXPECT_EQ(s.versionMajor, 10);
    EXPECT_EQ(s.versionMinor, 4);
    EXPECT_FALSE(s.loginSecurity);
    // Monitor-only users and hosts are compared without regard to case: the file lists "Visitor"
    // and "DESK7".
    EXPECT_TRUE(s.isMonitorOnlyUser(QStringLiteral("visitor")));
    EXPECT_TRUE(s.isMonitorOnlyHost(QStringLiteral("desk7")));
    EXPECT_FALSE(s.isMonitorOnlyHost(QStringLiteral("desk8")));
    // The user name is keyed in lower case, and the password keeps everything after '=', commas
    // included.
    EXPECT_EQ(s.users.value(QStringLiteral("admin")), QByteArray("s3cret, with comma"));
    EXPECT_EQ(s.refuseReason, 101);
    EXPECT_DOUBLE_EQ(s.slowStartSeconds, 2.5);
    EXPECT_DOUBLE_EQ(s.clockSpeed, 60);
    EXPECT_EQ(s.simulation.scenario.steps.size(), 2);
    EXPECT_DOUBLE_EQ(s.simulation.baseLoad, 50);
    EXPECT_EQ(s.simulation.batteryDate, QDate(2020, 1, 1));
    // Texts that travel as message fields lose their separators.
    EXPECT_EQ(s.simulation.upsName, QByteArray("Rack A  left"));
    EXPECT_EQ(s.contacts[0], QByteArray("Dana  Ops"));
    // Each layout entry that is not a number or is out of range becomes -1, so the list keeps its
    // four entries.
    EXPECT_EQ(s.layout, (QList<int>{9, 7, -1, -1}));
    ASSERT_TRUE(s.thresholds.contains(CUpsSimulation::OutputLoad));
    EXPECT_EQ(CEngineSettings::thresholdText(s.thresholds[CUpsSimulation::OutputLoad]),
              QByteArray("3,3,70,2,90,1"));
    // 50 then 20 is not ascending, so the whole key is dropped rather than partly applied.
    EXPECT_FALSE(s.thresholds.contains(CUpsSimulation::BatteryCapacity)); // not ascending
    // The first character is bit 0: "1010000000" gives bits 0 and 2, that is 0x5, and "11" gives
    // 0x3.
    EXPECT_EQ(s.globalActionKinds, 0x5u);
    EXPECT_EQ(s.eventActions.value(2), 0x3u);
    ASSERT_EQ(s.outlets.size(), 2);
    EXPECT_EQ(s.outlets[0].group, 5);
    EXPECT_EQ(s.outlets[1].protection, 0);
}

TEST_F(EngineSettingsFile, OutOfRangeValuesFallBackAndABadScenarioIsReported)
{
    // A port above 65535, a word for clock speed and a voltage of 5000 each fall back to their
    // defaults; the unparsable scenario leaves no steps, and the error quotes its text.
    const QString path = write(R"([Application]
Port=70000
[Simulation]
ClockSpeed=fast
Scenario=fail soon
NominalVoltage=5000
)");
    QString error;
    const CEngineSettings s = CEngineSettings::load(path, &error);
    EXPECT_EQ(s.port, 53334);
    EXPECT_DOUBLE_EQ(s.clockSpeed, 1);
    EXPECT_DOUBLE_EQ(s.simulation.nominalVoltage, 230);
    EXPECT_TRUE(s.simulation.scenario.steps.isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("fail soon")));
}

// A site's mains: "[UPS] Nominal=volts/hertz"; anything else leaves the simulation's own
// with a warning.
TEST_F(EngineSettingsFile, NominalValuesOfTheSite)
{
    const struct {
        const char* text;
        double volts, hertz;
        bool warned;
    } cases[] = {
        {"[UPS]\nNominal=120/60\n", 120, 60, false},
        {"[UPS]\nNominal= 208 / 60 \n", 208, 60, false},
        {"[Simulation]\nNominalVoltage=240\n", 240, 50, false},
        {"[UPS]\nNominal=120\n", 230, 50, true},
        {"[UPS]\nNominal=120000/60\n", 230, 50, true},
        {"[UPS]\nNominal=120/6000\n", 230, 50, true},
        {"[UPS]\nNominal=abc/def\n", 230, 50, true},
    };
    // Every case writes the same file anew. transferLow is always 0.78 of the voltage, e.g. 120 ×
    // 0.78 = 93.6. A pair with only one value or with either value out of range keeps 230/50 and
    // adds a warning that names Nominal.
    for (const auto& c : cases) {
        const CEngineSettings s = CEngineSettings::load(write(c.text));
        EXPECT_DOUBLE_EQ(s.simulation.nominalVoltage, c.volts) << c.text;
        EXPECT_DOUBLE_EQ(s.simulation.nominalFrequency, c.hertz) << c.text;
        EXPECT_DOUBLE_EQ(s.simulation.transferLow, c.volts * 0.78) << c.text;
        EXPECT_EQ(s.warnings.join(QLatin1Char(' ')).contains(QLatin1String("Nominal")), c.warned)
            << c.text;
    }
}

TEST_F(EngineSettingsFile, SiteEventNamesOverrideTheBuiltInOnesAndBadOnesAreRefused)
{
    const QString path = write(R"([Events]
Event0=Mains Lost, Mains Back ,2,1,3
Event1=Only two,fields
Event2=Overload,Overload gone,4,1,3
Event3=Hot,Cool,1,6,3
Event4=,Back,1,1,3
Event5=Pending,Cancelled,x,1,3
Event6=Off,On,0,5,0,extra
Event7=Old battery,New battery,0,2,4
Event8=Not an event,Nothing,0,1,1
)");
    const CEngineSettings s = CEngineSettings::load(path);
    // Only events 0 and 7 survive. The others have too few fields, an empty text, a non-number,
    // extra fields, or numbers the loader refuses.
    EXPECT_EQ(s.eventDefinitions.keys(), QList<int>({0, 7}));
    const gwserver::CEventDef& mains = s.eventDefinitions[0];
    EXPECT_EQ(mains.setMessage, QByteArray("Mains Lost"));
    // The spaces around "Mains Back" are trimmed.
    EXPECT_EQ(mains.clearedMessage, QByteArray("Mains Back"));
    EXPECT_EQ(mains.category, 2);
    EXPECT_EQ(mains.setColour, 1);
    EXPECT_EQ(mains.clearedColour, 3);
    // Six warnings come from the refused rows, and the first quotes the row exactly as it was
    // written.
    EXPECT_EQ(s.warnings.size(), 6);
    EXPECT_TRUE(s.warnings.value(0).contains(QStringLiteral("Event1=Only two,fields")));
}

TEST_F(EngineSettingsFile, PortManagerPortComesFromItsOwnSettingsFile)
{
    // Without portdesk.ini in the directory the port is 53333; once the file exists, its
    // [Application] Port wins.
    EXPECT_EQ(gwserver::portManagerPortFrom(dir.path()), 53333);
    write("[Application]\nPort=54001\n", QStringLiteral("portdesk.ini"));
    EXPECT_EQ(gwserver::portManagerPortFrom(dir.path()), 54001);
}

// The logging settings are one section: a save that cannot be written leaves the old one
// whole, rather than some keys new and the others old.
TEST_F(EngineSettingsFile, AFailedLoggingSaveLeavesTheOldSectionWhole)
{
    const QByteArray before = "[Logging]\nDataLogging=1\nDataArchive=0\nInterval=600\n"
                              "EventArchive=0\nNetAlertServer=none\n";
    CEngineSettings s;
    s.path = write(before);
    const gwserver::CLoggingSettings changed{0, 2, 60, 1, "alerts.example.net"};
    {
        // Room for the file as it is: the new numbers fit, the longer server name does not.
        const brokenfiles::FileSizeLimit fullDisk(rlim_t(before.size()));
        // The size limit is exactly the old file's length, so the longer section cannot be
        // written; save returns false and the file stays byte-for-byte as before.
        EXPECT_FALSE(s.saveLogging(changed));
    }
    QFile file(s.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);

    // With the limit gone, the same save succeeds and all five fields reload.
    ASSERT_TRUE(s.saveLogging(changed));
    const CEngineSettings saved = CEngineSettings::load(s.path);
    EXPECT_EQ(saved.logging.dataLogging, 0);
    EXPECT_EQ(saved.logging.dataArchive, 2);
    EXPECT_EQ(saved.logging.interval, 60);
    EXPECT_EQ(saved.logging.eventArchive, 1);
    EXPECT_EQ(saved.logging.netAlertServer, "alerts.example.net");
}

TEST(EngineSettings, FlagStringsRoundTrip)
{
    // Bits 0 and 9 set give '1' at the first and tenth of 32 characters.
    EXPECT_EQ(gwserver::flagString(0x201), QByteArray("10000000010000000000000000000000"));
    EXPECT_EQ(gwserver::parseFlagString(gwserver::flagString(0xDEADBEEF)), 0xDEADBEEFu);
    // Any character other than '1' reads as 0, and characters past the 32nd are ignored, so 40
    // ones give 0xFFFFFFFF.
    EXPECT_EQ(gwserver::parseFlagString("1x1"), 0x5u);
    EXPECT_EQ(gwserver::parseFlagString(QByteArray(40, '1')), 0xFFFFFFFFu);
}

// What the engine warns of at every start, from the users and the file's mode.
TEST_F(EngineSettingsFile, SettingsASiteMustNotRunWithAreWarnedOf)
{
    // The cases show that group read access gives no warning but read access for others does. The
    // demo-user warnings come sorted by name (admin, guest, operator), not in file order.
    constexpr QFileDevice::Permissions kOwner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const struct {
        const char* what;
        QByteArray text;
        QFileDevice::Permissions mode;
        QStringList warned; // the start of each warning, in order
    } cases[] = {
        {"own passwords, the owner's file", "[Users]\nadmin=s3cret-Horse\n", kOwner, {}},
        {"group may read", "[Users]\nadmin=s3cret-Horse\n", kOwner | QFileDevice::ReadGroup, {}},
        {"the demo users",
         "[Users]\nadmin=gridwarden\noperator=power24\nguest=guest\nkim=own-one\n",
         kOwner,
         {"user \"admin\" still has a password of the demo settings",
          "user \"guest\" still has a password of the demo settings",
          "user \"operator\" still has a password of the demo settings"}},
        {"a user without password",
         "[Users]\nadmin=\nkim=own-one\n",
         kOwner,
         {"user \"admin\" has no password and cannot log in"}},
        {"no user", "[Users]\n", kOwner, {"no user in [Users]: consoles may watch"}},
        {"only comments", "[Users]\n;admin=choose-a-password\n# kim=secret\n", kOwner,
         {"no user in [Users]: consoles may watch"}},
        {"no log-in", "[Security]\nLoginSecurity=0\n", kOwner, {"LoginSecurity=0"}},
        {"everyone may read",
         "[Users]\nadmin=s3cret-Horse\n",
         kOwner | QFileDevice::ReadOther,
         {dir.filePath("gwserver.ini") + " may hold passwords and every user"}},
    };
    QString error;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write(c.text);
        ASSERT_TRUE(QFile::setPermissions(path, c.mode));
        // The path is passed so safetyWarnings can check that file's mode; error is reused and not
        // checked here.
        const QStringList warnings =
            gwserver::safetyWarnings(CEngineSettings::load(path, &error), {path});
        ASSERT_EQ(warnings.size(), c.warned.size()) << warnings.join('\n').toStdString();
        for (qsizetype i = 0; i < warnings.size(); ++i)
            EXPECT_TRUE(warnings[i].startsWith(c.warned[i])) << warnings[i].toStdString();
    }
}

// Every write of the settings by the engine leaves the file to its owner: it holds passwords.
TEST_F(EngineSettingsFile, TheEnginesWritesLeaveTheFileToItsOwner)
{
    QString error;
    const QString path = write("[Users]\nadmin=s3cret-Horse\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const CEngineSettings s = CEngineSettings::load(path, &error);
    ASSERT_TRUE(s.saveLogging(gwserver::CLoggingSettings{}));
    // Saving a file readable by others leaves only the owner bits, so no warning about the mode
    // remains.
    EXPECT_FALSE(QFile::permissions(path) &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    EXPECT_TRUE(gwserver::safetyWarnings(s, {path}).isEmpty());
}

// Started by hand the engine runs without a failure; the demo asks for one, and it parses.
TEST(EngineSettings, ShippedSettingsFileKeepsSocketModeAndTheDemoBringsAWorkingScenario)
{
    QString error;
    // GW_ROOT_DIR is a build macro that points at the source tree's shipped settings.
    const CEngineSettings s =
        CEngineSettings::load(QStringLiteral(GW_ROOT_DIR "/ini/gwserver.ini"), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(s.commMode, 1);
    EXPECT_EQ(s.port, 53334);
    EXPECT_FALSE(s.users.isEmpty());
    EXPECT_EQ(s.refuseReason, 0);
    EXPECT_EQ(s.slowStartSeconds, 0);
    EXPECT_TRUE(s.simulation.scenario.steps.isEmpty());

    QFile demo(QStringLiteral(GW_TEST_SOURCE_DIR "/../../../scripts/demo.sh"));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    // The demo scenario is the default value of the shell expansion of GW_DEMO_SCENARIO, captured
    // up to the closing brace.
    const QRegularExpressionMatch scenario =
        QRegularExpression(QStringLiteral("GW_DEMO_SCENARIO:-([^}]*)}"))
            .match(QString::fromUtf8(demo.readAll()));
    ASSERT_TRUE(scenario.hasMatch());
    gwserver::CScenario steps;
    QString why;
    EXPECT_TRUE(gwserver::CScenario::parse(scenario.captured(1), steps, &why)) << why.toStdString();
    EXPECT_FALSE(steps.steps.isEmpty());
}

// The demo's settings keep the demo users, and the engine warns of them; the package's
// settings hold no password at all, and the engine says nobody can log in yet.
TEST(EngineSettings, TheDemoIsWarnedOfAndThePackageShipsNoPassword)
{
    QString error;
    const CEngineSettings demo =
        CEngineSettings::load(QStringLiteral(GW_ROOT_DIR "/ini/gwserver.ini"), &error);
    // The demo file still keeps three demo passwords, and one warning is expected for each.
    EXPECT_EQ(gwserver::safetyWarnings(demo, {})
                  .filter(QStringLiteral("still has a password of the demo settings"))
                  .size(),
              3);
    const CEngineSettings package = CEngineSettings::load(
        QStringLiteral(GW_TEST_SOURCE_DIR "/../../../packaging/etc/gwserver.ini"), &error);
    EXPECT_TRUE(package.users.isEmpty());
    // The package file lists no user, so the only warning is that nobody can log in yet.
    const QStringList warnings = gwserver::safetyWarnings(package, {});
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith("no user in [Users]")) << warnings[0].toStdString();
}

} // namespace
