/*
 * Implements DeviceContext with a QPainter drawing into a QImage: the given target, a selected
 * bitmap, or a 1 by 1 black placeholder when neither is usable. Drawing methods call prepare
 * first, which updates the painter's transform, clip and composition mode only where they differ
 * from what was last applied. begin forgets those applied values whenever the painter restarts.
 * Font objects, metrics and text widths are cached per selected font. Thin lines, rectangles and
 * ellipses are rasterised by hand or adjusted to keep the device's pixel rules.
 */
#include "platform/gdi/painterdc.h"

#include <QtMath>

#include <cmath>

namespace gdi {

PainterDC::PainterDC(bool rasterDisplay, int dpi)
    : m_placeholder(1, 1, QImage::Format_RGB32), m_rasterDisplay(rasterDisplay), m_dpi(dpi)
{
    m_placeholder.fill(Qt::black);
}

PainterDC::PainterDC(QImage* target, bool rasterDisplay, int dpi) : PainterDC(rasterDisplay, dpi)
{
    // A null target or a null image falls back to the placeholder, so the painter always has a
    // device.
    begin(target && !target->isNull() ? target : &m_placeholder);
}

std::unique_ptr<PainterDC> PainterDC::memory(bool rasterDisplay, int dpi)
{
    std::unique_ptr<PainterDC> dc(new PainterDC(rasterDisplay, dpi));
    // A memory context draws into the placeholder until a bitmap is selected into it.
    dc->begin(&dc->m_placeholder);
    return dc;
}

PainterDC::~PainterDC()
{
    if (m_painter.isActive())
        m_painter.end();
}

void PainterDC::begin(QImage* image)
{
    if (m_painter.isActive())
        m_painter.end();
    m_image = image;
    m_painter.begin(m_image);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, false);
    // A restarted QPainter has its default transform, clip, composition and font. Every cached
    // applied value is cleared so that prepare and textOut set them again.
    m_appliedOrg.reset();
    m_appliedClip.reset();
    m_clipApplied = false;
    m_appliedComposition = -1;
    m_fontApplied = false;
}

QRegion PainterDC::deviceRegion() const
{
    return QRegion(0, 0, m_image->width(), m_image->height());
}

void PainterDC::prepare(bool useRop2)
{
    const State& s = state();
    if (!m_appliedOrg || *m_appliedOrg != s.org) {
        // The translation maps logical (org.x, org.y) to device (0, 0).
        m_painter.setTransform(QTransform::fromTranslate(-s.org.x, -s.org.y));
        // Patterns stay on device pixels whatever the origin.
        m_painter.setBrushOrigin(s.org.x, s.org.y);
        m_appliedOrg = s.org;
        // The clip was set in the old logical coordinates: set it again below.
        if (m_clipApplied)
            m_painter.setClipping(false);
        m_appliedClip.reset();
        m_clipApplied = false;
    }
    if (s.clip) {
        if (!m_clipApplied || !m_appliedClip || *m_appliedClip != *s.clip) {
            // The stored clip is in device pixels, but the painter takes its clip in logical
            // coordinates under the transform, so the clip is shifted by the origin. With origin
            // (10, 5), a device clip starting at (0, 0) is set at logical (10, 5).
            m_painter.setClipRegion(s.clip->translated(s.org.x, s.org.y));
            m_appliedClip = s.clip;
            m_clipApplied = true;
        }
    } else if (m_clipApplied) {
        m_painter.setClipping(false);
        m_appliedClip.reset();
        m_clipApplied = false;
    }
    // The mix mode applies only to pen and brush drawing. Fills, text, images and blits pass false
    // and always paint with SourceOver.
    const int mode = (useRop2 && s.rop2 == Rop2::MaskPen)
                         ? int(QPainter::RasterOp_SourceAndDestination)
                         : int(QPainter::CompositionMode_SourceOver);
    if (mode != m_appliedComposition) {
        m_painter.setCompositionMode(QPainter::CompositionMode(mode));
        m_appliedComposition = mode;
    }
}

QPen PainterDC::qpen() const
{
    const Pen& p = state().pen;
    if (p.style == PenStyle::Null)
        return QPen(Qt::NoPen);
    if (p.width <= 1) {
        // A flat-capped cosmetic line leaves out its last pixel, as the device rules want.
        QPen pen(toQColor(p.color), 0);
        pen.setCapStyle(Qt::FlatCap);
        return pen;
    }
    // Wider pens have round ends and joins.
    return QPen(QBrush(toQColor(p.color)), p.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QBrush PainterDC::qbrush(const Brush& b) const
{
    switch (b.style) {
    case BrushStyle::Solid:
        return QBrush(toQColor(b.color));
    case BrushStyle::Null:
        return QBrush(Qt::NoBrush);
    case BrushStyle::Halftone:
        // Zero bits take the text colour and one bits the background colour current at drawing
        // time, so the pattern is rebuilt on each call.
        return QBrush(halftonePattern(state().textColor, state().bkColor));
    case BrushStyle::Pattern:
        // A pattern brush without an image paints nothing.
        return b.pattern ? QBrush(*b.pattern) : QBrush(Qt::NoBrush);
    }
    return QBrush(Qt::NoBrush);
}

static QPolygon toPolygon(const Point* pts, int count)
{
    QPolygon poly(count);
    for (int i = 0; i < count; ++i)
        poly.setPoint(i, pts[i].x, pts[i].y);
    return poly;
}

void PainterDC::drawLine(Point from, Point to)
{
    // Equal ends draw nothing, which also keeps major below from being zero.
    if (from == to || state().pen.style == PenStyle::Null)
        return;
    prepare(true);
    if (state().pen.width > 1) {
        m_painter.setPen(qpen());
        m_painter.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
        return;
    }
    // Both ends drawn, up to the pixel before the end point whichever way the line runs.
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    const int major = std::max(std::abs(dx), std::abs(dy));
    // The last pixel is one step back along the major axis. From (0, 0) to (10, 4), major is 10
    // and last is (10 - 1, 4 - lround(0.4)) = (9, 4).
    const QPoint last(to.x - int(std::lround(double(dx) / major)),
                      to.y - int(std::lround(double(dy) / major)));
    QPen pen = qpen();
    pen.setCapStyle(Qt::SquareCap);
    m_painter.setPen(pen);
    // A line one pixel long, such as (0, 0) to (1, 0), keeps only its first pixel, drawn as a
    // point.
    if (last == QPoint(from.x, from.y))
        m_painter.drawPoint(last);
    else
        m_painter.drawLine(QPoint(from.x, from.y), last);
}

void PainterDC::polyline(const Point* pts, int count)
{
    if (count < 2 || state().pen.style == PenStyle::Null)
        return;
    prepare(true);
    m_painter.setPen(qpen());
    m_painter.drawPolyline(toPolygon(pts, count));
}

void PainterDC::polygon(const Point* pts, int count)
{
    if (count < 2)
        return;
    prepare(true);
    m_painter.setPen(qpen());
    m_painter.setBrush(qbrush(state().brush));
    // Alternate maps to Qt's odd-even rule.
    m_painter.drawPolygon(toPolygon(pts, count), state().fillMode == FillMode::Winding
                                                     ? Qt::WindingFill
                                                     : Qt::OddEvenFill);
}

void PainterDC::rectangle(const Rect& r)
{
    if (r.isEmpty())
        return;
    prepare(true);
    const State& s = state();
    if (s.pen.style == PenStyle::Null) {
        // With the null pen, a rectangle one pixel wide or high fills nothing.
        if (r.width() > 1 && r.height() > 1)
            m_painter.fillRect(QRect(r.left, r.top, r.width() - 1, r.height() - 1),
                               qbrush(s.brush));
        return;
    }
    if (s.brush.style != BrushStyle::Null)
        m_painter.fillRect(QRect(r.left, r.top, r.width(), r.height()), qbrush(s.brush));
    m_painter.setPen(qpen());
    m_painter.setBrush(Qt::NoBrush);
    // The outline of {0, 0, 10, 5} is drawn with QRect(0, 0, 9, 4). Its right and bottom edges lie
    // on pixels 9 and 4, the last ones inside the rectangle.
    m_painter.drawRect(QRect(r.left, r.top, r.width() - 1, r.height() - 1));
}

// Per row of the box, the span of pixels whose centres lie inside the inscribed ellipse
// (first > last for an empty row).
static std::vector<std::pair<int, int>> ellipseSpans(const Rect& r)
{
    const double a = r.width() / 2.0;
    const double b = r.height() / 2.0;
    const double cx = r.left + a;
    const double cy = r.top + b;
    std::vector<std::pair<int, int>> spans(std::size_t(r.height()), {0, -1});
    for (int y = r.top; y < r.bottom; ++y) {
        const double dy = (y + 0.5 - cy) / b;
        const double t = 1 - dy * dy;
        if (t < 0)
            continue;
        const double half = a * std::sqrt(t);
        // Pixel x belongs to the row when its centre x + 0.5 lies within half of cx, which gives
        // these bounds. For {0, 0, 4, 4}, row 0 has half of about 1.32 and spans pixels 1 to 2;
        // row 1 has half of about 1.94 and spans 0 to 3.
        spans[std::size_t(y - r.top)] = {int(std::ceil(cx - half - 0.5)),
                                         int(std::floor(cx + half - 0.5))};
    }
    return spans;
}

void PainterDC::ellipse(const Rect& r)
{
    if (r.isEmpty())
        return;
    prepare(true);
    const State& s = state();
    // Wide pens are left to Qt; the span walk below handles the null pen and one-pixel pens.
    if (s.pen.style != PenStyle::Null && s.pen.width > 1) {
        m_painter.setPen(qpen());
        m_painter.setBrush(qbrush(s.brush));
        m_painter.drawEllipse(QRect(r.left, r.top, r.width() - 1, r.height() - 1));
        return;
    }
    Rect box = r;
    // Without an outline, the filled area shrinks by one pixel on the right and bottom.
    if (s.pen.style == PenStyle::Null) {
        box.right -= 1;
        box.bottom -= 1;
        if (box.isEmpty())
            return;
    }
    const auto spans = ellipseSpans(box);
    const QBrush fill = qbrush(s.brush);
    const QColor penColor = toQColor(s.pen.color);
    const bool outline = s.pen.style != PenStyle::Null;
    const int n = int(spans.size());
    for (int i = 0; i < n; ++i) {
        const auto [x0, x1] = spans[std::size_t(i)];
        if (x0 > x1)
            continue;
        const int y = box.top + i;
        if (!outline) {
            if (fill.style() != Qt::NoBrush)
                m_painter.fillRect(QRect(x0, y, x1 - x0 + 1, 1), fill);
            continue;
        }
        // Interior pixels have all four neighbours inside; the rest is the outline.
        int in0 = x0 + 1, in1 = x1 - 1;
        // The first and last rows, and any row next to an empty row, have no interior, so the
        // whole row is outline. In the 4 by 4 box, row 1 keeps 1 to 2 after intersecting with rows
        // 0 and 2, leaving pixels 0 and 3 as outline.
        for (int k : {i - 1, i + 1}) {
            if (k < 0 || k >= n || spans[std::size_t(k)].first > spans[std::size_t(k)].second) {
                in0 = 1;
                in1 = 0;
                break;
            }
            in0 = std::max(in0, spans[std::size_t(k)].first);
            in1 = std::min(in1, spans[std::size_t(k)].second);
        }
        if (in0 > in1) {
            m_painter.fillRect(QRect(x0, y, x1 - x0 + 1, 1), penColor);
            continue;
        }
        if (fill.style() != Qt::NoBrush)
            m_painter.fillRect(QRect(in0, y, in1 - in0 + 1, 1), fill);
        m_painter.fillRect(QRect(x0, y, in0 - x0, 1), penColor);
        m_painter.fillRect(QRect(in1 + 1, y, x1 - in1, 1), penColor);
    }
}

// Start angle and counter-clockwise span, in sixteenths of a degree, of the part of the
// ellipse between the rays through two points.
static void arcAngles(const Rect& r, Point start, Point end, int* a16, int* span16)
{
    const double cx = (r.left + r.right) / 2.0;
    const double cy = (r.top + r.bottom) / 2.0;
    // Device y grows downwards, so cy - y makes angles run counter-clockwise from the positive x
    // axis, as Qt's arc angles do.
    double a1 = qRadiansToDegrees(std::atan2(cy - start.y, start.x - cx));
    double a2 = qRadiansToDegrees(std::atan2(cy - end.y, end.x - cx));
    double span = a2 - a1;
    // The span lies in (0, 360], so equal rays give the full ellipse. From a start straight right
    // of the centre to an end straight above it, a1 is 0 and a2 is 90, giving 0 and 1440
    // sixteenths.
    while (span <= 0)
        span += 360;
    *a16 = int(std::lround(a1 * 16));
    *span16 = int(std::lround(span * 16));
}

void PainterDC::pie(const Rect& r, Point start, Point end)
{
    if (r.isEmpty())
        return;
    int a = 0, span = 0;
    arcAngles(r, start, end, &a, &span);
    prepare(true);
    m_painter.setPen(qpen());
    m_painter.setBrush(qbrush(state().brush));
    // The pie is drawn even with the null pen, which then leaves only the brush fill.
    m_painter.drawPie(QRect(r.left, r.top, r.width() - 1, r.height() - 1), a, span);
}

void PainterDC::arc(const Rect& r, Point start, Point end)
{
    if (r.isEmpty() || state().pen.style == PenStyle::Null)
        return;
    int a = 0, span = 0;
    arcAngles(r, start, end, &a, &span);
    prepare(true);
    m_painter.setPen(qpen());
    m_painter.drawArc(QRect(r.left, r.top, r.width() - 1, r.height() - 1), a, span);
}

void PainterDC::fillRect(const Rect& r, const Brush& brush)
{
    if (r.isEmpty() || brush.style == BrushStyle::Null)
        return;
    // Fills ignore the mix mode and paint with SourceOver.
    prepare(false);
    m_painter.fillRect(QRect(r.left, r.top, r.width(), r.height()), qbrush(brush));
}

const QFontMetrics& PainterDC::metrics()
{
    const Font& f = state().font;
    if (!m_cachedFont || *m_cachedFont != f) {
        m_qfont = QFont(f.family);
        // The font height is in pixels, at least 1.
        m_qfont.setPixelSize(std::max(1, f.height));
        // The weight is rounded down to a multiple of 10 and clamped to 100..900: 405 becomes 400,
        // and 50 becomes 100.
        m_qfont.setWeight(QFont::Weight(std::clamp(f.weight / 10 * 10, 100, 900)));
        m_qfont.setItalic(f.italic);
        m_qfont.setUnderline(f.underline);
        m_qfont.setStyleStrategy(QFont::NoAntialias);
        m_qfont.setKerning(false);
        m_metrics.emplace(m_qfont);
        m_cachedFont = f;
        // A new font invalidates the font applied to the painter and every cached width.
        m_fontApplied = false;
        m_widths.clear();
    }
    // The reference stays valid until the selected font next changes.
    return *m_metrics;
}

int PainterDC::textWidth(const QString& text)
{
    const QFontMetrics& fm = metrics();
    // The cache holds widths for the current font only, since metrics clears it on any font
    // change.
    const auto it = m_widths.constFind(text);
    if (it != m_widths.constEnd())
        return *it;
    // At 256 entries the whole cache is dropped rather than single entries being evicted.
    if (m_widths.size() >= 256)
        m_widths.clear();
    const int w = fm.horizontalAdvance(text);
    m_widths.insert(text, w);
    return w;
}

void PainterDC::textOut(Point p, const QString& text, const Rect* clip)
{
    if (text.isEmpty())
        return;
    const int w = textWidth(text);
    const QFontMetrics& fm = metrics();
    const State& s = state();
    const int h = fm.height();
    int x = p.x;
    // Right moves the box left by its full width and Center by half: a 41-pixel text centred at x
    // = 100 starts at 80.
    if (s.textAlign & TextAlign::Right)
        x -= w;
    else if (s.textAlign & TextAlign::Center)
        x -= w / 2;
    int top = p.y;
    // Baseline lifts the box by the ascent, Bottom by the full height.
    if (s.textAlign & TextAlign::Baseline)
        top -= fm.ascent();
    else if (s.textAlign & TextAlign::Bottom)
        top -= h;
    // The context's clip is applied before the clip rectangle, so the save and restore below wrap
    // the clip that prepare set.
    prepare(false);
    // A box wholly inside the clip rectangle needs no clipping (the usual case).
    if (clip && x >= clip->left && top >= clip->top && x + w <= clip->right &&
        top + h <= clip->bottom)
        clip = nullptr;
    if (clip) {
        // An empty clip rectangle that failed the fit check means nothing can be painted.
        if (clip->isEmpty())
            return;
        m_painter.save();
        // The rectangle is intersected with the context's own clip when one is active; otherwise
        // the rectangle alone is the clip.
        m_painter.setClipRect(QRect(clip->left, clip->top, clip->width(), clip->height()),
                              m_clipApplied ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    if (s.bkMode == BkMode::Opaque)
        m_painter.fillRect(QRect(x, top, w, h), toQColor(s.bkColor));
    if (!m_fontApplied) {
        m_painter.setFont(m_qfont);
        m_fontApplied = true;
    }
    m_painter.setPen(toQColor(s.textColor));
    // QPainter::drawText takes the baseline, so the top of the box is moved down by the ascent.
    m_painter.drawText(QPoint(x, top + fm.ascent()), text);
    if (clip)
        m_painter.restore();
}

void PainterDC::drawText(const Rect& box, const QString& text, unsigned format)
{
    if (text.isEmpty() || box.isEmpty())
        return;
    // Refreshes m_qfont for the selected font before it is set on the painter.
    metrics();
    int flags = (format & DrawTextFormat::Center) ? Qt::AlignHCenter : Qt::AlignLeft;
    flags |= (format & DrawTextFormat::VCenter) ? Qt::AlignVCenter : Qt::AlignTop;
    if (format & DrawTextFormat::WordBreak)
        flags |= Qt::TextWordWrap;
    if (format & DrawTextFormat::SingleLine)
        flags |= Qt::TextSingleLine;
    if (!(format & DrawTextFormat::NoPrefix))
        flags |= Qt::TextShowMnemonic;
    prepare(false);
    // The font is set every time here and recorded as applied for textOut.
    m_painter.setFont(m_qfont);
    m_fontApplied = true;
    m_painter.setPen(toQColor(state().textColor));
    m_painter.drawText(QRect(box.left, box.top, box.width(), box.height()), flags, text);
}

Size PainterDC::textExtent(const QString& text)
{
    const int w = textWidth(text);
    return {w, metrics().height()};
}

TextMetrics PainterDC::textMetrics()
{
    const QFontMetrics& fm = metrics();
    TextMetrics tm;
    tm.height = fm.height();
    tm.ascent = fm.ascent();
    tm.descent = fm.descent();
    // Negative leading is reported as zero.
    tm.externalLeading = std::max(0, fm.leading());
    tm.aveCharWidth = fm.averageCharWidth();
    tm.maxCharWidth = fm.maxWidth();
    return tm;
}

void PainterDC::drawImage(const Rect& target, const QImage& image)
{
    if (target.isEmpty() || image.isNull())
        return;
    prepare(false);
    m_painter.drawImage(QRect(target.left, target.top, target.width(), target.height()), image);
}

std::unique_ptr<DeviceContext> PainterDC::createCompatibleDC()
{
    return memory(m_rasterDisplay, m_dpi);
}

Bitmap PainterDC::createCompatibleBitmap(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    // A fresh bitmap is black. Sizes that are not positive, or an allocation that fails, give a
    // null bitmap.
    auto img = std::make_shared<QImage>(width, height, QImage::Format_RGB32);
    if (img->isNull())
        return {};
    img->fill(Qt::black);
    return Bitmap(std::move(img));
}

Bitmap PainterDC::selectBitmap(const Bitmap& bitmap)
{
    Bitmap old = m_bitmap;
    // Holding the bitmap keeps its shared image alive while the painter draws into it.
    m_bitmap = bitmap;
    // Selecting a null bitmap returns the context to the placeholder; begin restarts the painter
    // on the new image.
    begin(bitmap.isNull() ? &m_placeholder : bitmap.image());
    return old;
}

QRect PainterDC::devRectOf(const DeviceContext& dc, int x, int y, int w, int h) const
{
    // Converts the source context's logical coordinates to its device pixels; the destination's
    // are converted by this painter's transform.
    return QRect(x - dc.windowOrg().x, y - dc.windowOrg().y, w, h);
}

bool PainterDC::bitBlt(int x, int y, int w, int h, DeviceContext& src, int sx, int sy, Rop3 rop)
{
    auto* source = dynamic_cast<PainterDC*>(&src);
    // Only another PainterDC can be a source; any other source, or an empty size, reports failure.
    if (!source || w <= 0 || h <= 0)
        return false;
    const QRect from = devRectOf(*source, sx, sy, w, h);
    // The copy is taken before drawing, so a context can blit from itself.
    const QImage part = source->m_image->copy(from);
    prepare(false);
    QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    if (rop == Rop3::SrcAnd)
        mode = QPainter::RasterOp_SourceAndDestination;
    else if (rop == Rop3::SrcPaint)
        mode = QPainter::RasterOp_SourceOrDestination;
    m_painter.setCompositionMode(mode);
    m_painter.drawImage(QPoint(x, y), part);
    // The mode was set outside prepare, so the cached value is invalidated and the next prepare
    // sets its own mode.
    m_appliedComposition = -1;
    return true;
}

bool PainterDC::transparentBlt(int x, int y, int w, int h, DeviceContext& src, int sx, int sy,
                               ColorRef transparent)
{
    auto* source = dynamic_cast<PainterDC*>(&src);
    if (!source || w <= 0 || h <= 0)
        return false;
    QImage part = source->m_image->copy(devRectOf(*source, sx, sy, w, h))
                      .convertToFormat(QImage::Format_ARGB32);
    if (part.isNull())
        return false;
    const QRgb key = qRgb(redOf(transparent), greenOf(transparent), blueOf(transparent));
    for (int row = 0; row < part.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(row));
        // Alpha is forced to opaque before comparing, so only the colour decides. Matching pixels
        // become fully transparent and leave the destination unchanged under the SourceOver mode
        // that prepare selects.
        for (int col = 0; col < part.width(); ++col)
            if ((line[col] | 0xFF000000u) == key)
                line[col] = 0;
    }
    prepare(false);
    m_painter.drawImage(QPoint(x, y), part);
    return true;
}

} // namespace gdi
