#pragma once

#include "platform/gdi/devicecontext.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <optional>

namespace gdi {

// Paints with QPainter on a QImage, without antialiasing, so that pixels follow the
// integer rules of DeviceContext. Either paints on an image owned by the caller (a
// window's backing image, a test's canvas) or, as a memory context, on the bitmap
// selected into it.
class PainterDC : public DeviceContext {
public:
    explicit PainterDC(QImage* target, bool rasterDisplay = true, int dpi = 96);
    static std::unique_ptr<PainterDC> memory(bool rasterDisplay = true, int dpi = 96);
    ~PainterDC() override;
    PainterDC(const PainterDC&) = delete;
    PainterDC& operator=(const PainterDC&) = delete;

    QImage* image() const { return m_image; }

    void polyline(const Point* pts, int count) override;
    void polygon(const Point* pts, int count) override;
    void rectangle(const Rect& r) override;
    void ellipse(const Rect& r) override;
    void pie(const Rect& r, Point start, Point end) override;
    void arc(const Rect& r, Point start, Point end) override;
    void fillRect(const Rect& r, const Brush& brush) override;
    void textOut(Point p, const QString& text, const Rect* clip = nullptr) override;
    void drawText(const Rect& box, const QString& text, unsigned format) override;
    Size textExtent(const QString& text) override;
    TextMetrics textMetrics() override;
    void drawImage(const Rect& target, const QImage& image) override;
    int logPixelsX() const override { return m_dpi; }
    int logPixelsY() const override { return m_dpi; }
    bool isRasterDisplay() const override { return m_rasterDisplay; }
    std::unique_ptr<DeviceContext> createCompatibleDC() override;
    Bitmap createCompatibleBitmap(int width, int height) override;
    Bitmap selectBitmap(const Bitmap& bitmap) override;
    bool bitBlt(int x, int y, int w, int h, DeviceContext& src, int sx, int sy,
                Rop3 rop = Rop3::SrcCopy) override;
    bool transparentBlt(int x, int y, int w, int h, DeviceContext& src, int sx, int sy,
                        ColorRef transparent) override;

protected:
    void drawLine(Point from, Point to) override;
    QRegion deviceRegion() const override;

private:
    PainterDC(bool rasterDisplay, int dpi);
    void begin(QImage* image);
    // Brings the painter's transform, clip and composition in line with the state;
    // shapes use the raster mode, copies and text always paint over.
    void prepare(bool useRop2);
    QPen qpen() const;
    QBrush qbrush(const Brush& b) const;
    const QFontMetrics& metrics();
    int textWidth(const QString& text);
    QRect devRectOf(const DeviceContext& dc, int x, int y, int w, int h) const;

    QImage* m_image = nullptr;
    Bitmap m_bitmap;
    QImage m_placeholder;
    QPainter m_painter;
    bool m_rasterDisplay;
    int m_dpi;

    std::optional<Point> m_appliedOrg;
    std::optional<QRegion> m_appliedClip;
    bool m_clipApplied = false;
    int m_appliedComposition = -1;

    std::optional<Font> m_cachedFont;
    QFont m_qfont;
    std::optional<QFontMetrics> m_metrics;
    bool m_fontApplied = false;
    // Shaping text is the dear part of measuring; labels are measured again and again.
    QHash<QString, int> m_widths;
};

inline QColor toQColor(ColorRef c)
{
    return QColor(redOf(c), greenOf(c), blueOf(c));
}
inline ColorRef fromQColor(const QColor& c)
{
    return rgb(c.red(), c.green(), c.blue());
}

} // namespace gdi
