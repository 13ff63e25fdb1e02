#pragma once

#include <QWidget>

class CListCtrlExt;
class EventData;

// The "Events" tab: one row per event the engine defines, with its current message,
// category and coloured icon.
class CEventsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResourceId = 135;
    static constexpr int kListId = 1000;

    explicit CEventsPage(const EventData& events, QWidget* parent = nullptr);

    // Shows event e as the table holds it now; e outside the table does nothing.
    void RefreshEventRow(int e);
    // The engine sent a new table: every row again.
    void tableChanged();

    CListCtrlExt* list() const { return m_list; }

private:
    void fill();

    const EventData& m_events;
    CListCtrlExt* m_list = nullptr;
    int m_categoryWidth = 0;
};
