// The rules of a web update that need no server: versions, paths, the list files,
// what the dialog lists, dependencies, the texts and the schedule.
#include "tests/webupdate/updatetree.h"
#include "webupdate/updatecatalog.h"
#include "webupdate/updatetexts.h"
#include "webupdate/versionnumber.h"
#include "webupdate/webupdatesettings.h"

#include <gtest/gtest.h>

namespace {

using gwtest::UpdateTree;

TEST(VersionNumber, ComparesAsPairsOfNumbers)
{
    // Parts compare as numbers, so a two-digit minor part is higher than a one-digit one. A
    // missing minor part equals .0. Text, an empty string, or a part too large for its number all
    // parse to the default VersionNumber.
    EXPECT_LT(VersionNumber::parse("11.9"), VersionNumber::parse("11.10"));
    EXPECT_LT(VersionNumber::parse("9.99"), VersionNumber::parse("10.0"));
    EXPECT_EQ(VersionNumber::parse("11"), VersionNumber::parse("11.0"));
    EXPECT_EQ(VersionNumber::parse("beta"), VersionNumber{});
    EXPECT_EQ(VersionNumber::parse(""), VersionNumber{});
    EXPECT_EQ(VersionNumber::parse("99999999999.1"), VersionNumber{}) << "no overflow";
}

TEST(UpdatePlaces, FoldersAndBaseUrl)
{
    // programDir gains a trailing slash. root is its parent, and driverDir is the drivers folder
    // beside the program folder.
    const UpdatePlaces places = UpdatePlaces::fromProgramDir("/opt/gw/console", QUrl());
    EXPECT_EQ(places.programDir, "/opt/gw/console/");
    EXPECT_EQ(places.root, "/opt/gw/");
    EXPECT_EQ(places.driverDir, "/opt/gw/drivers/");

    // baseUrlFrom trims the text and adds a trailing slash. Only http, https and file schemes give
    // a URL; empty text, other schemes and text without a scheme give none.
    EXPECT_EQ(UpdatePlaces::baseUrlFrom("http://h:8/up"), QUrl("http://h:8/up/"));
    EXPECT_EQ(UpdatePlaces::baseUrlFrom(" https://h/up/ "), QUrl("https://h/up/"));
    EXPECT_EQ(UpdatePlaces::baseUrlFrom("file:///srv/up"), QUrl("file:///srv/up/"));
    EXPECT_FALSE(UpdatePlaces::baseUrlFrom(""));
    EXPECT_FALSE(UpdatePlaces::baseUrlFrom("ftp://h/up"));
    EXPECT_FALSE(UpdatePlaces::baseUrlFrom("no scheme"));

    UpdatePlaces site = places;
    site.baseUrl = QUrl("http://h/up/");
    // urlOf turns backslashes into slashes and percent-encodes the space and the '#', so both stay
    // part of the path.
    EXPECT_EQ(site.urlOf("drivers\\a b.drv"), QUrl("http://h/up/drivers/a%20b.drv"));
    EXPECT_EQ(site.urlOf("setup/x#1"), QUrl("http://h/up/setup/x%231"));
}

TEST(PathInside, RefusesPathsThatLeaveTheFolder)
{
    // pathInside joins the folder and a relative path, with or without the folder's trailing
    // slash. It turns backslashes into slashes and drops "." parts. It refuses empty, absolute and
    // drive-letter paths, any path that climbs out or ends on the folder itself, and a trailing
    // slash.
    EXPECT_EQ(pathInside("/r/", "console/gwclient"), "/r/console/gwclient");
    EXPECT_EQ(pathInside("/r", "console\\gwclient"), "/r/console/gwclient");
    EXPECT_EQ(pathInside("/r/", "./a/./b"), "/r/a/b");
    for (const char* bad : {"", "/etc/passwd", "../x", "a/../../x", "a/..", "..", "c:/x", "a/"})
        EXPECT_FALSE(pathInside("/r/", bad)) << bad;
    // isBareFileName accepts only a single name with no separator of either kind, and not "." or
    // "..".
    EXPECT_TRUE(isBareFileName("setup.run"));
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/x"})
        EXPECT_FALSE(isBareFileName(bad)) << bad;
}

TEST(ListFiles, TheFirstLineMustNameTheList)
{
    // Only the name line is removed. Inner CRLF endings are kept as they are, and a final newline
    // is added when the text lacks one.
    EXPECT_EQ(UpdateLists::withoutNameLine("driver.ini\n[A]\nVersion=1\n", "driver.ini"),
              QByteArray("[A]\nVersion=1\n"));
    EXPECT_EQ(UpdateLists::withoutNameLine("driver.ini\r\n[A]\r\nB=1", "driver.ini"),
              QByteArray("[A]\r\nB=1\n"));
    // A name line with nothing after it gives an empty array, which is still a result, unlike the
    // refusals below.
    EXPECT_EQ(UpdateLists::withoutNameLine("driver.ini", "driver.ini"), QByteArray());
    EXPECT_FALSE(UpdateLists::withoutNameLine("component.ini\n[A]\n", "driver.ini"));
    EXPECT_FALSE(UpdateLists::withoutNameLine("<html>\n", "driver.ini"));
    EXPECT_FALSE(UpdateLists::withoutNameLine("", "driver.ini"));
}

// An installation with list files next to the program, as a check leaves them.
class Catalog : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tree.isValid()); }
    // Writes both list files beside the program. The driver list defaults to empty.
    void lists(const QByteArray& components, const QByteArray& drivers = {})
    {
        ASSERT_TRUE(UpdateTree::write(tree.programDir() + "/component.ini", components));
        ASSERT_TRUE(UpdateTree::write(tree.programDir() + "/driver.ini", drivers));
    }
    // The catalog reads the lists for language EN. The base URL is not fetched here.
    UpdateCatalog catalog() const { return UpdateCatalog(tree.places("http://h/"), "EN"); }
    // Pairs each listed component with its installed version text, as name=installed.
    QStringList componentNames() const
    {
        QStringList names;
        const UpdateCatalog listed = catalog();
        for (const ComponentEntry& entry : listed.components())
            names << entry.name + "=" + entry.installed;
        return names;
    }
    UpdateTree tree;
};

TEST_F(Catalog, ListsComponentsWhoseInstalledVersionDiffersAsText)
{
    UpdateTree::write(tree.root("console/same"), UpdateTree::program("11.0"));
    UpdateTree::write(tree.root("console/older"), UpdateTree::program("10.5"));
    UpdateTree::write(tree.root("console/unmarked"), "no version here");
    lists("[Same]\nFile=console/same\nVersion=11.0\n"
          "[Older]\nFile=console/older\nVersion=11.0\nENShortDescription=Better.\n"
          "[Unmarked]\nFile=console/unmarked\nVersion=1.0\n"
          "[Missing]\nFile=console/missing\nVersion=1.0\n"
          "[Written]\nFile=console/same\nVersion=11.00\n"
          "[Outside]\nFile=../../etc/passwd\nVersion=0\n");
    // A path outside the installation reads as no version ("0"), as offered.
    EXPECT_EQ(componentNames(),
              QStringList({"Older=10.5", "Unmarked=0", "Missing=0", "Written=11.0"}));
    EXPECT_EQ(catalog().components()[0].description, "Better.");
}

TEST_F(Catalog, BadListsAreBounded)
{
    // A section that differs only in case from an earlier one is ignored. A 600-character Size
    // value is cut to kValueLimit.
    QByteArray list = "[First]\nFile=a\nVersion=1.0\nSize=" + QByteArray(600, 's') +
                      "\n[first]\nFile=b\nVersion=2.0\n";
    // 20000 characters of section names: the ones beyond are not read.
    for (int i = 0; i < 2000; ++i)
        list += "[Component number " + QByteArray::number(i) + "]\nVersion=1\n";
    lists(list);
    const QList<ComponentEntry> components = catalog().components();
    ASSERT_FALSE(components.isEmpty());
    EXPECT_EQ(components[0].name, "First");
    EXPECT_EQ(components[0].file, "a") << "the first of duplicate sections wins";
    EXPECT_EQ(components[0].size.size(), UpdateLists::kValueLimit);
    // The count starts at 1 and adds each name plus one separator. That total must stay within
    // kSectionNameBudget, while more than 900 sections are still read.
    int characters = 1;
    for (const ComponentEntry& entry : components)
        characters += int(entry.name.size()) + 1;
    EXPECT_LE(characters, UpdateLists::kSectionNameBudget);
    EXPECT_GT(components.size(), 900);
}

TEST_F(Catalog, DriversNotInstalledHaveAnEmptyCurrentVersion)
{
    // An installed driver is the .drv file named after its section, and its version comes from the
    // UPS section. A driver whose installed version equals the listed one is not offered. Sections
    // with no installed file, including the one that would climb out, show an empty installed
    // version. Installed .drv files that no section names are reported as obsolete.
    UpdateTree::write(tree.root("drivers/Same.drv"), "[UPS]\nVersion=1.2\n");
    UpdateTree::write(tree.root("drivers/Old.drv"), "[UPS]\nVersion=1.1\n");
    UpdateTree::write(tree.root("drivers/Gone.drv"), "[UPS]\nVersion=0.9\n");
    UpdateTree::write(tree.root("drivers/Also Gone.drv"), "[UPS]\nVersion=0.9\n");
    lists("", "[Same]\nVersion=1.2\n[Old]\nModel=M1\nVersion=1.2\n[New]\nVersion=1.0\n"
              "[../Evil]\nVersion=6.6\n");
    const UpdateCatalog drivers = catalog();
    QStringList rows;
    for (const DriverEntry& entry : drivers.drivers())
        rows << entry.section + "=" + entry.installed;
    EXPECT_EQ(rows, QStringList({"Old=1.1", "New=", "../Evil="}));
    EXPECT_EQ(drivers.obsoleteDrivers(), QStringList({"Also Gone.drv", "Gone.drv"}));
}

TEST_F(Catalog, DependenciesCheckAndUncheck)
{
    UpdateTree::write(tree.root("console/app"), UpdateTree::program("1.0"));
    UpdateTree::write(tree.root("console/lib"), UpdateTree::program("2.9"));
    UpdateTree::write(tree.root("console/tool"), UpdateTree::program("3.0"));
    // Dependencies are read as name,version pairs with spaces trimmed. An unknown name, the
    // component's own name and a trailing name without a version add nothing. Names match without
    // case, since the plugin's lowercase entry finds App.
    lists("[App]\nFile=console/app\nVersion=2.0\n"
          "Dependencies=Lib,2.10, Tool ,3.0,Unknown,1.0,App,9.0,Odd\n"
          "[Lib]\nFile=console/lib\nVersion=2.10\n"
          "[Tool]\nFile=console/tool\nVersion=3.1\n"
          "[Plugin]\nFile=console/plugin\nVersion=1.0\nDependencies=app,1.5\n");
    const UpdateCatalog rules = catalog();
    // Lib 2.9 is below the 2.10 App needs; Tool 3.0 already meets 3.0.
    EXPECT_EQ(rules.checkedWith(0), QList<int>({1}));
    // Plugin needs App 1.5, above the installed 1.0.
    EXPECT_EQ(rules.uncheckedWith(0), QList<int>({3}));
    // App needs Lib above its installed 2.9.
    EXPECT_EQ(rules.uncheckedWith(1), QList<int>({0}));
    // Nothing needs Tool above its installed version, so unchecking it unchecks nothing. An index
    // beyond the list gives an empty result.
    EXPECT_EQ(rules.uncheckedWith(2), QList<int>());
    EXPECT_EQ(rules.checkedWith(7), QList<int>());
}

TEST(ListFiles, TheSizeOfAnEntryIsTheLimitOfItsDownload)
{
    // KB and KiB both mean 1024, units ignore case, and spaces are trimmed. A fraction is rounded
    // up: 0.1 KB is 102.4 and gives 103. 1.5 MB gives 1536 KiB. A size above the maximum is
    // capped. Empty text, leading words, an unknown unit, a negative number, a comma decimal, or a
    // number that overflows falls back to the default.
    const struct {
        const char* size;
        qint64 limit;
    } cases[] = {
        {"6060", 6060},
        {"6 KB", 6 * 1024},
        {" 7kb ", 7 * 1024},
        {"1.5 MB", 1536 * 1024},
        {"0.1 KB", 103},
        {"2 KiB", 2048},
        {"12 bytes", 12},
        {"3 GB", UpdateLists::kMaxDownloadBytes},
        {"", UpdateLists::kDefaultDownloadBytes},
        {"about 7 KB", UpdateLists::kDefaultDownloadBytes},
        {"7 TB", UpdateLists::kDefaultDownloadBytes},
        {"-1", UpdateLists::kDefaultDownloadBytes},
        {"1,5 MB", UpdateLists::kDefaultDownloadBytes},
        {"99999999999999999999", UpdateLists::kDefaultDownloadBytes},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateLists::downloadLimit(QString::fromLatin1(c.size)), c.limit) << c.size;
}

TEST(UpdateTexts, ObsoleteDriversAndFailures)
{
    // The verb and pronoun follow the count, names are joined with ", ", and two spaces separate
    // the sentences.
    EXPECT_EQ(UpdateTexts::obsoleteQuestion({"A.drv"}),
              "A.drv is obsolete.  Do you wish to delete it?");
    EXPECT_EQ(UpdateTexts::obsoleteQuestion({"A.drv", "B.drv"}),
              "A.drv, B.drv are obsolete.  Do you wish to delete them?");
    EXPECT_EQ(UpdateTexts::removeFailed("A.drv"), "Removing A.drv failed.");
    EXPECT_EQ(UpdateTexts::downloadFailed("Console"), "Console failed to download properly.");
}

TEST(UpdateTexts, ClosingMessage)
{
    // Empty lists give an empty text. Each updated name gets its own line. The "must" part appears
    // only when there is something to run or restart, and each of those lists is joined with ", "
    // on one line. A "%1" in a name passes through unchanged.
    EXPECT_EQ(UpdateTexts::closingMessage({}, {}, {}), "");
    EXPECT_EQ(UpdateTexts::closingMessage({"SmartOnline"}, {}, {}),
              "You have chosen to update:\nSmartOnline\n");
    EXPECT_EQ(UpdateTexts::closingMessage({"Console", "Gauge", "SmartOnline"}, {"gwsetup"},
                                          {"Gauge", "%1 Tool"}),
              "You have chosen to update:\nConsole\nGauge\nSmartOnline\n"
              "To apply these updates, you must:\nrun gwsetup\nrestart Gauge, %1 Tool\n");
    EXPECT_EQ(UpdateTexts::closingMessage({}, {"a", "b"}, {}),
              "To apply these updates, you must:\nrun a, b\n");
}

struct DueCase {
    const char* name;
    int frequency;
    // The last check as stored text, month/day/year, or "Never".
    const char* lastCheck;
    QDateTime now;
    bool due;
};

class CheckDue : public testing::TestWithParam<DueCase> {};

TEST_P(CheckDue, FollowsTheFrequency)
{
    // With the schedule enabled, only the frequency and the stored date decide.
    WebUpdateSchedule schedule;
    schedule.enabled = true;
    schedule.frequency = GetParam().frequency;
    schedule.lastCheckDate = GetParam().lastCheck;
    EXPECT_EQ(schedule.isDue(GetParam().now), GetParam().due);
}

// Builds a local date and time, at noon unless a time is given.
QDateTime at(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// Weekly is due only once more than seven days have passed since midnight of the stored day: the
// exact moment is not due, one second later is, across a year end too. Monthly and quarterly fall
// due on the same day of the month one or three months on. A month after the last day of a month
// is not due on the shorter month's last day, only on the day after it. Frequency 0 behaves as
// quarterly. "Never", text that is not ten characters long, or ten characters that are no date are
// due at once.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckDue,
    testing::Values(DueCase{"WeeklyJustBefore", 1, "03/10/2026", at(2026, 3, 17, 0, 0, 0), false},
                    DueCase{"WeeklyJustAfter", 1, "03/10/2026", at(2026, 3, 17, 0, 0, 1), true},
                    DueCase{"WeeklyAcrossTheYear", 1, "12/28/2025", at(2026, 1, 4, 0, 0, 1), true},
                    DueCase{"MonthlyDayBefore", 2, "12/15/2025", at(2026, 1, 14), false},
                    DueCase{"MonthlyIntoNextYear", 2, "12/15/2025", at(2026, 1, 15), true},
                    DueCase{"MonthlySameYearEarlier", 2, "03/31/2026", at(2026, 4, 30), false},
                    DueCase{"MonthlyLaterMonth", 2, "03/31/2026", at(2026, 5, 1), true},
                    DueCase{"QuarterlyBefore", 3, "11/20/2025", at(2026, 2, 19), false},
                    DueCase{"QuarterlyOnTheDay", 3, "11/20/2025", at(2026, 2, 20), true},
                    DueCase{"NoFrequencyCountsAsQuarterly", 0, "01/10/2026", at(2026, 4, 9), false},
                    DueCase{"NeverIsDueAtOnce", 2, "Never", at(2026, 1, 1), true},
                    DueCase{"NotTenCharacters", 1, "1/5/2026", at(2026, 1, 6), true},
                    DueCase{"TenCharactersNoDate", 1, "ab/cd/efgh", at(2026, 1, 6), true}),
    [](const testing::TestParamInfo<DueCase>& info) { return std::string(info.param.name); });

TEST(WebUpdateSettings, KeysOfTheSettingsFile)
{
    UpdateTree tree;
    const QString path = tree.root("ini/gwclient.ini");
    // "yes" does not read as enabled, and an empty last check date reads as "Never".
    UpdateTree::write(path, "[WebUpdate]\nCheck Enabled=yes\nCheck Frequency=2\n"
                            "Last Check Date=\nBase URL=http://h/up\n");
    WebUpdateSettings settings(path);
    EXPECT_EQ(settings.read(), (WebUpdateSchedule{false, 2, "Never"}));
    EXPECT_EQ(settings.baseUrl(), "http://h/up");
    // saveSchedule writes enabled and frequency but not the date passed with them. The date is
    // saved only through saveLastCheckDate, in dateText's month/day/year form, and enabled is
    // written as 1.
    ASSERT_TRUE(settings.saveSchedule({true, 1, "ignored"}));
    ASSERT_TRUE(settings.saveLastCheckDate(WebUpdateSchedule::dateText(QDate(2026, 2, 3))));
    EXPECT_EQ(settings.read(), (WebUpdateSchedule{true, 1, "02/03/2026"}));
    EXPECT_TRUE(UpdateTree::read(path).contains("Check Enabled=1\n"));
}

TEST(WebUpdateSettings, AReadOnlyFileIsReadAndNeverWritten)
{
    UpdateTree tree;
    const QString path = tree.root("ini/gwclient.ini");
    const QByteArray shipped = "[WebUpdate]\nCheck Enabled=1\nCheck Frequency=1\n"
                               "Last Check Date=03/01/2026\nBase URL=http://h/up\n";
    UpdateTree::write(path, shipped);
    // The second argument makes the settings read-only. Values are still read, but both saves
    // report failure and the file stays byte-identical.
    WebUpdateSettings settings(path, true);
    EXPECT_EQ(settings.read(), (WebUpdateSchedule{true, 1, "03/01/2026"}));
    EXPECT_EQ(settings.baseUrl(), "http://h/up");
    EXPECT_FALSE(settings.saveSchedule({false, 2, "ignored"}));
    EXPECT_FALSE(settings.saveLastCheckDate("03/08/2026"));
    EXPECT_EQ(UpdateTree::read(path), shipped);
}

} // namespace
