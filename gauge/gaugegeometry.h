#pragma once

#include "drawtool/geometry.h"
#include "gauge/gaugeprops.h"

#include <optional>
#include <vector>

// The gauge's geometry without a device: faces, the value-to-position mappings, the
// pointer outlines, the LED boxes and the drag rules. Painting and hit tests both use it,
// so what is drawn and what is hit are the same pixels.
namespace gaugegeo {

inline bool IsDial(short type)
{
    return type == 0 || type == 1 || type == 6 || type == 7;
}
inline bool IsArc(short type)
{
    return type == 1 || type == 7;
}
inline bool IsLinear(short type)
{
    return type == 2 || type == 3;
}
inline bool IsLedBar(short type)
{
    return type == 4 || type == 5;
}
// Vertical bar and vertical LED bar.
inline bool IsVertical(short type)
{
    return type == 3 || type == 5;
}

// The face of a cell: the borders taken off, the arc types enlarged to their full circle,
// never empty.
Rect FaceRect(const CGaugeProps& props, const Rect& cell);

// Start and end degree of a dial as it is drawn: for the arc types kept within the arc
// and ordered clockwise.
struct Sweep {
    short start = 225;
    short end = 315;
    int degrees = 270; // 360 for a full circle
};
Sweep DialSweep(const CGaugeProps& props);
// An angle off the sweep moves to the nearer of its ends.
int KeepOnSweep(int angle, const Sweep& sweep);
// The arc types' limits on a pair of degrees.
void LimitArcSweep(short& start, short& end, int arcType);

// The dial angle of a value (degrees, 1..360).
int ValueToAngle(const CGaugeProps& props, const Sweep& sweep, double v);
// Position of a value along a linear face (x for horizontal, y for vertical).
int ValueToPosition(const CGaugeProps& props, const Rect& face, double v);

// A pointer: the polygon that is filled (or the line of the line needles), the outline a
// mouse must hit, and the shadow's shift measures.
struct Pointer {
    std::vector<Point> polygon; // filled needle shapes, the linear marker
    std::vector<Point> line;    // line needles: from, to
    std::vector<Point> base;    // knob pointers: the base side, drawn without KnobCenterDraw
    std::vector<Point> hit;     // the hit outline
    int shadowA = 0;            // shadow shift measures (x and y)
    int shadowB = 0;
};

// The needle of a dial at the given angle (NeedleType 1..8). bottleShoulder is the scale's
// equidistant tick length (used with a visible Scale1).
Pointer DialPointer(const CGaugeProps& props, const Rect& face, int angle, int needleType,
                    int bottleShoulder);
// The marker of a linear bar at position d.
Pointer LinearPointer(const CGaugeProps& props, const Rect& face, int d);
// The pointer of value v in its face (dials and linear bars; nothing for the LED bars or
// without a needle).
Pointer PointerOf(const CGaugeProps& props, const Rect& face, double v, int bottleShoulder);

// Knob centre and plate of the knob needles.
struct Knob {
    Rect centre;
    Rect plate;
};
Knob KnobRects(const CGaugeProps& props, const Rect& face, int needleType);

// LED bar boxes (types 4 and 5); box 0 at the start of the range.
std::vector<Rect> LedBarBoxes(const CGaugeProps& props, const Rect& cell, const Rect& face);
// LED dial boxes (types 6 and 7): edge angles and their clockwise offsets from the start.
struct LedSegment {
    int fromAngle = 0; // the far edge (clockwise end)
    int toAngle = 0;   // the near edge
    int nearOffset = 0;
    int farOffset = 0;
};
std::vector<LedSegment> LedDialBoxes(const CGaugeProps& props, const Sweep& sweep);

// Drag rules: the value a mouse point gives, nothing when the angle is off the sweep.
// angleOut receives the angle used.
std::optional<double> DialDragValue(const CGaugeProps& props, const Rect& face, Point p,
                                    int* angleOut = nullptr);
// The same for an angle already measured (degrees, single precision).
std::optional<double> DialDragValueAt(const CGaugeProps& props, float a, int* angleOut = nullptr);
double LinearDragValue(const CGaugeProps& props, const Rect& face, Point p);

} // namespace gaugegeo
