/*
 * Implements a DeviceContext that appends one DrawCall per drawing operation to m_calls instead of
 * painting. Each recorder gets its call from make, which snapshots the current state (pen, brush,
 * colours, background mode, raster mode, alignment, origin), then adds its own geometry and pushes
 * it. Text is measured with the fixed character width and line height given to the constructor.
 * The device region is m_width by m_height, which selecting a non-null bitmap resets. Blits record
 * only the destination, the source point and the operation; the source context is never read.
 */
#include "platform/gdi/recordingdc.h"

namespace gdi {

RecordingDC::RecordingDC(int charWidth, int lineHeight, int width, int height, bool rasterDisplay)
    : m_charWidth(charWidth), m_lineHeight(lineHeight), m_width(width), m_height(height),
      m_rasterDisplay(rasterDisplay)
{}

// Returns copies of the matching calls in recording order, or an empty vector when none match.
std::vector<DrawCall> RecordingDC::callsOf(DrawCall::Op op) const
{
    std::vector<DrawCall> out;
    for (const DrawCall& c : m_calls)
        if (c.op == op)
            out.push_back(c);
    return out;
}

// The state is copied by value, so later changes to pen, brush or origin leave calls already
// recorded as they were.
DrawCall RecordingDC::make(DrawCall::Op op) const
{
    const State& s = state();
    DrawCall c;
    c.op = op;
    c.pen = s.pen;
    c.brush = s.brush;
    c.textColor = s.textColor;
    c.bkColor = s.bkColor;
    c.bkMode = s.bkMode;
    c.rop2 = s.rop2;
    c.textAlign = s.textAlign;
    c.org = s.org;
    return c;
}

QRegion RecordingDC::deviceRegion() const
{
    return QRegion(0, 0, m_width, m_height);
}

void RecordingDC::drawLine(Point from, Point to)
{
    DrawCall c = make(DrawCall::Op::Line);
    c.points = {from, to};
    m_calls.push_back(std::move(c));
}

void RecordingDC::polyline(const Point* pts, int count)
{
    DrawCall c = make(DrawCall::Op::Polyline);
    // A negative count is treated as zero, so no points are read.
    c.points.assign(pts, pts + std::max(0, count));
    m_calls.push_back(std::move(c));
}

void RecordingDC::polygon(const Point* pts, int count)
{
    DrawCall c = make(DrawCall::Op::Polygon);
    c.points.assign(pts, pts + std::max(0, count));
    m_calls.push_back(std::move(c));
}

void RecordingDC::rectangle(const Rect& r)
{
    DrawCall c = make(DrawCall::Op::Rectangle);
    c.rect = r;
    m_calls.push_back(std::move(c));
}

void RecordingDC::ellipse(const Rect& r)
{
    DrawCall c = make(DrawCall::Op::Ellipse);
    c.rect = r;
    m_calls.push_back(std::move(c));
}

void RecordingDC::pie(const Rect& r, Point start, Point end)
{
    DrawCall c = make(DrawCall::Op::Pie);
    c.rect = r;
    c.points = {start, end};
    m_calls.push_back(std::move(c));
}

void RecordingDC::arc(const Rect& r, Point start, Point end)
{
    DrawCall c = make(DrawCall::Op::Arc);
    c.rect = r;
    c.points = {start, end};
    m_calls.push_back(std::move(c));
}

void RecordingDC::fillRect(const Rect& r, const Brush& brush)
{
    DrawCall c = make(DrawCall::Op::FillRect);
    c.rect = r;
    // The brush passed in replaces the selected brush that make copied.
    c.brush = brush;
    m_calls.push_back(std::move(c));
}

void RecordingDC::textOut(Point p, const QString& text, const Rect* clip)
{
    DrawCall c = make(DrawCall::Op::TextOut);
    c.points = {p};
    c.text = text;
    // textClipped marks whether a clip was given, because a default textClip alone cannot tell an
    // unclipped call from one with an empty clip.
    if (clip) {
        c.textClip = *clip;
        c.textClipped = true;
    }
    m_calls.push_back(std::move(c));
}

void RecordingDC::drawText(const Rect& box, const QString& text, unsigned format)
{
    DrawCall c = make(DrawCall::Op::DrawText);
    c.rect = box;
    c.text = text;
    c.format = format;
    m_calls.push_back(std::move(c));
}

Size RecordingDC::textExtent(const QString& text)
{
    // The width is the number of UTF-16 units times charWidth: with the defaults, "Total" measures
    // 5 * 8 = 40 by 16.
    return {int(text.size()) * m_charWidth, m_lineHeight};
}

TextMetrics RecordingDC::textMetrics()
{
    TextMetrics tm;
    tm.height = m_lineHeight;
    // With the default line height of 16, ascent is 16 * 3 / 4 = 12 and descent is 4; descent
    // takes the rounding remainder, so the two always add up to the height.
    tm.ascent = m_lineHeight * 3 / 4;
    tm.descent = m_lineHeight - tm.ascent;
    tm.aveCharWidth = m_charWidth;
    tm.maxCharWidth = m_charWidth;
    return tm;
}

void RecordingDC::drawImage(const Rect& target, const QImage&)
{
    DrawCall c = make(DrawCall::Op::Image);
    c.rect = target;
    m_calls.push_back(std::move(c));
}

// The new recorder has its own empty call list, so calls drawn into it do not appear here.
std::unique_ptr<DeviceContext> RecordingDC::createCompatibleDC()
{
    return std::make_unique<RecordingDC>(m_charWidth, m_lineHeight, m_width, m_height,
                                         m_rasterDisplay);
}

Bitmap RecordingDC::createCompatibleBitmap(int width, int height)
{
    // A zero or negative size gives a null Bitmap.
    if (width <= 0 || height <= 0)
        return {};
    return Bitmap(std::make_shared<QImage>(width, height, QImage::Format_RGB32));
}

Bitmap RecordingDC::selectBitmap(const Bitmap& bitmap)
{
    Bitmap old = m_bitmap;
    m_bitmap = bitmap;
    // A null bitmap leaves the current size unchanged; the previously selected bitmap is returned
    // either way.
    if (!bitmap.isNull()) {
        m_width = bitmap.width();
        m_height = bitmap.height();
    }
    return old;
}

bool RecordingDC::bitBlt(int x, int y, int w, int h, DeviceContext&, int sx, int sy, Rop3 rop)
{
    DrawCall c = make(DrawCall::Op::BitBlt);
    // Width and height become right and bottom edges: x = 10, w = 5 records left 10, right 15.
    c.rect = {x, y, x + w, y + h};
    c.points = {{sx, sy}};
    c.format = unsigned(rop);
    m_calls.push_back(std::move(c));
    // Always reports success, whatever the rectangle or source.
    return true;
}

bool RecordingDC::transparentBlt(int x, int y, int w, int h, DeviceContext&, int sx, int sy,
                                 ColorRef transparent)
{
    DrawCall c = make(DrawCall::Op::TransparentBlt);
    c.rect = {x, y, x + w, y + h};
    c.points = {{sx, sy}};
    c.transparent = transparent;
    m_calls.push_back(std::move(c));
    return true;
}

} // namespace gdi
