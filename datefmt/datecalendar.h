#pragma once

#include <QString>

// The calendar rules of the date tokens, over automation dates (whole days count).
namespace datecalendar {

// Sunday = 1 .. Saturday = 7; day 2 (1 January 1900) is a Monday.
int weekdayOf(double date);
// Weeks begin on Sunday; week 1 holds the first of January. jan1 is that day's date.
int weekOfYear(double date, double jan1);
// 1 for the first of January.
int dayOfYear(double date, double jan1);
// A year below 100 gets the current century; four digits at least.
QString fourDigitYear(int year, int currentYear);
// The last two digits of a year above 9, else "0" and the digit.
QString twoDigitYear(int year);

} // namespace datecalendar
