/*
 * Counts timer ticks since the engine last sent data, sending a keep-alive on each tick and
 * calling the expiry callback once.
 */
#include "enginelink/keepalivewatchdog.h"

KeepAliveWatchdog::KeepAliveWatchdog(std::function<void()> sendKeepAlive,
                                     std::function<void()> onExpiry, int periodMs, int limit,
                                     QObject* parent)
    : QObject(parent), m_sendKeepAlive(std::move(sendKeepAlive)), m_onExpiry(std::move(onExpiry)),
      m_limit(limit)
{
    // The timer runs from construction on; setEnabled only makes ticks do nothing.
    connect(&m_timer, &QTimer::timeout, this, &KeepAliveWatchdog::tick);
    m_timer.start(periodMs);
}

void KeepAliveWatchdog::tick()
{
    if (!m_enabled)
        return;
    // With limit 4, ticks one to four send keep-alives, the fifth calls onExpiry, and later ticks
    // do nothing until dataArrived resets the count.
    if (m_missedTicks < m_limit) {
        ++m_missedTicks;
        m_sendKeepAlive();
    } else if (m_missedTicks == m_limit) {
        ++m_missedTicks;
        m_onExpiry();
    }
}
