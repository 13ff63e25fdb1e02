#pragma once

#include "drawtool/scale.h"
#include "gauge/gaugebehaviour.h"
#include "gauge/gaugegeometry.h"
#include "gauge/gaugeprops.h"
#include "platform/gdi/devicecontext.h"

#include <QImage>

// The gauge's scale: margins from the gauge's borders, the arc type of the arc gauges
// and the label height of the gauge's font.
class CGaugeScale : public CScale {
public:
    // Takes the scale properties and the range over.
    void Configure(const CGaugeProps& props, const gaugegeo::Sweep& sweep);
    void SetLineHeight(int h) { m_lineHeight = h; }

    void GetArcType(int& arcType) override;
    void GetMargin(const Rect& r, int& left, int& top, int& right, int& bottom) override;
    void GetHeightOfChar(int& height) override;

private:
    int m_arcType = -1;
    int m_borders[4] = {15, 15, 15, 15};
    int m_lineHeight = 0;
};

// The pictures a gauge shows, decoded once.
struct GaugePictures {
    QImage background; // Picture
    QImage still;      // PictureStatic
    QImage moving;     // PictureMove
};

// Paints one gauge into its cell. The properties given have their system colours
// translated already; the pointer outline of the last gauge painted is kept.
class CGaugePainter {
public:
    CGaugePainter(const CGaugeProps& props, CGaugeScale& scale, const GaugePictures& pictures,
                  gdi::DeviceContext& dc, gdi::ColorRef backColor);

    // Text metrics of the selected font (line height and widest character).
    void MeasureText();
    void PaintCell(const Rect& cell, const Rect& face, double value, const GaugeValueState& state,
                   const CDString& caption);

private:
    using Pointer = gaugegeo::Pointer;
    void dial(const Rect& cell, const Rect& face, double value, const GaugeValueState& state);
    void dialFace(const Rect& face);
    void dialZones(const Rect& face);
    void ledDial(const Rect& face, double value);
    void ringSegment(const Rect& outer, int fromAngle, int toAngle, gdi::ColorRef fill,
                     gdi::ColorRef border);
    void fillRingInside(const Rect& face, const Rect& inner);
    void bevelRing(const Rect& r, gdi::ColorRef shadow, gdi::ColorRef highlight,
                   gdi::ColorRef border, int width);
    void needles(const Rect& cell, const Rect& face, double value, const GaugeValueState& state);
    struct Look {
        gdi::ColorRef fill;
        gdi::ColorRef outline;
        bool shadow;
    };
    void drawPointer(const Rect& cell, const Pointer& p, int needleType, const Look& look);
    // The marks shown for a value: the tracked ones or the fixed values.
    struct Mark {
        double value;
        gdi::ColorRef colour;
    };
    std::vector<Mark> marks(const GaugeValueState& state) const;
    void shadowOf(const Rect& cell, const std::vector<Point>& polygon, int dx, int dy);
    void linear(const Rect& cell, const Rect& face, double value, const GaugeValueState& state);
    void linearFace(const Rect& face);
    void linearZones(const Rect& face);
    void ledBar(const Rect& cell, const Rect& face, double value);
    void texts(const Rect& cell, double value, const CDString& caption);

    struct Band {
        double from;
        double to;
        gdi::ColorRef colour;
    };
    // The caution and danger bands less the OK zone, in drawing order, then the OK band.
    std::vector<Band> zoneBands() const;

    gdi::ColorRef colour(GaugeProp p) const { return gdi::ColorRef(m_props.Colour(p)); }

    const CGaugeProps& m_props;
    CGaugeScale& m_scale;
    const GaugePictures& m_pictures;
    gdi::DeviceContext& m_dc;
    gdi::ColorRef m_back;
    gaugegeo::Sweep m_sweep;
    int m_lineHeight = 13;
    int m_charWidth = 8;
};

// The properties with every system colour translated to RGB, for one paint.
CGaugeProps WithRgbColours(const CGaugeProps& props);

// What the control paints when its range is empty.
inline constexpr const char* kEmptyRangeText = "Cannot draw End Value=Start Value";
