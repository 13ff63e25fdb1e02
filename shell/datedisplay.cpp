/*
 * Converts dates between the compact eight-digit form, QDate and the operator's display formats,
 * and prints times of day. All printing goes through shown(), which picks the month-name, compact
 * or numeric layout. Reading splits the typed text at the format's separator with number() and
 * lets accepted() reject out-of-range or impossible dates.
 */
#include "shell/datedisplay.h"

#include "platform/system/decimal.h"
#include "shell/languagetable.h"

namespace DateDisplay {

namespace {

const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};

QString format0to5(int format, int year, int month, int day)
{
    // Even formats use "/" and odd ones "-", so 0, 2 and 4 differ from 1, 3 and 5 only in the
    // separator.
    const char separator = format % 2 == 0 ? '/' : '-';
    int a = month, b = day, c = year;
    if (format == 2 || format == 3)
        std::swap(a, b);
    // Year-first formats print year, month and day directly; the swapped a and b serve only the
    // month-first and day-first layouts.
    if (format == 4 || format == 5)
        return QString::asprintf("%04d%c%02d%c%02d", year, separator, month, separator, day);
    return QString::asprintf("%02d%c%02d%c%04d", a, separator, b, separator, c);
}

QString shown(int format, int year, int month, int day)
{
    if (format == kMonthNameFormat) {
        // A month outside 1 to 12, as from a malformed compact text, gives an empty name instead
        // of an index past the table.
        const QString name = month >= 1 && month <= 12 ? Translate(kMonths[month - 1]) : QString();
        return QString::asprintf("%s %2d, %4d", qUtf8Printable(name), day, year);
    }
    if (format == kCompactFormat)
        return QString::asprintf("%04d%02d%02d", year, month, day);
    // Any number outside 0 to 5 here, including -1, falls back to format 0.
    return format0to5(format >= 0 && format <= 5 ? format : 0, year, month, day);
}

// Reads a decimal number as far as it goes; advances past it.
std::optional<int> number(const QString& text, int& at)
{
    while (at < text.size() && text[at] == QLatin1Char(' '))
        ++at;
    const int start = at;
    if (at < text.size() && (text[at] == QLatin1Char('-') || text[at] == QLatin1Char('+')))
        ++at;
    // The sign counts toward the nine-character limit, which keeps the value within int range; a
    // longer number is read only in part.
    while (at < text.size() && text[at].isDigit() && at - start < 9)
        ++at;
    bool ok = false;
    const int value = text.mid(start, at - start).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<QDate> accepted(int year, int month, int day)
{
    if (year < 1990 || year > 9999 || month < 1 || month > 12 || day < 1)
        return std::nullopt;
    const QDate date(year, month, day);
    // QDate refuses days the month lacks, so 2027-02-29 gives nothing while 2028-02-29 passes.
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace

QString compactToShown(const QString& compact, int format)
{
    if (compact.size() < 8)
        return compact;
    const int year = platform::leadingInt(compact.mid(0, 4));
    const int month = platform::leadingInt(compact.mid(4, 2));
    const int day = platform::leadingInt(compact.mid(6, 2));
    // Format 7 is redirected to format 0 here, so "20260315" asked for in format 7 gives
    // "03/15/2026".
    return shown(format == kCompactFormat ? 0 : format, year, month, day);
}

QString dateToShown(const QDate& date, int format, int currentFormat)
{
    return shown(format == kCurrentFormat ? currentFormat : format, date.year(), date.month(),
                 date.day());
}

std::optional<QDate> shownToDate(const QString& text, int format, int currentFormat)
{
    if (format == kCurrentFormat)
        format = currentFormat;
    if (format == kCompactFormat) {
        if (text.size() < 8)
            return std::nullopt;
        // Each field must parse completely, so "2026AB15" fails on the month; characters after the
        // eighth are ignored.
        bool y = false, m = false, d = false;
        const int year = text.mid(0, 4).toInt(&y);
        const int month = text.mid(4, 2).toInt(&m);
        const int day = text.mid(6, 2).toInt(&d);
        return y && m && d ? accepted(year, month, day) : std::nullopt;
    }
    if (format < 0 || format > 5)
        return std::nullopt;
    const QChar separator = QLatin1Char(format % 2 == 0 ? '/' : '-');
    int at = 0;
    int values[3] = {};
    // Each number after the first must follow exactly the separator. For example, "03/15/2026" in
    // format 0 yields 3, 15 and 2026, while "03-15-2026" in that format gives nothing.
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != separator)
                return std::nullopt;
            ++at;
        }
        const std::optional<int> v = number(text, at);
        if (!v)
            return std::nullopt;
        values[i] = *v;
    }
    // values holds the fields in typed order, and each case reorders them to year, month, day;
    // format 2 reads "15/03/2026" as day 15 of March.
    switch (format) {
    case 0:
    case 1:
        return accepted(values[2], values[0], values[1]);
    case 2:
    case 3:
        return accepted(values[2], values[1], values[0]);
    default:
        return accepted(values[0], values[1], values[2]);
    }
}

QString timeOfDayToShown(const QTime& time, bool use24Hour)
{
    if (use24Hour)
        return time.toString(QStringLiteral("HH:mm:ss"));
    // Midnight and noon both show as 12: hour 0 gives "12:…" with AM and hour 12 gives "12:…" with
    // PM.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const QString clock = QString::asprintf("%02d:%02d:%02d", hour12, time.minute(), time.second());
    return clock + QLatin1Char(' ') + Translate(time.hour() >= 12 ? "PM" : "AM");
}

} // namespace DateDisplay
