// The month calendar: dates as texts, limits, day styles, captions and its signals.
#include "shell/kbcalmonth.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(KBCalMonth, DatesLimitsAndTheShownMonth)
{
    CKBCalMonth calendar;
    EXPECT_EQ(calendar.selectedDate(), QDate::currentDate()) << "it opens on today";
    // Dates are given as month-first text; an invalid one, such as month 13, leaves the previous
    // limit in place.
    calendar.setLowestDate("01/01/1990");
    calendar.setHighestDate("12/31/2037");
    calendar.setHighestDate("13/45/2037"); // not a date: ignored
    EXPECT_EQ(calendar.maximumDate(), QDate(2037, 12, 31));
    QSignalSpy changed(&calendar, &CKBCalMonth::shownMonthChanged);
    calendar.showDate("02/01/2028");
    // Showing February 2028 moves the calendar off the current month, so the signal fires once.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(calendar.shownMonth(), 2);
    EXPECT_EQ(calendar.shownYear(), 2028);
    // 2028 is a leap year, so February has 29 days.
    EXPECT_EQ(calendar.daysInShownMonth(), 29);
    // Weekdays count from Sunday as 1, which makes Tuesday 3.
    EXPECT_EQ(calendar.dayWeekday(1), 3) << "1 February 2028 is a Tuesday";
    calendar.setSelectedDate(QDate(2028, 2, 29));
    EXPECT_EQ(calendar.selectedDateText(), "02/29/2028");
}

TEST(KBCalMonth, DayStylesBelongToTheShownMonth)
{
    CKBCalMonth calendar;
    calendar.showDate("03/01/2026");
    calendar.addStyle("Style1");
    // Style pictures are addressed by position, 0 being the first style added.
    calendar.setStylePicture(0, QImage(16, 16, QImage::Format_ARGB32));
    EXPECT_EQ(calendar.styleCount(), 1);
    calendar.setDayStyle(31, "Style1");
    // March has 31 days, so day 32 is ignored.
    calendar.setDayStyle(32, "Style1"); // no such day
    EXPECT_EQ(calendar.dayStyle(31), "Style1");
    EXPECT_EQ(calendar.dayStyle(32), "");
    calendar.showDate("04/01/2026");
    EXPECT_EQ(calendar.dayStyle(31), "") << "another month starts unmarked";
    calendar.removeAllStyles();
    EXPECT_EQ(calendar.styleCount(), 0);
}

TEST(KBCalMonth, CaptionsAreOurs)
{
    CKBCalMonth calendar;
    // The weekday label shows only the first three letters of the caption, so Sonntag appears as
    // Son.
    calendar.setWeekdayCaption(1, "Sonntag");
    calendar.setMonthCaption(calendar.shownMonth(), "Mondmonat");
    QStringList labels;
    for (const QLabel* label : calendar.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("Son"));
    const auto* button = calendar.findChild<QToolButton*>("qt_calendar_monthbutton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Mondmonat");
}

} // namespace
