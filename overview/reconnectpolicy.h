#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <random>

namespace overview {

// The wait before the next try after `failures` failed tries in a row: 1 s doubling up to
// 60 s, each taken at random between three quarters and the whole of it, so that links
// lost together do not come back together. `unit` is a random number in [0, 1).
int reconnectDelayMs(int failures, double unit, int firstMs = 1000, int lastMs = 60000);

// Lets at most `limit` connects be in flight at once; the others wait their turn in the
// order they asked. A connect is in flight from its start until it reports (connected,
// failed or given up), which the caller says with finished().
class ConnectGate {
public:
    using Start = std::function<void()>;
    using Ticket = const void*;
    static constexpr int kDefaultLimit = 32;

    explicit ConnectGate(int limit = kDefaultLimit) : m_limit(limit) {}

    // Starts at once when there is room, else when a connect in flight finishes. A ticket
    // that waits or is in flight already is not added twice.
    void request(Ticket ticket, Start start);
    void finished(Ticket ticket);
    // Forgets a ticket whether it waits or is in flight (its owner goes away).
    void withdraw(Ticket ticket);

    int inFlight() const { return int(m_inFlight.size()); }
    int waiting() const { return int(m_waiting.size()); }
    int peakInFlight() const { return m_peak; }

private:
    void startWaiting();

    int m_limit;
    int m_peak = 0;
    std::deque<Ticket> m_inFlight;
    std::deque<std::pair<Ticket, Start>> m_waiting;
};

} // namespace overview
