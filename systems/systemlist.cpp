/*
 * Keeps the edited system rows in list order and derives the grid's column widths from the client
 * width and row count; removeRow, setPort and setDescription ignore a row index that is out of
 * range.
 */
#include "systems/systemlist.h"

int SystemList::indexOf(const QString& name) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].name == name)
            return i;
    }
    return -1;
}

int SystemList::addRow(const QString& name, const QString& port, const QString& description,
                       bool updateExisting)
{
    if (name.isEmpty())
        return -1;
    if (updateExisting) {
        const int existing = indexOf(name);
        // An existing row keeps its description; only its port changes, and its index is returned.
        if (existing >= 0) {
            m_rows[existing].port = port;
            return existing;
        }
    }
    m_rows.append({name, description, port});
    return size() - 1;
}

void SystemList::removeRow(int row)
{
    if (row >= 0 && row < size())
        m_rows.removeAt(row);
}

void SystemList::setPort(int row, const QString& port)
{
    if (row >= 0 && row < size())
        m_rows[row].port = port;
}

void SystemList::setDescription(int row, const QString& description)
{
    if (row >= 0 && row < size())
        m_rows[row].description = description;
}

SystemListColumns systemListColumns(int width, int rowCount)
{
    SystemListColumns columns;
    // For example, width 600 gives system 200, port int(400*0.2) = 80 and description 320, or 304
    // with 17 or more rows.
    columns.system = width / 3;
    const int rest = width - columns.system;
    columns.port = int(rest * 0.2);
    columns.description = rest - columns.port;
    if (rowCount >= SystemListColumns::kScrollRows)
        columns.description -= SystemListColumns::kScrollBarRoom;
    return columns;
}
