/*
 * Reads and writes the comma-separated text of one scheduled action and decides which days it
 * recurs on. parse takes date, time and frequency from a FieldReader in that order, each only when
 * the one before was there, checks their fixed layout and digits, then leaves real-day and
 * real-time checks to QDate and QTime; text writes the same layout back with the action appended
 * unchanged.
 */
#include "wire/schedulerule.h"

#include "wire/fieldreader.h"

#include <QString>

namespace wire {

namespace {

// Exactly `digits` decimal digits.
std::optional<int> digitsOf(std::string_view text, size_t digits)
{
    if (text.size() != digits)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::optional<ScheduleFields> ScheduleFields::parse(std::string_view rest)
{
    FieldReader reader(rest);
    const std::optional<std::string_view> date = reader.field();
    const std::optional<std::string_view> time = date ? reader.field() : std::nullopt;
    const std::optional<std::string_view> frequency = time ? reader.field() : std::nullopt;
    // After the frequency the reader must not be at its end, so a message with no action part is
    // refused; separators are checked by position, as in MM/DD/YYYY with '/' at index 2 and 5 and
    // HH:MM with ':' at index 2.
    if (!frequency || reader.atEnd() || date->size() != 10 || (*date)[2] != '/' ||
        (*date)[5] != '/' || time->size() != 5 || (*time)[2] != ':')
        return std::nullopt;
    const auto month = digitsOf(date->substr(0, 2), 2);
    const auto day = digitsOf(date->substr(3, 2), 2);
    const auto year = digitsOf(date->substr(6, 4), 4);
    const auto hour = digitsOf(time->substr(0, 2), 2);
    const auto minute = digitsOf(time->substr(3, 2), 2);
    // The frequency is exactly one digit, so "03" is refused.
    const auto kind = digitsOf(*frequency, 1);
    if (!month || !day || !year || !hour || !minute || !kind || *kind > Monthly || *year < 1990)
        return std::nullopt;
    ScheduleFields fields;
    fields.date = QDate(*year, *month, *day);
    fields.time = QTime(*hour, *minute);
    fields.frequency = *kind;
    const std::string_view action = reader.remainder();
    fields.action = QByteArray(action.data(), qsizetype(action.size()));
    // Digits alone let through a day such as 02/30 or an hour of 25; QDate and QTime reject those
    // here.
    if (!fields.date.isValid() || !fields.time.isValid())
        return std::nullopt;
    return fields;
}

QByteArray ScheduleFields::text() const
{
    return QString::asprintf("%02d/%02d/%04d,%02d:%02d,%d,", date.month(), date.day(), date.year(),
                             time.hour(), time.minute(), frequency)
               .toLatin1() +
           action;
}

bool fallsOn(const QDate& start, int frequency, const QDate& day)
{
    if (!start.isValid() || !day.isValid() || start > day)
        return false;
    switch (frequency) {
    case ScheduleFields::OneTime:
        return start == day;
    case ScheduleFields::Daily:
        return true;
    case ScheduleFields::Weekly:
        return start.dayOfWeek() == day.dayOfWeek();
    case ScheduleFields::Monthly: {
        if (start.dayOfWeek() != day.dayOfWeek())
            return false;
        const int occurrence = weekdayOccurrence(start);
        if (occurrence == weekdayOccurrence(day))
            return true;
        // A start in days 29-31 (occurrence 4) also matches the same weekday in days 22-28 when
        // seven days later is already the next month, that is, that month's last such weekday; for
        // example day 25 of a 30-day month, since 25 + 7 = 32.
        return occurrence == 4 && weekdayOccurrence(day) == 3 &&
               day.addDays(7).month() != day.month();
    }
    default:
        return false;
    }
}

} // namespace wire
