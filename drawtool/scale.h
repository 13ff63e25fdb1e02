#pragma once

#include "drawtool/dstring.h"
#include "drawtool/geometry.h"
#include "platform/gdi/devicecontext.h"
#include "platform/gdi/syscolors.h"

#include <functional>
#include <vector>

// One scale's settings (Scale1 or Scale2 of the host).
struct CScaleDescriptor {
    short m_major = 5;
    short m_minor = 1;
    short m_type = 1;    // 0 normal, 1 indented, 2 bevel
    short m_length = 25; // percent
    bool m_visible = true;
    bool m_numbersVisible = true;
    short m_offset = 5; // percent, -100..100
    short m_decimalPlaces = 0;
    bool m_trailingZeros = true;
    short m_style = 0; // label placement 0..4
    gdi::OleColor m_majorColor = gdi::oleSystemColor(gdi::SysMenuText);
    gdi::OleColor m_minorColor = 0x000080;
    gdi::OleColor m_textColor = 0x0000FF;
};

// What one scale drawing puts on the device, in drawing order: ticks (a point, the
// direction and the length) and labels (a box centred at centreX with its top at top,
// already kept inside the label bounds, clipped to clip).
struct ScaleItem {
    enum Kind { Tick, Label };
    Kind kind = Tick;
    // Tick
    Point p;
    int angle = 0;
    int length = 0;
    bool major = false;
    // Label
    CDString text;
    int centreX = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    Rect clip;
};

struct ScaleLayout {
    std::vector<ScaleItem> items;
    std::vector<ScaleItem> ticks() const;
    std::vector<ScaleItem> labels() const;
};

// Draws up to two scales of major and minor ticks with number or text labels along a
// horizontal, vertical or circular track. Hosts override the four hooks.
class CScale {
public:
    enum Orientation { Horizontal = 0, Vertical = 1, Circular = 2 };

    CScale();
    CScale(const CScale&) = default;
    CScale& operator=(const CScale&) = default;
    virtual ~CScale();

    // Host hooks; the toolkit's own versions leave the values unchanged.
    virtual void GetArcType(int& arcType);
    virtual void* GetOwner();
    virtual void GetMargin(const Rect& r, int& left, int& top, int& right, int& bottom);
    virtual void GetHeightOfChar(int& height);

    double m_rangeStart = 0;
    double m_rangeEnd = 100;
    gdi::OleColor m_borderColor = 0;
    gdi::OleColor m_highlightColor = gdi::oleSystemColor(gdi::SysBtnHighlight);
    gdi::OleColor m_shadowColor = gdi::oleSystemColor(gdi::SysBtnShadow);
    CScaleDescriptor m_scale1;
    CScaleDescriptor m_scale2;
    short m_width1 = 1;
    short m_width2 = 1;
    short m_startDegree = 225;
    short m_endDegree = 315;
    double m_scale1Start = 0;
    double m_scale1End = 100;
    double m_scale2Start = 0;
    double m_scale2End = 100;
    double m_scale2StartNumber = 0;
    double m_scale2EndNumber = 100;
    bool m_equidistant = true;
    bool m_stringLabels1 = false;
    bool m_stringLabels2 = false;
    CDString m_labelText1;
    CDString m_labelText2;
    int m_equidistantTickLength = 0;

    // Scale1 then Scale2. Orientation 0 horizontal, 1 vertical, 2 circular; sweep is the
    // dial's degree range (circular only).
    void DrawScale(gdi::DeviceContext& dc, const Rect& bounds, const Rect& track, int orientation,
                   int sweep);
    // The same geometry without painting; measure gives a label's width in pixels.
    ScaleLayout LayoutScale(int which, const Rect& bounds, const Rect& track, int orientation,
                            int sweep, const std::function<int(const CDString&)>& measure,
                            int labelHeight);

    // Orders a scale's sub-range the way the range runs and keeps it inside the range.
    void UpdateScaleStartEnd(double& start, double& end) const;
    int GetPositionInRect(const Rect& r, float value, int vertical) const;
    void GetScaleStartEndRect(Rect& out, const Rect& track, double a, double b, int vertical) const;
    void GetScaleStartEndDegree(double a, double b, short& angleA, short& angleB, int sweep) const;
    int GetEquidistantLength(const Rect& r, int left, int top, int right, int bottom, int arcType,
                             int circleFlag) const;

    // One tick at p along angle; type 0 one line of the given width in c1, types 1 and 2
    // width lines on each side of the axis in two of the three colours.
    static void DrawScale(gdi::DeviceContext& dc, short type, int width, Point p, int angle,
                          int length, gdi::ColorRef c1, gdi::ColorRef c2, gdi::ColorRef c3);

    // The interval count remembered per scale number across the process (1 or 2), 0
    // before any drawing with a positive major count.
    static int RememberedIntervals(int which);
    static void ForgetRememberedIntervals();

private:
    struct Pass;
    void layoutLinear(Pass& pass, bool vertical);
    void layoutCircular(Pass& pass);
    ScaleItem placeLabel(const Pass& pass, const CDString& text, int centreX, int top,
                         const Rect& bounds) const;
};

// Label boxes beside an anchor: each gives the centre x and the top of a w x h box.
void DisplayLeftward(Point anchor, int w, int h, int& centreX, int& top);
void DisplayRightward(Point anchor, int w, int h, int& centreX, int& top);
void DisplayUpward(Point anchor, int w, int h, int& centreX, int& top);
void DisplayDownward(Point anchor, int w, int h, int& centreX, int& top);
void DisplayCentered(Point anchor, int w, int h, int& centreX, int& top);

// A label box placed by the circle-point rule at angle: beside the anchor on the
// horizontal, otherwise moved outward along the angle. Returns centre x and top.
void DrawCirlcePoint(Point anchor, int angle, int width, int height, int& centreX, int& top);
