/*
 * Drawing helpers for controls: filled and closed polygons, a multi-line bevel with a frame, a
 * clipping polygon for dial circles, centred or stretched pictures, and text placed at percentages
 * of a rectangle, either across or one character per line. BeveledOutsideLines and
 * CircleRegionPolygon only compute geometry, and the painting functions draw what they return.
 * Where a helper selects pens, brushes, text alignment or background mode, it puts the context's
 * earlier ones back before returning.
 */
#include "drawtool/drawfuncs.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

const gdi::Pen hNullPen = gdi::Pen::null();
const gdi::Brush hNullBrush = gdi::Brush::null();
// The event type number is taken from Qt during static initialisation, so its value can differ
// between runs.
const int glb_msgRepaintNow = QEvent::registerEventType();

void FillPoly(DeviceContext& dc, const Point* pts, int count, const gdi::Brush& brush)
{
    if (!pts || count < 2)
        return;
    // The null pen keeps the polygon from getting an outline, so only the brush shows.
    const gdi::Pen oldPen = dc.selectPen(hNullPen);
    const gdi::Brush oldBrush = dc.selectBrush(brush);
    dc.polygon(pts, count);
    dc.selectBrush(oldBrush);
    dc.selectPen(oldPen);
}

void DrawPolyline(DeviceContext& dc, const Point* pts, int count)
{
    if (!pts || count < 2)
        return;
    dc.polyline(pts, count);
    dc.moveTo(pts[count - 1]);
    dc.lineTo(pts[0]);
}

std::vector<ColoredLine> BeveledOutsideLines(const Rect& r, int width, Rect* frame)
{
    std::vector<ColoredLine> lines;
    if (r.isEmpty())
        return lines;
    // A negative width draws no lines, and the frame is then r grown by one pixel on each side.
    const int w = std::max(0, width);
    // Ring i = 0 is the outermost. For r {10, 10, 20, 20} and width 2, ring 0 lies at 8 on the
    // left and top and 21 on the right and bottom, and ring 1 at 9 and 20. The frame is {7, 7, 23,
    // 23}.
    for (int i = 0; i < w; ++i) {
        const int right = r.right + w - 1 - i;
        const int bottom = r.bottom + w - 1 - i;
        const int left = r.left - w + i;
        const int top = r.top - w + i;
        lines.push_back({{right, top}, {right, bottom}, 0});
        lines.push_back({{right, bottom}, {left, bottom}, 0});
        lines.push_back({{left, bottom}, {left, top}, 1});
        lines.push_back({{left, top}, {right, top}, 1});
    }
    if (frame)
        *frame = {r.left - w - 1, r.top - w - 1, r.right + w + 1, r.bottom + w + 1};
    return lines;
}

void BeveledOutside(DeviceContext& dc, const Rect& r, ColorRef c1, ColorRef c2, ColorRef c3,
                    int width)
{
    Rect frame;
    const std::vector<ColoredLine> lines = BeveledOutsideLines(r, width, &frame);
    // The lines are computed first, but an empty rectangle draws nothing, not even the frame.
    if (r.isEmpty())
        return;
    const ColorRef colours[3] = {c1, c2, c3};
    const gdi::Pen oldPen = dc.pen();
    for (const ColoredLine& l : lines) {
        dc.selectPen(gdi::Pen::solid(1, colours[l.colorIndex]));
        dc.moveTo(l.from);
        dc.lineTo(l.to);
    }
    dc.selectPen(gdi::Pen::solid(1, c3));
    const gdi::Brush oldBrush = dc.selectBrush(hNullBrush);
    dc.rectangle(frame);
    dc.selectBrush(oldBrush);
    dc.selectPen(oldPen);
}

std::vector<Point> CircleRegionPolygon(const Rect& r, Point centre, int n, Point p1, int degrees)
{
    std::vector<Point> pts;
    if (n < 2)
        return pts;
    const double startAngle = GetDegree(centre, p1) - 3;
    // n points span the angle in n - 1 steps. With n = 5 and 360 degrees the step is 90 and the
    // fifth rim point lands on the first. With 90 degrees the step is 22.5 and the sixth rim point
    // lies 112.5 degrees past the start.
    const double step = double(degrees) / (n - 1);
    pts.reserve(std::size_t(n) + 1);
    const int rimPoints = degrees == 360 ? n : n + 1;
    for (int i = 0; i < rimPoints; ++i) {
        Point rim;
        GetMovePoint(r, rim, int(std::lround(startAngle + i * step)));
        pts.push_back(rim);
    }
    if (degrees != 360) {
        // Close a part circle through a point just behind the centre, so the wedge
        // covers the centre pixel as well.
        const double mid = startAngle + degrees / 2.0 + 180;
        pts.push_back(GetDistPoint(centre, int(std::lround(mid)), 2));
    }
    return pts;
}

void ExcludeCircleRegion(DeviceContext& dc, const Rect& r, Point centre, int n, Point p1,
                         Point /*p2*/, int degrees)
{
    // Kept between calls and only grown, as every paint of a dial asks again.
    static thread_local std::vector<Point> buffer;
    const std::vector<Point> pts = CircleRegionPolygon(r, centre, n, p1, degrees);
    if (pts.size() < 3)
        return;
    // The buffer is shared by every call on one thread and never shrinks, and only its first
    // pts.size() entries are handed on.
    if (buffer.size() < pts.size())
        buffer.resize(pts.size());
    std::copy(pts.begin(), pts.end(), buffer.begin());
    dc.excludeClipPolygon(buffer.data(), int(pts.size()));
}

void DrawPicture(DeviceContext& dc, const QImage& picture, const Rect& r, int stretch)
{
    if (IsEmptyPicture(picture))
        return;
    if (stretch) {
        dc.drawImage(r, picture);
        return;
    }
    const Point c = GetCenter(r);
    const int w = picture.width();
    const int h = picture.height();
    // Integer halves: a 10 by 7 picture around the centre (50, 40) is drawn at {45, 37, 55, 44}.
    dc.drawImage({c.x - w / 2, c.y - h / 2, c.x - w / 2 + w, c.y - h / 2 + h}, picture);
}

bool IsEmptyPicture(const QImage& picture)
{
    return picture.isNull();
}

static QString toQString(const CDString& text, int length)
{
    // A negative length gives an empty text, and a longer one stops at the string's end. The bytes
    // are read as Latin-1.
    const int n = std::clamp(length, 0, text.GetLength());
    return QString::fromLatin1(text.c_str(), n);
}

Rect DisplayText(DeviceContext& dc, const Rect& r, int xPercent, int yPercent, const CDString& text,
                 int length, int charHeight, int charWidth, int shadow, ColorRef shadowColor,
                 int wantArea, int keepInside)
{
    const int h = charHeight;
    const int w = charWidth;
    const QString s = toQString(text, length);
    // Rounded percentage: a rectangle 200 pixels wide at 50 percent puts x at left + 100.
    int x = r.left + int((r.right - r.left) * xPercent * 0.01 + 0.5);
    int y = r.top + int((r.bottom - r.top) * yPercent * 0.01 + 0.5) - h / 2;
    const gdi::Size ext = dc.textExtent(s);
    if (keepInside)
        RangeCheck(r, ext.cx, ext.cy, x, y);

    const unsigned oldAlign = dc.setTextAlign(gdi::TextAlign::Center | gdi::TextAlign::Top);
    const gdi::BkMode oldMode = dc.bkMode();
    // Text containing an ampersand goes through drawText into a box as wide as the measured text.
    // An opaque background is filled by hand first and the mode is set to transparent, so the
    // shadow and the text do not clear each other.
    if (s.contains(u'&')) {
        const Rect box{x - ext.cx / 2, y, x + ext.cx / 2, y + ext.cy + 1};
        if (dc.bkMode() == gdi::BkMode::Opaque) {
            dc.fillRect(box, gdi::Brush::solid(dc.bkColor()));
            dc.setBkMode(gdi::BkMode::Transparent);
        }
        const unsigned fmt = gdi::DrawTextFormat::Center | gdi::DrawTextFormat::SingleLine;
        if (shadow) {
            const ColorRef old = dc.setTextColor(shadowColor);
            dc.drawText({box.left + w / 6, box.top + h / 6, box.right + w / 6, box.bottom + h / 6},
                        s, fmt);
            dc.setTextColor(old);
        }
        dc.drawText(box, s, fmt);
    } else {
        if (shadow) {
            const ColorRef old = dc.setTextColor(shadowColor);
            dc.textOut({x + w / 6, y + h / 6}, s, &r);
            dc.setTextColor(old);
            // After the shadow the background is made transparent, so the main text does not paint
            // its background over the shadow.
            dc.setBkMode(gdi::BkMode::Transparent);
        }
        dc.textOut({x, y}, s, &r);
    }
    dc.setBkMode(oldMode);
    dc.setTextAlign(oldAlign);
    if (!wantArea)
        return {};
    // The band spans r's full width. With h 12, y 50 and a shadow, it runs from 44 to 70.
    return {r.left, y - h / 2, r.right, y + (shadow ? h / 6 : 0) + h / 2 + h};
}

Rect DisplayTextVertically(DeviceContext& dc, const Rect& r, int xPercent, int yPercent,
                           const CDString& text, int length, int charHeight, int charWidth,
                           int shadow, ColorRef shadowColor, int wantArea, int keepInside)
{
    const int h = charHeight;
    const int w = charWidth;
    const int n = std::clamp(length, 0, text.GetLength());
    int x = r.left + int((r.right - r.left) * xPercent * 0.01 + 0.5);
    // The column of n lines is centred on the point, and every ampersand counts as a line here.
    int y = r.top + int((r.bottom - r.top) * yPercent * 0.01 + 0.5) - (h * n) / 2;
    if (keepInside) {
        x = std::max(x, r.left + w / 2);
        x = std::min(x, r.right - w / 2);
        y = std::min(y, r.bottom - h * n);
        // The top limit is applied last, so a column taller than r starts at r's top.
        y = std::max(y, r.top);
    }
    const unsigned oldAlign = dc.setTextAlign(gdi::TextAlign::Center | gdi::TextAlign::Top);
    const gdi::BkMode oldMode = dc.bkMode();
    auto drawChar = [&](const QString& ch, int line, bool underline) {
        const int top = y + line * h;
        if (shadow) {
            const ColorRef old = dc.setTextColor(shadowColor);
            dc.textOut({x + w / 6, top + h / 6}, ch, &r);
            dc.setTextColor(old);
            dc.setBkMode(gdi::BkMode::Transparent);
        }
        dc.textOut({x, top}, ch, &r);
        if (underline) {
            const gdi::BkMode m = dc.setBkMode(gdi::BkMode::Transparent);
            dc.textOut({x, top}, QStringLiteral("_"), &r);
            dc.setBkMode(m);
        }
    };
    int line = 0;
    for (int i = 0; i < n; ++i) {
        char ch = text.GetAt(i);
        bool underline = false;
        // "&&" draws one ampersand with no underline, and "&x" draws x with an underscore printed
        // over it. A final lone "&" is dropped. Only characters that are drawn move down a line.
        if (ch == '&' && i + 1 < n) {
            ++i;
            ch = text.GetAt(i);
            underline = ch != '&';
        } else if (ch == '&') {
            continue;
        }
        drawChar(QString(QLatin1Char(ch)), line++, underline);
    }
    dc.setBkMode(oldMode);
    dc.setTextAlign(oldAlign);
    if (!wantArea)
        return {};
    // The band covers r's full height and one character's width plus the shadow offset.
    return {x - w / 2, r.top, x + w / 6 + w / 2, r.bottom};
}
