// The engine's clock: simulated seconds from the clock's start (in UTC), what waits for a
// later second, and the schedule that runs at the local minutes of that clock.
#include "standins/engine/enginecore.h"

namespace gwserver {

QDateTime CEngineCore::nowUtc() const
{
    // Whole seconds only: an elapsed 59.9 adds 59 to the clock's start in UTC.
    return m_settings.clockStart.toUTC().addSecs(static_cast<qint64>(m_simulation.elapsed()));
}

QDateTime CEngineCore::now() const
{
    return nowUtc().toLocalTime();
}

void CEngineCore::after(double seconds, std::function<void()> action)
{
    // Zero or less runs the action now, inside the caller; otherwise it waits for the absolute
    // simulated second elapsed plus seconds.
    if (seconds <= 0) {
        action();
        return;
    }
    m_pending.append({m_simulation.elapsed() + seconds, std::move(action)});
}

void CEngineCore::runDue()
{
    const double t = m_simulation.elapsed();
    for (qsizetype i = 0; i < m_pending.size();) {
        if (m_pending[i].at > t) {
            ++i;
            continue;
        }
        // The entry is taken out before it runs, so an action may call after(); i stays put
        // because the next entry has moved into slot i, and entries added now lie past t.
        const std::function<void()> action = m_pending.takeAt(i).action;
        action();
    }
    for (const CLocalMinute& minute : m_minutes.dueUntil(nowUtc()))
        runSchedule(minute);
}

bool CEngineCore::addScheduleEntry(const wire::ScheduleFields& entry)
{
    if (m_settings.schedule.contains(entry))
        return false;
    m_settings.schedule.append(entry);
    // A failed save is only logged; the entry is kept and true is still returned.
    if (!m_settings.saveSchedule())
        log(QStringLiteral("the schedule could not be saved"));
    return true;
}

bool CEngineCore::removeScheduleEntry(const wire::ScheduleFields& entry)
{
    if (!m_settings.schedule.removeOne(entry))
        return false;
    if (!m_settings.saveSchedule())
        log(QStringLiteral("the schedule could not be saved"));
    return true;
}

void CEngineCore::runSchedule(const CLocalMinute& minute)
{
    // A copy, because removing a one-time entry below changes m_settings.schedule.
    const QList<wire::ScheduleFields> entries = m_settings.schedule;
    for (const wire::ScheduleFields& e : entries) {
        // Hour and minute must match, and the entry's date and frequency must fall on the minute's
        // date.
        if (e.time.hour() != minute.time.hour() || e.time.minute() != minute.time.minute() ||
            !wire::fallsOn(e.date, e.frequency, minute.date))
            continue;
        log(QStringLiteral("scheduled \"%1\" for %2 %3")
                .arg(QString::fromLatin1(e.action),
                     minute.date.toString(QStringLiteral("yyyy-MM-dd")),
                     e.time.toString(QStringLiteral("HH:mm"))));
        runCommandNamed(e.action);
        // A one-time entry is dropped once run; 703 goes out only if it was still there to remove.
        if (e.frequency == wire::ScheduleFields::OneTime && removeScheduleEntry(e))
            broadcast("703," + e.text());
    }
}

} // namespace gwserver
