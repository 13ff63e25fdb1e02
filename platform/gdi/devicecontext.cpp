/*
 * Keeps the drawing state shared by every device context and implements the parts that need no
 * backend. Each setter swaps one state field and reports the change through stateChanged, and
 * saveDC and restoreDC push and pop whole copies of the state. Clip operations move logical shapes
 * to device pixels by subtracting the window origin, then combine them with the current clip.
 */
#include "platform/gdi/devicecontext.h"

#include <QPolygon>

namespace gdi {

DeviceContext::~DeviceContext() = default;

Pen DeviceContext::selectPen(const Pen& pen)
{
    return replaceState(m_state.pen, pen);
}

Brush DeviceContext::selectBrush(const Brush& brush)
{
    return replaceState(m_state.brush, brush);
}

Font DeviceContext::selectFont(const Font& font)
{
    return replaceState(m_state.font, font);
}

ColorRef DeviceContext::setTextColor(ColorRef c)
{
    return replaceState(m_state.textColor, c);
}

ColorRef DeviceContext::setBkColor(ColorRef c)
{
    return replaceState(m_state.bkColor, c);
}

BkMode DeviceContext::setBkMode(BkMode mode)
{
    return replaceState(m_state.bkMode, mode);
}

Rop2 DeviceContext::setRop2(Rop2 rop)
{
    return replaceState(m_state.rop2, rop);
}

unsigned DeviceContext::setTextAlign(unsigned align)
{
    return replaceState(m_state.textAlign, align);
}

FillMode DeviceContext::setPolyFillMode(FillMode mode)
{
    return replaceState(m_state.fillMode, mode);
}

Point DeviceContext::setWindowOrg(Point org)
{
    return replaceState(m_state.org, org);
}

void DeviceContext::saveDC()
{
    m_saved.push_back(m_state);
}

void DeviceContext::restoreDC()
{
    if (m_saved.empty())
        return;
    // The restored state may differ in any field, so the implementation is told once, after the
    // whole state is replaced.
    m_state = std::move(m_saved.back());
    m_saved.pop_back();
    stateChanged();
}

void DeviceContext::setClip(QRegion region)
{
    m_state.clip = std::move(region);
    stateChanged();
}

void DeviceContext::intersectClipRect(const Rect& r)
{
    // Without a clip yet, the whole device is the starting region. With origin (10, 5), the
    // rectangle {20, 20, 30, 40} becomes the device rectangle at (10, 15), sized 10 by 20.
    const QRegion base = m_state.clip ? *m_state.clip : deviceRegion();
    // Widths and heights clamp at zero, so an inverted rectangle becomes empty: intersecting with
    // it leaves nothing paintable, and excluding it changes nothing.
    const QRect dev(r.left - m_state.org.x, r.top - m_state.org.y, std::max(0, r.width()),
                    std::max(0, r.height()));
    setClip(base.intersected(dev));
}

void DeviceContext::excludeClipRect(const Rect& r)
{
    const QRegion base = m_state.clip ? *m_state.clip : deviceRegion();
    const QRect dev(r.left - m_state.org.x, r.top - m_state.org.y, std::max(0, r.width()),
                    std::max(0, r.height()));
    setClip(base.subtracted(dev));
}

void DeviceContext::excludeClipPolygon(const Point* pts, int count)
{
    if (count < 3)
        return;
    QPolygon poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i)
        poly << QPoint(pts[i].x - m_state.org.x, pts[i].y - m_state.org.y);
    const QRegion base = m_state.clip ? *m_state.clip : deviceRegion();
    setClip(base.subtracted(QRegion(poly, Qt::WindingFill)));
}

void DeviceContext::removeClip()
{
    m_state.clip.reset();
    stateChanged();
}

Rect DeviceContext::clipBox() const
{
    const QRect b = (m_state.clip ? *m_state.clip : deviceRegion()).boundingRect();
    // The origin is added back; right and bottom are exclusive, one past the last pixel.
    return {b.left() + m_state.org.x, b.top() + m_state.org.y, b.left() + b.width() + m_state.org.x,
            b.top() + b.height() + m_state.org.y};
}

void DeviceContext::lineTo(Point p)
{
    drawLine(m_current, p);
    // The end point, which drawLine leaves unpainted, becomes the start of the next line.
    m_current = p;
}

void DeviceContext::frameRect(const Rect& r, const Brush& brush)
{
    if (r.isEmpty())
        return;
    // The top and bottom strips span the full width, and the side strips leave out the corner rows
    // so no pixel is filled twice.
    fillRect({r.left, r.top, r.right, r.top + 1}, brush);
    fillRect({r.left, r.bottom - 1, r.right, r.bottom}, brush);
    fillRect({r.left, r.top + 1, r.left + 1, r.bottom - 1}, brush);
    fillRect({r.right - 1, r.top + 1, r.right, r.bottom - 1}, brush);
}

QImage halftonePattern(ColorRef zeroBits, ColorRef oneBits)
{
    QImage img(8, 8, QImage::Format_RGB32);
    const QRgb c0 = qRgb(redOf(zeroBits), greenOf(zeroBits), blueOf(zeroBits));
    const QRgb c1 = qRgb(redOf(oneBits), greenOf(oneBits), blueOf(oneBits));
    for (int y = 0; y < 8; ++y) {
        // Bit 0x80 is the leftmost pixel, so even rows put the one-bit colour on x 0, 2, 4 and 6
        // and odd rows on 1, 3, 5 and 7, a checkerboard.
        const unsigned row = (y % 2 == 0) ? 0xAA : 0x55;
        for (int x = 0; x < 8; ++x)
            img.setPixel(x, y, (row & (0x80u >> x)) ? c1 : c0);
    }
    return img;
}

} // namespace gdi
