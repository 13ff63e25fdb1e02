/*
 * Works out column widths wide enough for every text a column can show, by measuring sample texts
 * with the column's font metrics. Date and time widths come from generating every shown date of
 * one whole year and every minute of a day, so the widest form the display format produces is
 * included.
 */
#include "listctrl/listcolumnwidth.h"

#include "listctrl/listrowpainter.h"
#include "shell/datedisplay.h"

#include <QFontMetrics>

#include <algorithm>

namespace ListColumnWidth {

int forTexts(const QFontMetrics& metrics, const QStringList& texts, int minimum)
{
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    // The result is the widest text plus the cell margin, but never less than minimum. An empty
    // list gives the larger of minimum and the margin.
    return std::max(minimum, widest + CListRowPainter::kCellMargin);
}

QStringList dateSamples(int dateFormat)
{
    QStringList texts;
    // 2028 is a leap year, so all 366 days, including February 29, are measured.
    const QDate first(2028, 1, 1);
    for (QDate d = first; d.year() == first.year(); d = d.addDays(1))
        texts.append(DateDisplay::dateToShown(d, dateFormat, dateFormat));
    return texts;
}

QStringList timeSamples(bool use24Hour)
{
    QStringList texts;
    for (int hour = 0; hour < 24; ++hour) {
        // That makes 1440 samples. The seconds are set equal to the minute, so every seconds value
        // from 0 to 59 is measured too.
        for (int minute = 0; minute < 60; ++minute)
            texts.append(DateDisplay::timeOfDayToShown(QTime(hour, minute, minute), use24Hour));
    }
    return texts;
}

int forDates(const QFontMetrics& metrics, int dateFormat, int minimum)
{
    return forTexts(metrics, dateSamples(dateFormat), minimum);
}

int forTimes(const QFontMetrics& metrics, bool use24Hour, int minimum)
{
    return forTexts(metrics, timeSamples(use24Hour), minimum);
}

} // namespace ListColumnWidth
