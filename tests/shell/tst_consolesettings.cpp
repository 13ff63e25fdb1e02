/*
 * Tests ConsoleSettings against real INI files in a fresh temporary directory for each test.
 * Language files are written beside the INI file so that LanguageTable can load those codes. The
 * tests cover reading the Application section, ports per system, summary layouts tied to a driver
 * name and version, the meter type, the system list and display options. A file size limit stands
 * for a full disk: every save must then return false, log one warning naming the file and leave
 * the file's bytes unchanged.
 */
#include "shell/consolesettings.h"
#include "shell/languagetable.h"

#include "tests/support/brokenfiles.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// The result of open is not checked, so a missing file reads as an empty array, which the
// comparisons treat as "nothing written".
QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contents);
}

// found is the expected return of readApplicationSettings. The other fields are the values
// expected afterwards, the language being the code LanguageTable ends on.
struct AppCase {
    const char* name;
    QByteArray file;
    bool found;
    QString system;
    QString language;
    int use24Hour;
    int dateFormat;
    int popupSystem;
    int connectPort;
};

class ApplicationSection : public ::testing::TestWithParam<AppCase> {};

TEST_P(ApplicationSection, Reads)
{
    const AppCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("gwclient.ini");
    // Only DE and FR have language files, so only those codes can take effect; IT stays English.
    writeFile(path, c.file);
    writeFile(dir.filePath("DE.lng"), "[x]\ny\n");
    writeFile(dir.filePath("FR.lng"), "[x]\ny\n");
    LanguageTable language;
    language.setDirectory(dir.path() + "/");
    ApplicationSettings out;
    // "THISPC" is what systemName keeps when the file names no server.
    EXPECT_EQ(ConsoleSettings(path).readApplicationSettings(out, language, "THISPC"), c.found);
    EXPECT_EQ(out.systemName, c.system);
    EXPECT_EQ(language.code(), c.language);
    EXPECT_EQ(out.display.use24Hour, c.use24Hour);
    EXPECT_EQ(out.display.dateFormat, c.dateFormat);
    EXPECT_EQ(out.display.popupSystemEvents, c.popupSystem);
    EXPECT_EQ(out.connectPort, c.connectPort);
}

// Defaults are THISPC, EN, 24 hours (1), date format 0, no pop-ups and port 0. The cases show that
// key names ignore case and that a language value uses its first two letters ("FRA" to "FR"). A
// section header is found inside any line, and keys stop at the next section. Non-numeric or empty
// values give 0, and a space before '=' makes another key. The connect port comes from the section
// named after the server.
INSTANTIATE_TEST_SUITE_P(
    Table, ApplicationSection,
    ::testing::Values(
        AppCase{"NoFile", QByteArray(), false, "THISPC", "EN", 1, 0, 0, 0},
        AppCase{"NoSection", "[Display]\nSummary=2\n", false, "THISPC", "EN", 1, 0, 0, 0},
        AppCase{"AllKeys",
                "[Application]\nLanguage=DE\nServer Name=ups1\n24 Hr=0\nDate Format=3\n"
                "Popup System Events=1\n[ups1]\nConnect Port=5000\n",
                true, "ups1", "DE", 0, 3, 1, 5000},
        AppCase{"LowerCaseKeyAndThreeLetterValue", "[Application]\nlanguage=FRA\n", true, "THISPC",
                "FR", 1, 0, 0, 0},
        AppCase{"KeysAfterNextSectionIgnored",
                "[Application]\nDate Format=2\n[Other]\nDate Format=4\nServer Name=zzz\n", true,
                "THISPC", "EN", 1, 2, 0, 0},
        AppCase{"SectionFoundInsideALine", "junk [Application] junk\r\n24 Hr=0\r\n", true, "THISPC",
                "EN", 0, 0, 0, 0},
        AppCase{"GarbageValuesGiveZero",
                "[Application]\n24 Hr=yes\nDate Format=\nno equals sign\n=5\nLanguage=Z\n", true,
                "THISPC", "EN", 0, 0, 0, 0},
        AppCase{"SpacedKeyIsAnotherKey", "[Application]\nDate Format =4\n", true, "THISPC", "EN", 1,
                0, 0, 0},
        AppCase{"MissingLanguageFileStaysEnglish", "[Application]\nLanguage=IT\n", true, "THISPC",
                "EN", 1, 0, 0, 0}),
    [](const ::testing::TestParamInfo<AppCase>& info) { return std::string(info.param.name); });

TEST(ApplicationSectionBadInput, HugeLinesAndBinaryBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gwclient.ini");
    // The length 15 keeps the embedded NUL, the 0xff byte and the literal's closing NUL, so the
    // Date Format value holds binary bytes rather than ending at the first NUL.
    QByteArray file = QByteArray(100000, 'q') +
                      "\n[Application]\nServer Name=" + QByteArray(100000, 's') + "\n" +
                      QByteArray("Date Format=\0\xff", 15) + "\n24 Hr=0\n";
    writeFile(path, file);
    LanguageTable language;
    ApplicationSettings out;
    ASSERT_TRUE(ConsoleSettings(path).readApplicationSettings(out, language, "PC"));
    // The whole 100000-character name is kept, and the 100000-character line before the section
    // does not stop the section from being found.
    EXPECT_EQ(out.systemName.size(), 100000);
    EXPECT_EQ(out.display.dateFormat, 0);
    EXPECT_EQ(out.display.use24Hour, 0);
}

class SettingsFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Members start in declaration order, so dir exists before path is taken from it and settings
    // is built on path.
    QString path = dir.filePath("gwclient.ini");
    ConsoleSettings settings{path};
    // A variable table of three variables.
    VariableNames variables{
        [](const QString& n) {
            const QStringList names{"Input Voltage", "Output Load", "Battery Capacity"};
            return int(names.indexOf(n));
        },
        [](int v) {
            const QStringList names{"Input Voltage", "Output Load", "Battery Capacity"};
            // Maps an index back to its name, with an empty text outside 0 to 2.
            return v >= 0 && v < names.size() ? names[v] : QString();
        }};
};

TEST_F(SettingsFile, LastSystemAndPorts)
{
    settings.saveLastSystem("ups7", 4000);
    settings.saveLastSystem("ups8", 0);
    // The port lookup ignores case in the system name. Port 0 is both a saved value and the answer
    // for a system never saved.
    EXPECT_EQ(settings.connectPortOf("UPS7"), 4000);
    EXPECT_EQ(settings.connectPortOf("ups8"), 0);
    EXPECT_EQ(settings.connectPortOf("unknown"), 0);
    ApplicationSettings out;
    LanguageTable language;
    ASSERT_TRUE(settings.readApplicationSettings(out, language, "PC"));
    // Each save also makes that system the Application section's server name, so the later save
    // wins.
    EXPECT_EQ(out.systemName, "ups8");
}

TEST_F(SettingsFile, SummaryLayoutRoundTripAndDriverRule)
{
    SummaryLayout layout;
    layout.meters[0] = {0, true, 90, true, 150.7};
    layout.meters[2] = {2, false, 0, true, 100};
    layout.meters[3] = {17, true, -5, false, 0}; // not in the table: stored as no variable
    layout.textLines = {1, -1, 2, -1, -1, -1, 0};
    const DriverInfo driver{"SmartDrv", "2.1"};
    settings.saveSummaryLayout("ups1", driver, variables, layout);

    SummaryLayout read;
    // The call with true gives an empty layout when the driver differs, while the call with false
    // leaves the given layout untouched.
    settings.readSummaryLayout("ups1", driver, variables, true, read);
    SummaryLayout expected = layout;
    expected.meters[0].maximum = 150; // stored as a whole number
    expected.meters[3].variable = -1;
    EXPECT_EQ(read, expected);
    EXPECT_EQ(settings.driverOf("ups1").version, "2.1");

    // Another driver version: the stored layout does not apply, reset or not.
    SummaryLayout engineDefault;
    engineDefault.meters[1].variable = 1;
    SummaryLayout kept = engineDefault;
    settings.readSummaryLayout("ups1", {"SmartDrv", "2.2"}, variables, false, kept);
    EXPECT_EQ(kept, engineDefault);
    // The driver name is compared with case, so "smartdrv" does not match and the layout resets to
    // empty.
    settings.readSummaryLayout("ups1", {"smartdrv", "2.1"}, variables, true, kept);
    EXPECT_EQ(kept, SummaryLayout{});

    // The next save overwrites the layout and the driver.
    settings.saveSummaryLayout("ups1", {"SmartDrv", "2.2"}, variables, engineDefault);
    settings.readSummaryLayout("ups1", {"SmartDrv", "2.2"}, variables, true, read);
    EXPECT_EQ(read, engineDefault);
    // A meter whose minimum is unknown is written with an empty Meter1Min value, not with a
    // number.
    EXPECT_TRUE(readAll(path).contains("Meter1Min=\n"));
}

TEST_F(SettingsFile, UnknownVariableNamesAndBadBounds)
{
    writeFile(path, "[ups1]\nDriver Name=D\nDriver Version=1\nMeter1=Nonsense\nMeter1Min=abc\n"
                    "Meter1Max=\nText1=Output Load\n");
    SummaryLayout read;
    // An unknown variable name reads as -1, "abc" gives a known minimum of 0, an empty maximum
    // counts as unknown, and Text1 maps through the table to 1.
    settings.readSummaryLayout("ups1", {"D", "1"}, variables, true, read);
    EXPECT_EQ(read.meters[0].variable, -1);
    EXPECT_TRUE(read.meters[0].minimumKnown);
    EXPECT_EQ(read.meters[0].minimum, 0);
    EXPECT_FALSE(read.meters[0].maximumKnown);
    EXPECT_EQ(read.textLines[0], 1);
}

TEST_F(SettingsFile, MeterTypeDefaultsAndIsWrittenBack)
{
    // Reading the meter type with no file gives 1 and also writes that 1 into the file.
    EXPECT_EQ(settings.meterType(), 1);
    EXPECT_TRUE(readAll(path).contains("[Display]\nSummary=1"));
    settings.saveMeterType(3);
    EXPECT_EQ(settings.meterType(), 3);
    writeFile(path, "[Display]\nSummary=9\n");
    // A stored 9 reads as 1.
    EXPECT_EQ(settings.meterType(), 1);
}

TEST_F(SettingsFile, SystemList)
{
    settings.addSystem("alpha", "first");
    settings.addSystem("beta", "");
    settings.addSystem("alpha", "again");
    settings.addSystem("ALPHA", "case differs");
    // A name added again with the same case is skipped and keeps its first description, while
    // "ALPHA" counts as a new name.
    EXPECT_EQ(settings.systemNames(), QStringList({"alpha", "beta", "ALPHA"}));
    EXPECT_EQ(settings.systemDescription(0), "first");
    // The names passed in are offered after the stored list.
    EXPECT_EQ(settings.selectableSystems("gamma", "PC"),
              QStringList({"alpha", "beta", "ALPHA", "gamma", "PC"}));

    settings.saveSystemList({{"one", "d1", "4001"}, {"two", QString(600, 'x'), "123456789012"}});
    EXPECT_EQ(settings.systemNames(), QStringList({"one", "two"}));
    // The 600-character description is kept as its first 512 characters.
    EXPECT_EQ(settings.systemDescription(1).size(), 512);
    EXPECT_EQ(settings.connectPortOf("one"), 4001);
    // The port text is kept as its first ten digits, 1234567890.
    EXPECT_EQ(settings.connectPortOf("two"), 1234567890);
}

TEST_F(SettingsFile, DisplayOptionsWriteOnlyChanges)
{
    writeFile(dir.filePath("DE.lng"), "[x]\ny\n");
    LanguageTable language;
    language.setDirectory(dir.path() + "/");
    DisplaySettings current;
    DisplaySettings wanted = current;
    wanted.dateFormat = 4;
    // Only the changed key reaches the file. saveDisplayOptions also copies wanted into current,
    // so the next call sees only the threshold pop-up change.
    DisplayChanges changes = settings.saveDisplayOptions(current, wanted, language);
    EXPECT_FALSE(changes.languageChanged);
    EXPECT_TRUE(changes.pageNeedsRebuild);
    EXPECT_EQ(readAll(path), "[Application]\nDate Format=4\n");

    wanted.popupThresholdEvents = 1;
    changes = settings.saveDisplayOptions(current, wanted, language);
    // A change to threshold pop-ups alone needs no page rebuild, unlike a change to the date
    // format.
    EXPECT_FALSE(changes.pageNeedsRebuild);

    wanted.language = "IT"; // no such file: the old code stays, nothing written
    changes = settings.saveDisplayOptions(current, wanted, language);
    EXPECT_FALSE(changes.languageChanged);
    EXPECT_FALSE(readAll(path).contains("Language"));

    wanted.language = "DE";
    changes = settings.saveDisplayOptions(current, wanted, language);
    EXPECT_TRUE(changes.languageChanged);
    EXPECT_EQ(language.code(), "DE");
    EXPECT_EQ(current, wanted);
    EXPECT_TRUE(readAll(path).contains("Language=DE"));
}

TEST_F(SettingsFile, SystemListLandsWholeOrNotAtAll)
{
    settings.saveSystemList({{"one", "d1", "4001"}, {"two", "d2", "4002"}});
    const QByteArray before = readAll(path);
    // A name the file cannot hold in the middle of the list: nothing of the list changes.
    EXPECT_FALSE(
        settings.saveSystemList({{"three", "", "1"}, {"bad\nname", "", "2"}, {"four", "", "3"}}));
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(settings.systemNames(), QStringList({"one", "two"}));
}

// Captures the warnings of the settings' log category.
class SettingsLog {
public:
    // Keeps only warnings of the gw.shell.settings category. The handler is a plain function
    // pointer and cannot capture, so the lines live in a static list that is cleared here.
    SettingsLog()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                if (type == QtWarningMsg && QLatin1String(context.category) == "gw.shell.settings")
                    s_lines << text;
            });
    }
    // Puts back the handler that was there before, so later tests log as usual.
    ~SettingsLog() { qInstallMessageHandler(m_previous); }
    const QStringList& lines() const { return s_lines; }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

struct FailedSave {
    const char* name;
    std::function<bool(ConsoleSettings&)> save;
};

void PrintTo(const FailedSave& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsSaveFails : public SettingsFile, public ::testing::WithParamInterface<FailedSave> {};

// A full disk: every save fails, says so to its caller and in the log, and the file
// stays as it was.
TEST_P(SettingsSaveFails, ReportsAndLeavesTheFile)
{
    // The file is well over the 1024-byte limit, so any rewrite of the whole file goes past it,
    // while the unchanged bytes stay readable for the comparison.
    const QByteArray original = "[Application]\nServer Name=ups1\n[ups1]\nConnect Port=4000\n"
                                "[Display]\nSummary=0\n[System List]\nServer0=ups1\nDesc0=\n"
                                "[Other]\nKept=" +
                                QByteArray(2000, 'k') + "\n";
    writeFile(path, original);
    SettingsLog log;
    {
        // The limit lasts only for this block, so the file is read back without it.
        brokenfiles::FileSizeLimit fullDisk(1024);
        EXPECT_FALSE(GetParam().save(settings));
    }
    EXPECT_EQ(readAll(path), original);
    // Exactly one warning per failed save is expected, and it must name the file's path.
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.lines().front().contains(path));
}

INSTANTIATE_TEST_SUITE_P(
    EverySave, SettingsSaveFails,
    ::testing::Values(
        FailedSave{"LastSystem", [](ConsoleSettings& s) { return s.saveLastSystem("ups2", 1); }},
        FailedSave{"SummaryLayout",
                   [](ConsoleSettings& s) {
                       return s.saveSummaryLayout("ups1", {"D", "1"}, {}, SummaryLayout{});
                   }},
        FailedSave{"MeterType", [](ConsoleSettings& s) { return s.saveMeterType(2); }},
        FailedSave{"MeterTypeWrittenBack",
                   [](ConsoleSettings& s) {
                       // The file holds Summary=0, which reads as 1, and writing that back fails.
                       // The lambda returns false itself, because meterType reports no success.
                       EXPECT_EQ(s.meterType(), 1) << "the console goes on with the first page";
                       return false;
                   }},
        FailedSave{"AddSystem", [](ConsoleSettings& s) { return s.addSystem("ups2", "d"); }},
        FailedSave{
            "SelectableSystems",
            [](ConsoleSettings& s) {
                // ups1 comes from the file, and the given names are still offered although the
                // failed save keeps nothing.
                EXPECT_EQ(s.selectableSystems("gamma", "PC"), QStringList({"ups1", "gamma", "PC"}))
                    << "offered even when they cannot be kept";
                return false;
            }},
        FailedSave{"SystemList",
                   [](ConsoleSettings& s) {
                       return s.saveSystemList({{"ups2", "", "1"}});
                   }},
        FailedSave{"DisplayOptions",
                   [](ConsoleSettings& s) {
                       DisplaySettings current;
                       DisplaySettings wanted;
                       wanted.dateFormat = 3;
                       wanted.use24Hour = 0;
                       LanguageTable language;
                       const DisplayChanges changes =
                           s.saveDisplayOptions(current, wanted, language);
                       // current takes the wanted values even though the save fails, and the
                       // result reports the failure through its saved member.
                       EXPECT_EQ(current, wanted) << "the choice holds for this session";
                       EXPECT_TRUE(changes.pageNeedsRebuild);
                       return changes.saved;
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
