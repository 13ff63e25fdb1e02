/*
 * Reacts to gauge values changing. Each value is clamped to the range, rounded, stored back and
 * placed in a zone, and a change of zone fires leaving and entering events; marks are checked on
 * put and on paint; a new data set is stored element by element. The properties, the link data
 * holding the value array, and the per-value state vector are owned elsewhere and only referenced
 * here. Handlers run synchronously and may resize or free the values, so after every event
 * existence is checked again through exists() and the value is read again by its index.
 */
#include "gauge/gaugebehaviour.h"

#include "gauge/gaugeids.h"
#include "gauge/gaugelinkdata.h"
#include "gauge/gaugezones.h"

#include <algorithm>
#include <cmath>

using P = GaugeProp;

namespace {

// One side of the mark checks: the high mark with "greater than", the low mark with
// "less than".
struct MarkSide {
    P tracking;
    P display;
    P fixed;
    // Member pointers choose the per-value fields a side reads and writes, so one loop serves both
    // marks.
    double GaugeValueState::*mark;
    bool GaugeValueState::*reported;
    com::DispId event;
    bool high;
    bool beyond(double value, double limit) const { return high ? value > limit : value < limit; }
};

const MarkSide kMarkSides[] = {
    {P::TrackingMarkHigh, P::DisplayMarkHighValue, P::MarkHighValue, &GaugeValueState::high,
     &GaugeValueState::highReported, gauge::EvMarkHighHit, true},
    {P::TrackingMarkLow, P::DisplayMarkLowValue, P::MarkLowValue, &GaugeValueState::low,
     &GaugeValueState::lowReported, gauge::EvMarkLowHit, false},
};

} // namespace

bool CGaugeBehaviour::exists(int i) const
{
    // Both the count and the state vector's size bound the index, since a handler can change
    // either.
    return m_data.m_values && i >= 0 && i < m_data.m_count && i < int(m_state.size());
}

void CGaugeBehaviour::fire(com::DispId event, double v, int i)
{
    m_host.FireEvent(event, {com::Variant(v), com::Variant(std::int16_t(i))});
}

void CGaugeBehaviour::Process(int i, bool write)
{
    if (!exists(i))
        return;
    double v = m_data.m_values[i];
    // A NaN would pass through std::clamp unchanged, so a non-finite value restarts from
    // StartValue.
    if (!std::isfinite(v))
        v = m_props.Num(P::StartValue);
    // With RangeLow 0 and RangeHigh 100, a value of 123.4 is stored as 100 before rounding.
    v = std::clamp(v, RangeLow(m_props), RangeHigh(m_props));
    v = Round(v, m_props.I16(P::DecimalPlaces));
    m_data.m_values[i] = v;
    moved = true;
    if (write) {
        if (m_props.Bool(P::AllowChangeEvent)) {
            m_host.FireEvent(gauge::EvChange,
                             {com::Variant(v), com::Variant(std::int16_t(m_props.I16(P::Zone))),
                              com::Variant(std::int16_t(i))});
            // The Change handler may have removed the value; nothing is written or classified
            // then.
            if (!exists(i))
                return;
            // The handler may have put the value again; its zone is decided from that.
            v = m_data.m_values[i];
        }
        // The whole array is written to the link, not only value i.
        m_data.WriteData(m_data.m_values, m_data.m_rows, m_data.m_columns);
    }
    transition(i, v);
    m_data.DoBoundPropertyChanged(gauge::DispValue);
}

void CGaugeBehaviour::transition(int i, double v)
{
    // s is used only before the first event; after that the state is reached again by index
    // through stillOurs.
    GaugeValueState& s = m_state[std::size_t(i)];
    const GaugeZone zone = ZoneOf(m_props, v);
    // The events of the transition: those before the control's zone is set, then the one
    // after it.
    com::DispId before[2] = {};
    com::DispId after = 0;
    switch (zone) {
    case ZoneOk:
        // Staying in OK fires nothing but still sets Zone; staying in caution or danger returns
        // without touching it.
        if (!s.inCaution && !s.inDanger) {
            m_props.SetNum(P::Zone, ZoneOk);
            return;
        }
        before[0] = s.inCaution ? gauge::EvLeavingCautionZone : gauge::EvLeavingDangerZone;
        after = gauge::EvEnteringOkZone;
        break;
    case ZoneDanger:
        if (s.inDanger)
            return;
        before[0] = gauge::EvEnteringDangerZone;
        // From OK to danger: EnteringDangerZone, then LeavingOkZone, then Zone is set, with no
        // event after it.
        before[1] = s.inCaution ? gauge::EvLeavingCautionZone : gauge::EvLeavingOkZone;
        break;
    case ZoneCaution:
        if (s.inCaution)
            return;
        before[0] = s.inDanger ? gauge::EvLeavingDangerZone : gauge::EvLeavingOkZone;
        before[1] = gauge::EvEnteringCautionZone;
        break;
    }
    // The flags show the new zone before any handler runs: a handler that puts this value
    // again starts from here, and a transition it causes replaces the rest of this one.
    s.inCaution = zone == ZoneCaution;
    s.inDanger = zone == ZoneDanger;
    // Each transition takes a new, increasing ticket. A transition nested in a handler for the
    // same value overwrites it, so the outer one stops firing and leaves Zone to the nested one.
    const std::uint64_t ticket = s.transition = ++m_transitions;
    const auto stillOurs = [&] {
        return exists(i) && m_state[std::size_t(i)].transition == ticket;
    };
    for (const com::DispId event : before) {
        if (!event)
            continue;
        fire(event, m_data.m_values[i], i);
        if (!stillOurs())
            return;
    }
    m_props.SetNum(P::Zone, zone);
    if (after)
        fire(after, m_data.m_values[i], i);
}

void CGaugeBehaviour::ReEvaluate()
{
    // m_values and m_count are read again on each pass, because Process's events may free or
    // resize them.
    for (int i = 0; m_data.m_values && i < m_data.m_count; ++i)
        Process(i, false);
}

void CGaugeBehaviour::CheckMarksAtPut(int i)
{
    // Checked again before each side, since the high side's event may have removed the value.
    for (const MarkSide& side : kMarkSides) {
        if (!exists(i))
            return;
        const bool tracking = m_props.Bool(side.tracking);
        if (!tracking && !m_props.Bool(side.display))
            continue;
        const double v = m_data.m_values[i];
        // Nothing is remembered here, so every put beyond the mark fires again.
        const double mark = tracking ? m_state[std::size_t(i)].*side.mark : m_props.Num(side.fixed);
        if (side.beyond(v, mark))
            fire(side.event, v, i);
    }
}

void CGaugeBehaviour::CheckMarksAtPaint(int i)
{
    for (const MarkSide& side : kMarkSides) {
        if (!exists(i))
            return;
        const double v = m_data.m_values[i];
        GaugeValueState& s = m_state[std::size_t(i)];
        // Tracking high with a remembered 80: a value of 85 moves the mark to 85 and fires; a
        // later 84 fires nothing.
        if (m_props.Bool(side.tracking) && side.beyond(v, s.*side.mark)) {
            s.*side.mark = v;
            fire(side.event, v, i);
        } else if (m_props.Bool(side.display)) {
            // Fixed high mark 90: 95 fires, 97 is silent, 85 clears the flag, and 92 fires again.
            if (!side.beyond(v, m_props.Num(side.fixed))) {
                s.*side.reported = false;
            } else if (!(s.*side.reported)) {
                s.*side.reported = true;
                fire(side.event, v, i);
            }
        }
    }
}

bool CGaugeBehaviour::ApplyDataSet(const std::vector<std::optional<double>>& elements, int rows,
                                   int columns, bool allowChange, bool& relayout)
{
    relayout = false;
    const int count = int(elements.size());
    // An empty set changes nothing and needs no relayout.
    if (count < 1)
        return true;
    const bool countChanged = count != m_data.m_count || !m_data.m_values;
    if (rows != m_data.m_rows || columns != m_data.m_columns || !m_data.m_cells || countChanged) {
        if (countChanged) {
            if (!m_data.ResizeValues(count))
                return false;
            // The per-value state, zone flags and tickets included, is rebuilt only when the count
            // changes; new rows and columns with the same count keep it.
            m_state.assign(std::size_t(count), GaugeValueState{});
        }
        draggedIndex = 0;
        m_data.m_rows = short(rows);
        m_data.m_columns = short(columns);
        m_data.ClearLastDrawRect();
        relayout = true;
    }
    // A handler of a value's events may change the number of values: the rest of this
    // set then no longer fits, and the handler's own set has taken its place.
    const auto fits = [&] {
        return m_data.m_values && m_data.m_count == count && int(m_state.size()) == count;
    };
    std::vector<int> stored;
    for (int i = 0; i < count && fits(); ++i) {
        // The dragged value is neither stored nor listed for Change.
        if (dragging && i == draggedIndex)
            continue;
        if (elements[std::size_t(i)]) {
            const double v = *elements[std::size_t(i)];
            // A value already set to the same number is skipped: no processing and no Change.
            if (m_data.m_changed[i] && v == m_data.m_values[i])
                continue;
            m_data.m_values[i] = v;
            m_data.m_changed[i] = 1;
        } else {
            // A missing element clears the value to 0, and it is still processed, so the clamp may
            // move it into the range.
            m_data.m_changed[i] = 0;
            m_data.m_values[i] = 0;
        }
        Process(i, false);
        stored.push_back(i);
    }
    // The handler's own set has already done the rest.
    if (!fits())
        return true;
    if (countChanged)
        for (int i = 0; i < count; ++i)
            m_state[std::size_t(i)].high = m_state[std::size_t(i)].low = m_data.m_values[i];
    if (allowChange && m_props.Bool(P::AllowChangeEvent)) {
        if (relayout) {
            // After a relayout, every index gets a Change, skipped ones included.
            stored.resize(std::size_t(count));
            for (int i = 0; i < count; ++i)
                stored[std::size_t(i)] = i;
        }
        for (int i : stored) {
            if (!exists(i))
                break;
            m_host.FireEvent(gauge::EvChange,
                             {com::Variant(m_data.m_values[i]), com::Variant(std::int16_t(0)),
                              com::Variant(std::int16_t(i))});
        }
    }
    m_data.DoBoundPropertyChanged(gauge::DispValue);
    return true;
}
