#pragma once

#include "platform/gdi/gditypes.h"

#include <QRegion>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace gdi {

// A drawing surface with the integer rules the toolkit and the gauge were written for:
//  - a rectangle (fillRect, rectangle, ellipse, frameRect) covers left..right-1 and
//    top..bottom-1; rectangle and ellipse outline with the pen and fill with the brush;
//    with the null pen the filled area is one pixel smaller to the right and bottom;
//  - lineTo draws from the current position up to, not including, the end point;
//  - polygons fill the pixels whose centres lie inside (the winding or alternate rule)
//    and are outlined with the pen through every vertex;
//  - pie and arc run counter-clockwise from the ray through the start point to the ray
//    through the end point, on the ellipse inscribed in the rectangle;
//  - pens of width 0 or 1 are one pixel wide;
//  - the window origin maps logical point (org.x, org.y) to device pixel (0, 0); the
//    clip region and brush patterns stay on device pixels.
// Selecting a pen, brush or font returns the previous one; saveDC/restoreDC keep the
// whole state including the clip region.
class DeviceContext {
public:
    virtual ~DeviceContext();

    Pen selectPen(const Pen& pen);
    Brush selectBrush(const Brush& brush);
    Font selectFont(const Font& font);
    ColorRef setTextColor(ColorRef c);
    ColorRef setBkColor(ColorRef c);
    BkMode setBkMode(BkMode mode);
    Rop2 setRop2(Rop2 rop);
    unsigned setTextAlign(unsigned align);
    FillMode setPolyFillMode(FillMode mode);
    Point setWindowOrg(Point org);

    const Pen& pen() const { return m_state.pen; }
    const Brush& brush() const { return m_state.brush; }
    const Font& font() const { return m_state.font; }
    ColorRef textColor() const { return m_state.textColor; }
    ColorRef bkColor() const { return m_state.bkColor; }
    BkMode bkMode() const { return m_state.bkMode; }
    Rop2 rop2() const { return m_state.rop2; }
    unsigned textAlign() const { return m_state.textAlign; }
    FillMode polyFillMode() const { return m_state.fillMode; }
    Point windowOrg() const { return m_state.org; }

    void saveDC();
    void restoreDC(); // nothing when nothing was saved

    // Clipping, in logical coordinates.
    void intersectClipRect(const Rect& r);
    void excludeClipRect(const Rect& r);
    void excludeClipPolygon(const Point* pts, int count);
    void removeClip();
    bool hasClip() const { return m_state.clip.has_value(); }
    // The bounding box of what can be painted, in logical coordinates.
    Rect clipBox() const;

    void moveTo(Point p) { m_current = p; }
    void lineTo(Point p);
    Point currentPosition() const { return m_current; }

    virtual void polyline(const Point* pts, int count) = 0;
    virtual void polygon(const Point* pts, int count) = 0;
    virtual void rectangle(const Rect& r) = 0;
    virtual void ellipse(const Rect& r) = 0;
    virtual void pie(const Rect& r, Point start, Point end) = 0;
    virtual void arc(const Rect& r, Point start, Point end) = 0;
    virtual void fillRect(const Rect& r, const Brush& brush) = 0;
    void frameRect(const Rect& r, const Brush& brush);

    // One line of text at p placed by the text alignment, in the text colour; with the
    // opaque background mode its box is filled with the background colour first. With
    // a clip rectangle nothing outside it is painted.
    virtual void textOut(Point p, const QString& text, const Rect* clip = nullptr) = 0;
    // Text laid out in a box (DrawTextFormat flags); "&" underlines the next character
    // unless NoPrefix is given, "&&" shows one "&".
    virtual void drawText(const Rect& box, const QString& text, unsigned format) = 0;
    virtual Size textExtent(const QString& text) = 0;
    virtual TextMetrics textMetrics() = 0;

    // The image scaled into the rectangle.
    virtual void drawImage(const Rect& target, const QImage& image) = 0;

    virtual int logPixelsX() const { return 96; }
    virtual int logPixelsY() const { return 96; }
    // True for a surface that is shown on a raster display (worth buffering).
    virtual bool isRasterDisplay() const = 0;

    // A memory context able to receive blits from and to this one; it paints into the
    // bitmap selected into it.
    virtual std::unique_ptr<DeviceContext> createCompatibleDC() = 0;
    virtual Bitmap createCompatibleBitmap(int width, int height) = 0;
    // Returns the previously selected bitmap (a null one for a fresh memory context).
    virtual Bitmap selectBitmap(const Bitmap& bitmap) = 0;
    virtual bool bitBlt(int x, int y, int w, int h, DeviceContext& src, int sx, int sy,
                        Rop3 rop = Rop3::SrcCopy) = 0;
    // Copies the area except the pixels of the transparent colour.
    virtual bool transparentBlt(int x, int y, int w, int h, DeviceContext& src, int sx, int sy,
                                ColorRef transparent) = 0;

protected:
    struct State {
        Pen pen = Pen::solid(0, 0);
        Brush brush = Brush::solid(0xFFFFFF);
        Font font;
        ColorRef textColor = 0;
        ColorRef bkColor = 0xFFFFFF;
        BkMode bkMode = BkMode::Opaque;
        Rop2 rop2 = Rop2::CopyPen;
        unsigned textAlign = TextAlign::Left | TextAlign::Top;
        FillMode fillMode = FillMode::Alternate;
        Point org;
        std::optional<QRegion> clip; // device coordinates
    };

    virtual void drawLine(Point from, Point to) = 0;
    // The whole device in device coordinates, the starting point of a first clip.
    virtual QRegion deviceRegion() const = 0;
    // Called after any state change, so implementations can refresh cached objects.
    virtual void stateChanged() {}

    const State& state() const { return m_state; }

private:
    void setClip(QRegion region);
    // Sets one field of the state, tells the implementation, and gives the old value.
    template <typename T> T replaceState(T& slot, const T& value)
    {
        T old = std::exchange(slot, value);
        stateChanged();
        return old;
    }

    State m_state;
    std::vector<State> m_saved;
    Point m_current;
};

// The 8 x 8 halftone pattern in the given colours (0 bits, 1 bits).
QImage halftonePattern(ColorRef zeroBits, ColorRef oneBits);

} // namespace gdi
