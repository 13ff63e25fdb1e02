/*
 * Paints one gauge cell on a GDI device context from its property set, using the gaugegeo
 * functions for the sweep, pointer and box geometry so painting and hit tests agree. The
 * constructor computes the dial sweep and configures the CGaugeScale with it. MeasureText sets the
 * line height that the texts and the scale use. PaintCell draws the background picture, then the
 * body for the gauge type (dial, linear bar or LED bar), then the value and caption. The Tools
 * guard and saveDC/restoreDC pairs return the device to its earlier pen, brush and clip after each
 * step.
 */
#include "gauge/gaugepainter.h"

#include "drawtool/drawfuncs.h"

#include <algorithm>
#include <cmath>

using P = GaugeProp;
using namespace gaugegeo;

namespace {

gdi::Pen pen(gdi::ColorRef c, int width = 1)
{
    return gdi::Pen::solid(width, c);
}

gdi::Brush brush(gdi::ColorRef c)
{
    return gdi::Brush::solid(c);
}

// Selects a pen and a brush for the life of the object.
class Tools {
public:
    // Keeps the pen and brush selected before it. The destructor puts them back, which also undoes
    // any selectPen or selectBrush made within its scope.
    Tools(gdi::DeviceContext& dc, const gdi::Pen& p, const gdi::Brush& b)
        : m_dc(dc), m_pen(dc.selectPen(p)), m_brush(dc.selectBrush(b))
    {}
    ~Tools()
    {
        m_dc.selectPen(m_pen);
        m_dc.selectBrush(m_brush);
    }
    Tools(const Tools&) = delete;
    Tools& operator=(const Tools&) = delete;

private:
    gdi::DeviceContext& m_dc;
    gdi::Pen m_pen;
    gdi::Brush m_brush;
};

Rect ringRect(const Rect& face, int percent)
{
    // A rectangle about the face centre whose radii are percent of the face's, rounded. At 50 both
    // radii halve, and above 100 the ring lies outside the face.
    const Point c = GetCenter(face);
    const Point r = GetRadius(face);
    const int rx = int(r.x * percent * 0.01 + 0.5);
    const int ry = int(r.y * percent * 0.01 + 0.5);
    return {c.x - rx, c.y - ry, c.x + rx, c.y + ry};
}

// The ends of an arc gauge's visible part, counter-clockwise from first to second.
std::pair<Point, Point> arcEnds(const Rect& r, int arcType)
{
    const int hm = r.left + (r.right - r.left) / 2;
    const int vm = r.top + (r.bottom - r.top) / 2;
    const Point right{r.right, vm}, left{r.left, vm}, top{hm, r.top}, bottom{hm, r.bottom};
    // Each pair covers, counter-clockwise, the part kArcAngles gives clockwise: type 0 from right
    // to left is the upper half, and type 4 from right to top is the upper-right quarter.
    switch (arcType) {
    case 0:
        return {right, left};
    case 1:
        return {bottom, top};
    case 2:
        return {left, right};
    case 3:
        return {top, bottom};
    case 4:
        return {right, top};
    case 5:
        return {bottom, right};
    case 6:
        return {left, bottom};
    default:
        return {top, left};
    }
}

} // namespace

CGaugeProps WithRgbColours(const CGaugeProps& props)
{
    // Copies the props with each Colour-kind property replaced by its translateOleColor result,
    // stored as a number, so later readers get RGB values instead of OLE colour codes.
    CGaugeProps out = props;
    for (const GaugePropDef& d : GaugePropDefs())
        if (d.kind == GaugePropDef::Colour)
            out.SetNum(d.prop, double(gdi::translateOleColor(props.Colour(d.prop))));
    return out;
}

// Scale -----------------------------------------------------------------------------------

void CGaugeScale::Configure(const CGaugeProps& props, const gaugegeo::Sweep& sweep)
{
    // Loads the range, colours and both scales' settings. The sweep passed in is the limited one
    // from DialSweep, so the ticks follow the drawn arc; the Names table lets one loop fill
    // m_scale1 and m_scale2.
    m_rangeStart = props.Num(P::StartValue);
    m_rangeEnd = props.Num(P::EndValue);
    m_borderColor = props.Colour(P::ScaleBorderColor);
    m_highlightColor = props.Colour(P::ScaleHighlight);
    m_shadowColor = props.Colour(P::ScaleShadow);
    struct Names {
        P major, minor, type, length, visible, numbers, offset, decimals, zeros, style, majorC,
            minorC, textC;
    };
    const Names names[2] = {
        {P::Scale1Major, P::Scale1Minor, P::Scale1Type, P::Scale1Length, P::Scale1Visible,
         P::Scale1NumbersVisible, P::Scale1Offset, P::Scale1DecimalPlaces, P::Scale1TrailingZeros,
         P::Scale1Style, P::Scale1MajorColor, P::Scale1MinorColor, P::Scale1TextColor},
        {P::Scale2Major, P::Scale2Minor, P::Scale2Type, P::Scale2Length, P::Scale2Visible,
         P::Scale2NumbersVisible, P::Scale2Offset, P::Scale2DecimalPlaces, P::Scale2TrailingZeros,
         P::Scale2Style, P::Scale2MajorColor, P::Scale2MinorColor, P::Scale2TextColor},
    };
    for (int i = 0; i < 2; ++i) {
        CScaleDescriptor& d = i == 0 ? m_scale1 : m_scale2;
        const Names& n = names[i];
        d.m_major = props.I16(n.major);
        d.m_minor = props.I16(n.minor);
        d.m_type = props.I16(n.type);
        d.m_length = props.I16(n.length);
        d.m_visible = props.Bool(n.visible);
        d.m_numbersVisible = props.Bool(n.numbers);
        d.m_offset = props.I16(n.offset);
        d.m_decimalPlaces = props.I16(n.decimals);
        d.m_trailingZeros = props.Bool(n.zeros);
        d.m_style = props.I16(n.style);
        d.m_majorColor = props.Colour(n.majorC);
        d.m_minorColor = props.Colour(n.minorC);
        d.m_textColor = props.Colour(n.textC);
    }
    m_width1 = props.I16(P::Scale1Width);
    m_width2 = props.I16(P::Scale2Width);
    m_startDegree = sweep.start;
    m_endDegree = sweep.end;
    m_scale1Start = props.Num(P::Scale1Start);
    m_scale1End = props.Num(P::Scale1End);
    m_scale2Start = props.Num(P::Scale2Start);
    m_scale2End = props.Num(P::Scale2End);
    m_scale2StartNumber = props.Num(P::Scale2StartNumber);
    m_scale2EndNumber = props.Num(P::Scale2EndNumber);
    m_equidistant = props.Bool(P::ScaleEquidistance);
    m_stringLabels1 = props.Bool(P::Scale1StringEnabled);
    m_stringLabels2 = props.Bool(P::Scale2StringEnabled);
    m_labelText1 = CDString(props.Text(P::Scale1String));
    m_labelText2 = CDString(props.Text(P::Scale2String));
    // -1 marks a gauge that is not an arc; GetArcType hands this value out.
    m_arcType = IsArc(props.I16(P::GaugeType)) ? props.I16(P::ArcType) : -1;
    m_borders[0] = props.I16(P::LeftBorder);
    m_borders[1] = props.I16(P::TopBorder);
    m_borders[2] = props.I16(P::RightBorder);
    m_borders[3] = props.I16(P::BottomBorder);
}

void CGaugeScale::GetArcType(int& arcType)
{
    arcType = m_arcType;
}

void CGaugeScale::GetMargin(const Rect& r, int& left, int& top, int& right, int& bottom)
{
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // Each border is a percent of r's size, truncated: 250 pixels at 15 gives 37.
    left = int(w * m_borders[0] * 0.01);
    top = int(h * m_borders[1] * 0.01);
    right = int(w * m_borders[2] * 0.01);
    bottom = int(h * m_borders[3] * 0.01);
}

void CGaugeScale::GetHeightOfChar(int& height)
{
    // Reports a height only once a positive line height has been set; otherwise the caller's value
    // is left as it is.
    if (m_lineHeight > 0)
        height = m_lineHeight;
}

// Painter ---------------------------------------------------------------------------------

CGaugePainter::CGaugePainter(const CGaugeProps& props, CGaugeScale& scale,
                             const GaugePictures& pictures, gdi::DeviceContext& dc,
                             gdi::ColorRef backColor)
    : m_props(props), m_scale(scale), m_pictures(pictures), m_dc(dc), m_back(backColor),
      m_sweep(DialSweep(props))
{
    // m_sweep is already initialised when the body runs, so the scale gets the same limited sweep
    // the dial is painted with.
    m_scale.Configure(props, m_sweep);
}

void CGaugePainter::MeasureText()
{
    const gdi::TextMetrics tm = m_dc.textMetrics();
    // Line height includes external leading; both measures are kept at least 1 even for an empty
    // metric.
    m_lineHeight = std::max(1, tm.height + tm.externalLeading);
    m_charWidth = std::max(1, tm.maxCharWidth);
    m_scale.SetLineHeight(m_lineHeight);
}

void CGaugePainter::PaintCell(const Rect& cell, const Rect& face, double value,
                              const GaugeValueState& state, const CDString& caption)
{
    // The background picture goes first so the body and texts paint over it. It is skipped when no
    // picture is loaded.
    if (m_props.Bool(P::DisplayPicture) && !m_pictures.background.isNull())
        DrawPicture(m_dc, m_pictures.background, cell, m_props.Bool(P::PictureStretch));
    const short type = m_props.I16(P::GaugeType);
    if (IsLinear(type))
        linear(cell, face, value, state);
    else if (IsLedBar(type))
        ledBar(cell, face, value);
    else
        dial(cell, face, value, state);
    const gdi::BkMode mode = m_dc.setBkMode(gdi::BkMode::Transparent);
    texts(cell, value, caption);
    m_dc.setBkMode(mode);
}

// Dials -----------------------------------------------------------------------------------

void CGaugePainter::dial(const Rect& cell, const Rect& face, double value,
                         const GaugeValueState& state)
{
    const short type = m_props.I16(P::GaugeType);
    const bool zones = m_props.Bool(P::WarningArea);
    const bool led = type == 6 || type == 7;
    // A band from the rim outward lies under the face: the face covers the segments' inside.
    const bool zonesUnderFace = zones && m_props.I16(P::ZoneOffset) >= 100;
    if (zonesUnderFace)
        dialZones(face);
    dialFace(face);
    // Each ring painter ends by filling its inside, so a ring nearer the centre must be painted
    // after one farther out. Zones inside the LED boxes' offset therefore come after the boxes,
    // and other zones before them. The scale and needles come last so they lie over everything.
    const bool zonesAfterBoxes = led && m_props.I16(P::ZoneOffset) < m_props.I16(P::LEDBoxOffset);
    if (zones && !zonesUnderFace && !zonesAfterBoxes)
        dialZones(face);
    if (led)
        ledDial(face, value);
    if (zones && !zonesUnderFace && zonesAfterBoxes)
        dialZones(face);
    m_scale.DrawScale(m_dc, cell, face, CScale::Circular, m_sweep.degrees);
    needles(cell, face, value, state);
}

void CGaugePainter::bevelRing(const Rect& r, gdi::ColorRef shadow, gdi::ColorRef highlight,
                              gdi::ColorRef border, int width)
{
    // Draws the shadow arc counter-clockwise from 225 to 45 degrees (the lower-right half) and the
    // highlight arc over the upper-left half, then a border ellipse just outside. The border sits
    // one pixel out for thin rings and width / 2 out for wide ones, so it clears the thick arcs.
    // The null brush keeps that ellipse hollow.
    Point p45, p225;
    GetMovePoint(r, p45, 45);
    GetMovePoint(r, p225, 225);
    const Tools keep(m_dc, m_dc.pen(), gdi::Brush::null());
    Rect outline = r;
    if (width <= 1)
        ExpandRect(outline, 1);
    // A rectangle too small to give distinct points at 45 and 225 gets only the border.
    if (!SamePoint(p45, p225)) {
        m_dc.selectPen(pen(shadow, width));
        m_dc.arc(r, p225, p45);
        m_dc.selectPen(pen(highlight, width));
        m_dc.arc(r, p45, p225);
    }
    if (width > 1)
        ExpandRect(outline, width / 2);
    m_dc.selectPen(pen(border));
    m_dc.ellipse(outline);
}

void CGaugePainter::dialFace(const Rect& face)
{
    const bool showFace = m_props.Bool(P::DisplayFace);
    const bool showBorder = m_props.Bool(P::DisplayFaceBorder);
    const gdi::ColorRef faceColour = colour(P::FaceColor);
    // With the border hidden the pen takes the face colour, so outlines drawn below blend into the
    // fill.
    const gdi::ColorRef borderColour = showBorder ? colour(P::FaceBorderColor) : faceColour;
    const Tools keep(m_dc, pen(borderColour), brush(faceColour));
    const short type = m_props.I16(P::GaugeType);
    const bool beveled = m_props.Bool(P::FaceBorderBeveled);
    const int bevelWidth = m_props.I16(P::FaceBorderWidth);
    if (!IsArc(type)) {
        if (showFace) {
            m_dc.ellipse(face);
        } else if (showBorder) {
            m_dc.selectBrush(gdi::Brush::null());
            m_dc.ellipse(face);
        }
        if (beveled)
            bevelRing(face, colour(P::FaceBorderShadow), colour(P::FaceBorderHighlight),
                      colour(P::FaceBorderColor), bevelWidth);
        return;
    }
    const int arcType = m_props.I16(P::ArcType);
    const auto [first, second] = arcEnds(face, arcType);
    if (SamePoint(first, second))
        return;
    const Point c = GetCenter(face);
    // Arc types 0 to 3 are half circles and 4 to 7 quarters.
    const bool half = arcType <= 3;
    if (showFace) {
        if (half) {
            m_dc.pie(face, first, second);
        } else {
            // Quarter faces are filled without an outline; their outline is drawn below as an arc
            // and two radii.
            m_dc.selectPen(gdi::Pen::null());
            m_dc.pie(face, first, second);
            m_dc.selectPen(pen(borderColour));
        }
    }
    if (beveled) {
        m_dc.selectPen(pen(colour(P::FaceBorderShadow), std::max(1, bevelWidth)));
        m_dc.arc(face, first, second);
        m_dc.selectPen(pen(borderColour));
    }
    // The pie's own edge does not serve when the face is unfilled, on quarter faces, or after a
    // bevel. In those cases the arc and its straight sides are drawn here with the border pen: the
    // diameter for halves, the two radii for quarters.
    if (!showFace || !half || beveled) {
        if (showFace || showBorder || beveled) {
            m_dc.arc(face, first, second);
            if (half) {
                m_dc.moveTo(first);
                m_dc.lineTo(second);
            } else {
                m_dc.moveTo(first);
                m_dc.lineTo(c);
                m_dc.lineTo(second);
            }
        }
    }
}

void CGaugePainter::ringSegment(const Rect& outer, int fromAngle, int toAngle, gdi::ColorRef fill,
                                gdi::ColorRef border)
{
    Point from, to;
    GetMovePoint(outer, from, fromAngle);
    GetMovePoint(outer, to, toAngle);
    if (SamePoint(from, to) && fromAngle == toAngle)
        return;
    const Tools keep(m_dc, pen(border), brush(fill));
    // Equal angles, or angles GetDegreeRange puts zero apart, give a full ellipse; any other pair
    // gives a pie counter-clockwise from fromAngle to toAngle.
    if (fromAngle == toAngle || GetDegreeRange(toAngle, fromAngle) == 0)
        m_dc.ellipse(outer);
    else
        m_dc.pie(outer, from, to);
}

void CGaugePainter::fillRingInside(const Rect& face, const Rect& inner)
{
    // Rings with under 2 pixels inside are left alone.
    if (inner.right - inner.left < 2 || inner.bottom - inner.top < 2)
        return;
    Rect r = inner;
    // Shrinking by one keeps the ring's inner edge line. The right and bottom are then grown by
    // one because GDI leaves out a shape's right and bottom pixels.
    ExpandRect(r, -1);
    const gdi::ColorRef fill = m_props.Bool(P::DisplayFace) ? colour(P::FaceColor) : m_back;
    const Tools keep(m_dc, gdi::Pen::null(), brush(fill));
    // On an arc face only the visible sector is filled, between the directions of the arc's two
    // ends from the face centre.
    if (IsArc(m_props.I16(P::GaugeType))) {
        const auto [first, second] = arcEnds(face, m_props.I16(P::ArcType));
        Point a, b;
        GetMovePoint(r, a, int(GetDegree(GetCenter(face), first)));
        GetMovePoint(r, b, int(GetDegree(GetCenter(face), second)));
        ++r.right;
        ++r.bottom;
        m_dc.pie(r, a, b);
    } else {
        ++r.right;
        ++r.bottom;
        m_dc.ellipse(r);
    }
}

std::vector<CGaugePainter::Band> CGaugePainter::zoneBands() const
{
    // Returns bands in paint order, later ones over earlier, with values rounded through float.
    // Caution and danger each lose the part inside the OK range: OK 40 to 60 with danger 30 to 80
    // gives 30 to 40 and 60 to 80. A danger band within 40 to 60 gives nothing. An empty or
    // reversed OK range removes nothing.
    const double okFrom = float(m_props.Num(P::OKStartValue));
    const double okTo = float(m_props.Num(P::OKEndValue));
    std::vector<Band> bands;
    const auto addLessOk = [&](P start, P end, gdi::ColorRef c) {
        const double a = float(m_props.Num(start));
        const double b = float(m_props.Num(end));
        if (b <= okFrom || a >= okTo || okTo <= okFrom) {
            bands.push_back({a, b, c});
            return;
        }
        if (a < okFrom)
            bands.push_back({a, okFrom, c});
        if (b > okTo)
            bands.push_back({okTo, b, c});
    };
    // DisplayDangerOnTop puts caution first so danger paints over it; the OK band, when drawn,
    // always comes last.
    const bool dangerOnTop = m_props.Bool(P::DisplayDangerOnTop);
    if (dangerOnTop)
        addLessOk(P::CautionStart, P::CautionEnd, colour(P::CautionColor));
    addLessOk(P::DangerStart, P::DangerEnd, colour(P::DangerColor));
    if (!dangerOnTop)
        addLessOk(P::CautionStart, P::CautionEnd, colour(P::CautionColor));
    if (m_props.Bool(P::OKAreaDraw))
        bands.push_back({okFrom, okTo, colour(P::OKAreaColor)});
    return bands;
}

void CGaugePainter::dialZones(const Rect& face)
{
    int height = m_props.I16(P::ZoneHeight);
    const int offset = m_props.I16(P::ZoneOffset);
    const short type = m_props.I16(P::GaugeType);
    const int boxOffset = m_props.I16(P::LEDBoxOffset);
    // On the LED dials a band below the boxes stops where they begin.
    if ((type == 6 || type == 7) && offset < boxOffset && offset + height > boxOffset)
        height = boxOffset - offset;
    // The band lies between ZoneOffset and ZoneOffset + ZoneHeight percent of the face's radii.
    const Rect inner = ringRect(face, offset);
    const Rect outer = ringRect(face, offset + height);
    const bool border = m_props.Bool(P::DisplayWarningBorder);
    // Over a picture without a face the inside of the ring is left out instead of filled.
    const bool keepInside = offset < 100 && !m_props.Bool(P::DisplayFace) &&
                            m_props.Bool(P::DisplayPicture) && !m_pictures.background.isNull();
    // saveDC keeps the clip, so the restoreDC after the bands removes the exclusion again.
    if (keepInside) {
        m_dc.saveDC();
        const Point c = GetCenter(face);
        if (IsArc(type)) {
            const int arcType = m_props.I16(P::ArcType);
            const Point first = arcEnds(inner, arcType).first;
            const bool half = arcType <= 3;
            ExcludeCircleRegion(m_dc, inner, c, half ? 18 : 10, first, first, half ? 180 : 90);
        } else {
            ExcludeCircleRegion(m_dc, inner, c, 30, {inner.right, c.y}, {inner.right, c.y}, 360);
        }
    }
    for (const Band& b : zoneBands()) {
        // The negated comparison also skips NaN bands along with empty and reversed ones.
        if (!(b.to > b.from))
            continue;
        const int a0 = ValueToAngle(m_props, m_sweep, b.from);
        const int a1 = ValueToAngle(m_props, m_sweep, b.to);
        const bool ascending = m_props.Num(P::EndValue) > m_props.Num(P::StartValue);
        // The dial runs clockwise, so the counter-clockwise pie starts at the later end.
        const int from = ascending ? a1 : a0;
        const int to = ascending ? a0 : a1;
        if (from == to)
            continue;
        // Each pie reaches the centre. Its inner part is either excluded beforehand, filled over
        // afterwards by fillRingInside, or, for offsets of 100 and up, covered by the face painted
        // next.
        ringSegment(outer, from, to, b.colour, border ? colour(P::WarningBorderColor) : b.colour);
        if (m_props.Bool(P::WarningAreaBeveled)) {
            Point p0, p1;
            GetMovePoint(outer, p0, from);
            GetMovePoint(outer, p1, to);
            const Tools keep(m_dc, pen(colour(P::FaceBorderShadow)), gdi::Brush::null());
            m_dc.arc(outer, p0, p1);
        }
    }
    if (keepInside)
        m_dc.restoreDC();
    else if (offset < 100)
        fillRingInside(face, inner);
}

void CGaugePainter::ledDial(const Rect& face, double value)
{
    const Rect inner = ringRect(face, m_props.I16(P::LEDBoxOffset));
    const Rect outer = ringRect(face, m_props.I16(P::LEDBoxOffset) + m_props.I16(P::LEDBoxLength));
    const int valueAngle = ValueToAngle(m_props, m_sweep, value);
    // v is the value's clockwise offset from the start. On a full circle the end angle equals the
    // start, so any value other than the start value that lands there counts as a full 360.
    int v = GetDegreeRange(m_sweep.start, valueAngle);
    if (m_sweep.degrees == 360 && v == 0 && value != m_props.Num(P::StartValue))
        v = 360;
    // ReverseDirection swaps the lit and unlit colours.
    const bool reverse = m_props.Bool(P::ReverseDirection);
    const gdi::ColorRef litFill = colour(reverse ? P::NotFilledColor : P::FillColor);
    const gdi::ColorRef litBorder = colour(reverse ? P::NotFilledBorderColor : P::FillBorderColor);
    const gdi::ColorRef offFill = colour(reverse ? P::FillColor : P::NotFilledColor);
    const gdi::ColorRef offBorder = colour(reverse ? P::FillBorderColor : P::NotFilledBorderColor);
    bool stopped = false;
    // Boxes ending below v are lit whole. The first box that does not is painted unlit, and when v
    // falls inside it, a lit pie covers the part from the value's angle back to its near edge.
    // Every later box stays unlit. Example: a box at offsets 28 to 48 with v 40 is lit from 28 to
    // 40.
    for (const LedSegment& box : LedDialBoxes(m_props, m_sweep)) {
        if (!stopped && box.farOffset < v) {
            ringSegment(outer, box.fromAngle, box.toAngle, litFill, litBorder);
            continue;
        }
        ringSegment(outer, box.fromAngle, box.toAngle, offFill, offBorder);
        if (!stopped && box.nearOffset < v && v <= box.farOffset && valueAngle != box.toAngle)
            ringSegment(outer, valueAngle, box.toAngle, litFill, litBorder);
        stopped = true;
    }
    // Filling inside the boxes' inner edge turns the pies into ring segments.
    fillRingInside(face, inner);
}

// Needles ---------------------------------------------------------------------------------

void CGaugePainter::shadowOf(const Rect& cell, const std::vector<Point>& polygon, int dx, int dy)
{
    // Fewer than three points enclose no area.
    if (polygon.size() < 3)
        return;
    std::vector<Point> moved = polygon;
    for (Point& p : moved) {
        p.x += dx;
        p.y += dy;
    }
    // saveDC and restoreDC undo the clip, colours, mix mode and selected objects in one step.
    m_dc.saveDC();
    m_dc.intersectClipRect(cell);
    m_dc.setTextColor(gdi::rgb(0, 0, 0));
    m_dc.setBkColor(gdi::rgb(255, 255, 255));
    // The halftone brush is drawn in the black and white set above, and the MaskPen mix ANDs it
    // with the pixels already there. The shifted outline is darkened through the pattern, not
    // filled solid.
    m_dc.setRop2(gdi::Rop2::MaskPen);
    m_dc.selectPen(gdi::Pen::null());
    m_dc.selectBrush(gdi::Brush::halftone());
    m_dc.polygon(moved.data(), int(moved.size()));
    m_dc.restoreDC();
}

std::vector<CGaugePainter::Mark> CGaugePainter::marks(const GaugeValueState& state) const
{
    std::vector<Mark> out;
    // A mark shows when displayed or tracked. A tracked mark takes the running high or low from
    // state instead of the fixed property.
    if (m_props.Bool(P::DisplayMarkHighValue) || m_props.Bool(P::TrackingMarkHigh))
        out.push_back(
            {m_props.Bool(P::TrackingMarkHigh) ? state.high : m_props.Num(P::MarkHighValue),
             colour(P::MarkHighColor)});
    if (m_props.Bool(P::DisplayMarkLowValue) || m_props.Bool(P::TrackingMarkLow))
        out.push_back({m_props.Bool(P::TrackingMarkLow) ? state.low : m_props.Num(P::MarkLowValue),
                       colour(P::MarkLowColor)});
    return out;
}

void CGaugePainter::drawPointer(const Rect& cell, const Pointer& p, int needleType,
                                const Look& look)
{
    // Shadow offsets are ShadowOffsetX and Y percent of the pointer's own measures: a 12-pixel bar
    // with ShadowOffsetX 50 shifts 6 pixels.
    const int dx = MulDiv(p.shadowA, m_props.I16(P::ShadowOffsetX), 100);
    const int dy = MulDiv(p.shadowB, m_props.I16(P::ShadowOffsetY), 100);
    const bool shifted = look.shadow && (p.shadowA || p.shadowB);
    const gdi::ColorRef fill = look.fill;
    const gdi::ColorRef border = look.outline;
    if (!p.line.empty()) {
        const int width = m_props.I16(P::NeedleWidth);
        // A line needle's shadow is a bar as wide as its pen, built from the line itself rather
        // than from the wider hit outline.
        if (shifted && p.hit.size() == 4) {
            std::vector<Point> outline(4);
            GetHandlePolyPt(p.line[0], p.line[1], GetDegree(p.line[0], p.line[1]),
                            std::max(1, width / 2), outline.data());
            shadowOf(cell, outline, dx, dy);
        }
        const Tools keep(m_dc, pen(border, width), gdi::Brush::null());
        m_dc.moveTo(p.line[0]);
        m_dc.lineTo(p.line[1]);
        return;
    }
    if (p.polygon.size() < 3)
        return;
    if (shifted)
        shadowOf(cell, p.polygon, dx, dy);
    // Knob pointers are filled without a pen, then outlined from one base corner to the tip to the
    // other corner. The base edge is closed only without KnobCenterDraw, because the knob centre
    // drawn later covers it.
    if (needleType == 4 || needleType == 5) {
        const Tools keep(m_dc, gdi::Pen::null(), brush(fill));
        m_dc.polygon(p.polygon.data(), int(p.polygon.size()));
        m_dc.selectPen(pen(border));
        m_dc.moveTo(p.polygon[1]);
        m_dc.lineTo(p.polygon[0]);
        m_dc.lineTo(p.polygon[2]);
        if (!m_props.Bool(P::KnobCenterDraw))
            m_dc.lineTo(p.polygon[1]);
        return;
    }
    const Tools keep(m_dc, pen(border), brush(fill));
    m_dc.polygon(p.polygon.data(), int(p.polygon.size()));
}

void CGaugePainter::needles(const Rect& cell, const Rect& face, double value,
                            const GaugeValueState& state)
{
    int type = m_props.I16(P::NeedleType);
    const std::vector<Mark> shownMarks = marks(state);
    // Without a needle the marks keep the pointed shape.
    const bool marksOnly = type == 0;
    if (marksOnly) {
        if (shownMarks.empty())
            return;
        type = 2;
    }
    const int shoulder = m_scale.m_equidistantTickLength;
    const bool shadow = m_props.Bool(P::Shadow);
    // Plate types 5 and 7 get their plate and its bevel first, so marks and the needle lie on it.
    if (type == 5 || type == 7) {
        const Knob k = KnobRects(m_props, face, type);
        const Tools keep(m_dc, pen(colour(P::KnobPlateBorder)), brush(colour(P::KnobPlateColor)));
        m_dc.ellipse(k.plate);
        bevelRing(k.plate, colour(P::KnobPlateBorderShadow), colour(P::KnobPlateBorderHighlight),
                  colour(P::KnobPlateBorder), m_props.I16(P::KnobPlateBorderWidth));
    }
    // Type 5 casts no shadow, from marks or needle.
    const bool shadowMarks = shadow && m_props.Bool(P::ShadowForHighLow) && type != 5;
    // Marks are drawn in the needle's shape with the mark colour as both fill and outline, before
    // the needle so the needle stays on top.
    for (const Mark& m : shownMarks)
        drawPointer(
            cell,
            DialPointer(m_props, face, ValueToAngle(m_props, m_sweep, m.value), type, shoulder),
            type, {m.colour, m.colour, shadowMarks});
    if (marksOnly)
        return;
    const Pointer p =
        DialPointer(m_props, face, ValueToAngle(m_props, m_sweep, value), type, shoulder);
    drawPointer(cell, p, type,
                {colour(P::NeedleColor), colour(P::NeedleBorderColor), shadow && type != 5});
    // The knob centre goes over the needle's base.
    if (type >= 4 && type <= 7 && m_props.Bool(P::KnobCenterDraw)) {
        const Knob k = KnobRects(m_props, face, type);
        const Tools keep(m_dc, pen(colour(P::KnobCenterBorder)), brush(colour(P::KnobCenterColor)));
        m_dc.ellipse(k.centre);
        bevelRing(k.centre, colour(P::KnobCenterBorderShadow), colour(P::KnobCenterBorderHighlight),
                  colour(P::KnobCenterBorder), m_props.I16(P::KnobCenterBorderWidth));
    }
    if ((type == 2 || type == 3 || type == 8) && m_props.I16(P::NeedleCenterWidth) > 0) {
        const Point c = GetCenter(face);
        const Point rad = GetRadius(face);
        // The hub radius is NeedleCenterWidth percent of the smaller radius, rounded, centred on
        // the face centre.
        const int r = int(m_props.I16(P::NeedleCenterWidth) * std::min(rad.x, rad.y) * 0.01 + 0.5);
        const Tools keep(m_dc, pen(colour(P::NeedleCenterBorderColor)),
                         brush(colour(P::NeedleCenterColor)));
        m_dc.ellipse({c.x - r, c.y - r, c.x + r + 1, c.y + r + 1});
    }
}

// Linear bars ------------------------------------------------------------------------------

void CGaugePainter::linearFace(const Rect& face)
{
    const bool showFace = m_props.Bool(P::DisplayFace);
    const bool showBorder = m_props.Bool(P::DisplayFaceBorder);
    const gdi::ColorRef fill = colour(P::NotFilledColor);
    if (showFace) {
        // A hidden border takes the fill colour, so the face shows without a distinct outline.
        const Tools keep(m_dc, pen(showBorder ? colour(P::NotFilledBorderColor) : fill),
                         brush(fill));
        // The +1 makes the rectangle cover the face's right and bottom pixels, which GDI's
        // Rectangle leaves out.
        m_dc.rectangle({face.left, face.top, face.right + 1, face.bottom + 1});
    } else if (showBorder) {
        const Tools keep(m_dc, pen(colour(P::NotFilledBorderColor)), gdi::Brush::null());
        m_dc.rectangle({face.left, face.top, face.right + 1, face.bottom + 1});
    }
    if (m_props.Bool(P::FaceBorderBeveled))
        BeveledOutside(m_dc, face, colour(P::FaceBorderShadow), colour(P::FaceBorderHighlight),
                       colour(P::FaceBorderColor), m_props.I16(P::FaceBorderWidth));
}

void CGaugePainter::linearZones(const Rect& face)
{
    const bool vertical = IsVertical(m_props.I16(P::GaugeType));
    // Zone thickness and offset are percents of the face across the bar. A band that would pass
    // the far side is pushed back to end there: across 40, height 25% and offset 80% give a band
    // from 30 to 40.
    const int across = vertical ? face.right - face.left : face.bottom - face.top;
    const double t = m_props.I16(P::ZoneHeight) * across * 0.01;
    const double o = m_props.I16(P::ZoneOffset) * across * 0.01;
    int begin = 0;
    int endGap = 0;
    if (o + t <= across) {
        begin = int(o);
        endGap = int(across - o - t);
    } else {
        begin = int(across - t);
    }
    const bool border = m_props.Bool(P::DisplayWarningBorder);
    for (const Band& b : zoneBands()) {
        if (!(b.to > b.from))
            continue;
        int p0 = ValueToPosition(m_props, face, b.from);
        int p1 = ValueToPosition(m_props, face, b.to);
        // Positions are sorted because vertical bars and reversed ranges place the larger value
        // first.
        if (p0 > p1)
            std::swap(p0, p1);
        const Rect r = vertical ? Rect{face.left + begin, p0, face.right - endGap, p1}
                                : Rect{p0, face.top + begin, p1, face.bottom - endGap};
        if (r.isEmpty())
            continue;
        const Tools keep(m_dc, border ? pen(colour(P::WarningBorderColor)) : gdi::Pen::null(),
                         brush(b.colour));
        // With the null pen Rectangle fills a pixel short on the right and bottom, which the +1
        // gives back.
        m_dc.rectangle(border ? r : Rect{r.left, r.top, r.right + 1, r.bottom + 1});
        if (m_props.Bool(P::WarningAreaBeveled))
            BeveledOutside(m_dc, r, colour(P::FaceBorderShadow), colour(P::FaceBorderHighlight),
                           colour(P::FaceBorderColor), 1);
    }
}

void CGaugePainter::linear(const Rect& cell, const Rect& face, double value,
                           const GaugeValueState& state)
{
    const bool vertical = IsVertical(m_props.I16(P::GaugeType));
    const bool reverse = m_props.Bool(P::ReverseDirection);
    const int d = ValueToPosition(m_props, face, value);
    Rect filled = face;
    // The filled part runs from the start side to d. On a vertical bar it runs up from the bottom,
    // on a horizontal one right from the left, and from the other end with ReverseDirection.
    if (vertical)
        (reverse ? filled.bottom : filled.top) = d;
    else
        (reverse ? filled.left : filled.right) = d;
    // With a movable picture, the still picture fills the face. The face-sized moving picture is
    // placed so one edge sits at d and is clipped to the face. Otherwise the face and the filled
    // part are painted as rectangles.
    if (m_props.Bool(P::PictureMoveable) && !m_pictures.still.isNull()) {
        const int stretch = m_props.Bool(P::PictureStretch);
        DrawPicture(m_dc, m_pictures.still, face, stretch);
        Rect moving = face;
        const int w = face.right - face.left;
        const int h = face.bottom - face.top;
        if (vertical)
            moving = reverse ? Rect{face.left, d, face.right, d + h}
                             : Rect{face.left, d - h, face.right, d};
        else
            moving = reverse ? Rect{d - w, face.top, d, face.bottom}
                             : Rect{d, face.top, d + w, face.bottom};
        m_dc.saveDC();
        m_dc.intersectClipRect(face);
        DrawPicture(m_dc, m_pictures.moving, moving, stretch);
        m_dc.restoreDC();
    } else {
        linearFace(face);
        if (!filled.isEmpty()) {
            const gdi::ColorRef fill = colour(P::FillColor);
            const Tools keep(
                m_dc, pen(m_props.Bool(P::DisplayFaceBorder) ? colour(P::FillBorderColor) : fill),
                brush(fill));
            m_dc.rectangle({filled.left, filled.top, filled.right + 1, filled.bottom + 1});
        }
    }
    if (m_props.Bool(P::WarningArea))
        linearZones(face);
    // The scale, the marks and finally the value's marker follow the zones, each over the last.
    m_scale.DrawScale(m_dc, cell, face, vertical ? CScale::Vertical : CScale::Horizontal, 0);
    const bool shadowMarks = m_props.Bool(P::Shadow) && m_props.Bool(P::ShadowForHighLow);
    for (const Mark& m : marks(state))
        drawPointer(cell, LinearPointer(m_props, face, ValueToPosition(m_props, face, m.value)), 0,
                    {m.colour, m.colour, shadowMarks});
    drawPointer(cell, LinearPointer(m_props, face, d), 0,
                {colour(P::NeedleColor), colour(P::NeedleBorderColor), m_props.Bool(P::Shadow)});
}

void CGaugePainter::ledBar(const Rect& cell, const Rect& face, double value)
{
    linearFace(face);
    const bool vertical = IsVertical(m_props.I16(P::GaugeType));
    const bool reverse = m_props.Bool(P::ReverseDirection);
    const gdi::ColorRef litFill = colour(reverse ? P::NotFilledColor : P::FillColor);
    const gdi::ColorRef litBorder = colour(reverse ? P::NotFilledBorderColor : P::FillBorderColor);
    const gdi::ColorRef offFill = colour(reverse ? P::FillColor : P::NotFilledColor);
    const gdi::ColorRef offBorder = colour(reverse ? P::FillBorderColor : P::NotFilledBorderColor);
    const int p = ValueToPosition(m_props, face, value);
    const Rect clip = m_dc.clipBox();
    // Skips empty boxes and those wholly outside the current clip box.
    const auto box = [&](const Rect& r, gdi::ColorRef f, gdi::ColorRef b) {
        if (r.isEmpty() || r.right < clip.left || r.left > clip.right || r.bottom < clip.top ||
            r.top > clip.bottom)
            return;
        const Tools keep(m_dc, pen(b), brush(f));
        m_dc.rectangle(r);
    };
    bool stopped = false;
    for (const Rect& r : LedBarBoxes(m_props, cell, face)) {
        // A box is lit whole once the value's position has passed its far edge: above its top on a
        // vertical bar, right of its right edge on a horizontal one.
        const bool passed = vertical ? p < r.top : p > r.right;
        if (!stopped && passed) {
            box(r, litFill, litBorder);
            continue;
        }
        box(r, offFill, offBorder);
        // When the position falls inside this first unpassed box, the part from the start side to
        // the position is relit and a FillColor line marks the position. The line is two pixels
        // wide on horizontal bars. All later boxes stay unlit.
        const bool inside = vertical ? (r.top <= p && p < r.bottom) : (r.left < p && p <= r.right);
        if (!stopped && inside) {
            const Rect part = vertical ? Rect{r.left, std::max(p, face.top), r.right, r.bottom}
                                       : Rect{r.left, r.top, std::min(p, face.right), r.bottom};
            box(part, litFill, litBorder);
            // Only the pen changes; the current brush stays selected.
            const Tools keep(m_dc, pen(colour(P::FillColor)), m_dc.brush());
            if (vertical) {
                m_dc.moveTo({r.left, p});
                m_dc.lineTo({r.right, p});
            } else {
                for (int x : {p, p - 1}) {
                    m_dc.moveTo({x, r.top + 1});
                    m_dc.lineTo({x, r.bottom - 1});
                }
            }
        }
        stopped = true;
    }
    if (m_props.Bool(P::WarningArea))
        linearZones(face);
    m_scale.DrawScale(m_dc, cell, face, vertical ? CScale::Vertical : CScale::Horizontal, 0);
}

// Texts -----------------------------------------------------------------------------------

void CGaugePainter::texts(const Rect& cell, double value, const CDString& caption)
{
    if (m_props.Bool(P::DisplayValue)) {
        CDString text;
        // Round formats the value with DecimalPlaces, and TrailingZeros decides whether trailing
        // zeros are kept.
        Round(text, value, m_props.I16(P::DecimalPlaces), m_props.Bool(P::TrailingZeros));
        const gdi::ColorRef oldText = m_dc.setTextColor(colour(P::ValueColor));
        const bool transparent = m_props.Bool(P::ValueTransparent);
        const gdi::BkMode oldMode =
            m_dc.setBkMode(transparent ? gdi::BkMode::Transparent : gdi::BkMode::Opaque);
        const gdi::ColorRef oldBk = m_dc.setBkColor(colour(P::ValueBackColor));
        DisplayText(m_dc, cell, m_props.I16(P::ValueX), m_props.I16(P::ValueY), text,
                    text.GetLength(), m_lineHeight, m_charWidth, m_props.Bool(P::ValueShadow),
                    colour(P::ValueShadowColor), 0, 1);
        // Colours and mode are restored so the caption and later painting start from the earlier
        // state.
        m_dc.setBkColor(oldBk);
        m_dc.setBkMode(oldMode);
        m_dc.setTextColor(oldText);
    }
    // The caption is drawn only when enabled and not empty.
    if (m_props.Bool(P::DisplayCaption) && !caption.IsEmpty()) {
        const gdi::ColorRef oldText = m_dc.setTextColor(colour(P::CaptionColor));
        const bool transparent = m_props.Bool(P::CaptionTransparent);
        const gdi::BkMode oldMode =
            m_dc.setBkMode(transparent ? gdi::BkMode::Transparent : gdi::BkMode::Opaque);
        const gdi::ColorRef oldBk = m_dc.setBkColor(colour(P::CaptionBackColor));
        // Both text functions share one signature, so a single call serves either orientation.
        const auto draw =
            m_props.Bool(P::DisplayCaptionVertically) ? DisplayTextVertically : DisplayText;
        draw(m_dc, cell, m_props.I16(P::CaptionX), m_props.I16(P::CaptionY), caption,
             caption.GetLength(), m_lineHeight, m_charWidth, m_props.Bool(P::CaptionShadow),
             colour(P::CaptionShadowColor), 0, 0);
        m_dc.setBkColor(oldBk);
        m_dc.setBkMode(oldMode);
        m_dc.setTextColor(oldText);
    }
}
