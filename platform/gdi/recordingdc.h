#pragma once

#include "platform/gdi/devicecontext.h"

#include <vector>

namespace gdi {

// One drawing call as a RecordingDC saw it: the geometry in logical coordinates and the
// state that decides its look.
struct DrawCall {
    enum class Op {
        Line,
        Polyline,
        Polygon,
        Rectangle,
        Ellipse,
        Pie,
        Arc,
        FillRect,
        TextOut,
        DrawText,
        Image,
        BitBlt,
        TransparentBlt
    };
    Op op = Op::Line;
    std::vector<Point> points; // Line: from, to; Pie and Arc: start, end; blits: source point
    Rect rect;                 // shapes, fill, text box, blit destination
    QString text;
    Rect textClip; // TextOut with a clip rectangle
    bool textClipped = false;
    unsigned format = 0; // DrawText format, blit raster operation
    ColorRef transparent = 0;
    Pen pen;
    Brush brush; // FillRect: the brush given; shapes: the selected brush
    ColorRef textColor = 0;
    ColorRef bkColor = 0;
    BkMode bkMode = BkMode::Opaque;
    Rop2 rop2 = Rop2::CopyPen;
    unsigned textAlign = 0;
    Point org;
};

// Records the calls instead of painting, for tests that check geometry exactly. Text is
// measured with a fixed-pitch model: every character is charWidth wide and a line is
// lineHeight high, so label placement can be computed by hand.
class RecordingDC : public DeviceContext {
public:
    explicit RecordingDC(int charWidth = 8, int lineHeight = 16, int width = 1000,
                         int height = 1000, bool rasterDisplay = false);

    const std::vector<DrawCall>& calls() const { return m_calls; }
    void clear() { m_calls.clear(); }
    std::vector<DrawCall> callsOf(DrawCall::Op op) const;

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
    DrawCall make(DrawCall::Op op) const;

    std::vector<DrawCall> m_calls;
    Bitmap m_bitmap;
    int m_charWidth;
    int m_lineHeight;
    int m_width;
    int m_height;
    bool m_rasterDisplay;
};

} // namespace gdi
