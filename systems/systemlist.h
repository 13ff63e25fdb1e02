#pragma once

#include "shell/consolesettings.h"

#include <QList>
#include <QString>

// The working copy of the system list that Configure System List edits: rows in list
// order, names compared exactly (case counts).
class SystemList {
public:
    SystemList() = default;
    explicit SystemList(QList<SystemListRow> rows) : m_rows(std::move(rows)) {}

    const QList<SystemListRow>& rows() const { return m_rows; }
    int size() const { return int(m_rows.size()); }

    // The row of this name, or -1.
    int indexOf(const QString& name) const;
    bool contains(const QString& name) const { return indexOf(name) >= 0; }

    // An empty name adds nothing (-1). With `updateExisting`, a row of that name only
    // takes the new port; otherwise a row is appended. Returns the row.
    int addRow(const QString& name, const QString& port, const QString& description,
               bool updateExisting);
    void removeRow(int row);
    void setPort(int row, const QString& port);
    void setDescription(int row, const QString& description);

private:
    QList<SystemListRow> m_rows;
};

// The widths of the list's "System", "Port" and "Description" columns for a grid whose
// client area is `width` pixels wide and holds `rowCount` rows: a third, a fifth of the
// rest, the remainder; from kScrollRows rows on the last leaves room for the scroll bar.
struct SystemListColumns {
    static constexpr int kScrollRows = 17;
    static constexpr int kScrollBarRoom = 16;
    int system = 0;
    int port = 0;
    int description = 0;
    bool operator==(const SystemListColumns&) const = default;
};
SystemListColumns systemListColumns(int width, int rowCount);
