#pragma once

#include "standins/engine/upssimulation.h"

#include <QList>

#include <array>
#include <optional>

namespace gwserver {

// How often each event of the UPS was raised since the engine started, and when any
// event last changed, for the engine's metrics.
class CEventTally {
public:
    // The notices of one pass; at: Unix time in seconds.
    void note(const QList<CUpsSimulation::CNotice>& notices, double at)
    {
        for (const auto& notice : notices) {
            if (notice.kind != CUpsSimulation::CNotice::EventChange || notice.index < 0 ||
                notice.index >= CUpsSimulation::EventCount)
                continue;
            if (notice.state != 0)
                ++m_raised[size_t(notice.index)];
            m_lastChange = at;
        }
    }
    const std::array<double, CUpsSimulation::EventCount>& raised() const { return m_raised; }
    std::optional<double> lastChange() const { return m_lastChange; }

private:
    std::array<double, CUpsSimulation::EventCount> m_raised{};
    std::optional<double> m_lastChange;
};

} // namespace gwserver
