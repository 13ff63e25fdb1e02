/*
 * Exercises CScale's tick and label drawing against a recording device context, comparing the
 * exact line and text calls it records. The fixture first clears the process-wide remembered
 * interval counts. It then sets up a visible scale 1 with three major ticks of length 10 and no
 * minor ticks, and a hidden copy as scale 2; onlyScale2 swaps which of the two shows. Helpers pull
 * line ends, label strings and label anchors out of the recorded calls in order. The last tests
 * call the static tick drawer, the range and angle mappings and the circle label rule directly.
 */
#include "drawtool/scale.h"
#include "platform/gdi/recordingdc.h"

#include <gtest/gtest.h>

using gdi::DrawCall;
using gdi::RecordingDC;

namespace {

// Text in the recording context is 8 pixels a character and 16 high.
constexpr int kCharW = 8;
// Expected label coordinates below are built from these: a one-character label is 8 wide, so
// centring it takes 4, and half a line is 8.
constexpr int kLineH = 16;

// Defaulted equality lets whole recorded line lists be compared with EXPECT_EQ, and the stream
// operator below prints failures as (x,y)-(x,y).
struct Line {
    Point from, to;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Line& l)
{
    return os << "(" << l.from.x << "," << l.from.y << ")-(" << l.to.x << "," << l.to.y << ")";
}

// Keeps only Line calls, in recorded order, and takes each call's first two points as the
// segment's ends.
std::vector<Line> linesOf(const RecordingDC& dc)
{
    std::vector<Line> out;
    for (const DrawCall& c : dc.callsOf(DrawCall::Op::Line))
        out.push_back({c.points[0], c.points[1]});
    return out;
}

std::vector<std::string> textsOf(const RecordingDC& dc)
{
    std::vector<std::string> out;
    for (const DrawCall& c : dc.callsOf(DrawCall::Op::TextOut))
        out.push_back(c.text.toStdString());
    return out;
}

// With the Center|Top alignment checked in the first test, x is each label's centre and y its top.
std::vector<Point> textPositions(const RecordingDC& dc)
{
    std::vector<Point> out;
    for (const DrawCall& c : dc.callsOf(DrawCall::Op::TextOut))
        out.push_back(c.points[0]);
    return out;
}

class ScaleTest : public ::testing::Test {
protected:
    // Order matters here: the static interval memory is cleared before any drawing, and scale 2
    // copies scale 1 before being hidden, so showing it later gives identical settings.
    ScaleTest() : dc(kCharW, kLineH)
    {
        CScale::ForgetRememberedIntervals();
        scale.m_equidistant = false;
        CScaleDescriptor& d = scale.m_scale1;
        d.m_major = 3;
        d.m_minor = 0;
        d.m_type = 0;
        d.m_length = 10;
        d.m_offset = 0;
        d.m_style = 0;
        scale.m_scale2 = d;
        scale.m_scale2.m_visible = false;
        scale.m_scale2.m_numbersVisible = false;
    }
    // Hides scale 1 and gives scale 2 its settings; the horizontal tests show scale 2 on the
    // track's top edge where scale 1 uses the bottom.
    void onlyScale2()
    {
        scale.m_scale2 = scale.m_scale1;
        scale.m_scale1.m_visible = false;
        scale.m_scale1.m_numbersVisible = false;
    }

    // The bounds double as the label clip rectangle; both tracks lie well inside them, so ticks of
    // length 20 still fit.
    const Rect bounds{0, 0, 200, 200};
    const Rect verticalTrack{100, 20, 120, 180};
    const Rect horizontalTrack{20, 100, 180, 120};
    RecordingDC dc;
    CScale scale;
};

TEST_F(ScaleTest, MajorCountOneDrawsBothEnds)
{
    scale.m_scale1.m_major = 1;
    // With values 0 to 100, value 0 maps to the track's bottom y = 180 and value 100 to its top y
    // = 20, so the bottom tick is drawn first.
    scale.DrawScale(dc, bounds, verticalTrack, CScale::Vertical, 0);
    // L = 20 pixels pointing left from x = 100; a leftward distance truncates one short.
    EXPECT_EQ(linesOf(dc), (std::vector<Line>{{{100, 180}, {81, 180}}, {{100, 20}, {81, 20}}}));
    EXPECT_EQ(textsOf(dc), (std::vector<std::string>{"0", "100"}));
    // Left of the outer end (x = 80): centre 80 - w/2 - 3, top y - h/2.
    EXPECT_EQ(textPositions(dc), (std::vector<Point>{{73, 172}, {65, 12}}));
    EXPECT_EQ(CScale::RememberedIntervals(1), 1);
    // The first label carries the text state the scale sets: centred top alignment, transparent
    // background, a fixed colour and clipping to the bounds.
    const DrawCall label = dc.callsOf(DrawCall::Op::TextOut)[0];
    EXPECT_EQ(label.textAlign, gdi::TextAlign::Center | gdi::TextAlign::Top);
    EXPECT_EQ(label.bkMode, gdi::BkMode::Transparent);
    EXPECT_EQ(label.textColor, 0x0000FFu);
    EXPECT_TRUE(label.textClipped);
    EXPECT_EQ(label.textClip, bounds);
}

// A major count of 0 borrows the interval count last remembered for the same scale number by any
// CScale, and draws nothing while none is remembered.
TEST_F(ScaleTest, MajorCountZeroUsesTheProcessWideIntervalCount)
{
    scale.m_scale1.m_major = 0;
    scale.DrawScale(dc, bounds, verticalTrack, CScale::Vertical, 0);
    EXPECT_TRUE(dc.calls().empty()) << "no drawing has told the interval count yet";

    CScale other; // another object: the count is per scale number, not per object
    other.m_scale1 = scale.m_scale1;
    other.m_scale1.m_major = 5;
    other.m_scale2.m_visible = other.m_scale2.m_numbersVisible = false;
    RecordingDC scratch(kCharW, kLineH);
    other.DrawScale(scratch, bounds, verticalTrack, CScale::Vertical, 0);
    // Five major ticks make four intervals, and that is what scale 1 remembers; scale 2's entry
    // stays 0.
    EXPECT_EQ(CScale::RememberedIntervals(1), 4);
    EXPECT_EQ(CScale::RememberedIntervals(2), 0);

    // Borrowing four intervals places majors at y 180, 140, 100, 60 and 20, so one minor tick per
    // interval falls at 160, 120, 80 and 40.
    scale.m_scale1.m_minor = 1;
    scale.DrawScale(dc, bounds, verticalTrack, CScale::Vertical, 0);
    // No major ticks; the minor ticks (length 10) sit half-way between the four intervals.
    EXPECT_EQ(linesOf(dc), (std::vector<Line>{{{100, 160}, {91, 160}},
                                              {{100, 120}, {91, 120}},
                                              {{100, 80}, {91, 80}},
                                              {{100, 40}, {91, 40}}}));
    EXPECT_EQ(textsOf(dc), (std::vector<std::string>{"0", "25", "50", "75", "100"}));
    std::vector<int> tops;
    for (const Point& p : textPositions(dc))
        tops.push_back(p.y);
    // Each top is a major position minus half the line height: 180 - 8 = 172 down to 20 - 8 = 12.
    EXPECT_EQ(tops, (std::vector<int>{172, 132, 92, 52, 12}));
}

TEST_F(ScaleTest, OffsetsMoveTheTickBaseTowardTheBounds)
{
    // A negative offset on scale 1 moves the vertical tick base from the track edge toward the
    // bounds' edge; -50 lands half-way, x = 50.
    scale.m_scale1.m_offset = -50;
    scale.m_scale1.m_numbersVisible = false;
    scale.DrawScale(dc, bounds, verticalTrack, CScale::Vertical, 0);
    const auto vertical = linesOf(dc);
    ASSERT_EQ(vertical.size(), 3u);
    for (const Line& l : vertical)
        EXPECT_EQ(l.from.x, 50) << "half-way between the track's left (100) and the bounds' left";
    // The middle of the three ticks is value 50, at the track's vertical centre.
    EXPECT_EQ(vertical[1].from.y, 100);

    dc.clear();
    // On scale 2 a positive 50 does the same upward, moving the base from y 100 to 50.
    scale.m_scale1.m_offset = 50;
    onlyScale2();
    scale.DrawScale(dc, bounds, horizontalTrack, CScale::Horizontal, 0);
    EXPECT_EQ(
        linesOf(dc),
        (std::vector<Line>{{{20, 50}, {20, 30}}, {{100, 50}, {100, 30}}, {{180, 50}, {180, 30}}}))
        << "half-way between the track's top (100) and the bounds' top, pointing up";
}

// Equal start and end degrees make a full circle, where the end value would land on the start
// tick, so only four of five ticks draw. The descending range is labelled from 0 at the top, then
// 75, 50 and 25 clockwise.
TEST_F(ScaleTest, FullCircleHasNoEndTickAndStartsWithTheSmallerEnd)
{
    scale.m_rangeStart = 100;
    scale.m_rangeEnd = 0;
    scale.m_scale1Start = 100;
    scale.m_scale1End = 0;
    scale.m_startDegree = 90;
    scale.m_endDegree = 90;
    scale.m_scale1.m_major = 5;
    // The bounds themselves are the dial: a 200 square centred at (100,100) with radius 100, over
    // a 360 degree range.
    scale.DrawScale(dc, bounds, bounds, CScale::Circular, 360);
    const auto lines = linesOf(dc);
    ASSERT_EQ(lines.size(), 4u);
    // r1 = 100 at the top; tick length 10 ends on the rim.
    EXPECT_EQ(lines[0], (Line{{100, 10}, {100, 0}}));
    EXPECT_EQ(lines[1].from, (Point{190, 100})); // then clockwise: right
    EXPECT_EQ(textsOf(dc), (std::vector<std::string>{"0", "75", "50", "25"}));
}

TEST_F(ScaleTest, StringLabelsRepeatTheLastItem)
{
    // Pipe-separated label text replaces the numbers; once its three items run out, the remaining
    // ticks repeat the last one.
    scale.m_scale1.m_major = 5;
    scale.m_stringLabels1 = true;
    scale.m_labelText1 = "Low|Mid|High";
    scale.DrawScale(dc, bounds, horizontalTrack, CScale::Horizontal, 0);
    EXPECT_EQ(textsOf(dc), (std::vector<std::string>{"Low", "Mid", "High", "High", "High"}));
    // Below the outer ends of the downward ticks (y = 120 + 20).
    for (const Point& p : textPositions(dc))
        EXPECT_EQ(p.y, 140);
    EXPECT_EQ(textPositions(dc)[0].x, 20);
}

// Scale 2's labels interpolate between its own start and end numbers, here 0 to 50 over three
// ticks giving 0, 25, 50. Its tick positions still span the whole track, 20 to 180.
TEST_F(ScaleTest, Scale2NumbersFollowTheirOwnEndsWhileTicksFollowTheRange)
{
    onlyScale2();
    scale.m_scale2StartNumber = 0;
    scale.m_scale2EndNumber = 50;
    scale.DrawScale(dc, bounds, horizontalTrack, CScale::Horizontal, 0);
    EXPECT_EQ(textsOf(dc), (std::vector<std::string>{"0", "25", "50"}));
    std::vector<int> xs;
    for (const Line& l : linesOf(dc))
        xs.push_back(l.from.x);
    EXPECT_EQ(xs, (std::vector<int>{20, 100, 180}));

    dc.clear();
    scale.m_scale2EndNumber = 0; // equal numbers draw nothing
    scale.DrawScale(dc, bounds, horizontalTrack, CScale::Horizontal, 0);
    EXPECT_TRUE(dc.calls().empty());
}

TEST_F(ScaleTest, LabelPlacementStylesOnAVerticalTrack)
{
    scale.m_scale1.m_major = 2; // labels "0" and "100" only
    struct Case {
        const char* name;
        short style;
        int x0;
    };
    // Tick base x = 100, outer end 80; "0" is 8 wide.
    const Case cases[] = {
        {"outside", 0, 80 - 4 - 3},
        {"centred", 1, 90},
        {"inside", 2, 100 + 4 + 3},
        {"inside at border", 3, 100 + 4 + 3},
        {"outside at border", 4, 100 - 4 - 3},
    };
    // Across the cases there is a 3 pixel gap beyond the half width: outside is 80 - 4 - 3 and
    // centred is the tick's midpoint 90. The two inside styles are 100 + 4 + 3, and outside at
    // border is 100 - 4 - 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dc.clear();
        scale.m_scale1.m_style = c.style;
        scale.DrawScale(dc, bounds, verticalTrack, CScale::Vertical, 0);
        ASSERT_FALSE(textPositions(dc).empty());
        EXPECT_EQ(textPositions(dc)[0], (Point{c.x0, 172}));
    }
}

TEST_F(ScaleTest, LabelPlacementStylesOnAHorizontalTrack)
{
    scale.m_scale1.m_major = 2;
    struct Case {
        const char* name;
        short style;
        int top1, top2;
    };
    // Scale1: base y = 120, outer ends at 140; Scale2: base y = 100, outer ends at 80.
    const Case cases[] = {
        {"outside", 0, 140, 80 - 16},
        {"centred", 1, 130 - 8, 90 - 8},
        {"inside", 2, 120 - 16, 100},
        {"inside at border", 3, 120 - 16, 100},
        {"outside at border", 4, 120, 100 - 16},
    };
    // Scale 1's labels come first, so pos[0] and pos[2] are each scale's "0". Vertically there is
    // no 3 pixel gap: a label above a point has its top 16 higher, one centred on it 8 higher, and
    // one below it keeps the point as its top.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dc.clear();
        scale.m_scale1.m_style = c.style;
        // Copying after setting the style makes scale 2 visible with the same style, overriding
        // the fixture's hidden scale 2.
        scale.m_scale2 = scale.m_scale1;
        scale.DrawScale(dc, bounds, horizontalTrack, CScale::Horizontal, 0);
        const auto pos = textPositions(dc);
        ASSERT_EQ(pos.size(), 4u);
        EXPECT_EQ(pos[0], (Point{20, c.top1}));
        EXPECT_EQ(pos[2], (Point{20, c.top2}));
    }
}

TEST_F(ScaleTest, LabelsAreKeptInsideTheBounds)
{
    scale.m_scale1.m_major = 2;
    // The outer end at x = 10 - 20 = -10 would put the "0" centre at -10 - 4 - 3 = -17. The bottom
    // tick at y 196 would give top 188 and bottom 204, so the label is clamped to centre 0 + 4 and
    // top 200 - 16.
    scale.DrawScale(dc, bounds, Rect{10, 20, 30, 196}, CScale::Vertical, 0);
    // Would be centred at -17 and reach below 200: moved to left + w/2 and bottom - h.
    EXPECT_EQ(textPositions(dc)[0], (Point{4, 184}));
}

// A host on an arc gauge: its arc type and margins decide the label bounds.
class ArcHost : public CScale {
public:
    // The scale asks the host through these virtual hooks; arc type 0 with these margins decides
    // the label bounds.
    void GetArcType(int& arcType) override { arcType = 0; }
    void GetMargin(const Rect&, int& l, int& t, int& r, int& b) override
    {
        l = 5;
        t = 6;
        r = 7;
        b = 8;
    }
    // Labels take their height from this hook, 10 rather than the context's 16, so h/2 + 3 = 8.
    void GetHeightOfChar(int& h) override { h = 10; }
};

TEST_F(ScaleTest, ArcHostHooksShapeLabelBoundsAndFormatting)
{
    ArcHost arc;
    arc.m_equidistant = false;
    arc.m_scale1 = scale.m_scale1;
    arc.m_scale2 = scale.m_scale2;
    arc.m_rangeEnd = arc.m_scale1End = 25;
    arc.m_scale1.m_decimalPlaces = 1;
    arc.m_scale1.m_trailingZeros = false;
    arc.m_startDegree = 180;
    arc.m_endDegree = 360;
    const Rect face{50, 50, 150, 150};
    // A half dial from 180 to 360 degrees over values 0 to 25 gives three labels. One decimal
    // place without trailing zeros prints them as 0, 12.5 and 25.
    arc.DrawScale(dc, bounds, face, CScale::Circular, GetDegreeRange(180, 360));
    EXPECT_EQ(textsOf(dc), (std::vector<std::string>{"0", "12.5", "25"}));
    // The clip is the face grown by the margins: 50 - 5 = 45, 50 - 6 = 44, 150 + 7 = 157, 150 + 8
    // = 158.
    for (const DrawCall& c : dc.callsOf(DrawCall::Op::TextOut))
        EXPECT_EQ(c.textClip, (Rect{45, 44, 157, 158}));
    // The middle label sits above the top tick, moved h/2 + 3 = 8 up from its outer end to
    // top 37, which the label bounds then push down to 44.
    const auto lines = linesOf(dc);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].to, (Point{100, 50}));
    EXPECT_EQ(textPositions(dc)[1], (Point{100, 44}));
}

// Type 1 and type 2 ticks are drawn as four zero-width lines stepped sideways. Which colour sits
// on the angle + 90 side swaps when the tick points left or down, and -10 is treated as 350.
TEST(ScaleTick, IndentedAndBevelSidesSwapWithDirection)
{
    struct Case {
        const char* name;
        short type;
        int angle;
        gdi::ColorRef plusSide, minusSide;
    };
    const gdi::ColorRef c1 = 1, c2 = 2, c3 = 3;
    const Case cases[] = {
        {"indented pointing right", 1, 0, c1, c2},
        {"indented pointing left", 1, 180, c2, c1},
        {"indented at 350", 1, 350, c1, c2},
        {"indented at -10 counts as 350", 1, -10, c1, c2},
        {"bevel pointing up", 2, 90, c2, c3},
        {"bevel pointing down", 2, 270, c3, c2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDC dc;
        // Width 2: the first two lines start 1 and 2 pixels toward angle + 90 from the tick's base
        // point.
        CScale::DrawScale(dc, c.type, 2, {50, 50}, c.angle, 10, c1, c2, c3);
        const auto calls = dc.callsOf(DrawCall::Op::Line);
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_EQ(calls[0].pen.color, c.plusSide);
        EXPECT_EQ(calls[2].pen.color, c.minusSide);
        EXPECT_EQ(calls[0].pen.width, 0);
        EXPECT_EQ(calls[0].points[0], GetDistPoint({50, 50}, c.angle + 90, 1));
        EXPECT_EQ(calls[1].points[0], GetDistPoint({50, 50}, c.angle + 90, 2));
    }
    RecordingDC dc;
    // Type 0 is one solid line of the given width in c1. Type 3 draws nothing, and afterwards the
    // context's pen is back to its default.
    CScale::DrawScale(dc, 0, 3, {0, 0}, 0, 10, c1, c2, c3);
    ASSERT_EQ(dc.calls().size(), 1u);
    EXPECT_EQ(dc.calls()[0].pen, gdi::Pen::solid(3, c1));
    dc.clear();
    CScale::DrawScale(dc, 3, 1, {0, 0}, 0, 10, c1, c2, c3);
    EXPECT_TRUE(dc.calls().empty());
    EXPECT_EQ(dc.pen(), gdi::Pen::solid(0, 0)); // the context's pen is back
}

TEST(ScaleMapping, SubRangesPositionsAndAngles)
{
    CScale s;
    struct Fit {
        const char* name;
        double rs, re, start, end, expStart, expEnd;
    };
    const Fit fits[] = {
        {"swapped into order", 0, 100, 80, 20, 20, 80},
        {"clamped", 0, 100, -10, 50, 0, 50},
        {"equal resets to the range", 0, 100, 50, 50, 0, 100},
        {"descending range keeps start above end", 100, 0, 20, 80, 80, 20},
        {"descending and clamped", 100, 0, 150, -5, 100, 0},
    };
    // UpdateScaleStartEnd orders a sub-range in the range's own direction and clamps it to the
    // range ends. An empty sub-range is reset to the whole range.
    for (const Fit& f : fits) {
        s.m_rangeStart = f.rs;
        s.m_rangeEnd = f.re;
        double a = f.start, b = f.end;
        s.UpdateScaleStartEnd(a, b);
        EXPECT_EQ(a, f.expStart) << f.name;
        EXPECT_EQ(b, f.expEnd) << f.name;
    }
    s.m_rangeStart = 0;
    s.m_rangeEnd = 100;
    const Rect track{10, 10, 110, 60};
    // For direction 0, values map linearly along x: 82 of 0 to 100 over x 10 to 110 is 92. For
    // direction 1 they run up from the bottom: 60 - 82 * 50 / 100 = 19.
    EXPECT_EQ(s.GetPositionInRect(track, 0, 0), 10);
    EXPECT_EQ(s.GetPositionInRect(track, 82, 0), 92);
    EXPECT_EQ(s.GetPositionInRect(track, 82, 1), 60 - 41);
    Rect part;
    // Values 20 to 80 on direction 1 keep the track's width and cover y 20 to 50: 80 maps to 60 -
    // 40 = 20 and 20 maps to 60 - 10 = 50.
    s.GetScaleStartEndRect(part, track, 20, 80, 1);
    EXPECT_EQ(part, (Rect{10, 20, 110, 50}));

    short a = 0, b = 0;
    // Value 0 sits at 225 degrees and values step clockwise. On a 270 degree dial, 50 is 135 on at
    // 90, and 100 wraps from -45 to 315.
    s.GetScaleStartEndDegree(50, 100, a, b, 270);
    EXPECT_EQ(a, 90); // half-way on the default dial points up
    EXPECT_EQ(b, 315);
    s.GetScaleStartEndDegree(0, 100, a, b, 360);
    EXPECT_EQ(a, 225);
    EXPECT_EQ(b, 225);
    s.m_rangeEnd = 0; // an empty range maps everything to the start
    EXPECT_EQ(s.GetPositionInRect(track, 50, 0), 10);
}

// Right or left of the anchor, the text centre moves by half the width plus 2 (100 ± 12) and the
// top is centred at 50 - 5. Above, the top rises another h/2 + 3 to 37; below, it sits 2 under the
// anchor at 52.
TEST(ScaleMapping, CirclePointRule)
{
    struct Case {
        const char* name;
        int angle, cx, top;
    };
    // Anchor (100, 50), text 20 x 10.
    const Case cases[] = {
        {"right of the anchor", 0, 112, 45},
        {"right, just below 360", 358, 112, 45},
        {"left of the anchor", 180, 88, 45},
        {"above: moved out by h/2 + 3", 90, 100, 37},
        {"below", 270, 100, 52},
    };
    for (const Case& c : cases) {
        int cx = 0, top = 0;
        DrawCirlcePoint({100, 50}, c.angle, 20, 10, cx, top);
        EXPECT_EQ(cx, c.cx) << c.name;
        EXPECT_EQ(top, c.top) << c.name;
    }
}

} // namespace
