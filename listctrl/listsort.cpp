/*
 * Keeps a list's sort column and direction and compares two cell texts either as numbers or byte
 * by byte, with the direction applied to the result. order applies a caller's comparison to row
 * numbers and returns the new order.
 */
#include "listctrl/listsort.h"

#include <algorithm>
#include <climits>
#include <numeric>

int CListSort::clickColumn(int clickedColumn)
{
    // A fixed column ignores the click and keeps its direction.
    if (m_fixed)
        return m_column;
    if (clickedColumn == m_column) {
        // The same column flips the direction between 1 and -1; a new column starts at 1.
        m_direction = -m_direction;
    } else {
        m_column = clickedColumn;
        m_direction = 1;
    }
    return m_column;
}

void CListSort::setColumn(int column, int direction)
{
    m_column = column;
    m_direction = direction < 0 ? -1 : 1;
}

int NumericCellValue(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    for (; i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (t[i].unicode() - '0');
        // The value stops at INT_MAX + 1, so a long run of digits cannot overflow; "-2147483648"
        // still reads as INT_MIN, and a larger positive value is clamped to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int CListSort::compareTexts(const QString& a, const QString& b) const
{
    int result;
    if (isNumericColumn(m_column)) {
        const int x = NumericCellValue(a);
        const int y = NumericCellValue(b);
        result = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        // Byte by byte on the texts' UTF-8 form, case counting.
        const QByteArray x = a.toUtf8();
        const QByteArray y = b.toUtf8();
        // In byte order every upper-case ASCII letter sorts before any lower-case one.
        const int c = x.compare(y);
        result = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return result * m_direction;
}

QList<int> CListSort::order(int count, const Compare& compare)
{
    QList<int> rows(std::max(count, 0));
    std::iota(rows.begin(), rows.end(), 0);
    // A stable sort keeps rows that compare equal in their old order.
    std::stable_sort(rows.begin(), rows.end(),
                     [&compare](int a, int b) { return compare(a, b) < 0; });
    return rows;
}
