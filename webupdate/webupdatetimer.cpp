/*
 * Runs the scheduled update check from a repeating timer. Each tick rereads the settings, asks the
 * schedule whether a check is due at the clock's time, and runs the callback if so. The clock can
 * be replaced through setClock.
 */
#include "webupdate/webupdatetimer.h"

CWebUpdateTimer::CWebUpdateTimer(WebUpdateSettings settings, RunCheck runCheck, QObject* parent,
                                 int periodMs)
    : QObject(parent), m_settings(std::move(settings)), m_runCheck(std::move(runCheck)),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    connect(&m_timer, &QTimer::timeout, this, &CWebUpdateTimer::tick);
    // The first tick comes one period after construction, not at once.
    m_timer.start(periodMs);
}

void CWebUpdateTimer::tick()
{
    // A check waits in nested loops; a tick meanwhile must not start another one.
    if (m_checking)
        return;
    const WebUpdateSchedule schedule = m_settings.read();
    const QDateTime now = m_clock();
    if (!schedule.enabled || !schedule.isDue(now))
        return;
    // Recording the date before checking means a failed or slow check is not repeated on the next
    // tick.
    m_settings.saveLastCheckDate(WebUpdateSchedule::dateText(now.date()));
    m_checking = true;
    m_runCheck();
    m_checking = false;
}
