#include "datefmt/datecalendar.h"

#include <cmath>

namespace datecalendar {

namespace {
long long wholeDays(double date)
{
    return static_cast<long long>(std::trunc(date));
}
} // namespace

int weekdayOf(double date)
{
    return int(((wholeDays(date) - 1) % 7 + 7) % 7) + 1;
}

int weekOfYear(double date, double jan1)
{
    const int fromSunday = weekdayOf(jan1) - 1;
    const long long daysOfFirstWeek = fromSunday == 0 ? 0 : 7 - fromSunday;
    const long long sinceJan1 = wholeDays(date) - wholeDays(jan1);
    if (sinceJan1 + 1 <= daysOfFirstWeek)
        return 1;
    return int((daysOfFirstWeek > 0 ? 1 : 0) + (sinceJan1 - daysOfFirstWeek) / 7 + 1);
}

int dayOfYear(double date, double jan1)
{
    return int(wholeDays(date) - wholeDays(jan1) + 1);
}

QString fourDigitYear(int year, int currentYear)
{
    if (year < 100)
        year += currentYear / 100 * 100;
    return QString::number(year).rightJustified(4, QLatin1Char('0'));
}

QString twoDigitYear(int year)
{
    return QString::number(year % 100).rightJustified(2, QLatin1Char('0'));
}

} // namespace datecalendar
