#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace gwtest {

// Serves the event loop for a few milliseconds: timers, sockets and queued calls run.
inline void serveBriefly(int ms = 5)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Serves the event loop until the condition holds; false when the time ran out first. The
// default time only ends a test that would otherwise hang: a loaded machine can take many
// seconds to start a program and let it answer, and a test must not fail for that.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 60000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        serveBriefly();
    }
    return true;
}

} // namespace gwtest
