#include "gauge/gaugebehaviour.h"

#include "gauge/gaugeids.h"
#include "gauge/gaugelinkdata.h"
#include "gauge/gaugezones.h"

#include <algorithm>
#include <cmath>

using P = GaugeProp;

void CGaugeBehaviour::fire(com::DispId event, double v, int i)
{
    m_host.FireEvent(event, {com::Variant(v), com::Variant(std::int16_t(i))});
}

void CGaugeBehaviour::Process(int i, bool write)
{
    if (!m_data.m_values || i < 0 || i >= m_data.m_count || i >= int(m_state.size()))
        return;
    double v = m_data.m_values[i];
    if (!std::isfinite(v))
        v = m_props.Num(P::StartValue);
    v = std::clamp(v, RangeLow(m_props), RangeHigh(m_props));
    v = Round(v, m_props.I16(P::DecimalPlaces));
    m_data.m_values[i] = v;
    moved = true;
    if (write) {
        if (m_props.Bool(P::AllowChangeEvent))
            m_host.FireEvent(gauge::EvChange,
                             {com::Variant(v), com::Variant(std::int16_t(m_props.I16(P::Zone))),
                              com::Variant(std::int16_t(i))});
        m_data.WriteData(m_data.m_values, m_data.m_rows, m_data.m_columns);
    }
    transition(i, v);
    m_data.DoBoundPropertyChanged(gauge::DispValue);
}

void CGaugeBehaviour::transition(int i, double v)
{
    GaugeValueState& s = m_state[std::size_t(i)];
    switch (ZoneOf(m_props, v)) {
    case ZoneOk: {
        bool left = false;
        if (s.inCaution) {
            s.inCaution = false;
            left = true;
            fire(gauge::EvLeavingCautionZone, v, i);
        } else if (s.inDanger) {
            s.inDanger = false;
            left = true;
            fire(gauge::EvLeavingDangerZone, v, i);
        }
        m_props.SetNum(P::Zone, ZoneOk);
        if (left)
            fire(gauge::EvEnteringOkZone, v, i);
        break;
    }
    case ZoneDanger:
        if (s.inDanger)
            break;
        s.inDanger = true;
        fire(gauge::EvEnteringDangerZone, v, i);
        if (s.inCaution) {
            s.inCaution = false;
            fire(gauge::EvLeavingCautionZone, v, i);
        } else {
            fire(gauge::EvLeavingOkZone, v, i);
        }
        m_props.SetNum(P::Zone, ZoneDanger);
        break;
    case ZoneCaution:
        if (s.inCaution)
            break;
        s.inCaution = true;
        if (s.inDanger) {
            s.inDanger = false;
            fire(gauge::EvLeavingDangerZone, v, i);
        } else {
            fire(gauge::EvLeavingOkZone, v, i);
        }
        fire(gauge::EvEnteringCautionZone, v, i);
        m_props.SetNum(P::Zone, ZoneCaution);
        break;
    }
}

void CGaugeBehaviour::ReEvaluate()
{
    for (int i = 0; m_data.m_values && i < m_data.m_count; ++i)
        Process(i, false);
}

void CGaugeBehaviour::CheckMarksAtPut(int i)
{
    if (!m_data.m_values || i < 0 || i >= m_data.m_count || i >= int(m_state.size()))
        return;
    const double v = m_data.m_values[i];
    const GaugeValueState& s = m_state[std::size_t(i)];
    if (m_props.Bool(P::DisplayMarkHighValue) || m_props.Bool(P::TrackingMarkHigh)) {
        const double mark =
            m_props.Bool(P::TrackingMarkHigh) ? s.high : m_props.Num(P::MarkHighValue);
        if (v > mark)
            fire(gauge::EvMarkHighHit, v, i);
    }
    if (m_props.Bool(P::DisplayMarkLowValue) || m_props.Bool(P::TrackingMarkLow)) {
        const double mark = m_props.Bool(P::TrackingMarkLow) ? s.low : m_props.Num(P::MarkLowValue);
        if (v < mark)
            fire(gauge::EvMarkLowHit, v, i);
    }
}

void CGaugeBehaviour::CheckMarksAtPaint(int i)
{
    if (!m_data.m_values || i < 0 || i >= m_data.m_count || i >= int(m_state.size()))
        return;
    const double v = m_data.m_values[i];
    GaugeValueState& s = m_state[std::size_t(i)];
    struct Side {
        P tracking, display, fixed;
        double& mark;
        bool& reported;
        bool beyond(double value, double limit) const
        {
            return tracking == P::TrackingMarkHigh ? value > limit : value < limit;
        }
        com::DispId event;
    };
    const Side sides[] = {
        {P::TrackingMarkHigh, P::DisplayMarkHighValue, P::MarkHighValue, s.high, s.highReported,
         gauge::EvMarkHighHit},
        {P::TrackingMarkLow, P::DisplayMarkLowValue, P::MarkLowValue, s.low, s.lowReported,
         gauge::EvMarkLowHit},
    };
    for (const Side& side : sides) {
        if (m_props.Bool(side.tracking) && side.beyond(v, side.mark)) {
            side.mark = v;
            fire(side.event, v, i);
        } else if (m_props.Bool(side.display)) {
            if (!side.beyond(v, m_props.Num(side.fixed))) {
                side.reported = false;
            } else if (!side.reported) {
                side.reported = true;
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
    if (count < 1)
        return true;
    const bool countChanged = count != m_data.m_count || !m_data.m_values;
    if (rows != m_data.m_rows || columns != m_data.m_columns || !m_data.m_cells || countChanged) {
        if (countChanged) {
            if (!m_data.ResizeValues(count))
                return false;
            m_state.assign(std::size_t(count), GaugeValueState{});
        }
        draggedIndex = 0;
        m_data.m_rows = short(rows);
        m_data.m_columns = short(columns);
        m_data.ClearLastDrawRect();
        relayout = true;
    }
    std::vector<int> stored;
    for (int i = 0; i < count; ++i) {
        if (dragging && i == draggedIndex)
            continue;
        if (elements[std::size_t(i)]) {
            const double v = *elements[std::size_t(i)];
            if (m_data.m_changed[i] && v == m_data.m_values[i])
                continue;
            m_data.m_values[i] = v;
            m_data.m_changed[i] = 1;
        } else {
            m_data.m_changed[i] = 0;
            m_data.m_values[i] = 0;
        }
        Process(i, false);
        stored.push_back(i);
    }
    if (countChanged)
        for (int i = 0; i < count; ++i)
            m_state[std::size_t(i)].high = m_state[std::size_t(i)].low = m_data.m_values[i];
    if (allowChange && m_props.Bool(P::AllowChangeEvent)) {
        if (relayout) {
            stored.resize(std::size_t(count));
            for (int i = 0; i < count; ++i)
                stored[std::size_t(i)] = i;
        }
        for (int i : stored)
            m_host.FireEvent(gauge::EvChange,
                             {com::Variant(m_data.m_values[i]), com::Variant(std::int16_t(0)),
                              com::Variant(std::int16_t(i))});
    }
    m_data.DoBoundPropertyChanged(gauge::DispValue);
    return true;
}
