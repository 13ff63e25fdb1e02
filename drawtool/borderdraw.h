#pragma once

#include "drawtool/geometry.h"
#include "platform/gdi/devicecontext.h"
#include "platform/gdi/syscolors.h"

#include <array>
#include <vector>

// The bevelled frame around a control. Colours are OLE colours (system colours are
// translated when painting).
class CBorderDraw {
public:
    enum BevelStyle : short {
        None = 0,
        Indented = 1,
        Marbled = 2,
        Beveled = 3,
        Thick = 4,
        Stripe = 5
    };

    CBorderDraw();
    virtual ~CBorderDraw();

    gdi::OleColor m_innerBorderColor = 0;
    gdi::OleColor m_highlightColor = gdi::oleSystemColor(gdi::SysBtnHighlight);
    gdi::OleColor m_shadowColor = gdi::oleSystemColor(gdi::SysBtnShadow);
    gdi::OleColor m_borderColor = 0;
    short m_bevelStyle = Thick;
    bool m_innerBorder = true;
    short m_bevelWidth = 80;  // twips
    short m_bevelHeight = 80; // twips
    short m_borderWidth;      // pixels
    short m_frameShown = 0;

    // The shared marble bitmap is made by the first task and released by the last.
    static void NewTask();
    static void TaskEnding();
    static int TaskCount();
    static QImage MarbleBitmap();

    // Paints the outer border strips and the bevel band between the rectangles, then
    // the inner border line.
    void PaintBorder(gdi::DeviceContext& dc, Rect outer, Rect inner, int noOuterBorder = 0);
};

// The pure geometry of the border, for painting and for tests.
// Four strips of the outer border: left, top, right, bottom (right and bottom one pixel
// thicker).
std::array<Rect, 4> BorderStrips(const Rect& outer, int borderWidth);
// The top-left and bottom-right bands between the two rectangles, six corners each.
std::array<std::array<Point, 6>, 2> BevelBandPolygons(const Rect& outer, const Rect& inner);
// The rectangle half-way between outer and inner (integer halves).
Rect StripeMiddle(const Rect& outer, const Rect& inner);
