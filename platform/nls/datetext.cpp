/*
 * Converts between automation dates and the date texts of a locale from the locale table. Output
 * walks the locale's short date pattern run by run and fills the d, M and y runs from the calendar
 * day. Input drops a trailing time of day, splits the rest into numbers and month or day names,
 * puts the numbers in the order the pattern gives d, M and y, and checks that the day exists. Both
 * directions count whole days from one fixed day zero, so the time of day is lost.
 */
#include "platform/nls/datetext.h"

#include <QRegularExpression>

#include <cmath>
#include <vector>

namespace nls {

namespace {

// Day 0 of the scale: 1.0 is 31 December 1899 and -1.0 is 29 December 1899.
const QDate kDayZero(1899, 12, 30);

enum class Order { MonthDayYear, DayMonthYear, YearMonthDay };

// The year comes first only when the first y is before both d and M; otherwise whichever of M and
// d comes first leads. "dd.MM.yyyy" has d at 0 and M at 3, so it is day-month-year; "M/d/yyyy" is
// month-day-year.
Order orderOf(const QString& shortDate)
{
    const qsizetype d = shortDate.indexOf(QLatin1Char('d'));
    const qsizetype m = shortDate.indexOf(QLatin1Char('M'));
    const qsizetype y = shortDate.indexOf(QLatin1Char('y'));
    if (y < m && y < d)
        return Order::YearMonthDay;
    return m < d ? Order::MonthDayYear : Order::DayMonthYear;
}

// Pads with zeros on the left but never cuts a longer number: 7 at width 2 is "07", and 2024 at
// width 2 stays "2024".
QString padded(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// One or two letters give the number, padded to two digits when there are two; three letters give
// the abbreviated name and more give the full name. For y, one or two letters give the last two
// digits and more give the year padded to four, so 2024 with "yy" is "24". A name missing from the
// list comes out empty through value().
QString renderRun(QChar letter, qsizetype count, QDate day, const LocaleInfo& info)
{
    const int weekdayIndex = day.dayOfWeek() - 1; // Monday first, as the table
    switch (letter.unicode()) {
    case 'd':
        if (count <= 2)
            return padded(day.day(), int(count));
        return count == 3 ? info.abbrevDayNames.value(weekdayIndex)
                          : info.dayNames.value(weekdayIndex);
    case 'M':
        if (count <= 2)
            return padded(day.month(), int(count));
        return count == 3 ? info.abbrevMonthNames.value(day.month() - 1)
                          : info.monthNames.value(day.month() - 1);
    default: // 'y'
        if (count <= 2)
            return padded(day.year() % 100, int(count));
        return padded(day.year(), 4);
    }
}

// Quoted text is copied as it stands, a doubled quote gives one quote mark, and an unclosed quote
// makes the rest of the pattern literal. For "M/d/yyyy" and 5 March 2024, the runs M, /, d, / and
// yyyy give "3/5/2024".
QString renderPattern(const QString& pattern, QDate day, const LocaleInfo& info)
{
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype close = pattern.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += close == i + 1 ? QStringLiteral("'") : pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y'))
            out += renderRun(c, run, day, info);
        else
            out += pattern.mid(i, run);
        i += run;
    }
    return out;
}

// A time after the date: hours, minutes, optional seconds and AM/PM.
bool isTimeOfDay(QStringView text)
{
    static const QRegularExpression time(
        QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*([AaPp][Mm])?\s*$)"));
    const QRegularExpressionMatch m = time.match(text.toString());
    if (!m.hasMatch())
        return false;
    // With AM or PM the hour may be at most 12, otherwise at most 23, and missing seconds read as
    // 0. So "9:05 pm" and "23:59:59" pass, while "13:00 PM" and "24:00" fail.
    const int limit = m.capturedView(4).isEmpty() ? 23 : 12;
    return m.capturedView(1).toInt() <= limit && m.capturedView(2).toInt() < 60 &&
           m.capturedView(3).toInt() < 60;
}

bool matchesName(QStringView word, QStringView name)
{
    // Abbreviated names may end in a dot, and a word never holds one because the dot is a
    // separator. An empty name never matches.
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return !name.isEmpty() && word.compare(name, Qt::CaseInsensitive) == 0;
}

bool matchesAnyName(QStringView word, const QStringList& names)
{
    for (const QString& name : names)
        if (matchesName(word, name))
            return true;
    return false;
}

int monthOfName(QStringView word, const LocaleInfo& info)
{
    for (int i = 0; i < 12; ++i)
        if (matchesName(word, info.monthNames.value(i)) ||
            matchesName(word, info.abbrevMonthNames.value(i)))
            return i + 1;
    return 0;
}

bool isSeparator(QChar c, const LocaleInfo& info)
{
    static const QString kSeparators = QStringLiteral(",./-\u5E74\u6708\u65E5"); // and 年月日
    return c.isSpace() || kSeparators.contains(c) || info.dateSeparator.contains(c);
}

// What a date text holds: its numbers in order and the month one of its words names.
struct DateFields {
    std::vector<QStringView> numbers;
    int namedMonth = 0;
};

// A number has at most four digits and there are at most three numbers. The first month name sets
// the month and a second one rejects the text. Day names are skipped, and any other word or
// character rejects the text. "Tuesday, 5 March 2024" gives the numbers 5 and 2024 and month 3.
std::optional<DateFields> fieldsOf(QStringView text, const LocaleInfo& info)
{
    DateFields fields;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (isSeparator(c, info)) {
            ++i;
            continue;
        }
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digit && !c.isLetter())
            return std::nullopt;
        qsizetype end = i + 1;
        // A run stays in the class it started in, so "12Mar2024" gives 12, Mar and 2024.
        while (end < text.size() && !isSeparator(text[end], info) &&
               (digit ? text[end].isDigit() : text[end].isLetter()))
            ++end;
        const QStringView run = text.mid(i, end - i);
        if (digit) {
            if (run.size() > 4 || fields.numbers.size() == 3)
                return std::nullopt;
            fields.numbers.push_back(run);
        } else if (const int month = monthOfName(run, info)) {
            if (fields.namedMonth)
                return std::nullopt;
            fields.namedMonth = month;
        } else if (!matchesAnyName(run, info.dayNames) &&
                   !matchesAnyName(run, info.abbrevDayNames)) {
            return std::nullopt;
        }
        i = end;
    }
    return fields;
}

// One or two digits go in a window: below 30 gives 20xx and the rest give 19xx, so "29" is 2029
// and "30" is 1930. Longer runs must be at least 100, so "0099" is refused.
std::optional<int> yearOf(QStringView digits)
{
    const int value = digits.toInt();
    if (digits.size() <= 2)
        return value < 30 ? 2000 + value : 1900 + value;
    if (value < 100)
        return std::nullopt;
    return value;
}

// Separates a year from a day beside a month name: "24" is a day, while "32" and "2024" are years.
bool isYearLike(QStringView digits)
{
    return digits.size() >= 3 || digits.toInt() > 31;
}

std::optional<QDate> dayFromFields(const DateFields& f, Order order)
{
    const auto& n = f.numbers;
    QStringView day, month, year;
    if (f.namedMonth) {
        if (n.size() == 1) {
            day = n[0];
        } else if (n.size() == 2) {
            // "5 March 2024" and "2024 March 5" both give 5 March 2024.
            const bool yearFirst = isYearLike(n[0]);
            year = yearFirst ? n[0] : n[1];
            day = yearFirst ? n[1] : n[0];
        } else {
            return std::nullopt;
        }
    } else if (n.size() == 3) {
        // A leading number of three or four digits means year first in any locale. A year-first
        // locale given a long year at the end reads month-day-year instead, so "3/5/2024" there is
        // 5 March 2024.
        if (n[0].size() >= 3)
            order = Order::YearMonthDay;
        else if (order == Order::YearMonthDay && n[2].size() >= 3)
            order = Order::MonthDayYear;
        const int d = order == Order::DayMonthYear ? 0 : order == Order::MonthDayYear ? 1 : 2;
        const int m = order == Order::MonthDayYear ? 0 : 1;
        day = n[d];
        month = n[m];
        year = n[order == Order::YearMonthDay ? 0 : 2];
    } else if (n.size() == 2) {
        // Only day-first locales put the day first, so year-first locales also read "3/5" as 5
        // March of this year.
        const bool dayFirst = order == Order::DayMonthYear;
        day = n[dayFirst ? 0 : 1];
        month = n[dayFirst ? 1 : 0];
    } else {
        return std::nullopt;
    }
    // A year in the day or month place has too many digits, and this rejects it.
    if (day.size() > 2 || month.size() > 2)
        return std::nullopt;
    const std::optional<int> y = year.isEmpty() ? QDate::currentDate().year() : yearOf(year);
    const int m = f.namedMonth ? f.namedMonth : month.toInt();
    // isValid refuses days the month lacks, so 29 February stands only in leap years.
    if (!y || *y > 9999 || !QDate::isValid(*y, m, day.toInt()))
        return std::nullopt;
    return QDate(*y, m, day.toInt());
}

} // namespace

std::optional<QDate> dayOf(double automationDate)
{
    // The negated test also refuses NaN, which fails every comparison. Adding one to the upper
    // bound keeps any time on the last day.
    if (!(automationDate >= kFirstAutomationDate && automationDate < kLastAutomationDate + 1))
        return std::nullopt;
    // trunc goes towards zero: -1.5 becomes -1 (29 December 1899) and 2.75 becomes 2 (1 January
    // 1900).
    return kDayZero.addDays(static_cast<qint64>(std::trunc(automationDate)));
}

double automationDateOf(QDate day)
{
    return double(kDayZero.daysTo(day));
}

std::optional<QString> dateToText(double automationDate, Lcid lcid)
{
    const LocaleInfo* info = findLocale(lcid);
    const std::optional<QDate> day = dayOf(automationDate);
    if (!info || !day)
        return std::nullopt;
    return renderPattern(info->shortDate, *day, *info);
}

std::optional<double> textToDate(QStringView text, Lcid lcid)
{
    const LocaleInfo* info = findLocale(lcid);
    if (!info || text.size() > kMaxDateTextLength)
        return std::nullopt;
    QStringView datePart = text;
    // Going back over the digits before the first colon finds where the hour starts. For "3/5/2024
    // 14:30" in US English, the time is "14:30" and the date part "3/5/2024 " gives 5 March 2024.
    if (const qsizetype colon = text.indexOf(QLatin1Char(':')); colon >= 0) {
        qsizetype hour = colon;
        while (hour > 0 && text[hour - 1].isDigit())
            --hour;
        if (!isTimeOfDay(text.mid(hour)))
            return std::nullopt;
        datePart = text.left(hour);
        // A time with no date is day zero.
        if (datePart.trimmed().isEmpty())
            return 0.0;
    }
    const std::optional<DateFields> fields = fieldsOf(datePart, *info);
    if (!fields)
        return std::nullopt;
    const std::optional<QDate> day = dayFromFields(*fields, orderOf(info->shortDate));
    if (!day)
        return std::nullopt;
    return automationDateOf(*day);
}

} // namespace nls
