#pragma once

#include <QStringList>

class QFontMetrics;

// Widths of the list columns that show dates and times: wide enough for the widest text
// the display settings can give, in the list's font and with the list's cell margins,
// and never narrower than the column's usual width.
namespace ListColumnWidth {

// What the widest of the texts needs in a cell (not the row's label), at least minimum.
int forTexts(const QFontMetrics& metrics, const QStringList& texts, int minimum = 0);

// Every day of a leap year as the date display format shows it: each month name, day
// and separator the format can give.
QStringList dateSamples(int dateFormat);
// Every minute of the day, its seconds the same as its minutes, on the chosen clock.
QStringList timeSamples(bool use24Hour);

int forDates(const QFontMetrics& metrics, int dateFormat, int minimum = 0);
int forTimes(const QFontMetrics& metrics, bool use24Hour, int minimum = 0);

} // namespace ListColumnWidth
