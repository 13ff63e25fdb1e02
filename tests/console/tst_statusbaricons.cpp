/*
 * Checks the pure functions behind the console's status bar: which battery image a capacity or
 * battery state maps to under a set of ranges, which icons and shutdown text statusBarView shows
 * for a set of facts, and what tooltip each icon index gives. Each table case changes one base set
 * of facts, from registeredFacts, and compares the icon list, the shutdown flag and the text.
 * Translated tooltips use a ScopedLanguage, and a separate case covers cutting a tooltip to its
 * length limit.
 */
#include "console/statusbaricons.h"
#include "tests/console/testlanguage.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

// The ranges of an engine that turned them around: OK up to 20, low 20..50, weak above.
const BatteryRanges kTurnedRanges{-100, 20, 20, 50, 50, 200};

// batteryState is either a capacity in percent or one of the UpsStatus battery constants. An icon
// of -1 means no battery image.
struct BatteryCase {
    const char* name;
    int batteryState;
    BatteryRanges ranges;
    int icon;
};

class BatteryIcon : public ::testing::TestWithParam<BatteryCase> {};

TEST_P(BatteryIcon, FromStateAndRanges)
{
    EXPECT_EQ(batteryIcon(GetParam().batteryState, GetParam().ranges), GetParam().icon);
}

// The expected numbers fit a quarter base plus a range offset. The bases are 6 for above 75, 9 for
// above 50, 12 for above 25 and 15 for 25 or below; the offsets are 0 in the OK range, 1 in the
// weak range and 2 in the low range. For example, 60 in the default low range gives 9 + 2 = 11.
INSTANTIATE_TEST_SUITE_P(
    Table, BatteryIcon,
    ::testing::Values(
        BatteryCase{"StateOk", UpsStatus::kBatteryOk, {}, 6},
        BatteryCase{"StateWeak", UpsStatus::kBatteryWeak, {}, 16},
        BatteryCase{"StateLow", UpsStatus::kBatteryLow, {}, 17}, BatteryCase{"Full80", 80, {}, 6},
        BatteryCase{"LowRange60", 60, {}, 11}, BatteryCase{"WeakRange20", 20, {}, 16},
        BatteryCase{"OkLowBoundIncluded70", 70, {}, 9}, BatteryCase{"JustBelowOk69", 69, {}, 11},
        BatteryCase{"LowLowBoundIncluded30", 30, {}, 14}, BatteryCase{"JustBelowLow29", 29, {}, 13},
        BatteryCase{"Exactly75IsThreeQuarters", 75, {}, 9}, BatteryCase{"Above75IsFull", 76, {}, 6},
        BatteryCase{"Exactly50IsHalf", 50, {}, 14}, BatteryCase{"Exactly25IsQuarter", 25, {}, 16},
        BatteryCase{"Zero", 0, {}, 16}, BatteryCase{"FullHundred", 100, {}, 6},
        BatteryCase{"NegativeCapacityInWeakRange", -50, {}, 16},
        BatteryCase{"AboveAllRanges", 250, {}, -1},
        BatteryCase{"TurnedOkRange", 10, kTurnedRanges, 15},
        BatteryCase{"TurnedOkWinsOnSharedBound", 20, kTurnedRanges, 15},
        BatteryCase{"TurnedLowRange", 40, kTurnedRanges, 14},
        BatteryCase{"TurnedWeakRange", 60, kTurnedRanges, 10},
        BatteryCase{"TurnedWeakFull", 90, kTurnedRanges, 7}),
    [](const ::testing::TestParamInfo<BatteryCase>& info) { return std::string(info.param.name); });

TEST(BatteryRangeOffset, OkThenLowThenWeak)
{
    const BatteryRanges ranges{};
    EXPECT_EQ(batteryRangeOffset(70, ranges), StatusIcon::kOkRange);
    // Ranges are compared as doubles, so 69.5 is already in the low range and 70 is the lowest
    // value that is still OK.
    EXPECT_EQ(batteryRangeOffset(69.5, ranges), StatusIcon::kLowRange);
    EXPECT_EQ(batteryRangeOffset(29.5, ranges), StatusIcon::kWeakRange);
    // Below the lowest weak bound, there is no range at all.
    EXPECT_EQ(batteryRangeOffset(-100.5, ranges), -1);
}

// With these facts the view shows logged out (1), on utility (5) and an 80% battery in the OK
// range (6).
StatusBarFacts registeredFacts()
{
    StatusBarFacts facts;
    facts.communicationLost = false;
    facts.registered = true;
    facts.loginEnabled = true;
    facts.loggedIn = false;
    facts.batteryState = 80;
    facts.systemName = QStringLiteral("ups1");
    return facts;
}

struct ViewCase {
    const char* name;
    std::function<void(StatusBarFacts&)> change;
    QList<int> icons;
    bool shutdownShown;
};

class StatusBarViewTable : public ::testing::TestWithParam<ViewCase> {};

TEST_P(StatusBarViewTable, Icons)
{
    StatusBarFacts facts = registeredFacts();
    GetParam().change(facts);
    const StatusBarView view = statusBarView(facts);
    EXPECT_EQ(view.icons, GetParam().icons);
    EXPECT_EQ(view.shutdownShown, GetParam().shutdownShown);
    // The text is empty exactly when the shutdown item is hidden.
    EXPECT_EQ(view.shutdownText.isEmpty(), !GetParam().shutdownShown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StatusBarViewTable,
    ::testing::Values(
        ViewCase{"LoggedOutOnUtility", [](StatusBarFacts&) {}, {1, 5, 6}, false},
        ViewCase{"LoggedIn", [](StatusBarFacts& f) { f.loggedIn = true; }, {2, 5, 6}, false},
        ViewCase{
            "NoLoginSecurity", [](StatusBarFacts& f) { f.loginEnabled = false; }, {5, 6}, false},
        ViewCase{"OnBatteryHalfInLowRange",
                 [](StatusBarFacts& f) {
                     f.onBattery = true;
                     f.batteryState = 60;
                 },
                 {1, 4, 11},
                 false},
        ViewCase{"NewAlarms", [](StatusBarFacts& f) { f.newAlarms = true; }, {1, 5, 6, 18}, false},
        ViewCase{"ShutdownPending",
                 [](StatusBarFacts& f) {
                     f.newAlarms = true;
                     f.shutdownText = "00:45";
                 },
                 {1, 5, 6, 18, 19},
                 true},
        ViewCase{"UpsLostHidesPowerBatteryAndAlarms",
                 [](StatusBarFacts& f) {
                     // Losing the UPS replaces the power and battery icons with 3 and hides the
                     // alarm icon, but the shutdown icon and text stay.
                     f.upsCommunicationLost = true;
                     f.onBattery = true;
                     f.newAlarms = true;
                     f.shutdownText = "00:45";
                 },
                 {1, 3, 19},
                 true},
        ViewCase{"CapacityOutsideAllRangesHasNoBatteryIcon",
                 [](StatusBarFacts& f) { f.batteryState = 300; },
                 {1, 5},
                 false},
        ViewCase{"LinkLostShowsOnlyServerLost",
                 [](StatusBarFacts& f) {
                     // A lost link shows only icon 0, whatever the other facts are, while
                     // shutdownShown still follows shutdownText.
                     f.communicationLost = true;
                     f.loggedIn = true;
                     f.newAlarms = true;
                     f.onBattery = true;
                 },
                 {0},
                 false},
        ViewCase{"LinkLostKeepsTheShutdownTextBeside",
                 [](StatusBarFacts& f) {
                     f.communicationLost = true;
                     f.shutdownText = "00:45";
                 },
                 {0},
                 true},
        ViewCase{"NotRegisteredShowsServerLost",
                 [](StatusBarFacts& f) {
                     f.registered = false;
                     f.newAlarms = true;
                 },
                 {0},
                 false}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

TEST(StatusBarView, ShutdownTextNamesTheSystem)
{
    StatusBarFacts facts = registeredFacts();
    facts.shutdownText = QStringLiteral("2 min 10 s");
    // The system name, the "shutdown in: " text with its trailing space, and a space before the
    // time give the two spaces in the expected string.
    EXPECT_EQ(statusBarView(facts).shutdownText, "ups1 shutdown in:  2 min 10 s");
    // A shutdown text of "NA" gives empty tooltips for both shutdown icons.
    facts.shutdownText = QStringLiteral("NA");
    EXPECT_EQ(statusTooltip(StatusIcon::kShutdownText, facts), "");
    EXPECT_EQ(statusTooltip(StatusIcon::kShutdown, facts), "");
}

struct TooltipCase {
    const char* name;
    int index;
    int batteryState;
    QString english;
};

class StatusTooltip : public ::testing::TestWithParam<TooltipCase> {};

TEST_P(StatusTooltip, English)
{
    StatusBarFacts facts = registeredFacts();
    facts.batteryState = GetParam().batteryState;
    EXPECT_EQ(statusTooltip(GetParam().index, facts), GetParam().english);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StatusTooltip,
    ::testing::Values(TooltipCase{"ServerLost", 0, 80, "Server communication lost"},
                      TooltipCase{"LoggedOut", 1, 80, "Logged out"},
                      TooltipCase{"LoggedIn", 2, 80, "Logged in"},
                      TooltipCase{"UpsLost", 3, 80, "UPS communication lost"},
                      TooltipCase{"OnBattery", 4, 80, "UPS is on battery"},
                      TooltipCase{"OnUtility", 5, 80, "UPS is on utility power"},
                      TooltipCase{"Capacity", 6, 80, "80%"},
                      TooltipCase{"CapacityOnAnyBatteryImage", 17, 7, "7%"},
                      TooltipCase{"StateOk", 6, UpsStatus::kBatteryOk, "Battery is OK"},
                      TooltipCase{"StateWeak", 16, UpsStatus::kBatteryWeak, "Battery is weak"},
                      TooltipCase{"StateLow", 17, UpsStatus::kBatteryLow, "Battery is low"},
                      TooltipCase{"NewAlarms", 18, 80, "There are new alarms"},
                      TooltipCase{"Unknown", 21, 80, ""}, TooltipCase{"Negative", -1, 80, ""}),
    [](const ::testing::TestParamInfo<TooltipCase>& info) { return std::string(info.param.name); });

TEST(StatusTooltip, TranslatedTexts)
{
    // The translation of "shutdown in: " has no trailing space, so the translated tooltip has a
    // single space before the time. The "%d%%" entry is a printf-style format whose translation
    // puts a space before the percent sign.
    ScopedLanguage german("[Logged in]\nAngemeldet\n[shutdown in: ]\nAbschaltung in:\n"
                          "[%d%%]\n%d %%\n");
    ASSERT_TRUE(german.loaded());
    StatusBarFacts facts = registeredFacts();
    facts.shutdownText = QStringLiteral("00:30");
    EXPECT_EQ(statusTooltip(StatusIcon::kLoggedIn, facts), "Angemeldet");
    EXPECT_EQ(statusTooltip(StatusIcon::kShutdownText, facts), "ups1 Abschaltung in: 00:30");
    EXPECT_EQ(statusTooltip(StatusIcon::kFirstBattery, facts), "80 %");
}

TEST(StatusTooltip, CutToTheTooltipLimit)
{
    StatusBarFacts facts = registeredFacts();
    facts.systemName = QString(200, QLatin1Char('s'));
    facts.shutdownText = QStringLiteral("00:30");
    const QString text = statusTooltip(StatusIcon::kShutdown, facts);
    // The 200-character name is cut to exactly the limit.
    EXPECT_EQ(text.size(), kStatusTooltipMaxChars);
    EXPECT_EQ(text, QString(kStatusTooltipMaxChars, QLatin1Char('s')));

    // A character outside the basic plane is never cut in half.
    facts.systemName = QString(kStatusTooltipMaxChars - 1, QLatin1Char('s')) +
                       QString::fromUtf8("\xF0\x9F\x94\x8B");
    const QString cut = statusTooltip(StatusIcon::kShutdown, facts);
    EXPECT_EQ(cut.size(), kStatusTooltipMaxChars - 1);
    EXPECT_FALSE(cut.back().isHighSurrogate());
}

TEST(StatusBarFacts, TakenFromSessionAndStatus)
{
    UpsStatus status;
    status.onBattery = 1;
    status.batteryState = 42;
    status.newAlarmIndicator = 1;
    status.shutdownText = QStringLiteral("01:00");
    // Traced through the tables above, these arguments give logged in (2), on battery (4), and 42%
    // in the default low range, which is 12 + 2 = 14. New alarms add 18 and the shutdown text adds
    // 19.
    const StatusBarFacts facts = statusBarFacts(false, 1, 1, 1, status, {}, "host");
    EXPECT_EQ(statusBarView(facts).icons, (QList<int>{2, 4, 14, 18, 19}));
    EXPECT_EQ(statusBarView(facts).shutdownText, "host shutdown in:  01:00");
}

} // namespace
