#pragma once

#include "gauge/gaugeprops.h"
#include "platform/com/variant.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

class CGaugeLinkData;

// What the value processing needs of its control: events and the process link.
class GaugeBehaviourHost {
public:
    virtual ~GaugeBehaviourHost() = default;
    virtual void FireEvent(com::DispId event, std::initializer_list<com::Variant> args) = 0;
};

// The state the gauge keeps per data value.
struct GaugeValueState {
    double high = 0;
    double low = 0;
    bool highReported = false;
    bool lowReported = false;
    bool inCaution = false;
    bool inDanger = false;
    // The zone transition that last set the flags (0: none since the state was made).
    std::uint64_t transition = 0;
};

// What happens when data values change: clamping and rounding, the zone of each value
// with its transition events, the mark checks, and applying a new data set.
//
// Events are fired synchronously, and a handler may put values, the range, the type or
// the number of values before the firing call returns; that last one frees the values
// and their state. So nothing here holds a reference into them across an event: after
// each event a value is looked up again by its index, and work for a value that no
// longer exists is dropped.
class CGaugeBehaviour {
public:
    CGaugeBehaviour(CGaugeProps& props, CGaugeLinkData& data, std::vector<GaugeValueState>& state,
                    GaugeBehaviourHost& host)
        : m_props(props), m_data(data), m_state(state), m_host(host)
    {}

    // Clamps and rounds value i, and decides its zone with events; with write, Change
    // (when allowed) and a write to the process link first.
    void Process(int i, bool write);
    // Every value processed without writing.
    void ReEvaluate();
    // The checks after a put of value i: they fire on every put beyond a mark.
    void CheckMarksAtPut(int i);
    // The checks while value i is painted: tracking marks follow the value, fixed marks
    // are reported once per excursion.
    void CheckMarksAtPaint(int i);

    // A new data set of rows x columns elements in row-major order, each a number or
    // nothing (which clears the value). Fills relayout when the cells were rebuilt (the
    // control then repaints as a whole); returns false, the old data kept, when the
    // values cannot be stored.
    bool ApplyDataSet(const std::vector<std::optional<double>>& elements, int rows, int columns,
                      bool allowChange, bool& relayout);

    // The drag in progress, whose value new data leaves alone.
    int draggedIndex = 0;
    bool dragging = false;
    bool moved = false;

private:
    bool exists(int i) const;
    void transition(int i, double v);
    void fire(com::DispId event, double v, int i);

    CGaugeProps& m_props;
    CGaugeLinkData& m_data;
    std::vector<GaugeValueState>& m_state;
    GaugeBehaviourHost& m_host;
    std::uint64_t m_transitions = 0;
};
