/*
 * Reads the day, month and year back out of a date text by walking the short date pattern's
 * tokens. Each lettered token takes one run of digits or letters, which becomes a number or a
 * month's position. readDateBack then checks the parts it has gathered. All helpers advance one
 * shared position, so runs are used strictly left to right in token order.
 */
#include "datefmt/datereadback.h"

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The next run of digits or of letters from pos on; empty at the end of the text.
QStringView nextRun(QStringView text, qsizetype& pos)
{
    // Spaces, punctuation and other signs before a run are skipped. The run's first character sets
    // its kind, so "12ab" yields "12" and then "ab".
    while (pos < text.size() && !isDigit(text[pos]) && !text[pos].isLetter())
        ++pos;
    const qsizetype start = pos;
    if (pos < text.size()) {
        const bool digits = isDigit(text[pos]);
        while (pos < text.size() && (digits ? isDigit(text[pos]) : text[pos].isLetter()))
            ++pos;
    }
    return text.mid(start, pos - start);
}

// Runs longer than this are no part of a date.
constexpr qsizetype kMaxNumberDigits = 9;

std::optional<int> numberOf(QStringView run)
{
    // Up to nine digits always fit an int. A ten-digit run, or a run of letters, is no number.
    if (run.isEmpty() || run.size() > kMaxNumberDigits || !isDigit(run[0]))
        return std::nullopt;
    return run.toInt();
}

std::optional<int> positionOf(QStringView run, const QStringList& names)
{
    // Only the first twelve names count, and a match gives its 1-based position.
    for (qsizetype i = 0; i < names.size() && i < 12; ++i)
        if (!run.isEmpty() && run == names[i])
            return int(i + 1);
    return std::nullopt;
}

} // namespace

std::optional<DayMonthYear> readDateBack(QStringView text, const DatePattern& shortDate,
                                         const QStringList& monthNames,
                                         const QStringList& abbrevMonthNames)
{
    DayMonthYear parts;
    qsizetype pos = 0;
    for (const DateToken& token : shortDate.tokens()) {
        if (token.letter == 0)
            continue;
        // The run is taken before the token is checked, so a token that feeds no part still uses
        // up one run.
        const QStringView run = nextRun(text, pos);
        std::optional<int> value;
        int* into = nullptr;
        if (token.letter == u'd' && token.count <= 2) {
            into = &parts.day;
            value = numberOf(run);
        } else if (token.letter == u'm' && token.count <= 2) {
            into = &parts.month;
            value = numberOf(run);
        } else if (token.letter == u'm' && token.count <= 4) {
            into = &parts.month;
            value = positionOf(run, token.count == 3 ? abbrevMonthNames : monthNames);
        } else if (token.letter == u'y' && (token.count == 2 || token.count == 4)) {
            into = &parts.year;
            value = numberOf(run);
        } else {
            continue;
        }
        // When a part's token appears twice, the run read last overwrites the earlier value.
        if (!value)
            return std::nullopt;
        *into = *value;
    }
    // A part still at 0 means the pattern had no token for it or its run was 0. A month of 13 or
    // more is refused here too.
    if (parts.day <= 0 || parts.month <= 0 || parts.month > 12 || parts.year <= 0)
        return std::nullopt;
    return parts;
}
