/*
 * Decides which warning zone a gauge value falls in, keeps the three start/end zone pairs ordered
 * and inside the gauge's range, and lays out default zones across the range. Every function reads
 * or writes the zone values in CGaugeProps directly, and NormaliseZones and LayWarningArea change
 * them in place.
 */
#include "gauge/gaugezones.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using P = GaugeProp;

bool within(const CGaugeProps& props, P start, P end, double v)
{
    // Both ends are inclusive. A pair whose start is above its end contains no value.
    return props.Num(start) <= v && v <= props.Num(end);
}

void orderPair(CGaugeProps& props, P start, P end)
{
    if (props.Num(start) > props.Num(end)) {
        const double s = props.Num(start);
        props.SetNum(start, props.Num(end));
        props.SetNum(end, s);
    }
}

} // namespace

double RangeLow(const CGaugeProps& props)
{
    // Both ends are rounded through float before comparing, so NormaliseZones clamps zones to the
    // rounded ends.
    return std::min(double(float(props.Num(P::StartValue))), double(float(props.Num(P::EndValue))));
}

double RangeHigh(const CGaugeProps& props)
{
    return std::max(double(float(props.Num(P::StartValue))), double(float(props.Num(P::EndValue))));
}

GaugeZone ZoneOf(const CGaugeProps& props, double v)
{
    // OK is tested first, so a value lying in both the OK zone and the danger zone counts as OK.
    if (within(props, P::OKStartValue, P::OKEndValue, v))
        return ZoneOk;
    const bool caution = within(props, P::CautionStart, P::CautionEnd, v);
    const bool danger = within(props, P::DangerStart, P::DangerEnd, v);
    if (props.Bool(P::DisplayDangerOnTop))
        return danger ? ZoneDanger : caution ? ZoneCaution : ZoneOk;
    return caution ? ZoneCaution : danger ? ZoneDanger : ZoneOk;
}

void NormaliseZones(CGaugeProps& props)
{
    const double lo = RangeLow(props);
    const double hi = RangeHigh(props);
    for (auto [start, end] :
         {std::pair{P::DangerStart, P::DangerEnd}, std::pair{P::CautionStart, P::CautionEnd},
          std::pair{P::OKStartValue, P::OKEndValue}}) {
        // Ordering comes before clamping, so the start is compared with the low end and the end
        // with the high end.
        orderPair(props, start, end);
        if (props.Num(start) < lo)
            props.SetNum(start, lo);
        if (props.Num(end) > hi)
            props.SetNum(end, hi);
    }
}

void LayWarningArea(CGaugeProps& props)
{
    const short type = props.I16(P::GaugeType);
    // Gauge types 4 to 7 also get ZoneOffset set to 100.
    if (type >= 4 && type <= 7)
        props.SetNum(P::ZoneOffset, 100);
    const double s = props.Num(P::StartValue);
    const double e = props.Num(P::EndValue);
    // With start 0 and end 100, the zones are OK 0 to 60, caution 60 to 80 and danger 80 to 100.
    // With start 100 and end 0, sign is -1, giving OK 100 to 40, caution 40 to 20 and danger 20 to
    // 0, which the swaps below turn into 40 to 100, 20 to 40 and 0 to 20.
    const double d = std::fabs(e - s);
    const double sign = e >= s ? 1 : -1;
    props.SetNum(P::OKStartValue, s);
    props.SetNum(P::OKEndValue, s + sign * 0.6 * d);
    props.SetNum(P::CautionStart, props.Num(P::OKEndValue));
    props.SetNum(P::CautionEnd, props.Num(P::OKEndValue) + sign * 0.2 * d);
    props.SetNum(P::DangerStart, props.Num(P::CautionEnd));
    props.SetNum(P::DangerEnd, e);
    if (e < s) {
        orderPair(props, P::OKStartValue, P::OKEndValue);
        orderPair(props, P::CautionStart, P::CautionEnd);
        orderPair(props, P::DangerStart, P::DangerEnd);
    }
}
