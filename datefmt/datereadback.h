#pragma once

#include "datefmt/datepattern.h"

#include <QStringList>
#include <QStringView>

#include <optional>

struct DayMonthYear {
    int day = 0;
    int month = 0;
    int year = 0; // as written: a two-digit year stays below 100
};

// Reads the day, month and year back from a date text by the tokens of the short date
// pattern: each token takes the next run of digits or of letters (other characters are
// passed over). d and dd give the day, m and mm the month, yy and yyyy the year; mmm and
// mmmm give the month whose abbreviated or full name equals the run; other tokens pass
// their run by. Nothing when a run does not fit its token or a part is missing.
std::optional<DayMonthYear> readDateBack(QStringView text, const DatePattern& shortDate,
                                         const QStringList& monthNames,
                                         const QStringList& abbrevMonthNames);
