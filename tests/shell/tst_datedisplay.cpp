/*
 * Checks the date and time texts the shell shows and reads back. Dates travel either as compact
 * eight-digit year-month-day text or as QDate. They are shown in one of several numbered formats,
 * and shownToDate turns shown text back into a date or refuses it. Case tables cover each format,
 * out-of-range format numbers, short or long input, separators, calendar limits and leap years,
 * and a last test covers twelve- and twenty-four-hour clocks.
 */
#include "shell/datedisplay.h"

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

using namespace DateDisplay;

// One display case: compact text in, a format number, and the expected shown text.
struct ShowCase {
    const char* name;
    QString compact;
    int format;
    QString shown;
};

class CompactToShown : public ::testing::TestWithParam<ShowCase> {};

TEST_P(CompactToShown, Writes)
{
    EXPECT_EQ(compactToShown(GetParam().compact, GetParam().format), GetParam().shown);
}

// Even formats use slashes and odd ones dashes; 0 and 1 put the month first, 2 and 3 the day, 4
// and 5 the year. Format 6 spells the month and pads a one-digit day with a blank, so 7 shows as
// "March  7". Format 7 and any number outside 0 to 7 show as format 0. Text under eight characters
// comes back unchanged, and only the first eight characters of longer text are used.
INSTANTIATE_TEST_SUITE_P(
    Table, CompactToShown,
    ::testing::Values(ShowCase{"Format0", "20260307", 0, "03/07/2026"},
                      ShowCase{"Format1", "20260307", 1, "03-07-2026"},
                      ShowCase{"Format2", "20260307", 2, "07/03/2026"},
                      ShowCase{"Format3DayFirst", "20260307", 3, "07-03-2026"},
                      ShowCase{"Format4", "20260307", 4, "2026/03/07"},
                      ShowCase{"Format5", "20260307", 5, "2026-03-07"},
                      ShowCase{"MonthName", "20260307", 6, "March  7, 2026"},
                      ShowCase{"CompactShowsFormat0", "20260307", 7, "03/07/2026"},
                      ShowCase{"UnknownShowsFormat0", "20260307", 42, "03/07/2026"},
                      ShowCase{"NegativeShowsFormat0", "20260307", -3, "03/07/2026"},
                      ShowCase{"SevenCharactersUnchanged", "2026030", 3, "2026030"},
                      ShowCase{"LongerTextUsesFirstEight", "20260307123", 5, "2026-03-07"}),
    [](const ::testing::TestParamInfo<ShowCase>& info) { return std::string(info.param.name); });

TEST(DateToShown, CurrentAndCompactFormats)
{
    const QDate date(2001, 12, 31);
    // kCurrentFormat takes its format from the third argument, so 2 gives the day first with
    // slashes; kCompactFormat gives year, month and day with no separators.
    EXPECT_EQ(dateToShown(date, kCurrentFormat, 2), "31/12/2001");
    EXPECT_EQ(dateToShown(date, kCompactFormat, 2), "20011231");
    EXPECT_EQ(dateToShown(date, 4, 2), "2001/12/31");
}

struct ReadCase {
    const char* name;
    QString text;
    int format;
    QDate expected; // invalid: refused
};

class ShownToDate : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ShownToDate, Reads)
{
    // The third argument, 0, is the format used when a case asks for the current setting.
    const std::optional<QDate> read = shownToDate(GetParam().text, GetParam().format, 0);
    if (GetParam().expected.isValid()) {
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, GetParam().expected);
    } else {
        EXPECT_FALSE(read.has_value()) << read->toString().toStdString();
    }
}

// Reading is stricter than showing. The separator must match the format, so slashes fail in format
// 1 and dashes in format 4, while unpadded fields such as 2026/3/7 are accepted. Dates before 1
// January 1990 are refused, and so are impossible days, non-digits, a year too large to be a date
// and the month-name format, which can only be shown. The compact format needs all eight digits.
INSTANTIATE_TEST_SUITE_P(
    Table, ShownToDate,
    ::testing::Values(ReadCase{"Format0", "03/07/2026", 0, QDate(2026, 3, 7)},
                      ReadCase{"Format3", "07-03-2026", 3, QDate(2026, 3, 7)},
                      ReadCase{"Format4", "2026/3/7", 4, QDate(2026, 3, 7)},
                      ReadCase{"Compact", "20260307", 7, QDate(2026, 3, 7)},
                      ReadCase{"CurrentSetting", "03/07/2026", -1, QDate(2026, 3, 7)},
                      ReadCase{"SlashInOddFormat", "03/07/2026", 1, QDate()},
                      ReadCase{"DashInEvenFormat", "2026-03-07", 4, QDate()},
                      ReadCase{"NoSeparator", "03072026", 0, QDate()},
                      ReadCase{"MonthNameAlwaysFails", "March  7, 2026", 6, QDate()},
                      ReadCase{"Before1990", "12/31/1989", 0, QDate()},
                      ReadCase{"FirstDayOf1990", "01/01/1990", 0, QDate(1990, 1, 1)},
                      ReadCase{"Month13", "13/01/2000", 0, QDate()},
                      ReadCase{"Day0", "01/00/2000", 0, QDate()},
                      ReadCase{"April31", "04/31/2000", 0, QDate()},
                      ReadCase{"Leap1992", "02/29/1992", 0, QDate(1992, 2, 29)},
                      ReadCase{"Leap2000", "02/29/2000", 0, QDate(2000, 2, 29)},
                      ReadCase{"NotLeap2023", "02/29/2023", 0, QDate()},
                      ReadCase{"CenturyNotLeap2100", "02/29/2100", 0, QDate()},
                      ReadCase{"Garbage", "ab/cd/efgh", 0, QDate()},
                      ReadCase{"HugeNumber", "01/01/99999999999", 0, QDate()},
                      ReadCase{"CompactTooShort", "2026030", 7, QDate()},
                      ReadCase{"CompactNotDigits", "2026Mar7", 7, QDate()}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(DateDisplay, LeapDaysEveryYearFrom1990)
{
    // Between 1990 and 2099 every year divisible by four is a leap year, since 2000 is divisible
    // by 400; 2100, where the simple rule fails, has its own case above.
    for (int year = 1990; year <= 2099; ++year) {
        const bool leap = year % 4 == 0;
        EXPECT_EQ(shownToDate(QString::asprintf("02/29/%d", year), 0, 0).has_value(), leap) << year;
    }
}

TEST(TimeOfDay, TwelveAndTwentyFourHourClocks)
{
    // With the 24-hour flag, hours are padded to two digits. On the 12-hour clock, hour 0 shows as
    // 12 AM, hour 12 as 12 PM and hour 23 as 11 PM.
    EXPECT_EQ(timeOfDayToShown(QTime(13, 5, 9), true), "13:05:09");
    EXPECT_EQ(timeOfDayToShown(QTime(0, 30, 0), true), "00:30:00");
    EXPECT_EQ(timeOfDayToShown(QTime(12, 0, 0), false), "12:00:00 PM");
    EXPECT_EQ(timeOfDayToShown(QTime(12, 59, 59), false), "12:59:59 PM");
    EXPECT_EQ(timeOfDayToShown(QTime(0, 15, 0), false), "12:15:00 AM");
    EXPECT_EQ(timeOfDayToShown(QTime(11, 59, 59), false), "11:59:59 AM");
    EXPECT_EQ(timeOfDayToShown(QTime(23, 1, 2), false), "11:01:02 PM");
}

} // namespace
