#include "standins/engine/localminutes.h"

namespace gwserver {

namespace {

constexpr int kMinutesPerDay = 24 * 60;
// More than the longest jump of a time zone (a whole day skipped); a larger gap cannot
// come from the simulated clock, and only its latest minutes are kept.
constexpr qint64 kMaxDue = 2 * kMinutesPerDay;

int minuteOfDay(const QTime& time)
{
    return time.hour() * 60 + time.minute();
}

} // namespace

CLocalMinutes::CLocalMinutes(const QDateTime& start)
{
    const QDateTime local = start.toLocalTime();
    m_date = local.date();
    m_minute = minuteOfDay(local.time());
}

QList<CLocalMinute> CLocalMinutes::dueUntil(const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    const qint64 last = m_date.toJulianDay() * kMinutesPerDay + m_minute;
    const qint64 reached = local.date().toJulianDay() * kMinutesPerDay + minuteOfDay(local.time());
    QList<CLocalMinute> due;
    for (qint64 m = qMax(last + 1, reached - kMaxDue + 1); m <= reached; ++m)
        due.append({QDate::fromJulianDay(m / kMinutesPerDay),
                    QTime(int(m % kMinutesPerDay) / 60, int(m % 60))});
    if (reached > last) {
        m_date = local.date();
        m_minute = minuteOfDay(local.time());
    }
    return due;
}

} // namespace gwserver
