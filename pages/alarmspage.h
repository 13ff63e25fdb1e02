#pragma once

#include <QWidget>

class CListCtrlExt;
class EventData;
class QCheckBox;
class QPushButton;

// The "Alarms" tab: the alarms of the connection, newest first, with a filter for the
// threshold crossings and a button that clears them. While it exists the new alarms are
// seen as they come, so the status bar's new-alarm indicator stays off.
class CAlarmsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResourceId = 131;
    static constexpr int kListId = 1000;
    static constexpr int kShowThresholdEventsId = 1016;
    static constexpr int kClearAllAlarmsId = 1017;
    // AddAlarmRow's numbers for the newest alarm, and for the newest after a drop.
    static constexpr int kNewest = -1;
    static constexpr int kNewestAfterDrop = -2;

    explicit CAlarmsPage(EventData& events, QWidget* parent = nullptr);
    ~CAlarmsPage() override;

    // Puts alarm n (or the newest) on top unless the filter hides it. After a drop, the
    // bottom row goes first when it showed the dropped alarm.
    void AddAlarmRow(int n);
    // The alarm list was emptied elsewhere (a new registration).
    void alarmsCleared();

    CListCtrlExt* list() const { return m_list; }
    bool showThresholdEvents() const { return m_showThresholdEvents; }
    int categoryWidth() const { return m_categoryWidth; }

private:
    void layOutColumns();
    void fill();
    void removeAllRows();
    void showThresholdEventsClicked();
    void clearAllAlarms();

    EventData& m_events;
    CListCtrlExt* m_list = nullptr;
    QCheckBox* m_showBox = nullptr;
    QPushButton* m_clearButton = nullptr;
    bool m_showThresholdEvents = true;
    int m_categoryWidth = 0;
    bool m_roomForScrollBar = false; // the category column gave up the scroll bar's width
};
