#pragma once

#include "listctrl/listctrlext.h"
#include "listctrl/listrowpainter.h"

#include <QFontMetrics>

namespace gwtest {

// Whether a text shows whole in a cell of a list column: its extent and the cell margins fit.
inline bool showsWhole(const CListCtrlExt& list, int column, const QString& text)
{
    return QFontMetrics(list.font()).horizontalAdvance(text) + CListRowPainter::kCellMargin <=
           list.columnWidth(column);
}

// Display settings with long dates and times of theirs.
struct LongDateTime {
    int dateFormat;
    int use24Hour;
    const char* date;
    const char* time;
};
inline constexpr LongDateTime kLongDateTimes[] = {
    {0, 0, "12/28/2026", "10:45:10 AM"},
    {6, 0, "September 28, 2026", "10:45:10 AM"},
    {3, 1, "28-12-2026", "23:58:58"},
};

} // namespace gwtest
