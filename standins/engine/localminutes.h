#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>

namespace gwserver {

// One minute of the local wall clock, as a schedule entry names it.
struct CLocalMinute {
    QDate date;
    QTime time;
    bool operator==(const CLocalMinute&) const = default;
};

// The local minutes that come due as a clock runs in UTC. Local time skips an hour in
// spring and repeats one in autumn: each local minute of a date is due once, in order,
// and the minutes a jump skips are due together at the jump. A clock that goes back
// (autumn) brings nothing due until the local time passes the last minute that was.
class CLocalMinutes {
public:
    // The minute of start itself is taken as gone.
    explicit CLocalMinutes(const QDateTime& start);

    // The minutes that came due up to the instant now, oldest first.
    QList<CLocalMinute> dueUntil(const QDateTime& now);

private:
    QDate m_date;     // the last minute that came due
    int m_minute = 0; // ... its minute of the day
};

} // namespace gwserver
