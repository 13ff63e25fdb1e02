#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

// Dates travel as compact dates (eight digits YYYYMMDD); the operator sees and types
// them in the date display format:
//   0 MM/DD/YYYY  1 MM-DD-YYYY  2 DD/MM/YYYY  3 DD-MM-YYYY  4 YYYY/MM/DD  5 YYYY-MM-DD
//   6 "January  5, 2026" (month names translated)  7 compact
namespace DateDisplay {

constexpr int kCurrentFormat = -1;
constexpr int kMonthNameFormat = 6;
constexpr int kCompactFormat = 7;

// A text shorter than eight characters comes back as it is; format 7 and unknown
// formats give the form of format 0.
QString compactToShown(const QString& compact, int format);

// Format -1 stands for currentFormat; 7 gives the compact form, unknown formats format 0.
QString dateToShown(const QDate& date, int format, int currentFormat);

// Reads a typed date; nothing for the month-name format, a missing separator, a year
// before 1990 (or past 9999), or a day the month does not have. Leap years follow the
// calendar.
std::optional<QDate> shownToDate(const QString& text, int format, int currentFormat);

// "13:05:09", or "01:05:09 PM" on the 12-hour clock.
QString timeOfDayToShown(const QTime& time, bool use24Hour);

} // namespace DateDisplay
