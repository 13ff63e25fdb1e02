/*
 * Computes the jittered wait between tries. Runs ConnectGate, a first-come queue that caps
 * connects in flight; request fills it, and finished or withdraw drain it.
 */
#include "overview/reconnectpolicy.h"

#include <algorithm>
#include <cmath>

namespace overview {

int reconnectDelayMs(int failures, double unit, int firstMs, int lastMs)
{
    // For example, failures 3 and unit 0.5 give 2 doublings, 4000 ms, times 0.875, so 3500 ms.
    // Failures 7 reach 64000 ms, held at 60000.
    const int doublings = std::clamp(failures - 1, 0, 30);
    const double full = std::min(double(lastMs), double(firstMs) * std::pow(2.0, doublings));
    const double jittered = full * (0.75 + 0.25 * std::clamp(unit, 0.0, 1.0));
    // The floor of firstMs makes the first wait exactly 1000 ms whatever unit is.
    return std::clamp(int(jittered), std::min(firstMs, lastMs), lastMs);
}

void ConnectGate::request(Ticket ticket, Start start)
{
    if (std::find(m_inFlight.begin(), m_inFlight.end(), ticket) != m_inFlight.end())
        return;
    for (const auto& w : m_waiting)
        if (w.first == ticket)
            return;
    m_waiting.emplace_back(ticket, std::move(start));
    startWaiting();
}

void ConnectGate::finished(Ticket ticket)
{
    const auto it = std::find(m_inFlight.begin(), m_inFlight.end(), ticket);
    if (it == m_inFlight.end())
        return;
    m_inFlight.erase(it);
    startWaiting();
}

void ConnectGate::withdraw(Ticket ticket)
{
    std::erase_if(m_waiting, [ticket](const auto& w) { return w.first == ticket; });
    // Withdrawing an in-flight ticket frees its slot and starts the next one waiting.
    finished(ticket);
}

void ConnectGate::startWaiting()
{
    // A start may finish at once and come back here: take each one off the queue first.
    while (int(m_inFlight.size()) < m_limit && !m_waiting.empty()) {
        auto [ticket, start] = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_inFlight.push_back(ticket);
        m_peak = std::max(m_peak, int(m_inFlight.size()));
        start();
    }
}

} // namespace overview
