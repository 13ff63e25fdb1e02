/*
 * Holds scheduled actions parsed from the engine's schedule messages. From them it derives the
 * calendar's day marks, the rows of a day and the text of Add Command requests. ScheduleList keeps
 * entries in arrival order, numbered from one counter. Two entries count as the same when date,
 * time, frequency and action agree, which is how removals find their entry. wire::fallsOn decides
 * on which days an entry recurs.
 */
#include "control/schedulemodel.h"

#include "shell/datedisplay.h"
#include "shell/languagetable.h"

#include <QDateTime>

#include <algorithm>

namespace {

const char* const kWeekdays[] = {GW_TEXT("Monday"),   GW_TEXT("Tuesday"), GW_TEXT("Wednesday"),
                                 GW_TEXT("Thursday"), GW_TEXT("Friday"),  GW_TEXT("Saturday"),
                                 GW_TEXT("Sunday")};
const char* const kFrequencies[] = {GW_TEXT("One-Time"), GW_TEXT("Daily"), GW_TEXT("Weekly"),
                                    GW_TEXT("Monthly")};
const char* const kOccurrences[] = {"1st", "2nd", "3rd", "4th", "Last"};
constexpr int kOsShutdown = ScheduleList::kOsShutdownMark;

// Shared by all lists and never reused, so an identifier kept in a list row cannot point at a
// later entry.
int g_nextIdentifier = 1;

std::optional<ScheduleEntry> entryOf(std::string_view rest)
{
    const std::optional<wire::ScheduleFields> fields = wire::ScheduleFields::parse(rest);
    if (!fields)
        return std::nullopt;
    ScheduleEntry entry;
    entry.action = QString::fromLatin1(fields->action);
    entry.month = fields->date.month();
    entry.day = fields->date.day();
    entry.year = fields->date.year();
    // Seconds are dropped, so entries differing only in seconds are the same to sameAs.
    entry.time = fields->time.toString(QStringLiteral("HH:mm"));
    entry.frequency = fields->frequency;
    return entry;
}

} // namespace

QString ScheduleEntry::dateText() const
{
    return QString::asprintf("%02i/%02i/%04i", month, day, year);
}

QString ScheduleEntry::weekdayName() const
{
    const int weekday = date().dayOfWeek();
    // QDate numbers Monday 1 to Sunday 7, matching the table; an invalid date gives 0 and an empty
    // name.
    return weekday >= 1 ? QString::fromLatin1(kWeekdays[weekday - 1]) : QString();
}

QString ScheduleEntry::frequencyName() const
{
    return frequency >= 0 && frequency <= 3 ? QString::fromLatin1(kFrequencies[frequency])
                                            : QStringLiteral(GW_TEXT("Unknown"));
}

QByteArray ScheduleEntry::wireFields() const
{
    // Fields go in the order date, time, frequency, action, the same order addCommandRequest
    // writes after its request code.
    return QStringLiteral("%1,%2,%3,%4")
        .arg(dateText(), time)
        .arg(frequency)
        .arg(action)
        .toLatin1();
}

bool ScheduleEntry::sameAs(const ScheduleEntry& other) const
{
    // The identifier is left out, so a freshly parsed entry matches the held entry it describes.
    return dateText() == other.dateText() && time == other.time && frequency == other.frequency &&
           action == other.action;
}

bool ScheduleList::add(std::string_view rest)
{
    std::optional<ScheduleEntry> entry = entryOf(rest);
    if (!entry)
        return false;
    for (const ScheduleEntry& held : m_entries)
        if (held.sameAs(*entry))
            return false;
    entry->identifier = g_nextIdentifier++;
    m_entries.append(*entry);
    return true;
}

bool ScheduleList::remove(std::string_view rest)
{
    const std::optional<ScheduleEntry> entry = entryOf(rest);
    if (!entry)
        return false;
    // Only the first match is removed; add keeps duplicates out.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].sameAs(*entry)) {
            m_entries.removeAt(i);
            return true;
        }
    }
    return false;
}

const ScheduleEntry* ScheduleList::find(int identifier) const
{
    for (const ScheduleEntry& entry : m_entries)
        if (entry.identifier == identifier)
            return &entry;
    return nullptr;
}

QList<int> ScheduleList::dayMarks(int year, int month) const
{
    const QDate first(year, month, 1);
    // One mark per day of the month, and none for an invalid month. Bits from several entries are
    // ORed, so a day can carry both marks.
    QList<int> marks(first.isValid() ? first.daysInMonth() : 0, 0);
    for (const ScheduleEntry& entry : m_entries) {
        const int bit =
            entry.action == QLatin1String("Operating System Shutdown") ? kOsShutdown : kOtherMark;
        for (int d = 0; d < marks.size(); ++d)
            if (wire::fallsOn(entry.date(), entry.frequency, first.addDays(d)))
                marks[d] |= bit;
    }
    return marks;
}

QList<ScheduleRow> ScheduleList::rowsOn(const QDate& day, bool use24Hour, int dateFormat) const
{
    QList<const ScheduleEntry*> due;
    for (const ScheduleEntry& entry : m_entries)
        if (wire::fallsOn(entry.date(), entry.frequency, day))
            due.append(&entry);
    // Stable, so entries at the same time keep the order in which they arrived.
    std::stable_sort(due.begin(), due.end(), [](const ScheduleEntry* a, const ScheduleEntry* b) {
        return a->timeOfDay() < b->timeOfDay();
    });
    QList<ScheduleRow> rows;
    for (const ScheduleEntry* entry : due) {
        ScheduleRow row;
        row.identifier = entry->identifier;
        row.action = entry->action;
        const QString clock = DateDisplay::timeOfDayToShown(entry->timeOfDay(), use24Hour);
        // Hours and minutes only: the seconds of the clock form are left out.
        row.time = use24Hour ? clock.left(5) : clock.left(5) + clock.mid(8);
        const QString name = Translate(entry->frequencyName());
        switch (entry->frequency) {
        case wire::ScheduleFields::OneTime:
            row.frequency = QStringLiteral("%1 (%2)").arg(
                name, DateDisplay::dateToShown(entry->date(), dateFormat, dateFormat));
            break;
        case wire::ScheduleFields::Weekly:
            row.frequency = QStringLiteral("%1 (%2)").arg(name, Translate(entry->weekdayName()));
            break;
        case wire::ScheduleFields::Monthly:
            row.frequency =
                QStringLiteral("%1 (%2 %3)")
                    .arg(name.left(8).leftJustified(8),
                         Translate(kOccurrences[wire::weekdayOccurrence(entry->date())]),
                         Translate(entry->weekdayName()));
            break;
        default:
            row.frequency = name;
            break;
        }
        rows.append(row);
    }
    return rows;
}

AddCommandOutcome addCommandRequest(const AddCommandChoice& c, const QDateTime& now)
{
    AddCommandOutcome outcome;
    int hour = std::clamp(c.hour, c.use24Hour ? 0 : 1, c.use24Hour ? 23 : 12);
    const int minute = std::clamp(c.minute, 0, 59);
    // In 12-hour input, 12 AM becomes 0, 12 PM stays 12, and 1 to 11 PM add 12; for example 7 PM
    // gives 19.
    if (!c.use24Hour) {
        if (c.pm)
            hour = hour == 12 ? 12 : hour + 12;
        else if (hour == 12)
            hour = 0;
    }
    if (c.frequency == wire::ScheduleFields::OneTime &&
        QDateTime(c.date, QTime(hour, minute, now.time().second())) < now) {
        outcome.refusal =
            QStringLiteral(GW_TEXT("One-time actions can not be scheduled in the past"));
        return outcome;
    }
    // The past check runs first, so a past one-time choice with no action reports the past.
    if (c.action.isEmpty()) {
        outcome.refusal = QStringLiteral(GW_TEXT("Invalid action"));
        return outcome;
    }
    // Example: month 7, day 3, 09:05 and frequency 2 give 702,07/03/ then the four-digit year,
    // then ,09:05,2, and then the action.
    outcome.request = QString::asprintf("702,%02i/%02i/%04i,%02i:%02i,%i,", c.date.month(),
                                        c.date.day(), c.date.year(), hour, minute, c.frequency)
                          .toLatin1() +
                      c.action.toLatin1();
    return outcome;
}

QString stepTimeField(const QString& text, int step, int lowest, int highest)
{
    bool ok = false;
    int value = text.right(2).trimmed().toInt(&ok);
    // An unreadable or out-of-range field restarts from lowest before the step, so a step of -1
    // from such a field lands on highest.
    if (!ok || value < lowest || value > highest)
        value = lowest;
    value += step;
    // An overrun wraps to the far end, not by the amount left over: minutes 57 with step 5 give
    // 00, not 02.
    if (value > highest)
        value = lowest;
    else if (value < lowest)
        value = highest;
    return QString::asprintf("%02i", value);
}
