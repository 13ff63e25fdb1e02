/*
 * Works out every printed measure once, in the constructor: the scale from the font height, the
 * line and row heights, and two greedy splits, columns into parts across the page and rows into
 * pages down it. columnPlaces and rowTop only read the stored spans.
 */
#include "listctrl/listprintlayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CListPrintLayout::CListPrintLayout(const Input& input)
    : m_pageWidth(input.pageWidth), m_pageHeight(input.pageHeight)
{
    // A font height of 83 gives a scale of 830 / 113 ≈ 7.345 and a line of trunc(17 × 7.345) =
    // 124.
    m_scale = std::abs(static_cast<double>(input.fontHeight)) * 10.0 / 113.0;
    m_line = scaled(17);
    m_heading = (input.hasTitle ? m_line : 0) + (input.hasSubtitle ? m_line : 0);
    m_row = scaled(input.rowHeight);

    int sum = 0;
    for (int c = 0; c < input.columnWidths.size(); ++c) {
        const int w = scaled(std::max(input.columnWidths[c], 0));
        m_scaledWidths.append(w);
        sum += w;
        // A new part starts when the running width overflows and the current part has a column;
        // widths 500, 400 and 300 on an 800-wide page give parts {0, 1} and {1, 2}. A column wider
        // than the page gets a part of its own.
        if (m_parts.isEmpty() || (sum > m_pageWidth && m_parts.last().count > 0)) {
            m_parts.append({c, 0});
            sum = w;
        }
        ++m_parts.last().count;
    }

    // A row taller than the space on a page gets a page of its own and is printed in that
    // space: drawn at full height, its centred texts would fall under the footer.
    const int room = m_pageHeight - 3 * m_line - m_heading;
    // The room is the space between the first row's top and the footer's top; when it is not
    // positive, rows keep their height and each one falls on its own page.
    if (room > 0)
        m_row = std::min(m_row, room);
    m_pages.append({0, 0});
    sum = 0;
    for (int r = 0; r < input.rowCount; ++r) {
        sum += m_row;
        if (sum > room && m_pages.last().count > 0) {
            m_pages.append({r, 0});
            sum = m_row;
        }
        ++m_pages.last().count;
    }
}

int CListPrintLayout::scaled(int screenMeasure) const
{
    return static_cast<int>(std::trunc(screenMeasure * m_scale));
}

QList<CListPrintLayout::ColumnPlace> CListPrintLayout::columnPlaces(int part) const
{
    QList<ColumnPlace> places;
    if (part < 0 || part >= m_parts.size())
        return places;
    int x = 0;
    const Span& span = m_parts[part];
    for (int c = span.first; c < span.first + span.count; ++c) {
        const int w = m_scaledWidths[c];
        // Only the first column of a part can be cut at the page's edge; any later column that
        // does not fit ends the list.
        if (x + w > m_pageWidth) {
            if (places.isEmpty())
                places.append({c, x, std::max(m_pageWidth - x, 0)});
            break;
        }
        places.append({c, x, w});
        x += w;
    }
    return places;
}

int CListPrintLayout::rowTop(int page, int row) const
{
    // A page outside the range places the row at the top of the rows.
    if (page < 0 || page >= m_pages.size())
        return rowsTop();
    return rowsTop() + (row - m_pages[page].first) * m_row;
}
