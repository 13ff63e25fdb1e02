// The engine's clock: simulated seconds from the clock's start, what waits for a later
// second, and the schedule that runs at its minutes.
#include "standins/engine/enginecore.h"

namespace gwserver {

QDateTime CEngineCore::now() const
{
    return m_settings.clockStart.addSecs(static_cast<qint64>(m_simulation.elapsed()));
}

void CEngineCore::after(double seconds, std::function<void()> action)
{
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
        const std::function<void()> action = m_pending.takeAt(i).action;
        action();
    }
    const QDateTime clock = now();
    const qint64 minute =
        clock.date().toJulianDay() * 1440 + clock.time().hour() * 60 + clock.time().minute();
    if (m_lastMinute >= 0 && minute != m_lastMinute)
        runSchedule(clock);
    m_lastMinute = minute;
}

bool CEngineCore::addScheduleEntry(const wire::ScheduleFields& entry)
{
    if (m_settings.schedule.contains(entry))
        return false;
    m_settings.schedule.append(entry);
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

void CEngineCore::runSchedule(const QDateTime& minute)
{
    const QDate day = minute.date();
    const QTime time = minute.time();
    const QList<wire::ScheduleFields> entries = m_settings.schedule;
    for (const wire::ScheduleFields& e : entries) {
        if (e.time.hour() != time.hour() || e.time.minute() != time.minute() ||
            !wire::fallsOn(e.date, e.frequency, day))
            continue;
        log(QStringLiteral("scheduled \"%1\"").arg(QString::fromLatin1(e.action)));
        runCommandNamed(e.action);
        if (e.frequency == wire::ScheduleFields::OneTime && removeScheduleEntry(e))
            broadcast("703," + e.text());
    }
}

} // namespace gwserver
