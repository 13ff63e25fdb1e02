/*
 * Tests the pure row builders of EventRows and the icons of StateIcons. alarmRow turns an Alarm
 * and DisplaySettings into event and category texts, an image index and date and time strings.
 * alarmShown filters threshold crossings, and eventRow picks the text and image of an
 * EventDefinition from its state. The image index selects a resource id from a page's id list, and
 * those ids are drawn by StateIcons::images. alarmColumns and eventColumns split a width between
 * fixed columns and the text columns.
 */
#include "pages/eventrows.h"

#include "pages/stateicons.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A fixed received time, so the date and time texts can be compared exactly.
const QDateTime kReceived(QDate(2026, 5, 1), QTime(13, 5, 9));

Alarm crossing(float value, bool noNumber, const char* valueText = "12.345 V")
{
    // A threshold crossing: the fourth field 3 gives the "Crossed Threshold" category in the table
    // below, value feeds the number in brackets, and noNumber drops it.
    return Alarm{4, kReceived, "Input Voltage", 3, valueText, value, noNumber, 1};
}

struct RowCase {
    const char* name;
    Alarm alarm;
    const char* events;
    const char* category;
    int image;
};

class AlarmRowTexts : public ::testing::TestWithParam<RowCase> {};

TEST_P(AlarmRowTexts, EventsAndCategory)
{
    const EventRows::AlarmRow row = EventRows::alarmRow(GetParam().alarm, DisplaySettings{});
    EXPECT_EQ(row.events, QString::fromLatin1(GetParam().events));
    EXPECT_EQ(row.category, QString::fromLatin1(GetParam().category));
    EXPECT_EQ(row.image, GetParam().image);
}

INSTANTIATE_TEST_SUITE_P(
    Alarms, AlarmRowTexts,
    ::testing::Values(RowCase{"CrossingWithTwoDecimals", crossing(12.345f, false),
                              "Input Voltage = 12.345 V", "Crossed Threshold (12.35)", 4},
                      RowCase{"NegativeValue", crossing(-0.5f, false, "-0.5"),
                              "Input Voltage = -0.5", "Crossed Threshold (-0.50)", 4},
                      RowCase{"ListKindShowsNoNumber", crossing(2, true, "Discharging"),
                              "Input Voltage = Discharging", "Crossed Threshold", 4},
                      RowCase{"EventShowsItsCategory",
                              Alarm{1, kReceived, "Utility Power Failure", 2, {}, 0, false, 1},
                              "Utility Power Failure", "Power", 1},
                      RowCase{"UnknownCategoryAndColour",
                              Alarm{9, kReceived, "Odd", 7, {}, 0, false, 1}, "Odd", "", -1},
                      RowCase{"PercentTextsAsTheyStand", crossing(1, false, "%1 %s %n"),
                              "Input Voltage = %1 %s %n", "Crossed Threshold (1.00)", 4},
                      RowCase{"PercentEventText",
                              Alarm{3, kReceived, "50%% done %d %2", 0, {}, 0, false, 1},
                              "50%% done %d %2", "Information", 3}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST(AlarmRowTexts, TheValueIsRoundedAsTheFloatItIsKeptAs)
{
    // "12.385" read as a double lies just below the half and shows 12.38; the float the
    // alarm keeps lies above it.
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", 12.385);
    EXPECT_STREQ(text, "12.38");
    EXPECT_EQ(EventRows::alarmRow(crossing(12.385f, false), {}).category,
              "Crossed Threshold (12.39)");
    // The largest float is written out in full with two decimals, with no exponent, so the column
    // must fit long numbers.
    EXPECT_EQ(EventRows::alarmRow(crossing(3.4e38f, false), {}).category,
              "Crossed Threshold (339999995214436424907732413799364296704.00)");
}

TEST(AlarmRowTexts, DateAndTimeInTheDisplayFormats)
{
    const Alarm alarm = crossing(1, false);
    DisplaySettings display;
    // With default settings the date reads month/day/year and the time uses the 24-hour clock.
    EXPECT_EQ(EventRows::alarmRow(alarm, display).date, "05/01/2026");
    EXPECT_EQ(EventRows::alarmRow(alarm, display).time, "13:05:09");
    display.dateFormat = 5;
    display.use24Hour = 0;
    // dateFormat 5 gives year-month-day, and use24Hour 0 gives a 12-hour time with AM or PM.
    EXPECT_EQ(EventRows::alarmRow(alarm, display).date, "2026-05-01");
    EXPECT_EQ(EventRows::alarmRow(alarm, display).time, "01:05:09 PM");
}

TEST(AlarmRowTexts, OnlyCrossingsAreFiltered)
{
    // The flag hides crossings only: a category-1 alarm is shown even when it is false.
    EXPECT_TRUE(EventRows::alarmShown(crossing(1, false), true));
    EXPECT_FALSE(EventRows::alarmShown(crossing(1, false), false));
    EXPECT_TRUE(EventRows::alarmShown(Alarm{1, kReceived, "E", 1, {}, 0, false, 1}, false));
}

// Each state and colour against both image lists: the icon resource a row shows.
TEST(EventRowIcons, StatesAndColoursOnBothPages)
{
    const QList<int> variables = StateIcons::variablesPageIds();
    const QList<int> alarms = StateIcons::alarmsPageIds();
    // The two pages differ only for colour 3: resource 242, the blank icon, on the variables page
    // and 239 on the alarms page.
    const int expectedVariables[] = {242, 243, 244, 242, 241, 240};
    const int expectedAlarms[] = {242, 243, 244, 239, 241, 240};
    for (int colour = 0; colour < StateIcons::kColourCount; ++colour) {
        // With state 1 the row uses the first text and the first colour (colour). Setting state 0
        // switches to the second text and colour (5 − colour).
        EventDefinition event{"Set", "Cleared", 0, 1, colour, 5 - colour, 0, 1};
        EXPECT_EQ(variables[EventRows::eventRow(event).image], expectedVariables[colour]);
        EXPECT_EQ(EventRows::eventRow(event).events, "Set");
        event.state = 0;
        EXPECT_EQ(variables[EventRows::eventRow(event).image], expectedVariables[5 - colour]);
        EXPECT_EQ(EventRows::eventRow(event).events, "Cleared");
        // Any other state gives the blank icon and an empty text, while the category still reads
        // "Critical".
        event.state = 2;
        EXPECT_EQ(variables[EventRows::eventRow(event).image], 242) << "not known: blank";
        EXPECT_EQ(EventRows::eventRow(event).events, "");
        EXPECT_EQ(EventRows::eventRow(event).category, "Critical");

        const Alarm alarm{colour, kReceived, "Cleared", 1, {}, 0, false, 1};
        EXPECT_EQ(alarms[EventRows::alarmRow(alarm, {}).image], expectedAlarms[colour]);
    }
    // A colour past the list gives image -1 instead of an index.
    EXPECT_EQ(EventRows::eventRow(EventDefinition{"S", "C", 0, 0, 6, -1, 0, 1}).image, -1);
}

TEST(EventRowIcons, EveryIconIsDrawn)
{
    // The centre pixel at (8, 8) of each 16×16 icon is checked for its main colour, or for full
    // transparency in the blank one.
    const QList<QImage> icons = StateIcons::images({239, 240, 241, 242, 243, 244});
    ASSERT_EQ(icons.size(), 6);
    const QRgb centre[] = {icons[0].pixel(8, 8), icons[1].pixel(8, 8), icons[2].pixel(8, 8),
                           icons[3].pixel(8, 8), icons[4].pixel(8, 8), icons[5].pixel(8, 8)};
    for (const QImage& icon : icons)
        EXPECT_EQ(icon.size(), QSize(16, 16));
    EXPECT_GT(qGreen(centre[0]), 2 * qRed(centre[0])) << "green square";
    EXPECT_LT(qGray(centre[1]), 30) << "black square";
    EXPECT_GT(qBlue(centre[2]), 2 * qRed(centre[2])) << "blue square";
    EXPECT_EQ(qAlpha(centre[3]), 0) << "blank";
    EXPECT_GT(qRed(centre[4]), 3 * qGreen(centre[4])) << "red square";
    EXPECT_GT(qGreen(centre[5]), 2 * qBlue(centre[5])) << "yellow square";
    EXPECT_GT(qRed(centre[5]), 2 * qBlue(centre[5]));
}

struct ColumnCase {
    int width;
    int alarmEvents, alarmCategory, eventEvents, eventCategory;
};

class ColumnWidths : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnWidths, SixTenthsTruncatedAndTheRest)
{
    // The alarm text columns share what is left after 160 fixed pixels, and the event columns what
    // is left after 20. For 501 wide: int(0.6·341) = 204 and 137 for the alarm columns,
    // int(0.6·481) = 288 and 193 for the event columns. At 160 wide the alarm text columns get
    // nothing.
    const ColumnCase& c = GetParam();
    const EventRows::AlarmColumns alarms = EventRows::alarmColumns(c.width);
    EXPECT_EQ(alarms.events, c.alarmEvents);
    EXPECT_EQ(alarms.category, c.alarmCategory);
    EXPECT_EQ(alarms.icon + alarms.date + alarms.time + alarms.events + alarms.category, c.width);
    const EventRows::EventColumns events = EventRows::eventColumns(c.width);
    EXPECT_EQ(events.events, c.eventEvents);
    EXPECT_EQ(events.category, c.eventCategory);
}

TEST(ColumnWidths, DateAndTimeGrowOnlyForTextsThatNeedMore)
{
    // Date and time never go below 70, so texts of 60 and 50 leave the default split: 600 − 160 =
    // 440, and events get 264.
    const EventRows::AlarmColumns narrow = EventRows::alarmColumns(600, 60, 50);
    EXPECT_EQ(narrow.date, 70);
    EXPECT_EQ(narrow.time, 70);
    EXPECT_EQ(narrow.events, 264);
    // Wider texts widen their columns: 20 + 90 + 100 takes 210, leaving 390, of which events get
    // int(0.6·390) = 234.
    const EventRows::AlarmColumns wide = EventRows::alarmColumns(600, 90, 100);
    EXPECT_EQ(wide.date, 90);
    EXPECT_EQ(wide.time, 100);
    EXPECT_EQ(wide.events, int(0.6 * (600 - 210)));
    EXPECT_EQ(wide.category, 600 - 210 - wide.events);
}

INSTANTIATE_TEST_SUITE_P(Widths, ColumnWidths,
                         ::testing::Values(ColumnCase{600, 264, 176, 348, 232},
                                           ColumnCase{501, 204, 137, 288, 193},
                                           ColumnCase{160, 0, 0, 84, 56}));

} // namespace
