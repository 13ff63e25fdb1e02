#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// The sort state of a list and its built-in comparison.
class CListSort {
public:
    // Compares two rows given by their numbers before the sort: < 0, 0 or > 0.
    using Compare = std::function<int(int row1, int row2)>;

    // The column a heading click sorts by. A second click on the same column
    // reverses the direction; with a fixed sort column the remembered one is used.
    int clickColumn(int clickedColumn);

    int column() const { return m_column; }
    int direction() const { return m_direction; }
    void setFixedColumn(bool on) { m_fixed = on; }
    bool fixedColumn() const { return m_fixed; }
    // Sets the remembered column (used by a fixed sort column) and its direction.
    void setColumn(int column, int direction = 1);

    void setNumeric(bool on) { m_numeric = on; }
    bool numeric() const { return m_numeric; }
    void addNumericColumn(int column) { m_numericColumns.insert(column); }
    void removeNumericColumn(int column) { m_numericColumns.remove(column); }
    bool isNumericColumn(int column) const
    {
        return m_numeric && m_numericColumns.contains(column);
    }

    // The built-in comparison of two texts of the sort column, times the direction.
    int compareTexts(const QString& a, const QString& b) const;

    // The order of rows 0..count-1 after a stable sort; result[i] is the old number of
    // the row that becomes row i.
    static QList<int> order(int count, const Compare& compare);

private:
    int m_column = -1;
    int m_direction = 1;
    bool m_fixed = false;
    bool m_numeric = false;
    QSet<int> m_numericColumns;
};

// The integer value of a cell text as a numeric column reads it: blanks at both ends
// are trimmed, an optional sign and the leading digits count, anything else is 0.
// Values beyond the range of int are held at its ends.
int NumericCellValue(const QString& text);
