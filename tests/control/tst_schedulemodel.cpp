// The schedule as the Schedule Command dialog holds it, and Add Command's rules.
#include "control/schedulemodel.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

TEST(ScheduleList, AddsOnceAndIgnoresWhatItCannotRead)
{
    ScheduleList list;
    // The fields are date, time, frequency and action. add() returns whether the entry was new.
    EXPECT_TRUE(list.add("12/24/2026,22:15,1,Test Alarm"));
    EXPECT_FALSE(list.add("12/24/2026,22:15,1,Test Alarm")) << "a duplicate 701";
    // A different frequency makes a different entry.
    EXPECT_TRUE(list.add("12/24/2026,22:15,2,Test Alarm"));
    // Each bad text fails on one field: empty text, 30 February, hour 25, frequency 7, no time,
    // and no date.
    for (const char* bad :
         {"", "02/30/2026,10:00,0,Self Test", "12/24/2026,25:00,0,Self Test",
          "12/24/2026,10:00,7,Self Test", "12/24/2026,,0,Self Test", ",10:00,0,Self Test"})
        EXPECT_FALSE(list.add(bad)) << bad;
    ASSERT_EQ(list.entries().size(), 2);
    // Entries get distinct identifiers even when only their frequency differs.
    EXPECT_NE(list.entries()[0].identifier, list.entries()[1].identifier);
    EXPECT_EQ(list.entries()[1].wireFields(), "12/24/2026,22:15,2,Test Alarm");
    // remove() needs every field to match, and frequency 3 matches nothing.
    EXPECT_FALSE(list.remove("12/24/2026,22:15,3,Test Alarm"));
    EXPECT_TRUE(list.remove("12/24/2026,22:15,1,Test Alarm"));
    ASSERT_EQ(list.entries().size(), 1);
    EXPECT_EQ(list.entries()[0].frequency, 2);
}

TEST(ScheduleList, LookAlikeEntriesKeepTheirOwnIdentifiers)
{
    ScheduleList list;
    list.add("12/01/2026,08:00,1,Self Test");
    list.add("12/08/2026,08:00,1,Self Test"); // the same row on a later day
    // On the 9th both daily entries apply. Passing true asks for 24-hour times.
    const QList<ScheduleRow> rows = list.rowsOn(QDate(2026, 12, 9), true, 0);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].action, rows[1].action);
    EXPECT_EQ(rows[0].frequency, rows[1].frequency);
    // The two rows differ only by identifier, and find() by identifier returns the later entry.
    ASSERT_NE(list.find(rows[1].identifier), nullptr);
    EXPECT_EQ(list.find(rows[1].identifier)->dateText(), "12/08/2026")
        << "Delete finds the entry of the row, not the first that looks like it";
}

TEST(ScheduleList, DayMarks)
{
    ScheduleList list;
    // Frequency 3 repeats on each month's last Sunday, which in the month checked is the 27th.
    list.add("03/29/2026,01:00,3,Operating System Shutdown"); // the last Sunday
    // The 8th is a Tuesday, so this weekly entry marks the 8th, 15th, 22nd and 29th.
    list.add("12/08/2026,10:00,2,Self Test");                 // Tuesdays from the 8th
    // A daily entry that starts in the next year marks nothing in this month.
    list.add("01/02/2027,10:00,1,Test Alarm");                // starts later
    const QList<int> marks = list.dayMarks(2026, 12);
    // There is one mark per day of the month, indexed from 0, and zero for an unmarked day.
    ASSERT_EQ(marks.size(), 31);
    QList<int> marked;
    for (int d = 0; d < 31; ++d)
        if (marks[d])
            marked << d + 1;
    EXPECT_EQ(marked, QList<int>({8, 15, 22, 27, 29}));
    // The Operating System Shutdown day gets its own mark, and other marked days get kOtherMark.
    EXPECT_EQ(marks[26], ScheduleList::kOsShutdownMark);
    EXPECT_EQ(marks[7], ScheduleList::kOtherMark);
}

TEST(ScheduleList, RowsOrderedByTimeWithTheirTexts)
{
    ScheduleList list;
    // The 13th is a Sunday, so the one-time, daily and weekly entries apply, but the last-Sunday
    // monthly one does not.
    list.add("12/13/2026,13:05,0,Self Test");
    list.add("12/01/2026,11:00,1,Test Alarm");
    list.add("12/13/2026,00:30,2,Runtime Calibration");
    list.add("03/29/2026,09:00,3,Operating System Shutdown");
    // false gives 12-hour times, and format 2 writes the one-time date day first.
    const QList<ScheduleRow> twelve = list.rowsOn(QDate(2026, 12, 13), false, 2);
    ASSERT_EQ(twelve.size(), 3);
    QStringList times;
    for (const ScheduleRow& row : twelve)
        times << row.time;
    // Sorting the 12-hour texts would put 01:05 PM first; the rows instead follow 00:30, 11:00 and
    // 13:05.
    EXPECT_EQ(times, QStringList({"12:30 AM", "11:00 AM", "01:05 PM"}))
        << "by time of day, not by the text of the 12-hour form";
    EXPECT_EQ(twelve[0].frequency, "Weekly (Sunday)");
    EXPECT_EQ(twelve[1].frequency, "Daily");
    EXPECT_EQ(twelve[2].frequency, "One-Time (13/12/2026)");
    // On the 27th, the last Sunday, the monthly entry joins the daily and weekly ones and falls
    // between 00:30 and 11:00.
    const QList<ScheduleRow> last = list.rowsOn(QDate(2026, 12, 27), true, 0);
    ASSERT_EQ(last.size(), 3);
    EXPECT_EQ(last[1].time, "09:00");
    EXPECT_EQ(last[1].frequency, "Monthly  (Last Sunday)");
}

// A choice from the Add Command dialog, the request it should produce, and the refusal text, which
// is empty when the request is made.
struct AddCase {
    const char* name;
    AddCommandChoice choice;
    QByteArray request;
    QString refusal;
};

class AddCommand : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddCommand, Request)
{
    // Now is 10:30:20 on the fixed today for every case.
    const QDateTime now(QDate(2026, 12, 13), QTime(10, 30, 20));
    const AddCommandOutcome outcome = addCommandRequest(GetParam().choice, now);
    EXPECT_EQ(outcome.request, GetParam().request);
    EXPECT_EQ(outcome.refusal, GetParam().refusal);
}

// Builds the choice in field order, with Self Test as the default action.
AddCommandChoice choice(QDate date, int frequency, int hour, int minute, bool use24, bool pm,
                        const char* action = "Self Test")
{
    return {date, frequency, hour, minute, use24, pm, QString::fromLatin1(action)};
}

const QDate kToday(2026, 12, 13);

// 12 AM becomes hour 00, 12 PM stays 12 and 1 PM becomes 13. In 24-hour mode, hour 99 and minute
// 75 are cut to 23 and 59. A one-time entry is refused only before the current minute: 10:29 fails
// and 10:30 passes, though 20 seconds of it have gone. Other frequencies may start in the past,
// and an empty action is refused.
INSTANTIATE_TEST_SUITE_P(
    Choices, AddCommand,
    ::testing::Values(
        AddCase{"TwelveAm",
                choice(kToday.addDays(1), 0, 12, 5, false, false),
                "702,12/14/2026,00:05,0,Self Test",
                {}},
        AddCase{"TwelvePm",
                choice(kToday, 0, 12, 5, false, true),
                "702,12/13/2026,12:05,0,Self Test",
                {}},
        AddCase{
            "OnePm", choice(kToday, 1, 1, 0, false, true), "702,12/13/2026,13:00,1,Self Test", {}},
        AddCase{"TwentyFourHour",
                choice(kToday, 3, 23, 59, true, false),
                "702,12/13/2026,23:59,3,Self Test",
                {}},
        AddCase{"ClampedFields",
                choice(kToday, 1, 99, 75, true, false),
                "702,12/13/2026,23:59,1,Self Test",
                {}},
        AddCase{"OneTimeInThePast",
                choice(kToday, 0, 10, 29, true, false),
                {},
                "One-time actions can not be scheduled in the past"},
        AddCase{"OneTimeThisMinute",
                choice(kToday, 0, 10, 30, true, false),
                "702,12/13/2026,10:30,0,Self Test",
                {}},
        AddCase{"DailyInThePast",
                choice(kToday.addDays(-3), 1, 8, 0, true, false),
                "702,12/10/2026,08:00,1,Self Test",
                {}},
        AddCase{"NoAction", choice(kToday, 1, 8, 0, true, false, ""), {}, "Invalid action"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StepTimeField, WrapsAndReadsTheLastTwoCharacters)
{
    // Steps wrap inside the given range. 12 + 1 under 1..12 gives 01, 01 - 1 gives 12, and 59 + 1
    // under 0..59 gives 00.
    EXPECT_EQ(stepTimeField("12", 1, 1, 12), "01");
    EXPECT_EQ(stepTimeField("01", -1, 1, 12), "12");
    EXPECT_EQ(stepTimeField("59", 1, 0, 59), "00");
    EXPECT_EQ(stepTimeField("x", 1, 0, 23), "01") << "unreadable counts as the lowest";
    // Only the last two characters are read: 1230 is taken as 30, and 30 - 1 is 29.
    EXPECT_EQ(stepTimeField("1230", -1, 0, 59), "29");
    // 77 lies above 0..59 and yields 01, the same result as an unreadable field.
    EXPECT_EQ(stepTimeField("77", 1, 0, 59), "01");
}

} // namespace
