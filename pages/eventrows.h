#pragma once

#include "enginelink/alarmlist.h"
#include "enginelink/eventtable.h"
#include "shell/consolesettings.h"

#include <QString>

// What the Events and Alarms pages show of an event or an alarm, and how wide their
// columns are; no widgets here.
namespace EventRows {

// Room the category column gives up for the list's scroll bar.
constexpr int kScrollBarWidth = 16;
// Rows a list shows before its scroll bar appears.
constexpr int kAlarmRowsWithoutScrollBar = 14;
constexpr int kEventRowsWithoutScrollBar = 16;

struct AlarmRow {
    int image = -1; // into the Alarms page's image list
    QString date;
    QString time;
    QString events;
    QString category;
};

struct EventRow {
    int image = -1; // into the Variables page's image list
    QString events;
    QString category;
};

// Icon (untitled), date, time, events, category.
struct AlarmColumns {
    int icon = 20;
    int date = 70;
    int time = 70;
    int events = 0;
    int category = 0;
};

// Icon, events, category.
struct EventColumns {
    int icon = 20;
    int events = 0;
    int category = 0;
};

// The texts of an alarm's row, its date and time as the display settings show them.
// Engine texts are shown as they stand, "%" included.
AlarmRow alarmRow(const Alarm& alarm, const DisplaySettings& display);
// Threshold crossings are hidden while "Show Threshold Events" is off.
bool alarmShown(const Alarm& alarm, bool showThresholdEvents);
// The current message, category and icon of an event; nothing for a state that is
// neither set nor cleared.
EventRow eventRow(const EventDefinition& event);

// Columns for a list whose client area is clientWidth pixels wide. Date and time take
// 70 pixels each, or what their texts need when that is more.
AlarmColumns alarmColumns(int clientWidth, int dateNeeds = 0, int timeNeeds = 0);
EventColumns eventColumns(int clientWidth);

} // namespace EventRows
