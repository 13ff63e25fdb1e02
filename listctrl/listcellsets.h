#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <set>
#include <utility>

// Which rows, columns and cells of a list are special: heading rows, shaded columns,
// editable, button, check and choice cells. Row and column numbers count from 0.
//
// The sets follow their rows when rows are inserted, deleted or sorted, so a check
// cell stays with the row that holds its "X".
class CListCellSets {
public:
    using Cell = std::pair<int, int>; // row, column

    void markHeadingRow(int row) { m_headingRows.insert(row); }
    bool isHeadingRow(int row) const { return m_headingRows.count(row) != 0; }

    void shadeColumn(int column) { m_shadedColumns.insert(column); }
    void unshadeColumn(int column) { m_shadedColumns.erase(column); }
    bool isShadedColumn(int column) const { return m_shadedColumns.count(column) != 0; }

    void makeEditable(int row, int column) { m_editable.insert({row, column}); }
    void makeButton(int row, int column) { m_button.insert({row, column}); }
    void makeCheck(int row, int column) { m_check.insert({row, column}); }
    // The newest choices of a cell win over older ones.
    void makeChoice(int row, int column, const QString& choices);

    bool isEditable(int row, int column) const { return m_editable.count({row, column}) != 0; }
    bool isButton(int row, int column) const { return m_button.count({row, column}) != 0; }
    bool isCheck(int row, int column) const { return m_check.count({row, column}) != 0; }
    bool isChoice(int row, int column) const;
    // The choices text of a choice cell; empty for any other cell.
    QString choicesText(int row, int column) const;

    // Whether a click on the list has anything to do with a cell.
    bool hasClickableCells() const;

    // Editable and choice cells are forgotten when editing ends; the others stay.
    void endEditing();

    // Keeps the row-bound sets on their rows when the list's rows move.
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowsCleared();
    // newOrder[i] is the old number of the row that is now row i.
    void rowsReordered(const QList<int>& newOrder);

private:
    struct Choice {
        int row;
        int column;
        QString choices;
    };
    template <typename F> void remapRows(F map);

    std::set<int> m_headingRows;
    std::set<int> m_shadedColumns;
    std::set<Cell> m_editable;
    std::set<Cell> m_button;
    std::set<Cell> m_check;
    QList<Choice> m_choices; // newest first
};

// The choices of a choices text: every choice ends with a line feed; text after the
// last line feed is not a choice, and an empty piece ends the list.
QStringList ParseChoices(const QString& choices);
