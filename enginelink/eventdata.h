#pragma once

#include "enginelink/alarmlist.h"
#include "enginelink/eventtable.h"

#include <QDateTime>

#include <functional>
#include <string_view>

class UpsDataModel;

// What an event message changed, so the windows can follow.
struct EventChanges {
    bool tableChanged = false; // 401: every row
    int event = -1;            // 402: the event whose state was stored
    bool alarmAdded = false;
    bool alarmDropped = false; // the oldest alarm made room for the new one
};

// The events the engine defines and the alarms received during the connection, with
// the new-alarm indicator of the UPS status. The engine link applies the event
// messages here whether or not a page shows them; the pages read what is kept here.
class EventData {
public:
    using Clock = std::function<QDateTime()>;

    explicit EventData(UpsDataModel& model, Clock clock = &QDateTime::currentDateTime);

    EventChanges applyTable(std::string_view rest);    // 401
    EventChanges applyChange(std::string_view rest);   // 402
    EventChanges applyCrossing(std::string_view rest); // 403

    // Appends an alarm received now; true when the oldest was dropped. Unless the alarms
    // are on screen the new-alarm indicator goes on.
    bool AddAlarm(qint32 colour, const QString& text, qint32 category, const QString& valueText,
                  float value, bool noNumber);
    // Empties the alarm list and turns the indicator off.
    void clearAlarms();
    // The Alarms tab is current: new alarms are seen as they come. Showing them turns the
    // indicator off.
    void setAlarmsOnScreen(bool onScreen);
    bool alarmsOnScreen() const { return m_alarmsOnScreen; }

    // Called whenever the indicator goes on or off (the status bar shows it).
    void setIndicatorObserver(std::function<void()> observer) { m_observer = std::move(observer); }

    const EventTable& table() const { return m_table; }
    EventTable& table() { return m_table; }
    const AlarmList& alarms() const { return m_alarms; }

private:
    void setIndicator(bool on);

    UpsDataModel& m_model;
    Clock m_clock;
    EventTable m_table;
    AlarmList m_alarms;
    bool m_alarmsOnScreen = false;
    std::function<void()> m_observer;
};
