/*
 * Keeps track of a list's heading rows, shaded columns and editable, button, check and choice
 * cells, and keeps them on their rows as rows move. Every row-bound set, including the choice
 * list, is rebuilt through remapRows by one mapping function per kind of move. Shaded columns are
 * not tied to rows and stay unchanged. Choices are kept newest first, so a lookup returns the
 * first match it meets.
 */
#include "listctrl/listcellsets.h"

#include <QHash>

void CListCellSets::makeChoice(int row, int column, const QString& choices)
{
    // Older choices for the same cell stay in the list but are hidden behind the newer entry.
    m_choices.prepend({row, column, choices});
}

bool CListCellSets::isChoice(int row, int column) const
{
    for (const Choice& c : m_choices) {
        if (c.row == row && c.column == column)
            return true;
    }
    return false;
}

QString CListCellSets::choicesText(int row, int column) const
{
    for (const Choice& c : m_choices) {
        if (c.row == row && c.column == column)
            return c.choices;
    }
    return {};
}

bool CListCellSets::hasClickableCells() const
{
    // Heading rows and shaded columns do not count as clickable.
    return !m_editable.empty() || !m_button.empty() || !m_check.empty() || !m_choices.isEmpty();
}

void CListCellSets::endEditing()
{
    m_editable.clear();
    m_choices.clear();
}

// map(row) gives the row's new number, or -1 when the row is gone.
template <typename F> void CListCellSets::remapRows(F map)
{
    // New containers are built and swapped in rather than edited in place. If two rows map to the
    // same new row, their set entries merge, while the choice list keeps both entries in their old
    // order.
    std::set<int> rows;
    for (int row : m_headingRows) {
        if (const int to = map(row); to >= 0)
            rows.insert(to);
    }
    m_headingRows.swap(rows);
    for (std::set<Cell>* cells : {&m_editable, &m_button, &m_check}) {
        std::set<Cell> moved;
        for (const Cell& cell : *cells) {
            if (const int to = map(cell.first); to >= 0)
                moved.insert({to, cell.second});
        }
        cells->swap(moved);
    }
    QList<Choice> choices;
    for (const Choice& c : m_choices) {
        if (const int to = map(c.row); to >= 0)
            choices.append({to, c.column, c.choices});
    }
    m_choices.swap(choices);
}

void CListCellSets::rowInserted(int row)
{
    // Inserting at row 3 moves rows 3 and 5 to 4 and 6, while row 2 stays.
    remapRows([row](int r) { return r >= row ? r + 1 : r; });
}

void CListCellSets::rowRemoved(int row)
{
    // Removing row 3 drops entries on row 3, moves row 5 to 4 and leaves row 2 alone.
    remapRows([row](int r) { return r == row ? -1 : (r > row ? r - 1 : r); });
}

void CListCellSets::rowsCleared()
{
    remapRows([](int) { return -1; });
}

void CListCellSets::rowsReordered(const QList<int>& newOrder)
{
    QHash<int, int> newRowOf;
    // With newOrder {2, 0, 1}, old row 2 becomes row 0, old row 0 becomes row 1 and old row 1
    // becomes row 2.
    for (int i = 0; i < newOrder.size(); ++i)
        newRowOf.insert(newOrder[i], i);
    // A set entry for a row the list does not have stays where it is.
    remapRows([&newRowOf](int r) { return newRowOf.value(r, r); });
}

QStringList ParseChoices(const QString& choices)
{
    QStringList result;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = choices.indexOf(QLatin1Char('\n'), start);
        // Stops at the first missing line feed or empty piece, so "a\nb\n\nc\n" gives "a" and "b".
        if (end < 0 || end == start)
            break;
        result.append(choices.mid(start, end - start));
        start = end + 1;
    }
    return result;
}
