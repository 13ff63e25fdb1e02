/*
 * Turns the engine's event messages into changes of the event table and the alarm list, and
 * reports each change as an EventChanges value. A change message stores one event's state and adds
 * an alarm in that state's colour and message. A crossing message adds a threshold alarm naming a
 * model variable. Every alarm goes through AddAlarm, which stamps it with the injected clock and,
 * unless alarms are on screen, turns on the model's new-alarm indicator; setIndicator is the only
 * writer of that indicator.
 */
#include "enginelink/eventdata.h"

#include "enginelink/upsdatamodel.h"
#include "platform/system/decimal.h"
#include "wire/fieldreader.h"
#include "wire/wiremessage.h"

namespace {

// Colour of a threshold crossing's alarm.
constexpr qint32 kCrossingColour = 4;

} // namespace

EventData::EventData(UpsDataModel& model, Clock clock) : m_model(model), m_clock(std::move(clock))
{}

// Every table message reports the whole table as changed, even when reading stopped early.
EventChanges EventData::applyTable(std::string_view rest)
{
    m_table.applyTable(rest);
    EventChanges changes;
    changes.tableChanged = true;
    return changes;
}

EventChanges EventData::applyChange(std::string_view rest)
{
    EventChanges changes;
    wire::FieldReader reader(rest);
    const std::optional<std::string_view> index = reader.field();
    // The state may end the message; nothing more is read after a missing index.
    const std::optional<int> state =
        index ? reader.number(wire::FieldReader::LastMayEnd) : std::nullopt;
    const std::optional<int> e = index ? wire::strictInt(*index) : std::nullopt;
    // A malformed index or state, or an event outside the table, stores nothing and reports no
    // change.
    if (!state || !e || !m_table.setState(*e, *state))
        return changes;
    const EventDefinition& event = m_table.at(*e);
    changes.event = *e;
    changes.alarmAdded = true;
    // Any state other than kSet takes the cleared colour and message.
    changes.alarmDropped = AddAlarm(event.isSet() ? event.setColour : event.clearedColour,
                                    event.isSet() ? event.setMessage : event.clearedMessage,
                                    event.category, {}, 0, false);
    return changes;
}

EventChanges EventData::applyCrossing(std::string_view rest)
{
    EventChanges changes;
    wire::FieldReader reader(rest);
    const std::optional<std::string_view> index = reader.field();
    const std::optional<std::string_view> valueText =
        index ? reader.field(wire::FieldReader::LastMayEnd) : std::nullopt;
    if (!valueText)
        return changes;
    const std::optional<int> v = wire::strictInt(*index);
    // A crossing of a variable the engine never defined names nothing.
    if (!v || *v < 0 || *v >= m_model.variableCount())
        return changes;
    // The field after the value text; an absent one is read as empty text.
    const std::string_view value =
        reader.field(wire::FieldReader::LastMayEnd).value_or(std::string_view());
    const UpsVariable& variable = m_model.variables()[*v];
    changes.alarmAdded = true;
    // The value text is cut to the alarm list's length limit, and Choice variables are flagged
    // noNumber.
    changes.alarmDropped =
        AddAlarm(kCrossingColour, variable.name, kCategoryThreshold,
                 wire::text(valueText->substr(0, AlarmList::kMaxTextLength)),
                 platform::leadingFloat(value), variable.kind == UpsVariable::Choice);
    return changes;
}

bool EventData::AddAlarm(qint32 colour, const QString& text, qint32 category,
                         const QString& valueText, float value, bool noNumber)
{
    const bool dropped =
        m_alarms.append(Alarm{colour, m_clock(), text, category, valueText, value, noNumber, 0});
    if (!m_alarmsOnScreen)
        setIndicator(true);
    return dropped;
}

void EventData::clearAlarms()
{
    m_alarms.clear();
    setIndicator(false);
}

void EventData::setAlarmsOnScreen(bool onScreen)
{
    m_alarmsOnScreen = onScreen;
    if (onScreen)
        setIndicator(false);
}

void EventData::setIndicator(bool on)
{
    int& indicator = m_model.status.newAlarmIndicator;
    // Only a real change is written and reported: with the indicator at 1, another call with true
    // returns before the observer is called.
    if ((indicator != 0) == on)
        return;
    indicator = on ? 1 : 0;
    if (m_observer)
        m_observer();
}
