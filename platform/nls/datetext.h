#pragma once

#include "platform/nls/localetable.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace nls {

// Automation dates count days from 30 December 1899; the whole part is the day (towards
// zero for earlier dates) and the fraction the time of day. They cover 1 January 100 to
// 31 December 9999.
constexpr double kFirstAutomationDate = -657434.0;
constexpr double kLastAutomationDate = 2958465.0;

// The calendar day of an automation date; nothing outside the range or for NaN.
std::optional<QDate> dayOf(double automationDate);
double automationDateOf(QDate day);

// The date part of an automation date in the locale's short date pattern; nothing for a
// locale the table lacks or a date outside the range.
std::optional<QString> dateToText(double automationDate, Lcid lcid);

// Reads a date text in the locale: numbers in the order of its short date pattern (a
// leading number of three or four digits is a year), or a day and year around one of its
// month names; day names are passed over, a time after the date is checked and dropped.
// Years of one or two digits fall in 1930..2029, a missing year is this year. The whole
// day as an automation date; nothing when the text is no date of this locale (an unknown
// locale, an unknown word, a day the month lacks, a year outside 100..9999).
std::optional<double> textToDate(QStringView text, Lcid lcid);

// Texts longer than this are no dates.
constexpr qsizetype kMaxDateTextLength = 254;

} // namespace nls
