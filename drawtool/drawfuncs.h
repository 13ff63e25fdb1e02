#pragma once

#include "drawtool/geometry.h"
#include "platform/gdi/devicecontext.h"

#include <QImage>

#include <vector>

using gdi::ColorRef;
using gdi::DeviceContext;

extern const gdi::Pen hNullPen;
extern const gdi::Brush hNullBrush;
// The event type a control posts to itself to repaint at once.
extern const int glb_msgRepaintNow;

// Polygon with the null pen and the brush; the context's pen and brush are restored.
void FillPoly(DeviceContext& dc, const Point* pts, int count, const gdi::Brush& brush);
// The polyline through the points and back to the first.
void DrawPolyline(DeviceContext& dc, const Point* pts, int count);

// One line segment of a frame, drawn from `from` up to (not including) `to`.
struct ColoredLine {
    Point from;
    Point to;
    int colorIndex; // 0, 1 or 2: the first, second or third colour
};

// The lines of a bevel of `width` lines around the rectangle: c1 right and bottom,
// c2 left and top; the c3 frame rectangle is returned in frame. Empty for an empty
// rectangle.
std::vector<ColoredLine> BeveledOutsideLines(const Rect& r, int width, Rect* frame);
void BeveledOutside(DeviceContext& dc, const Rect& r, ColorRef c1, ColorRef c2, ColorRef c3,
                    int width);

// The polygon ExcludeCircleRegion removes: n rim points (n + 1 and a closing point near
// the centre for a part circle) from 3 degrees before the direction of p1.
std::vector<Point> CircleRegionPolygon(const Rect& r, Point centre, int n, Point p1, int degrees);
void ExcludeCircleRegion(DeviceContext& dc, const Rect& r, Point centre, int n, Point p1, Point p2,
                         int degrees);

// With stretch the picture fills the rectangle, otherwise it keeps its size centred on
// the rectangle's centre.
void DrawPicture(DeviceContext& dc, const QImage& picture, const Rect& r, int stretch);
bool IsEmptyPicture(const QImage& picture);

// Text centred at (x percent, y percent) of the rectangle, top at that point less half
// a character height; see the toolkit notes for the returned band.
Rect DisplayText(DeviceContext& dc, const Rect& r, int xPercent, int yPercent, const CDString& text,
                 int length, int charHeight, int charWidth, int shadow, ColorRef shadowColor,
                 int wantArea, int keepInside);
Rect DisplayTextVertically(DeviceContext& dc, const Rect& r, int xPercent, int yPercent,
                           const CDString& text, int length, int charHeight, int charWidth,
                           int shadow, ColorRef shadowColor, int wantArea, int keepInside);
