/*
 * Tests the device context layer against its drawing rules. PainterDC draws into a 40 by 40 image
 * that starts white. The tests check pixels against GDI-style rules: right and bottom edges left
 * out, lines without their end point, pies running counter-clockwise, a mask raster op with a
 * halftone brush, clip regions kept in device pixels while the window origin moves, blits from a
 * memory context, and text placed by alignment. RecordingDC stores each draw call with the state
 * current at that moment. sysColor and translateOleColor map colour numbers to the application
 * palette.
 */
#include "platform/gdi/painterdc.h"
#include "platform/gdi/recordingdc.h"
#include "platform/gdi/syscolors.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

using namespace gdi;

namespace {

constexpr ColorRef kWhite = rgb(255, 255, 255);
constexpr ColorRef kBlack = rgb(0, 0, 0);
constexpr ColorRef kRed = rgb(255, 0, 0);
constexpr ColorRef kBlue = rgb(0, 0, 255);

class Canvas : public ::testing::Test {
protected:
    Canvas() : image(40, 40, QImage::Format_RGB32) { image.fill(Qt::white); }
    // Reads a pixel back as a ColorRef so it compares directly with the colour constants.
    ColorRef at(int x, int y) const { return fromQColor(QColor(image.pixel(x, y))); }
    // The painted pixels as a bounding rectangle (right and bottom exclusive), and their count.
    Rect paintedBox(int* count = nullptr) const
    {
        // Starts inside out, so the first non-white pixel sets all four sides; with nothing
        // painted the box comes back unchanged.
        Rect box{1000, 1000, -1000, -1000};
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (at(x, y) == kWhite)
                    continue;
                {
                    ++n;
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
            }
        }
        if (count)
            *count = n;
        return box;
    }
    QImage image;
};

TEST_F(Canvas, RectanglesCoverLeftToRightMinusOne)
{
    struct Case {
        const char* name;
        void (*draw)(DeviceContext&);
        Rect box;
        int pixels;
    };
    // Rect {2,3,12,8} covers x 2 to 11 and y 3 to 7: 10 by 5 = 50 pixels.
    const Case cases[] = {
        {"fillRect",
         [](DeviceContext& dc) {
             dc.fillRect({2, 3, 12, 8}, Brush::solid(kRed));
         },
         {2, 3, 12, 8},
         50},
        {"rectangle with pen",
         [](DeviceContext& dc) {
             dc.selectPen(Pen::solid(1, kBlue));
             dc.selectBrush(Brush::solid(kRed));
             dc.rectangle({2, 3, 12, 8});
         },
         {2, 3, 12, 8},
         50},
        {"rectangle with null pen is one smaller",
         [](DeviceContext& dc) {
             // Without a pen the fill loses its right column and bottom row: 9 by 4 = 36 pixels.
             dc.selectPen(Pen::null());
             dc.selectBrush(Brush::solid(kRed));
             dc.rectangle({2, 3, 12, 8});
         },
         {2, 3, 11, 7},
         36},
        {"frameRect",
         [](DeviceContext& dc) {
             // A one-pixel border of the 10 by 5 box: 10 + 10 + 3 + 3 = 26 pixels.
             dc.frameRect({2, 3, 12, 8}, Brush::solid(kRed));
         },
         {2, 3, 12, 8},
         26},
        {"ellipse stays inside its box",
         [](DeviceContext& dc) {
             dc.selectPen(Pen::solid(1, kBlue));
             dc.selectBrush(Brush::solid(kRed));
             // Only the bounding box is checked; -1 skips the pixel count.
             dc.ellipse({5, 5, 25, 15});
         },
         {5, 5, 25, 15},
         -1},
        {"polygon fills the pixels whose centres are inside",
         [](DeviceContext& dc) {
             dc.selectPen(Pen::null());
             dc.selectBrush(Brush::solid(kRed));
             const Point pts[] = {{2, 2}, {10, 2}, {10, 6}, {2, 6}};
             // Pixel centres inside x 2 to 10 and y 2 to 6: 8 by 4 = 32 pixels.
             dc.polygon(pts, 4);
         },
         {2, 2, 10, 6},
         32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image.fill(Qt::white);
        {
            PainterDC dc(&image);
            c.draw(dc);
        }
        int n = 0;
        EXPECT_EQ(paintedBox(&n), c.box);
        if (c.pixels >= 0) {
            EXPECT_EQ(n, c.pixels);
        }
    }
}

TEST_F(Canvas, LinesLeaveOutTheirEndPoint)
{
    struct Case {
        const char* name;
        Point from, to;
        int pixels;
    };
    // Each line spans 10 pixels, the diagonal too: the start is drawn and the end is not.
    const Case cases[] = {
        {"right", {2, 2}, {12, 2}, 10},
        {"left", {12, 4}, {2, 4}, 10},
        {"down", {5, 10}, {5, 20}, 10},
        {"diagonal", {20, 20}, {30, 30}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image.fill(Qt::white);
        {
            PainterDC dc(&image);
            dc.selectPen(Pen::solid(1, kBlack));
            dc.moveTo(c.from);
            dc.lineTo(c.to);
        }
        int n = 0;
        paintedBox(&n);
        EXPECT_EQ(n, c.pixels);
        EXPECT_EQ(at(c.from.x, c.from.y), kBlack);
        EXPECT_EQ(at(c.to.x, c.to.y), kWhite);
    }
}

TEST_F(Canvas, PieRunsCounterClockwiseFromStartToEnd)
{
    PainterDC dc(&image);
    // Centre 20,20; the point 40,20 marks the right ray and 20,0 the upward ray.
    dc.selectPen(Pen::null());
    dc.selectBrush(Brush::solid(kRed));
    // From the ray to the right, counter-clockwise to the ray up: the upper right quarter.
    dc.pie({0, 0, 40, 40}, {40, 20}, {20, 0});
    EXPECT_EQ(at(30, 10), kRed);
    EXPECT_EQ(at(10, 10), kWhite);
    EXPECT_EQ(at(30, 30), kWhite);
    EXPECT_EQ(at(10, 30), kWhite);
    image.fill(Qt::white);
    dc.pie({0, 0, 40, 40}, {20, 0}, {40, 20}); // the other way round: three quarters
    EXPECT_EQ(at(30, 10), kWhite);
    EXPECT_EQ(at(10, 10), kRed);
    EXPECT_EQ(at(30, 30), kRed);
}

TEST_F(Canvas, HalftoneMaskPenDarkensEveryOtherPixel)
{
    image.fill(QColor(200, 100, 50));
    {
        PainterDC dc(&image);
        dc.setWindowOrg({3, 1}); // the pattern stays on device pixels
        dc.setTextColor(kBlack);
        dc.setBkColor(kWhite);
        dc.selectBrush(Brush::halftone());
        dc.selectPen(Pen::null());
        // MaskPen ANDs the brush colour with the image, so the black pattern pixels turn black and
        // the white ones leave the colour alone.
        dc.setRop2(Rop2::MaskPen);
        // With origin 3,1 this rectangle lands on device 0,0 to 17,17, so the pattern starts at
        // device pixel 0,0.
        dc.rectangle({3, 1, 3 + 17, 1 + 17});
    }
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool dark = (x + y) % 2 == 1; // row 0 is 0xAA: 1 bits keep
            ASSERT_EQ(at(x, y), dark ? kBlack : rgb(200, 100, 50)) << x << "," << y;
        }
    // 16,0 is inside the rectangle and 16 + 0 is even, so it keeps its colour.
    EXPECT_EQ(at(16, 0), rgb(200, 100, 50));
}

TEST_F(Canvas, ClipRegionLimitsPainting)
{
    {
        PainterDC dc(&image);
        dc.intersectClipRect({5, 5, 20, 20});
        dc.excludeClipRect({10, 10, 15, 15});
        // clipBox gives the bounds of the region, hole included.
        EXPECT_EQ(dc.clipBox(), (Rect{5, 5, 20, 20}));
        dc.fillRect({0, 0, 40, 40}, Brush::solid(kRed));
        dc.saveDC();
        dc.removeClip();
        // restoreDC brings back the clip saved before removeClip, so the blue fill is clipped like
        // the red one: blue frame, white hole.
        dc.restoreDC();
        dc.fillRect({0, 0, 40, 40}, Brush::solid(kBlue));
    }
    EXPECT_EQ(at(4, 4), kWhite);
    EXPECT_EQ(at(5, 5), kBlue);
    EXPECT_EQ(at(12, 12), kWhite);
    EXPECT_EQ(at(19, 19), kBlue);
    EXPECT_EQ(at(20, 20), kWhite);

    // A clip removed while the origin moves no longer limits painting.
    image.fill(Qt::white);
    PainterDC dc(&image);
    dc.intersectClipRect({0, 0, 5, 5});
    dc.fillRect({0, 0, 40, 40}, Brush::solid(kRed));
    dc.removeClip();
    dc.setWindowOrg({1, 1});
    // With origin 1,1, logical 1 to 41 is device 0 to 40, the whole image.
    dc.fillRect({1, 1, 41, 41}, Brush::solid(kBlue));
    EXPECT_EQ(at(30, 30), kBlue);
    // And a clip kept while the origin moves stays on the same device pixels.
    dc.intersectClipRect({11, 11, 21, 21}); // device 10..19
    dc.setWindowOrg({0, 0});
    // The clip stayed on device 10 to 19, so only that square turns red.
    dc.fillRect({0, 0, 40, 40}, Brush::solid(kRed));
    EXPECT_EQ(at(10, 10), kRed);
    EXPECT_EQ(at(19, 19), kRed);
    EXPECT_EQ(at(20, 20), kBlue);
    EXPECT_EQ(at(9, 9), kBlue);
}

TEST_F(Canvas, MemoryContextBlitsWithWindowOrigin)
{
    PainterDC screen(&image);
    auto mem = screen.createCompatibleDC();
    const Bitmap bmp = screen.createCompatibleBitmap(10, 10);
    ASSERT_FALSE(bmp.isNull());
    // selectBitmap returns the previous bitmap, which is null on a new memory context.
    EXPECT_TRUE(mem->selectBitmap(bmp).isNull());
    mem->setWindowOrg({20, 20});
    // With origin 20,20 the bitmap's pixels 0 to 9 turn red and pixels 2 to 4 blue.
    mem->fillRect({20, 20, 30, 30}, Brush::solid(kRed));
    mem->fillRect({22, 22, 25, 25}, Brush::solid(kBlue));
    // Red source pixels count as transparent and are not copied.
    ASSERT_TRUE(screen.transparentBlt(20, 20, 10, 10, *mem, 20, 20, kRed));
    EXPECT_EQ(at(20, 20), kWhite); // the transparent colour left the target alone
    EXPECT_EQ(at(23, 23), kBlue);
    ASSERT_TRUE(screen.bitBlt(0, 0, 10, 10, *mem, 20, 20));
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(3, 3), kBlue);
    // A zero width gives a null bitmap.
    EXPECT_TRUE(screen.createCompatibleBitmap(0, 5).isNull());
}

TEST_F(Canvas, TextIsPlacedByAlignmentAndClipped)
{
    PainterDC dc(&image);
    Font f;
    f.height = 12;
    dc.selectFont(f);
    const Size ext = dc.textExtent("MMM");
    const TextMetrics tm = dc.textMetrics();
    EXPECT_GT(ext.cx, 12);
    EXPECT_EQ(ext.cy, tm.height);
    EXPECT_EQ(tm.height, tm.ascent + tm.descent);
    EXPECT_GT(dc.textExtent("MMMM").cx, ext.cx);

    dc.setTextAlign(TextAlign::Center | TextAlign::Top);
    dc.setBkMode(BkMode::Opaque);
    dc.setBkColor(kRed);
    dc.setTextColor(kBlack);
    const Rect clip{0, 0, 20, 40};
    // Center and Top put the text's middle at x 20 and its top at y 5; the opaque red background
    // fills the whole extent, and the clip cuts everything right of x 20.
    dc.textOut({20, 5}, "MMM", &clip);
    int n = 0;
    const Rect box = paintedBox(&n);
    // Integer halving of the extent, as the centred text starts there.
    EXPECT_EQ(box.left, 20 - ext.cx / 2);
    EXPECT_EQ(box.top, 5);
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(box.bottom, 5 + ext.cy);
}

TEST(RecordingDC, RecordsGeometryWithTheStateAtTheTime)
{
    // Fixed metrics: 7 per character and 15 high, so abc measures 21 by 15.
    RecordingDC dc(7, 15);
    dc.selectPen(Pen::solid(3, kRed));
    dc.moveTo({1, 2});
    dc.lineTo({5, 6});
    dc.setWindowOrg({10, 0});
    dc.setTextColor(kBlue);
    dc.textOut({3, 4}, "abc");
    // moveTo, selectPen, setWindowOrg and setTextColor only change state; only the line and the
    // text are recorded.
    ASSERT_EQ(dc.calls().size(), 2u);
    const DrawCall& line = dc.calls()[0];
    EXPECT_EQ(line.op, DrawCall::Op::Line);
    EXPECT_EQ(line.points, (std::vector<Point>{{1, 2}, {5, 6}}));
    EXPECT_EQ(line.pen, Pen::solid(3, kRed));
    const DrawCall& text = dc.calls()[1];
    EXPECT_EQ(text.text, "abc");
    EXPECT_EQ(text.textColor, kBlue);
    // The text call keeps the origin and colour in effect when it was drawn.
    EXPECT_EQ(text.org, (Point{10, 0}));
    EXPECT_EQ(dc.textExtent("abc"), (Size{21, 15}));
}

TEST(SysColors, OleColoursMapToPaletteRolesOrPassThrough)
{
    // A colour with high byte 0 is a plain RGB value.
    EXPECT_EQ(translateOleColor(0x00123456), 0x123456u);
    EXPECT_EQ(translateOleColor(0x01123456), 0x123456u); // palette index form keeps its RGB
    const QPalette pal = QGuiApplication::palette();
    // System colour numbers map to palette roles: window to Base, button shadow to Dark, button
    // highlight to Light.
    EXPECT_EQ(translateOleColor(oleSystemColor(SysWindow)), fromQColor(pal.color(QPalette::Base)));
    EXPECT_EQ(translateOleColor(oleSystemColor(SysBtnShadow)),
              fromQColor(pal.color(QPalette::Dark)));
    EXPECT_EQ(translateOleColor(oleSystemColor(SysBtnHighlight)),
              fromQColor(pal.color(QPalette::Light)));
    // Out-of-range indices give 0.
    EXPECT_EQ(sysColor(99), 0u);
    EXPECT_EQ(sysColor(-1), 0u);
}

} // namespace
