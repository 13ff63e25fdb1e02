/*
 * Computes the gauge's geometry without a device, all from the property set: the face inside a
 * cell, the dial's sweep, the angle or bar position of a value, needle and marker outlines, LED
 * box layouts and the value a mouse point gives back. FaceRect supplies the face the other
 * functions take. DialSweep feeds ValueToAngle, LedDialBoxes and the drag rules, and ValueToAngle
 * or ValueToPosition feeds the pointer builders that PointerOf picks by gauge type. No state is
 * kept between calls, so each function reads the properties afresh.
 */
#include "gauge/gaugegeometry.h"

#include "drawtool/scale.h"

#include <algorithm>
#include <cmath>

namespace gaugegeo {

namespace {

using P = GaugeProp;

// The two angles of each arc type: the dial runs clockwise from the first to the second.
constexpr short kArcAngles[8][2] = {{180, 360}, {90, 270}, {0, 180},   {270, 90},
                                    {90, 360},  {0, 270},  {270, 180}, {180, 90}};

// Percent of a length, rounded half up: pct(15, 250) gives int(37.5 + 0.5) = 38.
int pct(double percent, int length)
{
    return int(percent * length * 0.01 + 0.5);
}

int dist(Point a, Point b)
{
    return int(GetHypo(a, b));
}

std::vector<Point> handle(Point from, Point to, int angle, int halfWidth)
{
    std::vector<Point> pts(4);
    GetHandlePolyPt(from, to, angle, halfWidth, pts.data());
    return pts;
}

double valueRange(const CGaugeProps& props)
{
    return std::fabs(props.Num(P::EndValue) - props.Num(P::StartValue));
}

// A point of the bottle needle, in double precision: left across and along the angle.
Point bottlePoint(Point b, int angle, double left, double along)
{
    const double a = DegreeToRadian(angle);
    const double l = DegreeToRadian(angle + 90);
    return {int(std::lround(b.x + along * std::cos(a) + left * std::cos(l))),
            int(std::lround(b.y - along * std::sin(a) - left * std::sin(l)))};
}

// Outline from base b: a body of half-width j, a taper to a neck of half-width n (about j / 2), a
// straight neck and a three-point rounded cap. Example, length 100, j 10, Scale1 hidden: n 5, neck
// 95, s 23, g 31, k 28, m 61. The body runs to 61, tapers to 67, the neck reaches 95 and the cap
// reaches 100.
Pointer bottle(const CGaugeProps& props, Point b, int angle, int length, int j,
               int shoulderFromScale)
{
    const int n = int(j * 0.5 + 0.5);
    const int neck = std::max(length, 3) - n;
    const int s = props.Bool(P::Scale1Visible) ? shoulderFromScale : int(0.25 * neck);
    int g = int(s * 1.35);
    if (neck - 3 < g)
        g = 1;
    const int k = std::max(g - 3, 1);
    const int m = std::max(neck - k - 6, 1);
    Pointer ptr;
    ptr.polygon = {bottlePoint(b, angle, n, neck),      bottlePoint(b, angle, n, neck - k),
                   bottlePoint(b, angle, j, m),         bottlePoint(b, angle, j, 0),
                   bottlePoint(b, angle, -j, 0),        bottlePoint(b, angle, -j, m),
                   bottlePoint(b, angle, -n, neck - k), bottlePoint(b, angle, -n, neck)};
    // The cap is centred on the neck's end. Its points at -45, 0 and +45 degrees follow the right
    // neck corner, so the polygon closes back to its first point; polygon[9] is the cap's tip.
    const Point c = bottlePoint(b, angle, 0, neck);
    for (int d : {-45, 0, 45})
        ptr.polygon.push_back(bottlePoint(c, angle + d, 0, n));
    ptr.shadowA = dist(ptr.polygon[3], ptr.polygon[4]);
    ptr.shadowB = dist(ptr.polygon[3], ptr.polygon[9]);
    return ptr;
}

} // namespace

// Each border is a percent of the cell's width or height, rounded. For the arc types the inset
// rectangle is the visible part, and the face grows to the whole circle around it. Arc type 0
// shows the upper half, so the face extends down by its own height; type 4 shows the upper-right
// quarter, so it extends left and down.
Rect FaceRect(const CGaugeProps& props, const Rect& cell)
{
    const int w = cell.right - cell.left;
    const int h = cell.bottom - cell.top;
    Rect f{cell.left + pct(props.Num(P::LeftBorder), w), cell.top + pct(props.Num(P::TopBorder), h),
           cell.right - pct(props.Num(P::RightBorder), w),
           cell.bottom - pct(props.Num(P::BottomBorder), h)};
    if (IsArc(props.I16(P::GaugeType))) {
        const int iw = f.right - f.left;
        const int ih = f.bottom - f.top;
        switch (props.I16(P::ArcType)) {
        case 0:
            f.bottom += ih;
            break;
        case 1:
            f.left -= iw;
            break;
        case 2:
            f.top -= ih;
            break;
        case 3:
            f.right += iw;
            break;
        case 4:
            f.left -= iw;
            f.bottom += ih;
            break;
        case 5:
            f.left -= iw;
            f.top -= ih;
            break;
        case 6:
            f.right += iw;
            f.top -= ih;
            break;
        default:
            f.right += iw;
            f.bottom += ih;
            break;
        }
    }
    // Borders that meet or cross leave a one-pixel face instead of an inverted one.
    if (f.left >= f.right)
        f.left = f.right - 1;
    if (f.top >= f.bottom)
        f.top = f.bottom - 1;
    return f;
}

// Moves both degrees onto the arc of arcType, clamped to 0..7, and orders them so start comes
// first clockwise. A start of 0 is read as 360 and an end of 360 as 0 before clamping, and an end
// left at 0 is written back as 360. When both land at the same offset, for example both clamped to
// one end, the whole arc is used.
void LimitArcSweep(short& start, short& end, int arcType)
{
    arcType = std::clamp(arcType, 0, 7);
    const short a0 = kArcAngles[arcType][0];
    const short a1 = kArcAngles[arcType][1];
    const int span = GetDegreeRange(a0, a1);
    if (start == 0)
        start = 360;
    if (end == 360)
        end = 0;
    const auto offset = [a0](int x) { return GetDegreeRange(a0, x); };
    const Sweep arc{a0, a1, span};
    start = short(KeepOnSweep(start, arc));
    end = short(KeepOnSweep(end, arc));
    if (offset(start) > offset(end))
        std::swap(start, end);
    if (offset(start) == offset(end)) {
        start = a0;
        end = a1;
    }
    if (end == 0)
        end = 360;
}

// On-sweep angles come back unchanged; others go to the nearer end, with ties going to the end.
// Example, sweep 180 to 360 of 180 degrees, angle 300: the offset is 240, which is 60 past the end
// and 120 before the start, so 360 is returned.
int KeepOnSweep(int angle, const Sweep& sweep)
{
    const int offset = GetDegreeRange(sweep.start, angle);
    if (offset <= sweep.degrees)
        return angle;
    return offset - sweep.degrees <= 360 - offset ? sweep.end : sweep.start;
}

// Equal start and end mean a full circle only for gauge types 0 and 6. Every other type gets
// whatever GetDegreeRange gives for the pair.
Sweep DialSweep(const CGaugeProps& props)
{
    Sweep s;
    s.start = props.I16(P::StartDegree);
    s.end = props.I16(P::EndDegree);
    const short type = props.I16(P::GaugeType);
    if (IsArc(type))
        LimitArcSweep(s.start, s.end, props.I16(P::ArcType));
    const bool fullCircle = (type == 0 || type == 6) && s.start == s.end;
    s.degrees = fullCircle ? 360 : GetDegreeRange(s.start, s.end);
    return s;
}

// Turns clockwise from the sweep start by the value's share of the span, rounded, and passes the
// result through PositiveEquivalent. Example: start 225, 270 degrees, range 0 to 100, v 50 gives
// factor 2.7 and turn 135.5, so 225 - 135 = 90. A zero or NaN range, or a non-finite v, gives the
// start angle.
int ValueToAngle(const CGaugeProps& props, const Sweep& sweep, double v)
{
    const double r = valueRange(props);
    if (!(r > 0) || !std::isfinite(v))
        return PositiveEquivalent(int(sweep.start));
    const float factor = float(sweep.degrees / r);
    const float distance = float(std::fabs(v - props.Num(P::StartValue)));
    // A range too wide for single precision gives no finite turn: the end of two turns.
    double turn = double(factor * distance) + 0.5;
    // The negated test also sends a NaN turn to 720, such as zero degrees times an infinite
    // distance.
    if (!(turn < 720.0))
        turn = 720.0;
    return PositiveEquivalent(sweep.start - int(turn));
}

int ValueToPosition(const CGaugeProps& props, const Rect& face, double v)
{
    CScale scale;
    scale.m_rangeStart = props.Num(P::StartValue);
    scale.m_rangeEnd = props.Num(P::EndValue);
    const double lo = std::min(scale.m_rangeStart, scale.m_rangeEnd);
    const double hi = std::max(scale.m_rangeStart, scale.m_rangeEnd);
    const double kept = std::isfinite(v) ? std::clamp(v, lo, hi) : scale.m_rangeStart;
    return scale.GetPositionInRect(face, float(kept), IsVertical(props.I16(P::GaugeType)) ? 1 : 0);
}

// The centre is KnobWidth percent of the face's size: KnobWidth 20 on a 200-pixel face gives a
// half-width of 20. The plate extends beyond the centre by a percent of the gap to the face edge,
// using KnobLength for needle types up to 5 and NeedleLength above. With Equidistance the smaller
// gap is used on both axes.
Knob KnobRects(const CGaugeProps& props, const Rect& face, int needleType)
{
    const Point c = GetCenter(face);
    const int w = face.right - face.left;
    const int h = face.bottom - face.top;
    const double knob = props.Num(P::KnobWidth);
    const int hw = int(knob * w * 0.005);
    const int hh = int(knob * h * 0.005);
    Knob k;
    k.centre = {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
    const double b = props.Num(needleType <= 5 ? P::KnobLength : P::NeedleLength);
    int d = int(b * (k.centre.left - face.left) * 0.01);
    int e = int(b * (k.centre.top - face.top) * 0.01);
    if (props.Bool(P::Equidistance))
        d = e = std::min(d, e);
    k.plate = {k.centre.left - d, k.centre.top - e, k.centre.right + d, k.centre.bottom + e};
    return k;
}

// The length is NeedleLength percent of the smaller radius, or, with Equidistance off, of the
// value GetMovePoint returns for the rim at this angle; it is at least 3 when the percent is
// positive. Types 1, 6 and 7 are lines with a handle-shaped hit outline, and 2, 3 and 8 are filled
// shapes hit by their own polygon. Types 4 and 5 are triangles from the knob centre to the plate,
// and other types give an empty pointer.
Pointer DialPointer(const CGaugeProps& props, const Rect& face, int angle, int needleType,
                    int bottleShoulder)
{
    Pointer ptr;
    const Point c = GetCenter(face);
    const Point rad = GetRadius(face);
    int r = std::min(rad.x, rad.y);
    if (!props.Bool(P::Equidistance)) {
        Point rim;
        r = GetMovePoint(face, rim, angle);
    }
    const int lengthPct = props.I16(P::NeedleLength);
    int length = int(lengthPct * r * 0.01);
    if (lengthPct > 0)
        length = std::max(length, 3);
    const int needleWidth = props.I16(P::NeedleWidth);

    switch (needleType) {
    case 1: {
        const Point tip = GetDistPoint(c, angle, length);
        ptr.line = {c, tip};
        const int b = needleWidth / 2 + 3;
        ptr.hit = handle(GetDistPoint(c, angle, b), GetDistPoint(c, angle, length + b), angle, b);
        // Needle width rounded down to an even number, at least 2.
        ptr.shadowA = 2 * std::max(1, needleWidth / 2);
        ptr.shadowB = length;
        return ptr;
    }
    case 2:
    case 3:
    case 8: {
        int j = int(needleWidth * length * 0.01);
        if (needleWidth > 0)
            j = std::max(j, 3);
        const int e = int(props.Num(P::NeedleCenterOffset) * length * 0.01);
        const Point b = e ? GetDistPoint(c, angle + 180, e) : c;
        const Point tip = GetDistPoint(b, angle, length);
        if (needleType == 2) {
            ptr.polygon = {tip, GetDistPoint(b, angle + 90, j), GetDistPoint(b, angle - 90, j)};
            ptr.shadowA = dist(ptr.polygon[1], ptr.polygon[2]);
            ptr.shadowB = dist(tip, b);
        } else if (needleType == 3) {
            const Point head = GetDistPoint(b, angle, int(0.8 * length));
            const int k = int(2.0 * j);
            ptr.polygon = {tip,
                           GetDistPoint(head, angle + 90, k),
                           GetDistPoint(head, angle + 90, j),
                           GetDistPoint(b, angle + 90, j),
                           GetDistPoint(b, angle - 90, j),
                           GetDistPoint(head, angle - 90, j),
                           GetDistPoint(head, angle - 90, k)};
            ptr.shadowA = dist(ptr.polygon[1], ptr.polygon[6]);
            ptr.shadowB = dist(tip, b);
        } else {
            ptr = bottle(props, b, angle, length, j, bottleShoulder);
        }
        ptr.hit = ptr.polygon;
        return ptr;
    }
    case 4:
    case 5: {
        const Knob k = KnobRects(props, face, needleType);
        // Each base corner is spread degrees to one side: KnobWidth 50 gives 45 - 10 = 35.
        const int spread = 45 - int(0.2 * props.Num(P::KnobWidth));
        int leftAngle = angle + spread;
        int rightAngle = angle - spread;
        if (IsArc(props.I16(P::GaugeType))) {
            const Sweep sweep = DialSweep(props);
            leftAngle = KeepOnSweep(leftAngle, sweep);
            rightAngle = KeepOnSweep(rightAngle, sweep);
        }
        Point tip, left, right;
        GetMovePoint(k.plate, tip, angle);
        GetMovePoint(k.centre, left, leftAngle);
        GetMovePoint(k.centre, right, rightAngle);
        ptr.polygon = {tip, left, right};
        ptr.base = {left, right};
        ptr.hit = ptr.polygon;
        // Type 5 keeps zero measures, which drawPointer reads as no shadow.
        if (needleType == 4) {
            ptr.shadowA = dist(left, right);
            ptr.shadowB = dist(tip, GetCenter(left, right));
        }
        return ptr;
    }
    case 6:
    case 7: {
        const Knob k = KnobRects(props, face, needleType);
        Point from, to;
        GetMovePoint(k.centre, from, angle);
        GetMovePoint(k.plate, to, angle);
        ptr.line = {from, to};
        ptr.hit = handle(GetDistPoint(from, angle, 3), GetDistPoint(to, angle, 3), angle, 3);
        if (needleType == 6) {
            ptr.shadowA = 2 * std::max(1, needleWidth / 2);
            ptr.shadowB = dist(from, to);
        }
        return ptr;
    }
    default:
        return ptr;
    }
}

// A bar across the whole face at position d, NeedleWidth percent of the face's length wide. Length
// 300 and width 4 give c = 6, so the bar runs from d - 6 to d + 6.
Pointer LinearPointer(const CGaugeProps& props, const Rect& face, int d)
{
    const bool vertical = IsVertical(props.I16(P::GaugeType));
    const int length = vertical ? face.bottom - face.top : face.right - face.left;
    const int c = MulDiv(length, props.I16(P::NeedleWidth), 200);
    const Rect bar = vertical ? Rect{face.left, d - c, face.right, d + c}
                              : Rect{d - c, face.top, d + c, face.bottom};
    Pointer ptr;
    ptr.polygon = {
        {bar.left, bar.top}, {bar.right, bar.top}, {bar.right, bar.bottom}, {bar.left, bar.bottom}};
    ptr.hit = ptr.polygon;
    ptr.shadowA = bar.right - bar.left;
    ptr.shadowB = bar.bottom - bar.top;
    return ptr;
}

Pointer PointerOf(const CGaugeProps& props, const Rect& face, double v, int bottleShoulder)
{
    const short type = props.I16(P::GaugeType);
    if (IsLinear(type))
        return LinearPointer(props, face, ValueToPosition(props, face, v));
    if (!IsDial(type) || props.I16(P::NeedleType) == 0)
        return {};
    return DialPointer(props, face, ValueToAngle(props, DialSweep(props), v),
                       props.I16(P::NeedleType), bottleShoulder);
}

// Lays n equal boxes from the range start: up from the bottom when vertical, right from the left
// otherwise. A box's length along the bar is a percent of the face, and its size across is a
// percent of the cell; if n boxes do not fit they shrink to length / n. The rest becomes n + 1
// equal gaps, or with LEDStartAtStart n - 1 gaps between boxes only. Example, length 200, n 4,
// 15%: boxes of 30, a gap of 16, boxes at 16-46, 62-92, 108-138 and 154-184.
std::vector<Rect> LedBarBoxes(const CGaugeProps& props, const Rect& cell, const Rect& face)
{
    const int n = std::max<int>(1, props.I16(P::NumberOfBoxes));
    const bool vertical = IsVertical(props.I16(P::GaugeType));
    const bool fromStart = props.Bool(P::LEDStartAtStart) && n > 1;
    // Along the bar: the face's length; across: the cell's.
    const int along = vertical ? face.bottom - face.top : face.right - face.left;
    const int across = vertical ? cell.right - cell.left : cell.bottom - cell.top;
    int boxAlong = pct(props.Num(vertical ? P::LEDBoxLength : P::LEDBoxWidth), along);
    const int boxAcross = pct(props.Num(vertical ? P::LEDBoxWidth : P::LEDBoxLength), across);
    if (n * boxAlong > along)
        boxAlong = int(double(along) / n + 0.5);
    const double room = along - n * boxAlong;
    int g = int(room / (fromStart ? n - 1 : n + 1) + 0.5);
    g = std::max(g, 0);
    const int o = pct(props.Num(P::LEDBoxOffset), across);
    std::vector<Rect> boxes;
    boxes.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const int nearEdge = int(i * double(boxAlong) + (i + 1) * double(g) + 0.5);
        const int farEdge = int((i + 1) * double(boxAlong + g) + 0.5);
        if (vertical) {
            // Starting one gap before the face edge puts the first box's near edge on the edge
            // itself.
            const int y0 = fromStart ? face.bottom + g : face.bottom;
            const int top = std::max(y0 - farEdge, face.top);
            const int bottom = std::max(y0 - nearEdge, face.top + 1);
            boxes.push_back({cell.left + o, top, cell.left + o + boxAcross, bottom});
        } else {
            const int x0 = fromStart ? face.left - g : face.left;
            const int left = std::min(x0 + nearEdge, face.right - 1);
            const int right = std::min(x0 + farEdge, face.right);
            boxes.push_back({left, cell.bottom - o - boxAcross, right, cell.bottom - o});
        }
    }
    return boxes;
}

// If n boxes of w degrees cover the sweep or more, they share it evenly: 270 degrees and 15 boxes
// give half-width 9, box 0 at offsets 0 to 18 and box 1 at 18 to 36. Otherwise boxes are w wide
// with n + 1 equal gaps, or with LEDStartAtStart they touch both ends. Example: 270 degrees and 5
// boxes of 20 give step 48.33, box 0 at 28 to 48 and box 1 at 76 to 96.
std::vector<LedSegment> LedDialBoxes(const CGaugeProps& props, const Sweep& sweep)
{
    const int n = std::max<int>(1, props.I16(P::NumberOfBoxes));
    const int d = sweep.degrees;
    const int s = sweep.start;
    const int w = props.I16(P::LEDBoxWidthOffsetDegree);
    const bool fromStart = props.Bool(P::LEDStartAtStart) && n > 1;
    int h = 0;
    double a = s;
    double step = 0;
    const bool fill = w * n >= d;
    if (fill) {
        h = int(double(d) / n * 0.5);
    } else {
        h = w / 2;
        if (fromStart) {
            step = double(GetDegreeRange(s - h, sweep.end + h)) / (n - 1);
            a = s - h + int(step);
        } else {
            step = double(d + w) / (n + 1);
            a = s + h;
        }
    }
    std::vector<LedSegment> boxes;
    boxes.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        double t = fill ? (2.0 * i + 1) * d / (2.0 * n) : (i + 1) * step;
        if (t > 360)
            t = std::fmod(t, 360.0);
        const int ti = int(t);
        int farT = ti + h;
        int nearT = ti - h;
        if (fill || !fromStart) {
            farT = std::clamp(farT, 0, d);
            nearT = std::clamp(nearT, 0, d);
        }
        LedSegment seg;
        seg.fromAngle = PositiveEquivalent(int(a) - farT);
        seg.toAngle = PositiveEquivalent(int(a) - nearT);
        seg.nearOffset = GetDegreeRange(s, seg.toAngle);
        seg.farOffset = GetDegreeRange(s, seg.fromAngle);
        // A box crossing the start angle would wrap; adding 360 keeps far at or past near, which
        // ledDial's comparisons with the value's offset rely on.
        if (seg.farOffset < seg.nearOffset)
            seg.farOffset += 360;
        boxes.push_back(seg);
    }
    return boxes;
}

// Maps a mouse angle back to a value, the inverse of ValueToAngle. Angles within 0.9 degrees of an
// end snap to it, and above 359.1 to 0 when an end is 0. Example: start 225, end 315, range 0 to
// 100. Angle 90 gives offset 135 and value 50, while angle 330 gives 255 and about 94.4.
std::optional<double> DialDragValueAt(const CGaugeProps& props, float a, int* angleOut)
{
    const Sweep sweep = DialSweep(props);
    const int s = sweep.start == 360 ? 0 : sweep.start;
    const int t = sweep.end == 360 ? 0 : sweep.end;
    int e = 0;
    if ((s == 0 || t == 0) && a > 359.1f)
        e = 0;
    else if (std::fabs(a - float(s)) < 0.9f)
        e = s;
    else if (std::fabs(a - float(t)) < 0.9f)
        e = t;
    else
        e = int(a);
    // Start below end means the sweep wraps through 0, so angles strictly between them are off it;
    // with start above end, angles outside them are off.
    if (t >= s && s < t && s < e && e < t)
        return std::nullopt;
    if (t < s && (e < t || e > s))
        return std::nullopt;
    int l = s - e;
    // On a sweep wrapping through 0, an angle above the start is reached after passing 0, so a
    // full turn is added.
    if (t >= s && (e > s || e < 0))
        l += 360;
    if (angleOut)
        *angleOut = e;
    const double start = props.Num(P::StartValue);
    const double end = props.Num(P::EndValue);
    const float amount = float(l) / float(sweep.degrees) * float(valueRange(props));
    double v = end > start ? start + double(amount) : start - double(amount);
    if (sweep.degrees == 360 && v == std::max(start, end))
        v = std::min(start, end);
    return v;
}

std::optional<double> DialDragValue(const CGaugeProps& props, const Rect& face, Point p,
                                    int* angleOut)
{
    const Point c{(face.left + face.right) / 2, (face.top + face.bottom) / 2};
    return DialDragValueAt(props, float(GetDegree(c, p)), angleOut);
}

// Distance from the bottom or left edge, clamped to the face, taken as a share of the range: 50 of
// 200 pixels over 0 to 100 gives 25. A zero-length face gives the start value.
double LinearDragValue(const CGaugeProps& props, const Rect& face, Point p)
{
    const bool vertical = IsVertical(props.I16(P::GaugeType));
    const int length = vertical ? face.bottom - face.top : face.right - face.left;
    const int d = vertical ? std::clamp(face.bottom - p.y, 0, length)
                           : std::clamp(p.x - face.left, 0, length);
    const double start = props.Num(P::StartValue);
    const double end = props.Num(P::EndValue);
    const float amount = length > 0 ? float(d) / float(length) * float(valueRange(props)) : 0.f;
    return end > start ? start + double(amount) : start - double(amount);
}

} // namespace gaugegeo
