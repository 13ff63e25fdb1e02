/*
 * Decides from a log file's name alone whether the file can hold days of a requested range, and
 * whether a name can be used as a file name in a folder. Days are compared as YYYYMMDD integers,
 * which sort in the same order as the dates, so every range test is a plain integer comparison.
 */
#include "logs/logfilerules.h"

namespace logfiles {

namespace {

constexpr int kWeekDays = 7;
constexpr int kMonthSpan = 30; // a monthly file YYYYMM01 holds YYYYMM01..YYYYMM31

bool overlaps(int from, int to, int firstDay, int lastDay)
{
    // Two closed ranges overlap when each starts no later than the other ends.
    return firstDay <= to && lastDay >= from;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiLetterOrDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

int dayKey(const QDate& date)
{
    return date.year() * 10000 + date.month() * 100 + date.day();
}

QDate keyDate(int key)
{
    // A key whose parts are not a real day, such as 20260230, gives an invalid QDate.
    return QDate(key / 10000, key / 100 % 100, key % 100);
}

std::optional<int> stemKey(QStringView stem)
{
    if (stem.size() != 8)
        return std::nullopt;
    int key = 0;
    for (const QChar c : stem) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        key = key * 10 + (c.unicode() - u'0');
    }
    // Only the day part is bounded here; month and year are not checked.
    if (key % 100 > 31)
        return std::nullopt;
    return key;
}

bool acceptFile(QStringView stem, int firstDay, int lastDay)
{
    const std::optional<int> key = stemKey(stem);
    if (!key)
        return false;
    if (firstDay <= *key && *key <= lastDay)
        return true;
    // A file of the 1st is tested against key to key+30; 20260201 reaches 20260231 as a number,
    // which still sorts correctly against real day keys.
    if (*key % 100 == 1)
        return overlaps(*key, *key + kMonthSpan, firstDay, lastDay);
    const QDate date = keyDate(*key);
    if (date.isValid() && date.dayOfWeek() == Qt::Monday)
        return overlaps(*key, dayKey(date.addDays(kWeekDays)), firstDay, lastDay);
    return false;
}

bool hasExtension(QStringView name)
{
    return name.contains(u'.');
}

bool isSafeFileName(QStringView name)
{
    const qsizetype dot = name.indexOf(u'.');
    // The dot needs at least one character on each side; indexOf finds the first dot, so any later
    // dot fails the letter-or-digit test.
    if (dot <= 0 || dot + 1 >= name.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (i != dot && !isAsciiLetterOrDigit(name[i]))
            return false;
    return true;
}

} // namespace logfiles
