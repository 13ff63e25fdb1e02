// How a gauge paints: pixel facts a wrong formula would break, the geometry of its boxes
// and needles as recorded, and bad input that must neither crash nor paint outside.
#include "gauge/gaugeclient.h"
#include "gauge/gaugegeometry.h"
#include "gauge/gaugeids.h"
#include "gauge/gaugepainter.h"
#include "platform/gdi/painterdc.h"
#include "platform/gdi/recordingdc.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

using com::Variant;
using K = com::InvokeKind;

namespace {

Variant i16(int v)
{
    return Variant(std::int16_t(v));
}

// A gauge without texts, scales, shadows and zones: only its face and pointer.
GaugeClient bareGauge(int type, double v)
{
    GaugeClient g;
    g.put("GaugeType", i16(type));
    for (const char* off : {"DisplayValue", "DisplayCaption", "Scale1Visible",
                            "Scale1NumbersVisible", "Shadow", "WarningArea"})
        g.put(off, Variant(false));
    g.call(gauge::DispDataValue, {i16(0), Variant(v)}, nullptr, nullptr, K::PropertyPut);
    return g;
}

// Renders into a white image larger than the control, at an offset.
QImage render(GaugeClient& g, int w, int h, int margin = 0)
{
    g.control->SetExtent(w, h);
    QImage image(w + 2 * margin, h + 2 * margin, QImage::Format_RGB32);
    image.fill(Qt::white);
    gdi::PainterDC dc(&image);
    dc.setWindowOrg({-margin, -margin});
    g.control->Draw(dc, {0, 0, w, h});
    return image;
}

QRgb rgbOf(gdi::ColorRef c)
{
    return qRgb(gdi::redOf(c), gdi::greenOf(c), gdi::blueOf(c));
}

} // namespace

TEST(GaugePaint, VerticalBarAtThreeQuartersIsFilledFromTheBottom)
{
    GaugeClient g = bareGauge(3, 75);
    g.put("NeedleWidth", i16(2));
    const QImage image = render(g, 100, 200);
    // The face is 30..170 high: three quarters of it, 105 pixels, from the bottom.
    const QRgb fill = rgbOf(0x008080);
    int top = -1, bottom = -1;
    for (int y = 0; y < 200; ++y)
        if (image.pixel(50, y) == fill) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    EXPECT_NEAR(top, 170 - 105, 2);
    EXPECT_NEAR(bottom, 169, 1);
    EXPECT_EQ(image.pixel(50, 45), rgbOf(0x808000)); // the part not filled
}

TEST(GaugePaint, FullAndEmptyBars)
{
    for (double v : {0.0, 100.0}) {
        GaugeClient g = bareGauge(2, v);
        g.put("NeedleWidth", i16(2));
        const QImage image = render(g, 200, 100);
        int filled = 0;
        for (int x = 30; x < 170; ++x)
            filled += image.pixel(x, 50) == rgbOf(0x008080);
        EXPECT_NEAR(filled, v == 0 ? 0 : 140, 3) << v;
    }
}

TEST(GaugePaint, DefaultDialAtMidRangePointsStraightUp)
{
    GaugeClient g = bareGauge(0, 50);
    g.put("NeedleColor", Variant(std::int32_t(0x0000FF)));
    g.put("NeedleCenterWidth", i16(0));
    const QImage image = render(g, 200, 200);
    const QRgb needle = rgbOf(0x0000FF);
    for (int y : {65, 80, 95})
        EXPECT_EQ(image.pixel(100, y), needle) << y;
    for (auto [x, y] : {std::pair{70, 100}, {130, 100}, {75, 70}, {125, 70}})
        EXPECT_NE(image.pixel(x, y), needle) << x << "," << y;
}

TEST(GaugePaint, PointedNeedlePolygonThroughTheRecorder)
{
    GaugeClient g = bareGauge(0, 50);
    g.put("NeedleColor", Variant(std::int32_t(0x0000FF)));
    g.control->SetExtent(200, 200);
    gdi::RecordingDC dc;
    g.control->Draw(dc, {0, 0, 200, 200});
    std::vector<gdi::DrawCall> needles;
    for (const gdi::DrawCall& c : dc.callsOf(gdi::DrawCall::Op::Polygon))
        if (c.brush.style == gdi::BrushStyle::Solid && c.brush.color == 0x0000FF)
            needles.push_back(c);
    ASSERT_EQ(needles.size(), 1u);
    // Face radius 70 (the face is 30..170), length 70, base 21 behind the centre, half
    // width 7; points on the tables' rounding (toward zero after adding a half), so the
    // base lies at y 120 and its left corner at x 94: tip (100, 50), corners (94, 120)
    // and (107, 120).
    EXPECT_EQ(needles[0].points, (std::vector<gdi::Point>{{100, 50}, {94, 120}, {107, 120}}));
}

struct NeedleCase {
    const char* name;
    int type;
    std::size_t points; // of the filled polygon, 0 for the line needles
    bool line;
};

class Needles : public ::testing::TestWithParam<NeedleCase> {};

TEST_P(Needles, HaveTheirShapeAtTheAngle)
{
    CGaugeProps props;
    props.SetNum(GaugeProp::NeedleType, GetParam().type);
    const Rect face{0, 0, 200, 200};
    const gaugegeo::Pointer p = gaugegeo::DialPointer(props, face, 90, GetParam().type, 10);
    EXPECT_EQ(p.polygon.size(), GetParam().points);
    EXPECT_EQ(p.line.size(), GetParam().line ? 2u : 0u);
    ASSERT_GE(p.hit.size(), 3u);
    // Every shape lies on the vertical through the centre and reaches above it.
    int highest = 100;
    for (const gdi::Point& q : p.hit) {
        EXPECT_NEAR(q.x, 100, 30) << GetParam().name;
        highest = std::min(highest, q.y);
    }
    EXPECT_LT(highest, 100 - 20);
    EXPECT_TRUE(HitRgn({100, highest + 15}, p.hit.data(), int(p.hit.size())));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Needles,
    ::testing::Values(NeedleCase{"line", 1, 0, true}, NeedleCase{"pointed", 2, 3, false},
                      NeedleCase{"arrow", 3, 7, false}, NeedleCase{"knob", 4, 3, false},
                      NeedleCase{"knob_plate", 5, 3, false}, NeedleCase{"needle_knob", 6, 0, true},
                      NeedleCase{"needle_knob_plate", 7, 0, true},
                      NeedleCase{"bottle", 8, 11, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LedGeometry, BarBoxes)
{
    struct Case {
        int type;
        int offset;
        Rect cell;
        Rect first;
        Rect last;
    };
    const Case cases[] = {
        // Horizontal: 14 wide, gaps of 18, the first touching the face's left edge.
        {4, 28, {0, 0, 200, 100}, {30, 27, 44, 72}, {158, 27, 170, 72}},
        // Vertical: 28 long boxes that fill the face from its bottom.
        {5, 45, {0, 0, 100, 200}, {45, 142, 55, 170}, {45, 30, 55, 58}},
    };
    for (const Case& c : cases) {
        CGaugeProps props;
        props.SetNum(GaugeProp::GaugeType, c.type);
        props.SetNum(GaugeProp::LEDBoxOffset, c.offset);
        const std::vector<Rect> boxes =
            gaugegeo::LedBarBoxes(props, c.cell, gaugegeo::FaceRect(props, c.cell));
        ASSERT_EQ(boxes.size(), 5u);
        EXPECT_EQ(boxes.front(), c.first) << c.type;
        EXPECT_EQ(boxes.back(), c.last) << c.type;
    }
}

TEST(LedGeometry, DialBoxesSpanTheSweep)
{
    CGaugeProps props;
    props.SetNum(GaugeProp::GaugeType, 6);
    const auto boxes = gaugegeo::LedDialBoxes(props, gaugegeo::DialSweep(props));
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes.front().toAngle, 225); // the first box starts at the start
    EXPECT_EQ(boxes.front().fromAngle, 207);
    EXPECT_EQ(boxes.back().fromAngle, 315); // the last ends at the end
    for (std::size_t i = 1; i < boxes.size(); ++i)
        EXPECT_GT(boxes[i].nearOffset, boxes[i - 1].farOffset);
}

TEST(GaugeFace, ArcFacesGrowToTheirCircle)
{
    CGaugeProps props;
    props.SetNum(GaugeProp::GaugeType, 1);
    const Rect cell{0, 0, 200, 100};
    // Inner area 30..170 x 15..85; the centre of the circle is on the edge named.
    const Rect expected[8] = {{30, 15, 170, 155}, {-110, 15, 170, 85},  {30, -55, 170, 85},
                              {30, 15, 310, 85},  {-110, 15, 170, 155}, {-110, -55, 170, 85},
                              {30, -55, 310, 85}, {30, 15, 310, 155}};
    for (int arc = 0; arc < 8; ++arc) {
        props.SetNum(GaugeProp::ArcType, arc);
        EXPECT_EQ(gaugegeo::FaceRect(props, cell), expected[arc]) << arc;
    }
}

TEST(GaugePaint, MessagesInsteadOfTheGauge)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, Variant>> puts;
        QString text;
    };
    const Case cases[] = {
        {"empty_range", {{"EndValue", Variant(0.0)}}, kEmptyRangeText},
        {"link_error",
         {{"LinkErrorDisplay", Variant(true)},
          {"LinkErrorNumber", i16(3)},
          {"LinkErrorString", Variant("No link")}},
         "No link"},
    };
    for (const Case& c : cases) {
        GaugeClient g;
        for (const auto& [name, v] : c.puts)
            g.put(name, v);
        g.control->SetExtent(120, 80);
        gdi::RecordingDC dc;
        g.control->Draw(dc, {0, 0, 120, 80});
        const auto texts = dc.callsOf(gdi::DrawCall::Op::DrawText);
        ASSERT_EQ(texts.size(), 1u) << c.name;
        EXPECT_EQ(texts[0].text, c.text) << c.name;
        EXPECT_TRUE(dc.callsOf(gdi::DrawCall::Op::Polygon).empty()) << c.name;
    }
}

TEST(GaugePaint, SeveralValuesGetACellEach)
{
    GaugeClient g = bareGauge(3, 0);
    g.put("Value", Variant("25,100"));
    g.put("NeedleWidth", i16(2));
    const QImage image = render(g, 200, 200);
    // The Value text lays its values out in one column.
    const QRgb fill = rgbOf(0x008080);
    int upper = 0, lower = 0;
    for (int y = 0; y < 200; ++y) {
        upper += image.pixel(100, y) == fill && y < 100;
        lower += image.pixel(100, y) == fill && y >= 100;
    }
    EXPECT_NEAR(upper, 17, 3); // a quarter of the upper cell's 70 pixel face
    EXPECT_NEAR(lower, 70, 3);
}

TEST(GaugePaint, DisabledControlIsShaded)
{
    GaugeClient g = bareGauge(0, 50);
    g.put("Enabled", Variant(false));
    const QImage image = render(g, 100, 100);
    // The background turns black on every other pixel.
    EXPECT_NE(image.pixel(2, 2), image.pixel(3, 2));
    EXPECT_TRUE(image.pixel(2, 2) == qRgb(0, 0, 0) || image.pixel(3, 2) == qRgb(0, 0, 0));
}

TEST(GaugeBadInput, NothingIsPaintedOutsideTheControl)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, Variant>> puts;
    };
    const Case cases[] = {
        {"wide_zones",
         {{"WarningArea", Variant(true)}, {"ZoneOffset", i16(100)}, {"ZoneHeight", i16(100)}}},
        {"negative_zone_offset", {{"WarningArea", Variant(true)}, {"ZoneOffset", i16(-100)}}},
        {"no_borders",
         {{"LeftBorder", i16(0)},
          {"RightBorder", i16(0)},
          {"TopBorder", i16(0)},
          {"BottomBorder", i16(0)},
          {"ValueX", i16(100)},
          {"CaptionY", i16(0)}}},
        {"arc_corner",
         {{"GaugeType", i16(7)}, {"ArcType", i16(6)}, {"WarningArea", Variant(true)}}},
        {"huge_range", {{"StartValue", Variant(-1e300)}, {"EndValue", Variant(1e300)}}},
        {"missing_font", {{"Font", Variant("No Such Font Anywhere,30")}}},
        {"many_values", {{"Value", Variant(std::string(32766, ','))}}},
        {"too_many_values", {{"Value", Variant(std::string(40000, ','))}}},
    };
    for (const Case& c : cases) {
        for (int type : {0, 1, 3, 4, 6}) {
            GaugeClient g;
            g.put("GaugeType", i16(type));
            g.put("Caption", Variant("A caption wider than the control"));
            for (const auto& [name, v] : c.puts)
                g.put(name, v);
            const QImage image = render(g, 90, 70, 20);
            int outside = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if ((x < 20 || x >= 110 || y < 20 || y >= 90) &&
                        image.pixel(x, y) != qRgb(255, 255, 255))
                        ++outside;
            EXPECT_EQ(outside, 0) << c.name << " type " << type;
        }
    }
}

TEST(GaugeBadInput, ZeroAndNegativeSizesPaintNothing)
{
    GaugeClient g;
    gdi::RecordingDC dc;
    g.control->Draw(dc, {10, 10, 10, 50});
    g.control->Draw(dc, {10, 10, 0, 0});
    EXPECT_TRUE(dc.calls().empty());
}

TEST(LedLighting, BoxesUpToTheValueAreLit)
{
    // Five boxes on a 200 x 100 horizontal LED bar: the value's box is drawn unlit and
    // then lit up to the value.
    const std::pair<double, int> cases[] = {{0, 0}, {50, 3}, {100, 5}};
    for (const auto& [v, lit] : cases) {
        GaugeClient g = bareGauge(4, v);
        g.control->SetExtent(200, 100);
        gdi::RecordingDC dc;
        g.control->Draw(dc, {0, 0, 200, 100});
        int fills = 0;
        for (const gdi::DrawCall& c : dc.callsOf(gdi::DrawCall::Op::Rectangle))
            fills += c.brush.style == gdi::BrushStyle::Solid && c.brush.color == 0x008080;
        EXPECT_EQ(fills, lit) << v;
    }
}

TEST(GaugePaint, ZoneRingOverAPictureLeavesItsInsideAlone)
{
    QImage magenta(8, 8, QImage::Format_RGB32);
    magenta.fill(qRgb(255, 0, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    magenta.save(&buffer, "PNG");
    for (bool face : {false, true}) {
        GaugeClient g = bareGauge(0, 50);
        ASSERT_EQ(g.put("Picture", Variant(png.toStdString())), com::S_OK);
        g.put("NeedleType", i16(0));
        g.put("DisplayFace", Variant(face));
        g.put("WarningArea", Variant(true));
        g.put("ZoneOffset", i16(40));
        g.put("ZoneHeight", i16(30));
        const QImage image = render(g, 200, 200);
        // The ring lies between 28 and 49 pixels from the centre; inside it, the picture
        // shows unless a face is drawn.
        EXPECT_EQ(image.pixel(100, 90) == qRgb(255, 0, 255), !face) << face;
        EXPECT_NE(image.pixel(100, 60), qRgb(255, 0, 255)) << face; // the band, at 90 degrees
    }
}
