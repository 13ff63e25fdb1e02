/*
 * Unit tests for the drawing toolkit's geometry and number helpers: the sine and cosine tables,
 * points at an angle or on an ellipse, polygon hit tests, rectangle and value clamping, heap node
 * helpers, rounding and number reading, the '|'-delimited CDString, border and bevel geometry, and
 * text placement recorded by a RecordingDC. Most tests are tables whose cases carry a name through
 * SCOPED_TRACE or the failure stream, so a failure names its case. Any test whose output depends
 * on the decimal or list separator sets them through a SeparatorsGuard. The guard puts the old
 * characters back when it leaves scope, so no test changes the separators another test sees.
 */
#include "drawtool/borderdraw.h"
#include "drawtool/drawfuncs.h"
#include "drawtool/geometry.h"
#include "platform/gdi/recordingdc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Saves the current separators and installs new ones for one scope. The member initialisers read
// DecimalChar and ListSeparator before the constructor body calls SetNumberSeparators, so the
// saved pair is the one in force before the guard, and the destructor restores exactly that pair.
struct SeparatorsGuard {
    SeparatorsGuard(char d, char l) : oldDecimal(DecimalChar()), oldList(ListSeparator())
    {
        SetNumberSeparators(d, l);
    }
    ~SeparatorsGuard() { SetNumberSeparators(oldDecimal, oldList); }
    char oldDecimal, oldList;
};

// The expected values are recomputed with the same constant, 3.142857, and the same factor of one
// 180th that the toolkit uses. That lets EXPECT_DOUBLE_EQ match closely. Because that constant is
// not the exact value of pi, the sine at index 180 comes out slightly below zero instead of
// exactly zero.
TEST(Tables, UseTheToolkitsPiAndCoverEveryDegree)
{
    EXPECT_DOUBLE_EQ(CosTable()[0], 1.0);
    EXPECT_DOUBLE_EQ(SinTable()[90], std::sin(90 * 0.005555555555555556 * 3.142857));
    EXPECT_NE(SinTable()[180], 0.0); // not pi: sin is a little negative
    EXPECT_LT(SinTable()[180], 0.0);
    EXPECT_DOUBLE_EQ(DegreeToRadian(180), 180 * 0.005555555555555556 * 3.142857);
    // The reverse conversion uses the same constant, so one radian gives 57.2727… here and not the
    // usual 57.2958.
    EXPECT_DOUBLE_EQ(RadianToDegree(1), 57.27272987603318);
}

TEST(AnglesAndPoints, Table)
{
    struct Case {
        const char* name;
        Point p;
        int angle;
        double dist;
        Point expected;
    };
    // The expected points follow from rounding the offset as trunc(v + 0.5) and subtracting the
    // sine part from y, because screen y grows downward. For -90 and a distance of 50, the sine
    // part is about -50, adding 0.5 gives about -49.5, and truncating gives -49, so y = 0 - (-49)
    // = 49. For 180 with a distance of 10, the cosine part is -10 + 0.5 = -9.5, which truncates to
    // -9, so x = 10 - 9 = 1.
    const Case cases[] = {
        {"up", {0, 0}, 90, 100, {0, -100}},
        {"right", {0, 0}, 0, 100, {100, 0}},
        {"left: trunc(v + 0.5) of a negative v lands one pixel short", {10, 10}, 180, 10, {1, 10}},
        {"negative angle wraps", {0, 0}, -90, 50, {0, 49}},
        {"minus 360 is 0", {0, 0}, -360, 20, {20, 0}},
        {"450 is 90", {5, 5}, 450, 5, {5, 0}},
        {"far below -360 stays in the table", {0, 0}, -810, 10, {0, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetDistPoint(c.p, c.angle, c.dist), c.expected);
    }
}

// The expected ranges equal (a - b) mod 360, so the range is measured by moving to lower degrees.
// For 225 to 315 that gives -90 + 360 = 270. For 90 to 360 it gives -270 + 360 = 90, and equal
// angles give 0.
TEST(AnglesAndPoints, DegreeArithmetic)
{
    struct Case {
        int a, b, range;
    };
    for (const Case& c : {Case{225, 315, 270}, Case{270, 90, 180}, Case{10, 10, 0},
                          Case{180, 360, 180}, Case{0, 180, 180}, Case{90, 360, 90}}) {
        EXPECT_EQ(GetDegreeRange(c.a, c.b), c.range) << c.a << " to " << c.b;
    }
    struct Pe {
        int in, out;
    };
    // PositiveEquivalent maps every input into 1..360 and not 0..359: both 0 and 360 give 360.
    // Values several turns out also reduce, so 725 gives 5 and -400 gives 320. The short overload
    // keeps the same rule.
    for (const Pe& c :
         {Pe{0, 360}, Pe{-90, 270}, Pe{725, 5}, Pe{360, 360}, Pe{1, 1}, Pe{-400, 320}})
        EXPECT_EQ(PositiveEquivalent(c.in), c.out) << c.in;
    EXPECT_EQ(PositiveEquivalent(short(0)), short(360));

    // Arc types 3 and 7 overwrite both ends with fixed degrees, and type 8 leaves the previous
    // values in place. The int overload behaves the same way as the short one.
    short s = 1, e = 2;
    UpdateArcStartEndDegree(s, e, 3);
    EXPECT_EQ(s, 270);
    EXPECT_EQ(e, 90);
    UpdateArcStartEndDegree(s, e, 8); // unknown type leaves them
    EXPECT_EQ(s, 270);
    int si = 0, ei = 0;
    UpdateArcStartEndDegree(si, ei, 7);
    EXPECT_EQ(si, 180);
    EXPECT_EQ(ei, 90);
}

TEST(AnglesAndPoints, QuadrantAndDegree)
{
    const Point o{10, 10};
    struct Case {
        const char* name;
        Point p;
        int quadrant;
        double degree;
    };
    // Degrees count counterclockwise from the right with screen y flipped, so a point above the
    // origin is at 90. A point lying on an axis takes the quadrant listed here; for example
    // straight below counts as quadrant 3.
    const Case cases[] = {
        {"right", {20, 10}, 1, 0},       {"up", {10, 0}, 1, 90},
        {"left", {0, 10}, 2, 180},       {"straight below", {10, 20}, 3, 270},
        {"below left", {0, 20}, 3, 225}, {"below right", {20, 20}, 4, 315},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetQuadrant(o, c.p), c.quadrant);
        EXPECT_NEAR(GetDegree(o, c.p), c.degree, 0.5);
    }
    // The angle below the horizontal is 360 minus the acos of dx over the hypotenuse. With dx =
    // -10 and a hypotenuse of √200, that is 360 - 135 in the toolkit's degrees.
    EXPECT_NEAR(GetDegree(o, {0, 20}), 360 - RadianToDegree(std::acos(-10 / std::sqrt(200.0))),
                1e-9);
    // When the point is the origin itself, GetDegree returns the value for acos(0), about 90, and
    // does not divide by the zero length.
    EXPECT_NEAR(GetDegree(o, o), RadianToDegree(std::acos(0.0)), 1e-9); // no division by zero
    EXPECT_DOUBLE_EQ(GetHypo(3, 4), 5);
}

TEST(AnglesAndPoints, EllipseAndRadiusSearch)
{
    const Rect r{0, 0, 100, 50};
    Point p;
    // GetMovePoint returns the ellipse radius in the given direction and writes the rim point into
    // p. For the 100×50 box, 0 degrees gives the half-width 50 at (100, 25), and 90 degrees gives
    // the half-height 25 at (50, 0).
    EXPECT_EQ(GetMovePoint(r, p, 0), 50);
    EXPECT_EQ(p, (Point{100, 25}));
    EXPECT_EQ(GetMovePoint(r, p, 90), 25);
    EXPECT_EQ(p, (Point{50, 0}));
    // A 1×1 box has both half-axes below one pixel, yet the function still returns 1, and the
    // point falls on the centre (5, 5).
    EXPECT_EQ(GetMovePoint({5, 5, 6, 6}, p, 45), 1); // both halves below 1
    EXPECT_EQ(p, (Point{5, 5}));
    EXPECT_TRUE(InCircle(r, {50, 25}));
    // A point exactly on the rim counts as inside, while the corner area of the bounding box does
    // not.
    EXPECT_TRUE(InCircle(r, {0, 25}));
    EXPECT_FALSE(InCircle(r, {2, 2}));
    EXPECT_FALSE(InCircle({0, 0, 0, 10}, {1, 5})); // zero half-axis does not divide by zero
    // Halves truncate: for 5×7, the centre and the radius are both (2, 3).
    EXPECT_EQ(GetCenter(Rect{0, 0, 5, 7}), (Point{2, 3}));
    EXPECT_EQ(GetRadius(Rect{0, 0, 5, 7}), (Point{2, 3}));
}

TEST(AnglesAndPoints, PolygonsAndHits)
{
    Point bar[4];
    // The bar is built around the segment from (0,0) to (10,0) with a half-width of 3. Corners
    // above the line sit at y = -3, and corners below sit at y = 2, as the next comment notes.
    GetHandlePolyPt({0, 0}, {10, 0}, 0, 3, bar);
    EXPECT_EQ(bar[0], (Point{10, -3}));
    EXPECT_EQ(bar[1], (Point{0, -3}));
    EXPECT_EQ(bar[2], (Point{0, 2})); // downward distances truncate toward zero
    EXPECT_EQ(bar[3], (Point{10, 2}));
    EXPECT_TRUE(HitRgn({5, 0}, bar, 4));
    EXPECT_FALSE(HitRgn({11, 0}, bar, 4));
    // With only two points the polygon has no area, so nothing is hit.
    EXPECT_FALSE(HitRgn({5, 0}, bar, 2));
    // A star drawn in one stroke: its centre is inside by the winding rule.
    const Point star[] = {{50, 0}, {80, 100}, {0, 35}, {100, 35}, {20, 100}};
    // Under an even-odd fill, the inner pentagon of this star would count as outside. The winding
    // count here treats it as inside.
    EXPECT_TRUE(HitRgn({50, 50}, star, 5));
    EXPECT_TRUE(SamePoint({1, 1}, {1, 1}));
    // The rectangle form judges nearness against the given rectangle: the same pair of points one
    // pixel apart counts as the same within the 2-wide box but not within the 10×10 box.
    EXPECT_FALSE(SamePoint(Rect{0, 0, 10, 10}, {1, 1}, {2, 2}));
    EXPECT_TRUE(SamePoint(Rect{0, 0, 2, 10}, {1, 1}, {2, 2}));
}

TEST(Rectangles, Table)
{
    Rect r{10, 10, 20, 20};
    // ExpandRect grows every side by the amount. GetOffsetRect then shifts the whole rectangle, so
    // (8,8,22,22) moved by (-8, 2) becomes (0,10,14,24).
    ExpandRect(r, 2);
    EXPECT_EQ(r, (Rect{8, 8, 22, 22}));
    GetOffsetRect(r, -8, 2);
    EXPECT_EQ(r, (Rect{0, 10, 14, 24}));
    const Point pts[] = {{5, 9}, {-1, 3}, {7, 2}};
    PointToRect(r, pts, 3);
    EXPECT_EQ(r, (Rect{-1, 2, 7, 9}));
    // With a count of zero, PointToRect leaves the rectangle as it was and does not reset it.
    PointToRect(r, pts, 0);
    EXPECT_EQ(r, (Rect{-1, 2, 7, 9}));

    Rect c{-5, 5, 200, 4};
    RectRangeCheck({0, 0, 100, 100}, c, true);
    EXPECT_EQ(c, (Rect{0, 3, 100, 4}));

    struct Box {
        const char* name;
        int x, y, ex, ey;
    };
    const Rect lim{0, 0, 100, 50};
    // The x value acts as the centre of a 20-wide box and the y value as the top of a 12-tall box.
    // On the right, x is held at 100 - 10 - 1 = 89. At the bottom, y is held at 50 - 12 = 38, and
    // at the left, x is held at the half-width, 10.
    for (const Box& b : {Box{"inside", 50, 10, 50, 10}, Box{"too far left", 5, 10, 10, 10},
                         Box{"reaches the right", 95, 10, 89, 10}, Box{"above", 50, -3, 50, 0},
                         Box{"below", 50, 45, 50, 38}}) {
        int x = b.x, y = b.y;
        RangeCheck(lim, 20, 12, x, y);
        EXPECT_EQ(x, b.ex) << b.name;
        EXPECT_EQ(y, b.ey) << b.name;
    }
    int row = -1, col = -1;
    // The third argument is the row count and the fourth the column count. With 3 rows of 20
    // pixels and 2 columns of 50, the point (55, 41) falls in row 41 / 20 = 2 and column 55 / 50 =
    // 1.
    GetRowCol({0, 0, 100, 60}, {55, 41}, 3, 2, row, col);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 1);
    // Here a cell is smaller than a pixel, yet the result is still row 0, column 0 and not a
    // division fault.
    GetRowCol({0, 0, 1, 1}, {0, 0}, 3, 3, row, col); // cells finer than a pixel
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    int x = 0, y = 0;
    // Type 9 gives -1 for both coordinates, while type 3 sets the fixed pair checked below.
    SetValueXY(x, y, 9);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    SetValueXY(x, y, 3);
    EXPECT_EQ(x, 94);
    EXPECT_EQ(y, 50);
}

TEST(Values, ClampCycleSwapMulDiv)
{
    short s = 8;
    // Values above the maximum and values below zero both wrap to 0, and the maximum itself is
    // kept. A plain RangeCheck, by contrast, clamps to the nearer bound.
    RangeCheckCycle(s, 7);
    EXPECT_EQ(s, 0);
    s = -1;
    RangeCheckCycle(s, 7);
    EXPECT_EQ(s, 0);
    s = 7;
    RangeCheckCycle(s, 7);
    EXPECT_EQ(s, 7);
    double d = 5.5;
    RangeCheck(d, 0.0, 5.0);
    EXPECT_EQ(d, 5.0);
    int i = -3;
    RangeCheck(i, 0, 10);
    EXPECT_EQ(i, 0);
    int a = 1, b = 2;
    Swap(a, b);
    EXPECT_EQ(a, 2);
    // MulDiv rounds a halfway result away from zero in both signs, so ±3.5 becomes ±4. A zero
    // divisor returns -1.
    EXPECT_EQ(MulDiv(7, 50, 100), 4); // 3.5 rounds away from zero
    EXPECT_EQ(MulDiv(-7, 50, 100), -4);
    EXPECT_EQ(MulDiv(20, -50, 100), -10);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(Values, StorageNodes)
{
    double* values = nullptr;
    // GetDoubleNode allocates zeroed storage. Calling it again frees the old block and returns a
    // fresh, cleared one. A negative count returns false and leaves the pointer null.
    ASSERT_TRUE(GetDoubleNode(values, 3));
    EXPECT_EQ(values[0] + values[1] + values[2], 0.0);
    values[1] = 5;
    ASSERT_TRUE(GetDoubleNode(values, 2)); // freed and made again, cleared
    EXPECT_EQ(values[1], 0.0);
    EXPECT_FALSE(GetDoubleNode(values, -1));
    EXPECT_EQ(values, nullptr);
    Rect* rects = nullptr;
    ASSERT_TRUE(GetRECTNode(rects, 2));
    EXPECT_EQ(rects[1], Rect{});
    FreeNode(rects);
    EXPECT_EQ(rects, nullptr);
    Point* poly = nullptr;
    int n = 0;
    // GetPolyPointNode keeps the same buffer when the requested count equals the current one, and
    // it records the count in n.
    ASSERT_TRUE(GetPolyPointNode(poly, n, 4));
    Point* same = poly;
    ASSERT_TRUE(GetPolyPointNode(poly, n, 4));
    EXPECT_EQ(poly, same); // kept when the count matches
    EXPECT_EQ(n, 4);
    FreeNode(poly);
    FreeNode(values);
}

TEST(Numbers, RoundWithDecimalCharacter)
{
    SeparatorsGuard comma(',', ';');
    struct Case {
        const char* name;
        double value;
        int decimals;
        int keep;
        const char* text;
    };
    // With keep = 1, trailing zeros stay and the configured decimal character is used. With keep =
    // 0, trailing zeros and a bare point are dropped and the point is written as '.'. Zeros before
    // the point are never removed, so 100.0 prints as 100. Note that 12.5 with no decimals prints
    // as 12.
    const Case cases[] = {
        {"kept zeros use the decimal character", 12.5, 2, 1, "12,50"},
        {"cut zeros keep the point", 12.5, 2, 0, "12.5"},
        {"cut zeros and the bare point", 3.0, 2, 0, "3"},
        {"no decimals", 12.5, 0, 1, "12"},
        {"twenty on an arc gauge", 20.0, 1, 0, "20"},
        {"twelve and a half", 12.5, 1, 0, "12.5"},
        {"negative kept", -0.25, 3, 1, "-0,250"},
        {"integer with zeros in it", 100.0, 1, 0, "100"},
    };
    for (const Case& c : cases) {
        CDString out;
        const int len = Round(out, c.value, c.decimals, c.keep);
        EXPECT_EQ(out.str(), c.text) << c.name;
        // The return value is the length of the string that was produced.
        EXPECT_EQ(len, out.GetLength()) << c.name;
    }
    EXPECT_DOUBLE_EQ(Round(2.346, 2), 2.35);
    EXPECT_DOUBLE_EQ(Round(-0.0, 3), 0.0);
    EXPECT_DOUBLE_EQ(Round(1234.5678, 0), 1235.0);
}

TEST(Numbers, ReadAndFormatIgnoreTheLocale)
{
    SeparatorsGuard comma(',', ';');
    // ReadNumber skips leading spaces, stops at the first character it cannot read, and ignores
    // the comma separator set by the guard. Text that cannot be read, NaN and overflow all give 0.
    EXPECT_DOUBLE_EQ(ReadNumber("  1.5"), 1.5);
    EXPECT_DOUBLE_EQ(ReadNumber("+2e3x"), 2000);
    EXPECT_DOUBLE_EQ(ReadNumber("1,5"), 1); // the runtime reads up to the comma
    EXPECT_DOUBLE_EQ(ReadNumber(""), 0);
    EXPECT_DOUBLE_EQ(ReadNumber("abc"), 0);
    EXPECT_DOUBLE_EQ(ReadNumber("nan"), 0);
    EXPECT_DOUBLE_EQ(ReadNumber("1e999"), 0);
    // FormatG follows the printf %g rules: six significant digits and an exponent for large
    // values.
    EXPECT_EQ(FormatG(1.5), "1.5");
    EXPECT_EQ(FormatG(1234567), "1.23457e+06");
    EXPECT_EQ(FormatG(0.0001), "0.0001");
}

TEST(DString, ItemsRepeatTheLast)
{
    const CDString labels("Low|Mid|High");
    // Item splits on '|' and returns the last item for any index past the end, so 7 gives "High".
    // An empty string gives an empty item.
    EXPECT_EQ(labels.Item(0).str(), "Low");
    EXPECT_EQ(labels.Item(2).str(), "High");
    EXPECT_EQ(labels.Item(7).str(), "High");
    EXPECT_EQ(CDString("").Item(3).str(), "");
    // Find searches from position 4 and finds the second '|' at 7. A Mid that starts past the end
    // returns an empty string.
    EXPECT_EQ(labels.Find('|', 4), 7);
    EXPECT_EQ(labels.Mid(4, 3).str(), "Mid");
    EXPECT_EQ(labels.Mid(40).str(), "");
}

TEST(BorderGeometry, StripsBandsAndBevelLines)
{
    const Rect outer{0, 0, 50, 40};
    // The left and top strips are exactly 2 wide, while the right and bottom strips start at 50 -
    // 3 and 40 - 3, one pixel further in.
    const auto strips = BorderStrips(outer, 2);
    EXPECT_EQ(strips[0], (Rect{0, 0, 2, 40}));
    EXPECT_EQ(strips[1], (Rect{0, 0, 50, 2}));
    EXPECT_EQ(strips[2], (Rect{47, 0, 50, 40}));
    EXPECT_EQ(strips[3], (Rect{0, 37, 50, 40}));

    const Rect inner{5, 5, 45, 35};
    // The two hexagons run from the outer corners to the inner corners and meet along the diagonal
    // from (0,40) to (5,35) and from (50,0) to (45,5).
    const auto bands = BevelBandPolygons(outer, inner);
    const std::array<Point, 6> topLeft = {{{0, 0}, {50, 0}, {45, 5}, {5, 5}, {5, 35}, {0, 40}}};
    const std::array<Point, 6> bottomRight = {
        {{0, 40}, {50, 40}, {50, 0}, {45, 5}, {45, 35}, {5, 35}}};
    EXPECT_EQ(bands[0], topLeft);
    EXPECT_EQ(bands[1], bottomRight);
    // Each side moves in from the outer edge by half the 5-pixel band, 5 / 2 = 2, giving 2 and 50
    // - 2 = 48 across, and 2 and 40 - 2 = 38 down.
    EXPECT_EQ(StripeMiddle(outer, inner), (Rect{2, 2, 48, 38}));

    Rect frame;
    // A width of 2 gives two rings of four edges each. Each ring starts with the right edge in
    // colour 0, and later edges such as the top edge use colour 1. The frame output reaches three
    // pixels beyond the rectangle.
    const auto lines = BeveledOutsideLines({10, 10, 20, 20}, 2, &frame);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].from, (Point{21, 8})); // outermost right edge
    EXPECT_EQ(lines[0].to, (Point{21, 21}));
    EXPECT_EQ(lines[0].colorIndex, 0);
    EXPECT_EQ(lines[3].from, (Point{8, 8})); // outermost top edge in the second colour
    EXPECT_EQ(lines[3].colorIndex, 1);
    EXPECT_EQ(lines[4].from, (Point{20, 9})); // next ring in
    EXPECT_EQ(frame, (Rect{7, 7, 23, 23}));
    // A zero-width rectangle yields no lines at all.
    EXPECT_TRUE(BeveledOutsideLines({10, 10, 10, 20}, 2, nullptr).empty());
}

TEST(BorderGeometry, CircleRegionPolygon)
{
    const Rect r{0, 0, 100, 100};
    const Point c = GetCenter(r);
    // All 30 rim points lie inside the ellipse. The polygon starts 3 degrees before the direction
    // of p1, which here is 0 degrees.
    const auto full = CircleRegionPolygon(r, c, 30, {100, 50}, 360);
    ASSERT_EQ(full.size(), 30u);
    for (const Point& p : full)
        EXPECT_TRUE(InCircle(r, p));
    Point first;
    GetMovePoint(r, first, -3); // 3 degrees before the direction of p1
    EXPECT_EQ(full[0], first);
    // A partial arc of n steps gives n + 1 rim points followed by a closing point within 3 pixels
    // of the centre. A count of 1 gives an empty polygon.
    const auto half = CircleRegionPolygon(r, c, 18, {100, 50}, 180);
    ASSERT_EQ(half.size(), 20u); // n + 1 rim points and the closing point
    EXPECT_LE(GetHypo(half.back(), c), 3.0);
    EXPECT_TRUE(CircleRegionPolygon(r, c, 1, {100, 50}, 360).empty());
}

TEST(Text, DisplayTextPlacesShadowThenTextAndReturnsTheBand)
{
    // The RecordingDC measures every character as 8×16, so a text width is 8 times its length.
    gdi::RecordingDC dc(8, 16);
    dc.setBkMode(gdi::BkMode::Opaque);
    dc.setTextColor(0x0000FF);
    const Rect r{0, 0, 200, 100};
    const Rect band = DisplayText(dc, r, 50, 50, "Volts", 5, 12, 6, 1, 0x808080, 1, 1);
    const auto texts = dc.callsOf(gdi::DrawCall::Op::TextOut);
    ASSERT_EQ(texts.size(), 2u);
    // Anchor x = 100, top y = 50 - 6; the shadow is offset by (w/6, h/6) = (1, 2).
    EXPECT_EQ(texts[0].points[0], (Point{101, 46}));
    EXPECT_EQ(texts[0].textColor, 0x808080u);
    EXPECT_EQ(texts[0].bkMode, gdi::BkMode::Opaque);
    EXPECT_EQ(texts[1].points[0], (Point{100, 44}));
    EXPECT_EQ(texts[1].textColor, 0x0000FFu);
    EXPECT_EQ(texts[1].bkMode, gdi::BkMode::Transparent) << "the shadow makes the text transparent";
    EXPECT_EQ(texts[1].textAlign, gdi::TextAlign::Center | gdi::TextAlign::Top);
    EXPECT_EQ(texts[1].textClip, r);
    EXPECT_EQ(band, (Rect{0, 44 - 6, 200, 44 + 2 + 6 + 12}));
    EXPECT_EQ(dc.bkMode(), gdi::BkMode::Opaque) << "restored";

    dc.clear();
    const Rect none = DisplayText(dc, r, 100, 0, "Caption", 7, 12, 6, 0, 0, 0, 1);
    EXPECT_EQ(none, Rect{});
    // Kept inside: 56 wide, so the centre moves to 200 - 28 - 1; the top to 0.
    EXPECT_EQ(dc.calls()[0].points[0], (Point{171, 0}));

    dc.clear();
    // This call uses DrawText instead of TextOut, and the box it reports is 40 wide and 17 tall at
    // the anchor.
    DisplayText(dc, r, 50, 50, "&File", 5, 12, 6, 0, 0, 0, 0);
    const auto boxes = dc.callsOf(gdi::DrawCall::Op::DrawText);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rect, (Rect{80, 44, 120, 61}));
    ASSERT_EQ(dc.callsOf(gdi::DrawCall::Op::FillRect).size(), 1u) << "opaque box filled first";
}

TEST(Text, DisplayTextVerticallyStacksCharactersAndUnderlinesMnemonics)
{
    gdi::RecordingDC dc(8, 16);
    const Rect r{0, 0, 100, 200};
    // A '&' underlines the next character by drawing "_" at that character's top, while "&&" draws
    // a literal '&'. Tops step by the height argument 10, so "b" and its underline share y = 80.
    const Rect area = DisplayTextVertically(dc, r, 50, 50, "A&bc&&", 6, 10, 8, 0, 0, 1, 0);
    std::vector<std::string> texts;
    std::vector<int> tops;
    for (const auto& c : dc.callsOf(gdi::DrawCall::Op::TextOut)) {
        texts.push_back(c.text.toStdString());
        tops.push_back(c.points[0].y);
    }
    // Top y = 100 - (10 x 6) / 2 = 70; one line per drawn character.
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "b", "_", "c", "&"}));
    EXPECT_EQ(tops, (std::vector<int>{70, 80, 80, 90, 100}));
    EXPECT_EQ(area, (Rect{46, 0, 46 + 1 + 4 + 4, 200}));
}

} // namespace
