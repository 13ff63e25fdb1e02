#pragma once

#include <QByteArray>
#include <QDate>
#include <QTime>

#include <optional>
#include <string_view>

namespace wire {

// One scheduled action as the schedule messages (701, 702, 703) carry it:
// "MM/DD/YYYY,HH:MM,frequency,action", the action being the rest of the message.
struct ScheduleFields {
    enum Frequency { OneTime = 0, Daily = 1, Weekly = 2, Monthly = 3 };

    QDate date;
    QTime time;
    int frequency = OneTime;
    QByteArray action;

    // Nothing for a date that is not a real day from 1990 on, a time that is not a
    // time of day, a frequency outside 0..3 or an empty action.
    static std::optional<ScheduleFields> parse(std::string_view rest);
    QByteArray text() const;
    bool operator==(const ScheduleFields&) const = default;
};

// The occurrence of a day's weekday in its month: 0 for days 1-7 up to 4 for 29-31.
inline int weekdayOccurrence(const QDate& day)
{
    return (day.day() - 1) / 7;
}

// Whether an action started on start with this frequency falls on day. Monthly actions
// fall on the same occurrence of the same weekday; a start on the fifth such weekday
// means "the last", so it also falls on the fourth one of a month that has no fifth.
bool fallsOn(const QDate& start, int frequency, const QDate& day);

} // namespace wire
