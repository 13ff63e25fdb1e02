/*
 * Paints a control's frame in three steps: solid outer border strips, then a bevel band between
 * the outer and inner rectangles coloured by the style, then a one-pixel inner line. The marbled
 * style fills its bands from a small generated tile. That tile is held in one shared image,
 * created and released by a task count under a mutex. The Stripe style paints by calling
 * PaintBorder twice in the Thick style, changing and afterwards restoring the object's own fields.
 */
#include "drawtool/borderdraw.h"

#include "drawtool/drawfuncs.h"

#include <QtMath>

#include <cmath>
#include <memory>
#include <mutex>

namespace {

// Guards both the task count and the shared marble image.
std::mutex g_marbleMutex;
int g_taskCount = 0;
std::shared_ptr<const QImage> g_marble;

// A grey marble tile: smooth value noise with a few dark veins; the same on every run.
QImage makeMarble()
{
    constexpr int kSize = 32;
    QImage img(kSize, kSize, QImage::Format_RGB32);
    // Only the low three bits of each coordinate are hashed, so the lattice repeats every 8 cells.
    // At 4 and at 2 pixels per cell, the 32-pixel tile therefore joins up at its edges.
    auto hash = [](int x, int y) {
        unsigned h = unsigned(x & 7) * 374761393u + unsigned(y & 7) * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return double(h & 0xFFFF) / 65535.0;
    };
    auto noise = [&](double x, double y) {
        const int xi = int(std::floor(x));
        const int yi = int(std::floor(y));
        const double fx = x - xi, fy = y - yi;
        const double a = hash(xi, yi), b = hash(xi + 1, yi);
        const double c = hash(xi, yi + 1), d = hash(xi + 1, yi + 1);
        return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
    };
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double n = noise(x / 4.0, y / 4.0) * 0.6 + noise(x / 2.0, y / 2.0) * 0.4;
            // The veins run diagonally. |sin| repeats every 16 steps of x + y, which also fits the
            // tile.
            const double vein = std::abs(std::sin((x + y) * M_PI / 16 + n * 6));
            // Since vein and n both lie in 0..1, v stays between 150 and 240. Blue is 8 higher,
            // capped at 255.
            const int v = int(150 + 90 * vein * (0.6 + 0.4 * n));
            img.setPixel(x, y, qRgb(v, v, std::min(255, v + 8)));
        }
    }
    return img;
}

} // namespace

CBorderDraw::CBorderDraw() : m_borderWidth(short(gdi::borderWidthMetric())) {}

CBorderDraw::~CBorderDraw() = default;

void CBorderDraw::NewTask()
{
    std::lock_guard lock(g_marbleMutex);
    if (g_taskCount++ == 0)
        g_marble = std::make_shared<const QImage>(makeMarble());
}

void CBorderDraw::TaskEnding()
{
    std::lock_guard lock(g_marbleMutex);
    // The count never drops below zero, so an extra TaskEnding changes nothing.
    if (g_taskCount > 0 && --g_taskCount == 0)
        g_marble.reset();
}

int CBorderDraw::TaskCount()
{
    std::lock_guard lock(g_marbleMutex);
    return g_taskCount;
}

QImage CBorderDraw::MarbleBitmap()
{
    std::lock_guard lock(g_marbleMutex);
    // While no task is running, each call builds a fresh tile of its own.
    return g_marble ? *g_marble : makeMarble();
}

std::array<Rect, 4> BorderStrips(const Rect& o, int bw)
{
    // With outer {0, 0, 100, 50} and width 3, the right strip is {96, 0, 100, 50}, four pixels
    // wide, and the bottom strip is {0, 46, 100, 50}.
    return {{{o.left, o.top, o.left + bw, o.bottom},
             {o.left, o.top, o.right, o.top + bw},
             {o.right - bw - 1, o.top, o.right, o.bottom},
             {o.left, o.bottom - bw - 1, o.right, o.bottom}}};
}

std::array<std::array<Point, 6>, 2> BevelBandPolygons(const Rect& o, const Rect& i)
{
    return {{{{{o.left, o.top},
               {o.right, o.top},
               {i.right, i.top},
               {i.left, i.top},
               {i.left, i.bottom},
               {o.left, o.bottom}}},
             {{{o.left, o.bottom},
               {o.right, o.bottom},
               {o.right, o.top},
               {i.right, i.top},
               {i.right, i.bottom},
               {i.left, i.bottom}}}}};
}

Rect StripeMiddle(const Rect& o, const Rect& i)
{
    // Integer halves: an outer left of 0 and an inner left of 7 give a middle left of 3.
    return {o.left + (i.left - o.left) / 2, o.top + (i.top - o.top) / 2,
            o.right - (o.right - i.right) / 2, o.bottom - (o.bottom - i.bottom) / 2};
}

void CBorderDraw::PaintBorder(gdi::DeviceContext& dc, Rect outer, Rect inner, int noOuterBorder)
{
    const gdi::ColorRef border = gdi::translateOleColor(m_borderColor);
    const gdi::ColorRef highlight = gdi::translateOleColor(m_highlightColor);
    const gdi::ColorRef shadow = gdi::translateOleColor(m_shadowColor);
    const gdi::ColorRef innerColor = gdi::translateOleColor(m_innerBorderColor);

    // Strips are drawn only when the frame is shown, has a width, and the caller did not ask to
    // skip them. The Stripe calls below always skip them.
    if (m_frameShown && m_borderWidth > 0 && !noOuterBorder) {
        const gdi::Brush b = gdi::Brush::solid(border);
        for (const Rect& strip : BorderStrips(outer, m_borderWidth))
            dc.fillRect(strip, b);
        // outer is passed to ExpandRect with the negative border width before the bands are laid
        // out from it.
        ExpandRect(outer, -m_borderWidth);
    }

    const auto bands = BevelBandPolygons(outer, inner);
    auto paintBands = [&](const gdi::Brush& topLeft, const gdi::Brush& bottomRight) {
        FillPoly(dc, bands[0].data(), 6, topLeft);
        FillPoly(dc, bands[1].data(), 6, bottomRight);
    };
    switch (m_bevelStyle) {
    case Indented:
        paintBands(gdi::Brush::solid(shadow), gdi::Brush::solid(highlight));
        break;
    case Beveled:
        paintBands(gdi::Brush::solid(highlight), gdi::Brush::solid(shadow));
        break;
    case Thick:
        paintBands(gdi::Brush::solid(highlight), gdi::Brush::solid(highlight));
        break;
    case Stripe: {
        const Rect middle = StripeMiddle(outer, inner);
        // The fields are changed for the nested calls and restored afterwards. After the switch
        // m_bevelStyle is Stripe again, so the inner line below is drawn once if m_innerBorder is
        // set.
        const short savedStyle = m_bevelStyle;
        const gdi::OleColor savedHighlight = m_highlightColor;
        const bool savedInner = m_innerBorder;
        m_bevelStyle = Thick;
        m_innerBorder = false; // drawn once below, around the real inner rectangle
        PaintBorder(dc, outer, middle, 1);
        m_highlightColor = m_shadowColor;
        // Thick paints both bands in m_highlightColor, so the inner half gets the shadow colour by
        // swapping it into that field.
        PaintBorder(dc, middle, inner, 1);
        m_highlightColor = savedHighlight;
        m_innerBorder = savedInner;
        m_bevelStyle = savedStyle;
        break;
    }
    case Marbled: {
        const gdi::Brush marble = gdi::Brush::fromPattern(MarbleBitmap());
        paintBands(marble, marble);
        break;
    }
    default:
        break;
    }

    // The line lies one pixel outside inner's left and top edges.
    if (m_innerBorder && m_bevelStyle != None) {
        const gdi::Pen oldPen = dc.selectPen(gdi::Pen::solid(1, innerColor));
        const gdi::Brush oldBrush = dc.selectBrush(gdi::Brush::null());
        dc.rectangle({inner.left - 1, inner.top - 1, inner.right, inner.bottom});
        dc.selectBrush(oldBrush);
        dc.selectPen(oldPen);
    }
}
