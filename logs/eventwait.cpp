#include "logs/eventwait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace logwait {

namespace {
// How often the conditions are looked at while nothing else wakes the loop.
constexpr int kRoundMs = 10;
} // namespace

Outcome serveUntil(const std::function<bool()>& done, int timeoutMs,
                   const std::function<bool()>& cancelled)
{
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer round;
    round.setInterval(kRoundMs);
    QObject::connect(&round, &QTimer::timeout, &loop, &QEventLoop::quit);
    round.start();
    for (;;) {
        if (done())
            return Outcome::Done;
        if (cancelled && cancelled())
            return Outcome::Cancelled;
        if (deadline.hasExpired())
            return Outcome::TimedOut;
        loop.exec();
    }
}

} // namespace logwait
