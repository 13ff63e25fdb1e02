/*
 * Lays out and draws the tick marks and number labels of up to two scales along a horizontal,
 * vertical or circular track. LayoutScale picks Scale1 or Scale2 and works out the major
 * intervals, minor subdivisions, values and label texts. It fills a Pass, which layoutLinear or
 * layoutCircular turn into ScaleItems. The rectangle DrawScale runs this for both scales, then
 * draws each tick with the tick DrawScale and each label with textOut. Interval counts are
 * remembered per scale in globals shared by every CScale, and circular layout stores Scale1's tick
 * length in m_equidistantTickLength.
 */
#include "drawtool/scale.h"

#include "platform/gdi/syscolors.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Interval counts of Scale1 and Scale2, written by each layout with a positive major count and
// read by layouts whose major count is zero or less.
std::atomic<int> g_rememberedIntervals[2] = {0, 0};

} // namespace

std::vector<ScaleItem> ScaleLayout::ticks() const
{
    std::vector<ScaleItem> out;
    for (const ScaleItem& i : items)
        if (i.kind == ScaleItem::Tick)
            out.push_back(i);
    return out;
}

std::vector<ScaleItem> ScaleLayout::labels() const
{
    std::vector<ScaleItem> out;
    for (const ScaleItem& i : items)
        if (i.kind == ScaleItem::Label)
            out.push_back(i);
    return out;
}

CScale::CScale()
{
    // Scale2 starts with ticks and numbers hidden, so LayoutScale gives nothing for it until one
    // of them is turned on.
    m_scale2.m_visible = false;
    m_scale2.m_numbersVisible = false;
    m_scale2.m_majorColor = 0x800080;
    m_scale2.m_minorColor = 0x008000;
}

CScale::~CScale() = default;

// These hooks leave their arguments as given, so circular layout keeps arcType -1 and zero
// margins, and DrawScale keeps the text metrics' height.
void CScale::GetArcType(int&) {}
void* CScale::GetOwner()
{
    return nullptr;
}
void CScale::GetMargin(const Rect&, int&, int&, int&, int&) {}
void CScale::GetHeightOfChar(int&) {}

int CScale::RememberedIntervals(int which)
{
    // Only 1 and 2 name a scale; any other value gives 0.
    return (which == 1 || which == 2) ? g_rememberedIntervals[which - 1].load() : 0;
}

void CScale::ForgetRememberedIntervals()
{
    g_rememberedIntervals[0] = 0;
    g_rememberedIntervals[1] = 0;
}

void CScale::UpdateScaleStartEnd(double& start, double& end) const
{
    // Puts start and end in the range's direction, clamps both into the range, and falls back to
    // the whole range if they end up equal. Example: with range 0..100, 120 and 50 become 50 and
    // 100; with range 100..0, 10 and 80 are swapped to 80 and 10; with range 0..100, 150 and 150
    // both clamp to 100 and are reset to 0 and 100.
    const double s = m_rangeStart;
    const double e = m_rangeEnd;
    if (e <= s) {
        if (start < end)
            std::swap(start, end);
    } else if (start > end) {
        std::swap(start, end);
    }
    const double lo = std::min(s, e);
    const double hi = std::max(s, e);
    start = std::clamp(start, lo, hi);
    end = std::clamp(end, lo, hi);
    if (start == end) {
        start = s;
        end = e;
    }
}

int CScale::GetPositionInRect(const Rect& r, float value, int vertical) const
{
    // The distance from the range start as a share of the range, scaled to the extent; vertical
    // positions count up from the bottom. Example: range 0..100, left 10, right 210 and value 25
    // give 200 / 100 * 25 = 50, so the result is 60.
    const float range = float(std::fabs(m_rangeEnd - m_rangeStart));
    const float dist = float(std::fabs(double(value) - m_rangeStart));
    const int extent = vertical ? r.bottom - r.top : r.right - r.left;
    const double q = range == 0 ? 0 : double(extent) / range * dist;
    // A range or a value beyond single precision has no position: the start.
    const int p = std::isfinite(q) ? int(std::clamp(q, -1e9, 1e9) + 0.5) : 0;
    return vertical ? r.bottom - p : r.left + p;
}

void CScale::GetScaleStartEndRect(Rect& out, const Rect& track, double a, double b,
                                  int vertical) const
{
    // Vertical tracks put a at the bottom edge and b at the top, horizontal ones a at the left and
    // b at the right; the other two edges stay those of track.
    out = track;
    if (vertical) {
        out.bottom = GetPositionInRect(track, float(a), 1);
        out.top = GetPositionInRect(track, float(b), 1);
    } else {
        out.left = GetPositionInRect(track, float(a), 0);
        out.right = GetPositionInRect(track, float(b), 0);
    }
}

void CScale::GetScaleStartEndDegree(double a, double b, short& angleA, short& angleB,
                                    int sweep) const
{
    const double range = std::fabs(m_rangeEnd - m_rangeStart);
    // Angles run down from m_startDegree by the value's share of sweep. Example: start degree 225,
    // sweep 270, range 0..100 and value 50 give a part of 135 and an angle of 90.
    auto angleOf = [&](double v) {
        const double part = range == 0 ? 0 : std::fabs(v - m_rangeStart) / range * sweep;
        int angle = PositiveEquivalent(int(m_startDegree) - int(part));
        if (angle >= 360)
            angle %= 360;
        return short(angle);
    };
    angleA = angleOf(a);
    angleB = angleOf(b);
}

int CScale::GetEquidistantLength(const Rect& r, int left, int top, int right, int bottom,
                                 int /*arcType*/, int circleFlag) const
{
    // Scale1 ticks live inside the face: its smaller half-axis. Scale2 ticks live in the
    // room the host leaves around the face: the smallest of those margins.
    if (circleFlag) {
        const Point rad = GetRadius(r);
        return std::max(0, std::min(rad.x, rad.y));
    }
    return std::max(0, std::min({left, top, right, bottom}));
}

void CScale::DrawScale(gdi::DeviceContext& dc, short type, int width, Point p, int angle,
                       int length, gdi::ColorRef c1, gdi::ColorRef c2, gdi::ColorRef c3)
{
    // Types other than 0, 1 and 2 draw nothing; each drawing path puts back the pen it found.
    if (type < 0 || type > 2)
        return;
    const gdi::Pen oldPen = dc.pen();
    // Type 0 draws one line of the given width from p along angle.
    if (type == 0) {
        dc.selectPen(gdi::Pen::solid(width, c1));
        dc.moveTo(p);
        dc.lineTo(GetDistPoint(p, angle, length));
        dc.selectPen(oldPen);
        return;
    }
    // Which side is lit depends on where the tick points; negative angles count as their
    // positive equivalents.
    const int t = PositiveEquivalent(angle);
    // Types 1 and 2 draw width one-pixel lines on each side of the tick, stepping 1 to width along
    // the normal. The +90 side gets one colour and the -90 side the other. Type 1 uses c1 and c2,
    // type 2 uses c2 and c3, and the pair is swapped when the tick points the other way.
    gdi::ColorRef plus, minus;
    if (type == 1) {
        const bool lit = (t >= 0 && t < 135) || (t > 315 && t <= 360);
        plus = lit ? c1 : c2;
        minus = lit ? c2 : c1;
    } else {
        const bool lit = t < 180;
        plus = lit ? c2 : c3;
        minus = lit ? c3 : c2;
    }
    for (int side = 0; side < 2; ++side) {
        dc.selectPen(gdi::Pen::solid(0, side == 0 ? plus : minus));
        const int normal = side == 0 ? angle + 90 : angle - 90;
        for (int i = 1; i <= width; ++i) {
            const Point from = GetDistPoint(p, normal, i);
            dc.moveTo(from);
            dc.lineTo(GetDistPoint(from, angle, length));
        }
    }
    dc.selectPen(oldPen);
}

// These helpers turn an anchor and a label size into the centre x and top that DrawScale's
// centre-top text alignment needs. Left and right placements keep a 3 pixel gap; upward puts the
// label's bottom on the anchor and downward puts its top there.
void DisplayLeftward(Point a, int w, int h, int& centreX, int& top)
{
    centreX = a.x - w / 2 - 3;
    top = a.y - h / 2;
}

void DisplayRightward(Point a, int w, int h, int& centreX, int& top)
{
    centreX = a.x + w / 2 + 3;
    top = a.y - h / 2;
}

void DisplayUpward(Point a, int, int h, int& centreX, int& top)
{
    centreX = a.x;
    top = a.y - h;
}

void DisplayDownward(Point a, int, int, int& centreX, int& top)
{
    centreX = a.x;
    top = a.y;
}

void DisplayCentered(Point a, int, int h, int& centreX, int& top)
{
    centreX = a.x;
    top = a.y - h / 2;
}

void DrawCirlcePoint(Point anchor, int angle, int width, int height, int& centreX, int& top)
{
    // Labels at 0 degrees (within 3) sit right of the anchor and those at 180 (within 3) left of
    // it, each with a 2 pixel gap and centred on the anchor's row. Any other angle moves the
    // anchor along that angle by half the height plus 3 and centres the label on that point.
    const int a = PositiveEquivalent(angle);
    if ((a >= 0 && a < 4) || (a >= 357 && a < 361)) {
        centreX = anchor.x + width / 2 + 2;
        top = anchor.y - height / 2;
    } else if (a >= 177 && a <= 183) {
        centreX = anchor.x - (width / 2 + 2);
        top = anchor.y - height / 2;
    } else {
        const Point moved = GetDistPoint(anchor, a, height / 2 + 3);
        centreX = moved.x;
        top = moved.y - height / 2;
    }
}

// The state of one layout run, filled by LayoutScale and read by both layouts: n major intervals,
// k subdivisions of each, the value step between majors starting at first, and where items go.
struct CScale::Pass {
    int which = 1;
    const CScaleDescriptor* d = nullptr;
    double start = 0; // the part of the range the scale covers
    double end = 0;
    bool stringLabels = false;
    const CDString* labelText = nullptr;
    Rect bounds;
    Rect track;
    int sweep = 0;
    int n = 1;
    int k = 1;
    // False when n came from the remembered count; minor ticks and labels are still laid out, but
    // major ticks are not.
    bool drawMajor = true;
    float step = 0;
    float first = 0;
    double lastNumber = 0; // the exact value of the end label
    double numberLow = 0;  // the smaller of the two end values
    int h = 0;
    const std::function<int(const CDString&)>* measure = nullptr;
    ScaleLayout* out = nullptr;

    CDString label(int index, double value) const
    {
        // String labels take entry index of the label text; numbers are rounded with the scale's
        // decimal places and trailing-zero setting.
        if (stringLabels)
            return labelText->Item(index);
        CDString text;
        Round(text, value, d->m_decimalPlaces, d->m_trailingZeros);
        return text;
    }
    void addTick(Point p, int angle, int length, bool major) const
    {
        ScaleItem item;
        item.kind = ScaleItem::Tick;
        item.p = p;
        item.angle = angle;
        item.length = length;
        item.major = major;
        out->items.push_back(std::move(item));
    }
};

ScaleItem CScale::placeLabel(const Pass& pass, const CDString& text, int centreX, int top,
                             const Rect& bounds) const
{
    ScaleItem item;
    item.kind = ScaleItem::Label;
    item.text = text;
    // RangeCheck receives the measured size and the bounds and may move centreX and top through
    // its references before they are stored; clip makes textOut cut the label at bounds.
    item.width = (*pass.measure)(text);
    item.height = pass.h;
    RangeCheck(bounds, item.width, item.height, centreX, top);
    item.centreX = centreX;
    item.top = top;
    item.clip = bounds;
    return item;
}

ScaleLayout CScale::LayoutScale(int which, const Rect& bounds, const Rect& track, int orientation,
                                int sweep, const std::function<int(const CDString&)>& measure,
                                int labelHeight)
{
    ScaleLayout layout;
    Pass pass;
    // Any value but 2 means Scale1.
    pass.which = which == 2 ? 2 : 1;
    const bool s1 = pass.which == 1;
    const CScaleDescriptor& d = s1 ? m_scale1 : m_scale2;
    pass.d = &d;
    // No items when the scale shows neither ticks nor numbers, when the range is empty, or when
    // Scale2's number span is empty.
    if (!d.m_visible && !d.m_numbersVisible)
        return layout;
    if (m_rangeStart == m_rangeEnd)
        return layout;
    if (!s1 && m_scale2StartNumber == m_scale2EndNumber)
        return layout;

    // A major count of 1 is read as 2, which gives one interval. A positive count m gives m - 1
    // intervals and is remembered: 5 major ticks make 4 intervals.
    int m = d.m_major;
    if (m == 1)
        m = 2;
    std::atomic<int>& remembered = g_rememberedIntervals[pass.which - 1];
    if (m > 0) {
        pass.n = m - 1;
        remembered = pass.n;
    } else {
        // A count of zero or less hides the major ticks and reuses the interval count from the
        // last layout of this scale by any CScale.
        pass.drawMajor = false;
        pass.n = remembered;
        if (pass.n < 1)
            return layout; // no drawing has told the interval count yet
    }
    // k is the minor count plus one, and at least 1: 3 minor ticks give k = 4 subdivisions.
    pass.k = std::max(1, d.m_minor + 1);

    pass.start = s1 ? m_scale1Start : m_scale2Start;
    pass.end = s1 ? m_scale1End : m_scale2End;
    // Scale1's labels run over the same values that its ticks cover; Scale2's use their own start
    // and end numbers, which can differ from the part of the range it spans.
    const double firstNumber = s1 ? m_scale1Start : m_scale2StartNumber;
    const double lastNumber = s1 ? m_scale1End : m_scale2EndNumber;
    // Example: labels from 0 to 100 over 4 intervals step by 25.
    pass.step = float((lastNumber - firstNumber) / pass.n);
    pass.first = float(firstNumber);
    pass.lastNumber = lastNumber;
    pass.numberLow = std::min(firstNumber, lastNumber);
    pass.stringLabels = s1 ? m_stringLabels1 : m_stringLabels2;
    pass.labelText = s1 ? &m_labelText1 : &m_labelText2;
    pass.bounds = bounds;
    pass.track = track;
    pass.sweep = sweep;
    pass.h = labelHeight;
    pass.measure = &measure;
    pass.out = &layout;

    switch (orientation) {
    case Horizontal:
        layoutLinear(pass, false);
        break;
    case Vertical:
        layoutLinear(pass, true);
        break;
    case Circular:
        layoutCircular(pass);
        break;
    // Any other orientation gives an empty layout.
    default:
        break;
    }
    return layout;
}

void CScale::layoutLinear(Pass& p, bool vertical)
{
    const CScaleDescriptor& d = *p.d;
    const bool s1 = p.which == 1;
    const Rect& b = p.bounds;
    const Rect& tr = p.track;
    Rect part;
    // part is the stretch of the track from start to end.
    GetScaleStartEndRect(part, tr, p.start, p.end, vertical);

    // Major ticks are m_length percent of the bounds' extent across the track, and minor ones are
    // half that: bounds 200 across with length 10 give 20 and 10.
    const int L = MulDiv(vertical ? b.width() : b.height(), d.m_length, 100);
    const int minorL = L / 2;
    int base, dist, angle;
    // Scale1 sits on the track's left or bottom edge, Scale2 on its right or top. dist is the room
    // from that edge to the bounds on the side the offset's sign picks, and o keeps the sign and
    // is m_offset percent of dist.
    if (vertical) {
        base = s1 ? tr.left : tr.right;
        dist = d.m_offset < 0 ? base - b.left : b.right - base;
        angle = s1 ? 180 : 0;
    } else {
        base = s1 ? tr.bottom : tr.top;
        dist = d.m_offset < 0 ? b.bottom - base : base - b.top;
        angle = s1 ? 270 : 90;
    }
    const int o = MulDiv(dist, d.m_offset, 100);
    // The tick base line across the track and the line of the outer tick ends.
    const int line = vertical ? base + o : base - o;
    const int outer = vertical ? (s1 ? line - L : line + L) : (s1 ? line + L : line - L);

    // Pixels per major interval and per subdivision, kept as floats: a part 200 long with n 4 and
    // k 5 gives 50 and 10.
    const float P = float(vertical ? part.bottom - part.top : part.right - part.left) / float(p.n);
    const float minorP = P / float(p.k);

    auto labelAt = [&](int index, double value, int along) {
        const CDString text = p.label(index, value);
        const int w = (*p.measure)(text);
        const int h = p.h;
        using Place = void (*)(Point, int, int, int&, int&);
        // Along a vertical track labels go left or right of a point on the tick's row;
        // along a horizontal one above or below a point in the tick's column.
        Place before = vertical ? DisplayLeftward : DisplayUpward;
        Place after = vertical ? DisplayRightward : DisplayDownward;
        if (!vertical)
            std::swap(before, after); // the outside of Scale1 is below a horizontal track
        const auto at = [&](int across) {
            return vertical ? Point{across, along} : Point{along, across};
        };
        const int trackNear = vertical ? tr.left : tr.bottom;
        const int trackFar = vertical ? tr.right : tr.top;
        int cx = 0, top = 0;
        // Style 1 centres the label midway along the tick, 2 puts it beside the base line, 3 and 4
        // beside the track edge facing opposite ways, and any other style beyond the outer tick
        // end.
        switch (d.m_style) {
        case 1:
            DisplayCentered(at((line + outer) / 2), w, h, cx, top);
            break;
        case 2:
            (s1 ? after : before)(at(line), w, h, cx, top);
            break;
        case 3:
            s1 ? after(at(trackNear), w, h, cx, top) : before(at(trackFar), w, h, cx, top);
            break;
        case 4:
            s1 ? before(at(trackNear), w, h, cx, top) : after(at(trackFar), w, h, cx, top);
            break;
        default:
            (s1 ? before : after)(at(outer), w, h, cx, top);
            break;
        }
        p.out->items.push_back(placeLabel(p, text, cx, top, b));
    };
    auto pointAt = [&](int along) { return vertical ? Point{line, along} : Point{along, line}; };

    float value = p.first;
    for (int i = 0; i < p.n; ++i) {
        // Each position is computed from i times P instead of being added up, so truncation does
        // not build up along the scale; vertical scales run upward from part.bottom.
        const int along =
            vertical ? part.bottom - int(float(i) * P) : part.left + int(float(i) * P);
        if (d.m_visible && p.drawMajor)
            p.addTick(pointAt(along), angle, L, true);
        if (d.m_numbersVisible)
            labelAt(i, value, along);
        // The label value, by contrast, is added up step by step in single precision.
        value = float(value + p.step);
        if (d.m_visible) {
            for (int j = 1; j < p.k; ++j) {
                const int off = int(float(j) * minorP);
                p.addTick(pointAt(vertical ? along - off : along + off), angle, minorL, false);
            }
        }
    }
    // The closing major tick lands exactly on the part's far edge, and its label uses the value
    // reached after n steps.
    const int last = vertical ? part.top : part.right;
    if (d.m_visible && p.drawMajor)
        p.addTick(pointAt(last), angle, L, true);
    if (d.m_numbersVisible)
        labelAt(p.n, value, last);
}

void CScale::layoutCircular(Pass& p)
{
    const CScaleDescriptor& d = *p.d;
    const bool s1 = p.which == 1;
    const Rect& face = p.track;
    short a0 = 0, a1 = 0;
    GetScaleStartEndDegree(p.start, p.end, a0, a1, p.sweep);
    // Equal start and end angles mean a full circle. Example: a 270 degree scale with n 9 and k 3
    // gives 30 degrees per interval and 10 per subdivision.
    const int scaleSweep = a0 == a1 ? 360 : GetDegreeRange(a0, a1);
    const float delta = float(scaleSweep) / float(p.n);
    const float minorDelta = delta / float(p.k);

    int arcType = -1;
    GetArcType(arcType);
    int ml = 0, mt = 0, mr = 0, mb = 0;
    GetMargin(face, ml, mt, mr, mb);
    const Point c = GetCenter(face);
    const Point rad = GetRadius(face);
    // With arcType -1 the labels may use all of bounds; otherwise they are kept to the face's
    // radii widened by the margins around the centre.
    const Rect labelBounds = arcType == -1 ? p.bounds
                                           : Rect{c.x - ml - rad.x, c.y - mt - rad.y,
                                                  c.x + mr + rad.x, c.y + mb + rad.y};
    int equi = 0;
    // Equidistant ticks share one length, m_length percent of GetEquidistantLength; only Scale1
    // stores it.
    if (m_equidistant) {
        const int e = GetEquidistantLength(face, ml, mt, mr, mb, arcType, s1 ? 1 : 0);
        equi = int(d.m_length * e * 0.01);
        if (s1)
            m_equidistantTickLength = equi;
    }
    // Inward means a positive offset for Scale1 and a negative offset for Scale2.
    const bool inward = s1 ? d.m_offset > 0 : d.m_offset < 0;

    auto tick = [&](int t, int lengthPct, int equiLength, bool major, const CDString* text) {
        Point rim, labelRim;
        // r1 is what GetMovePoint gives for the face at angle t, and r2 is the further amount the
        // label bounds give; lengths and offsets are percentages of r1 for Scale1 and of r2 for
        // Scale2.
        const int r1 = GetMovePoint(face, rim, t);
        const int r2 = GetMovePoint(labelBounds, labelRim, t) - r1;
        const int len = m_equidistant ? equiLength : int(lengthPct * (s1 ? r1 : r2) * 0.01);
        if (s1 && major && !m_equidistant)
            m_equidistantTickLength = len;
        const int o = std::abs(int((inward ? r1 : r2) * d.m_offset * 0.01));
        // Scale1 ticks start len inside r1, so without an offset they end on it, while Scale2
        // ticks start at r1; the offset then moves the start inward, not past the centre, or
        // outward.
        const int inner = r1 - (s1 ? len : 0);
        const int r = inward ? std::max(0, inner - o) : inner + o;
        const Point start = GetDistPoint(c, t, r);
        const Point outerEnd = GetDistPoint(start, t, len);
        // Minor ticks are drawn whenever the scale is visible; major ones also need drawMajor.
        if (d.m_visible && (!major || p.drawMajor))
            p.addTick(start, t, len, major);
        if (!text || !d.m_numbersVisible)
            return;
        Point anchor;
        switch (d.m_style) {
        case 1:
            anchor = GetCenter(start, outerEnd);
            break;
        case 2:
            anchor = start;
            break;
        case 3:
        case 4:
            anchor = rim;
            break;
        default:
            anchor = outerEnd;
            break;
        }
        const int w = (*p.measure)(*text);
        int cx = 0, top = 0;
        if (d.m_style == 1) {
            cx = anchor.x;
            top = anchor.y - p.h / 2;
        } else {
            // Styles 2 and 3 place the label on the side facing back along the tick, and styles 4
            // and above on the side facing along its direction.
            const int towards = (d.m_style == 2 || d.m_style == 3) ? t + 180 : t;
            DrawCirlcePoint(anchor, towards, w, p.h, cx, top);
        }
        p.out->items.push_back(placeLabel(p, *text, cx, top, labelBounds));
    };

    float value = p.first;
    for (int i = 0; i < p.n; ++i) {
        // Angles decrease from a0 and are rounded for each tick from i times delta.
        const int angle = a0 - int(float(i) * delta + 0.5f);
        // On a full circle the first and last ticks meet, so the first label shows the smaller end
        // value and no closing tick is added.
        const double shown = (scaleSweep == 360 && i == 0) ? p.numberLow : double(value);
        const CDString text = p.label(i, shown);
        tick(angle, d.m_length, equi, true, &text);
        value = float(value + p.step);
        for (int j = 1; j < p.k; ++j)
            tick(angle - int(float(j) * minorDelta + 0.5f), d.m_length / 2, equi / 2, false,
                 nullptr);
    }
    if (scaleSweep != 360) {
        // A partial sweep closes with a major tick at a1, labelled with the exact end value rather
        // than the summed one.
        const CDString text = p.label(p.n, p.lastNumber);
        tick(a1, d.m_length, equi, true, &text);
    }
}

void CScale::DrawScale(gdi::DeviceContext& dc, const Rect& bounds, const Rect& track,
                       int orientation, int sweep)
{
    // Label height comes from the text metrics unless GetHeightOfChar changes it; widths are
    // measured on the same context, so the layout matches the drawing.
    int h = dc.textMetrics().height;
    GetHeightOfChar(h);
    const auto measure = [&dc](const CDString& text) {
        return dc.textExtent(QString::fromLatin1(text.c_str(), text.GetLength())).cx;
    };
    const gdi::ColorRef border = gdi::translateOleColor(m_borderColor);
    const gdi::ColorRef highlight = gdi::translateOleColor(m_highlightColor);
    const gdi::ColorRef shadow = gdi::translateOleColor(m_shadowColor);
    for (int which = 1; which <= 2; ++which) {
        const ScaleLayout layout =
            LayoutScale(which, bounds, track, orientation, sweep, measure, h);
        if (layout.items.empty())
            continue;
        const CScaleDescriptor& d = which == 1 ? m_scale1 : m_scale2;
        const int width = which == 1 ? m_width1 : m_width2;
        // Type 0 draws in the scale's own major and minor colours; the other types use the border
        // colour as c1, with highlight and shadow as c2 and c3.
        const gdi::ColorRef majorC1 =
            d.m_type == 0 ? gdi::translateOleColor(d.m_majorColor) : border;
        const gdi::ColorRef minorC1 =
            d.m_type == 0 ? gdi::translateOleColor(d.m_minorColor) : border;
        // Text settings change only for a scale that has items, and they are put back in reverse
        // order after it.
        const gdi::ColorRef oldText = dc.setTextColor(gdi::translateOleColor(d.m_textColor));
        const gdi::BkMode oldMode = dc.setBkMode(gdi::BkMode::Transparent);
        // Centre-top alignment is what the layout's centreX and top values assume.
        const unsigned oldAlign = dc.setTextAlign(gdi::TextAlign::Center | gdi::TextAlign::Top);
        for (const ScaleItem& item : layout.items) {
            if (item.kind == ScaleItem::Tick) {
                DrawScale(dc, d.m_type, width, item.p, item.angle, item.length,
                          item.major ? majorC1 : minorC1, highlight, shadow);
            } else {
                dc.textOut({item.centreX, item.top},
                           QString::fromLatin1(item.text.c_str(), item.text.GetLength()),
                           &item.clip);
            }
        }
        dc.setTextAlign(oldAlign);
        dc.setBkMode(oldMode);
        dc.setTextColor(oldText);
    }
}
