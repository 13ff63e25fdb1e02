// Pixel tests of the toolkit's frames, bevels and scales against golden images (see
// tests/support/golden.h for how to regenerate them).

#include "drawtool/borderdraw.h"
#include "drawtool/drawfuncs.h"
#include "drawtool/linkdata.h"
#include "drawtool/scale.h"
#include "platform/gdi/painterdc.h"
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

using gdi::rgb;

namespace {

// Every golden variant shares these colours, the 2-pixel border and the 120 bevel sizes, so only
// the bevel style changes between the six frames.
CBorderDraw sampleBorder(short style)
{
    CBorderDraw b;
    b.m_bevelStyle = style;
    b.m_highlightColor = rgb(230, 230, 240);
    b.m_shadowColor = rgb(110, 110, 130);
    b.m_borderColor = rgb(20, 40, 120);
    b.m_innerBorderColor = rgb(0, 0, 0);
    b.m_borderWidth = 2;
    b.m_bevelWidth = 120;
    b.m_bevelHeight = 120;
    return b;
}

// Six bevel styles as the control data block paints them, then three bevelled outlines
// and a disabled control's shading.
void drawBorders(gdi::DeviceContext& dc, int left, int top)
{
    // The timer and the watchdog stay off so that no background tick changes the pixels while the
    // images are drawn.
    CLinkManager::Options o;
    o.startTimer = false;
    o.startWatchdog = false;
    CLinkManager manager(o);
    // Each of styles 0 to 5 gets its own 70×50 box, spaced 80 apart. StartBitmapDraw returns the
    // DC that takes the content fill, and EndBitmapDraw(0) puts that content onto dc together with
    // the frame.
    for (short style = 0; style <= 5; ++style) {
        CBorderDraw border = sampleBorder(style);
        CLinkData data(nullptr, &manager);
        Rect bounds{left + style * 80, top, left + style * 80 + 70, top + 50};
        gdi::DeviceContext* draw = data.StartBitmapDraw(dc, bounds, bounds, border, 1);
        draw->fillRect(bounds, gdi::Brush::solid(rgb(250, 245, 220)));
        data.EndBitmapDraw(0);
    }
    const int y = top + 70;
    // Outline widths 1 to 3, each on its own light-blue box.
    for (int w = 1; w <= 3; ++w) {
        const Rect r{left + 10 + (w - 1) * 80, y, left + 60 + (w - 1) * 80, y + 30};
        dc.fillRect(r, gdi::Brush::solid(rgb(200, 220, 250)));
        BeveledOutside(dc, r, rgb(90, 90, 90), rgb(255, 255, 255), rgb(0, 0, 0), w);
    }
    dc.fillRect({left + 250, y, left + 300, y + 30}, gdi::Brush::solid(rgb(250, 120, 60)));
    // The DC state is saved and restored around the shading, so the text colour, halftone brush,
    // null pen and ROP2 mode do not leak into later drawing. MaskPen combines the halftone pattern
    // with the orange already there. With a null pen, a GDI rectangle leaves out its right and
    // bottom edge, which is why the coordinates are one larger than the filled box.
    dc.saveDC();
    dc.setTextColor(0);
    dc.setBkColor(rgb(255, 255, 255));
    dc.selectBrush(gdi::Brush::halftone());
    dc.selectPen(gdi::Pen::null());
    dc.setRop2(gdi::Rop2::MaskPen);
    dc.rectangle({left + 250, y, left + 301, y + 31});
    dc.restoreDC();
}

CScale dialScale()
{
    // This is the base scale that each dial and bar starts from and then changes: not equidistant,
    // with 11 major and 4 minor ticks on scale 1.
    CScale s;
    s.m_equidistant = false;
    s.m_borderColor = rgb(40, 40, 40);
    s.m_highlightColor = rgb(255, 255, 255);
    s.m_shadowColor = rgb(120, 120, 120);
    s.m_scale1.m_major = 11;
    s.m_scale1.m_minor = 4;
    s.m_scale1.m_type = 0;
    s.m_scale1.m_length = 12;
    s.m_scale1.m_offset = 4;
    s.m_scale1.m_majorColor = rgb(0, 0, 0);
    s.m_scale1.m_minorColor = rgb(0, 0, 140);
    s.m_scale1.m_textColor = rgb(160, 0, 0);
    s.m_scale1.m_style = 2;
    return s;
}

void drawDial(gdi::DeviceContext& dc, const Rect& bounds, CScale& scale)
{
    // The face is inset 10 pixels on every side. Equal start and end degrees draw a full
    // 360-degree scale; otherwise the span is GetDegreeRange of the two.
    const Rect face{bounds.left + 10, bounds.top + 10, bounds.right - 10, bounds.bottom - 10};
    dc.selectPen(gdi::Pen::solid(1, rgb(60, 60, 60)));
    dc.selectBrush(gdi::Brush::solid(rgb(245, 245, 235)));
    dc.ellipse(face);
    scale.DrawScale(dc, bounds, face, CScale::Circular,
                    scale.m_startDegree == scale.m_endDegree
                        ? 360
                        : GetDegreeRange(scale.m_startDegree, scale.m_endDegree));
}

QImage renderGallery()
{
    // The 11-pixel font fixes the label metrics, so the image stays comparable from run to run.
    QImage img(640, 460, QImage::Format_RGB32);
    img.fill(QColor(255, 255, 255));
    gdi::PainterDC dc(&img);
    gdi::Font font;
    font.height = 11;
    dc.selectFont(font);

    CScale dial = dialScale();
    drawDial(dc, {0, 0, 200, 200}, dial);

    CScale bevelDial = dialScale();
    bevelDial.m_scale1.m_type = 1;
    bevelDial.m_scale1.m_style = 0;
    // This dial has a negative offset, type 1, style 0 and a range of 0 to 50 with one decimal
    // place, so each of these settings is covered in a single image.
    bevelDial.m_scale1.m_offset = -10;
    bevelDial.m_width1 = 2;
    bevelDial.m_scale1.m_major = 6;
    bevelDial.m_scale1.m_decimalPlaces = 1;
    bevelDial.m_rangeEnd = bevelDial.m_scale1End = 50;
    drawDial(dc, {210, 0, 410, 200}, bevelDial);

    CScale full = dialScale();
    // Start and end both at 90 make drawDial take the full-circle branch.
    full.m_startDegree = full.m_endDegree = 90;
    full.m_scale1.m_major = 9;
    full.m_scale1.m_minor = 1;
    full.m_scale1.m_type = 2;
    full.m_scale1.m_style = 1;
    full.m_width1 = 1;
    drawDial(dc, {420, 0, 620, 200}, full);

    // A vertical bar with Scale1 numbers and Scale2 words.
    const Rect vBounds{0, 210, 200, 440};
    const Rect vTrack{90, 225, 110, 425};
    dc.fillRect(vTrack, gdi::Brush::solid(rgb(210, 230, 250)));
    // The lower part of the track, from y = 285 down, is filled green like a bar level.
    dc.fillRect({vTrack.left, 225 + 60, vTrack.right, vTrack.bottom},
                gdi::Brush::solid(rgb(40, 140, 60)));
    CScale vbar = dialScale();
    vbar.m_scale1.m_major = 6;
    vbar.m_scale1.m_length = 8;
    vbar.m_scale1.m_offset = 0;
    vbar.m_scale1.m_style = 0;
    // Scale 2 starts as a copy of scale 1, then gets 3 majors, no minors and string labels. Item
    // repeats "High" for any index past the last label.
    vbar.m_scale2 = vbar.m_scale1;
    vbar.m_scale2.m_major = 3;
    vbar.m_scale2.m_minor = 0;
    vbar.m_scale2.m_majorColor = rgb(128, 0, 128);
    vbar.m_stringLabels2 = true;
    vbar.m_labelText2 = "Low|Mid|High";
    vbar.DrawScale(dc, vBounds, vTrack, CScale::Vertical, 0);

    // A horizontal bar: Scale1 below in percent, Scale2 above from 0 to 50.
    const Rect hBounds{210, 230, 620, 330};
    const Rect hTrack{240, 265, 590, 285};
    dc.fillRect(hTrack, gdi::Brush::solid(rgb(250, 230, 200)));
    CScale hbar = dialScale();
    hbar.m_scale1.m_style = 0;
    hbar.m_scale1.m_offset = 0;
    hbar.m_scale1.m_length = 12;
    hbar.m_scale1.m_type = 1;
    hbar.m_width1 = 1;
    hbar.m_scale2 = hbar.m_scale1;
    hbar.m_scale2.m_major = 6;
    hbar.m_scale2.m_type = 0;
    hbar.m_scale2.m_majorColor = rgb(0, 100, 0);
    hbar.m_scale2StartNumber = 0;
    hbar.m_scale2EndNumber = 50;
    hbar.DrawScale(dc, hBounds, hTrack, CScale::Horizontal, 0);

    dc.setTextColor(rgb(20, 20, 20));
    dc.setBkMode(gdi::BkMode::Transparent);
    DisplayText(dc, {210, 335, 620, 355}, 50, 50, "Bevel styles 0-5, outlines 1-3, disabled shade",
                46, 11, 6, 1, rgb(190, 190, 190), 0, 1);
    drawBorders(dc, 150, 360);
    return img;
}

TEST(Golden, BevelsAndBorders)
{
    QImage img(560, 120, QImage::Format_RGB32);
    img.fill(QColor(255, 255, 255));
    {
        // The painter DC lives in its own scope so that it is destroyed before the image is
        // compared.
        gdi::PainterDC dc(&img);
        drawBorders(dc, 10, 10);
    }
    EXPECT_TRUE(gwtest::matchesGolden(img, "drawtool-borders.png"));
}

TEST(Golden, Gallery)
{
    const QImage img = renderGallery();
    EXPECT_TRUE(gwtest::matchesGolden(img, "drawtool-gallery.png"));
    // When the golden files are being regenerated, the gallery is also saved into the docs images
    // folder.
    if (gwtest::updatingGolden()) {
        QDir().mkpath(gwtest::kDocsImages);
        EXPECT_TRUE(img.save(gwtest::kDocsImages + "/drawtool-gallery.png"));
    }
}

TEST(DrawingFunctions, ExcludedCircleAndPolygonsOnPixels)
{
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(QColor(255, 255, 255));
    gdi::PainterDC dc(&img);
    const Rect face{0, 0, 100, 100};
    // The circle is cut out of the clip, so the red fill leaves the centre white. removeClip must
    // follow, or later drawing would also skip the circle.
    ExcludeCircleRegion(dc, face, GetCenter(face), 30, {100, 50}, {100, 50}, 360);
    dc.fillRect(face, gdi::Brush::solid(rgb(255, 0, 0)));
    EXPECT_EQ(img.pixel(50, 50), qRgb(255, 255, 255)) << "inside the excluded circle";
    EXPECT_EQ(img.pixel(1, 1), qRgb(255, 0, 0));
    dc.removeClip();

    // selectPen returns the previous pen, which is put back after the check that FillPoly restores
    // the blue pen.
    const gdi::Pen pen = dc.selectPen(gdi::Pen::solid(1, rgb(0, 0, 255)));
    const Point tri[] = {{10, 10}, {30, 10}, {10, 30}};
    FillPoly(dc, tri, 3, gdi::Brush::solid(rgb(0, 255, 0)));
    EXPECT_EQ(img.pixel(12, 12), qRgb(0, 255, 0));
    EXPECT_EQ(dc.pen(), gdi::Pen::solid(1, rgb(0, 0, 255))) << "pen restored";
    dc.selectPen(pen);

    QImage picture(10, 6, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 0));
    // Mode 0 draws the 10×6 picture at its own size, centred: x starts at 40 + (20 - 10) / 2 = 45
    // and y at 40 + (20 - 6) / 2 = 47. Mode 1 stretches it over the whole 20×20 box.
    DrawPicture(dc, picture, {40, 40, 60, 60}, 0);
    EXPECT_EQ(img.pixel(45, 47), qRgb(0, 0, 0));
    EXPECT_NE(img.pixel(44, 47), qRgb(0, 0, 0)) << "unstretched: own size, centred";
    DrawPicture(dc, picture, {70, 70, 90, 90}, 1);
    EXPECT_EQ(img.pixel(70, 70), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(89, 89), qRgb(0, 0, 0));
    EXPECT_TRUE(IsEmptyPicture(QImage()));
}

} // namespace
