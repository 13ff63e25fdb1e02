/*
 * Turns alarms and event definitions into the texts and icons of the Alarms and Events list rows,
 * and divides a list's client width among its columns. alarmRow shows the alarm's time through the
 * display settings. A threshold crossing gets the console's "text = value" form and a category
 * that carries the crossed threshold value. eventRow shows the set message and colour, else the
 * cleared ones. The column functions keep the fixed icon, date and time widths and split what is
 * left 60/40 between events and category.
 */
#include "pages/eventrows.h"

#include "pages/stateicons.h"
#include "shell/datedisplay.h"
#include "shell/languagetable.h"

#include <algorithm>
#include <cstdio>

namespace EventRows {

namespace {

// Two decimals as the C library rounds them, from the float the alarm keeps: 12.345
// travels as the float just above it and shows as 12.35.
QString twoDecimals(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    return QString::fromLatin1(text);
}

} // namespace

AlarmRow alarmRow(const Alarm& alarm, const DisplaySettings& display)
{
    AlarmRow row;
    row.image = StateIcons::imageOfColour(alarm.colour);
    row.date = DateDisplay::dateToShown(alarm.time.date(), display.dateFormat, display.dateFormat);
    row.time = DateDisplay::timeOfDayToShown(alarm.time.time(), display.use24Hour != 0);
    // Any other category shows the translated alarm text and the category's own name, with no
    // value.
    if (alarm.category != kCategoryThreshold) {
        row.events = Translate(alarm.text);
        row.category = CategoryName(alarm.category);
        return row;
    }
    // The console's own formats; the engine's texts only fill them.
    row.events = QStringLiteral("%1 = %2").arg(Translate(alarm.text), alarm.valueText);
    const QString crossed = Translate("Crossed Threshold");
    row.category =
        alarm.noNumber ? crossed : QStringLiteral("%1 (%2)").arg(crossed, twoDecimals(alarm.value));
    return row;
}

bool alarmShown(const Alarm& alarm, bool showThresholdEvents)
{
    return showThresholdEvents || alarm.category != kCategoryThreshold;
}

EventRow eventRow(const EventDefinition& event)
{
    EventRow row;
    row.category = CategoryName(event.category);
    // Set is tested first, so an event that reports both set and cleared shows its set message and
    // colour.
    if (event.isSet()) {
        row.events = Translate(event.setMessage);
        row.image = StateIcons::imageOfColour(event.setColour);
    } else if (event.isCleared()) {
        row.events = Translate(event.clearedMessage);
        row.image = StateIcons::imageOfColour(event.clearedColour);
    } else {
        row.events = Translate("");
        row.image = StateIcons::imageOfColour(0);
    }
    return row;
}

AlarmColumns alarmColumns(int clientWidth, int dateNeeds, int timeNeeds)
{
    AlarmColumns columns;
    // std::max keeps the 70-pixel default unless the text needs more: dateNeeds 85 gives 85,
    // dateNeeds 40 stays 70.
    columns.date = std::max(columns.date, dateNeeds);
    columns.time = std::max(columns.time, timeNeeds);
    const int rest = clientWidth - columns.icon - columns.date - columns.time;
    // For clientWidth 400 and no needs, rest is 400-20-70-70 = 240, so events gets 144 and
    // category 96. The category takes the remainder, so the truncated fraction is never lost: rest
    // 241 gives 144 and 97.
    columns.events = int(0.6 * rest);
    columns.category = rest - columns.events;
    return columns;
}

EventColumns eventColumns(int clientWidth)
{
    EventColumns columns;
    const int rest = clientWidth - columns.icon;
    // clientWidth 400 leaves 380, so events gets 228 and category 152.
    columns.events = int(0.6 * rest);
    columns.category = rest - columns.events;
    return columns;
}

} // namespace EventRows
