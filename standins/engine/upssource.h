#pragma once

#include "standins/engine/commandcatalog.h"
#include "standins/engine/upssimulation.h"

#include <QByteArray>

#include <functional>

namespace gwserver {

// Where the engine's UPS comes from: the physical simulation, or a real UPS behind a UPS
// server. The engine asks its source to move the UPS on by simulated seconds and hands
// it the commands that act on the UPS.
class CUpsSource {
public:
    virtual ~CUpsSource() = default;

    // One simulated second passes.
    virtual void step(CUpsSimulation& ups) = 0;
    // Brings the UPS up to what the source knows now, without time passing.
    virtual void refresh(CUpsSimulation&) {}
    // What became of a command the UPS was asked to carry out: empty when it did, else
    // why it refused (or could not be asked).
    using Outcome = std::function<void(const QByteArray& refusal)>;
    // Carries out a command of the list on the UPS and reports the outcome later; false
    // when the engine does it itself.
    virtual bool runCommand(const CCommandRun&, Outcome) { return false; }
    // An outlet command by name; false when the engine switches its own outlets.
    virtual bool outletCommand(const QByteArray&, Outcome) { return false; }
    // Leaves in the command list only what the UPS can carry out.
    virtual void narrowCommands(CCommandCatalog&) const {}
    // The maker the UPS reports, or empty for the configured one.
    virtual QByteArray manufacturer() const { return {}; }
    // The driver that talks to the UPS, for 311: "date,version,name"; empty for the
    // configured one.
    virtual QByteArray driverFields() const { return {}; }

    // Called when the source learned something new between the engine's seconds.
    void onChanged(std::function<void()> changed) { m_changed = std::move(changed); }

protected:
    void changed() const
    {
        if (m_changed)
            m_changed();
    }

private:
    std::function<void()> m_changed;
};

// The physical simulation: every second is a step of its own.
class CSimulatedSource : public CUpsSource {
public:
    void step(CUpsSimulation& ups) override { ups.step(); }
};

} // namespace gwserver
