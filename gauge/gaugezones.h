#pragma once

#include "gauge/gaugeprops.h"

// Zone codes: 0 the OK zone or no zone, 1 the caution zone, 2 the danger zone.
enum GaugeZone : short { ZoneOk = 0, ZoneCaution = 1, ZoneDanger = 2 };

// The lower and upper end of the range, each rounded to single precision.
double RangeLow(const CGaugeProps& props);
double RangeHigh(const CGaugeProps& props);

// The zone of a value: OK wins where zones overlap, DisplayDangerOnTop decides between
// caution and danger.
GaugeZone ZoneOf(const CGaugeProps& props, double v);

// Orders each zone's pair (danger, caution, OK) and keeps it inside the range.
void NormaliseZones(CGaugeProps& props);

// Lays default zones over the range: OK over the first 60 %, caution over the next 20 %,
// danger over the rest, each pair ordered.
void LayWarningArea(CGaugeProps& props);
