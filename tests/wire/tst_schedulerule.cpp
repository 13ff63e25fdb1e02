// The schedule messages' fields and the days an action falls on.
#include "wire/schedulerule.h"

#include <gtest/gtest.h>

namespace {

using wire::ScheduleFields;

// One row of the fallsOn table: a rule's start date and frequency, and the December 2026 day
// numbers it should match.
struct FallsCase {
    const char* name;
    QDate start;
    int frequency;
    QList<int> days; // the days of December 2026 it falls on
};

class FallsOn : public ::testing::TestWithParam<FallsCase> {};

TEST_P(FallsOn, DaysOfAMonth)
{
    QList<int> days;
    // Walks every day of December 2026 and collects the day numbers on which fallsOn reports the
    // action.
    for (QDate d(2026, 12, 1); d.month() == 12; d = d.addDays(1))
        if (wire::fallsOn(GetParam().start, GetParam().frequency, d))
            days << d.day();
    EXPECT_EQ(days, GetParam().days);
}

// December 2026 starts on a Tuesday and has five Tuesdays, Wednesdays and Thursdays.
INSTANTIATE_TEST_SUITE_P(
    December2026, FallsOn,
    ::testing::Values(
        FallsCase{"OneTime", QDate(2026, 12, 13), ScheduleFields::OneTime, {13}},
        FallsCase{"DailyFromBefore", QDate(2026, 1, 1), ScheduleFields::Daily,
                  [] {
                      // A daily rule that started before December falls on all 31 days.
                      QList<int> all;
                      for (int d = 1; d <= 31; ++d)
                          all << d;
                      return all;
                  }()},
        FallsCase{"DailyFromALaterMonth", QDate(2027, 1, 2), ScheduleFields::Daily, {}},
        FallsCase{"WeeklyTuesdayFromMidMonth",
                  QDate(2026, 12, 8),
                  ScheduleFields::Weekly,
                  {8, 15, 22, 29}},
        FallsCase{"MonthlySecondFriday", QDate(2026, 3, 13), ScheduleFields::Monthly, {11}},
        // 29 March 2026 is the fifth Sunday: "the last", the fourth of a month with four.
        FallsCase{"MonthlyLastSunday", QDate(2026, 3, 29), ScheduleFields::Monthly, {27}},
        FallsCase{
            "MonthlyLastTuesdayOnTheFifth", QDate(2026, 3, 31), ScheduleFields::Monthly, {29}},
        FallsCase{"UnknownFrequency", QDate(2026, 1, 1), 7, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScheduleFields, ReadAndWritten)
{
    // 29 February exists in 2028, a leap year; frequency 3 reads as Monthly, and text() must
    // rebuild exactly the input.
    const auto entry = ScheduleFields::parse("02/29/2028,23:59,3,Operating System Shutdown");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->date, QDate(2028, 2, 29));
    EXPECT_EQ(entry->time, QTime(23, 59));
    EXPECT_EQ(entry->frequency, ScheduleFields::Monthly);
    EXPECT_EQ(entry->text(), "02/29/2028,23:59,3,Operating System Shutdown");
    // Only the first three commas split fields, so the action keeps any commas of its own.
    EXPECT_EQ(ScheduleFields::parse("01/05/2027,00:00,0,A, with comma")->action, "A, with comma");
}

TEST(ScheduleFields, RefusedForms)
{
    // Each form is refused: empty text, 29 February 2027, month 13, a 1989 date, hour 24, minute
    // 60, frequency 7, an empty or missing action, an unpadded month and day, a time without a
    // colon and a letter in the month.
    for (const char* text :
         {"", "02/29/2027,10:00,0,Self Test", "13/01/2027,10:00,0,Self Test",
          "12/31/1989,10:00,0,Self Test", "01/01/2027,24:00,0,Self Test",
          "01/01/2027,10:60,0,Self Test", "01/01/2027,10:00,7,Self Test", "01/01/2027,10:00,0,",
          "01/01/2027,10:00,0", "1/1/2027,10:00,0,Self Test", "01/01/2027,1000,0,Self Test",
          "0a/01/2027,10:00,0,Self Test"})
        EXPECT_FALSE(ScheduleFields::parse(text)) << text;
}

} // namespace
