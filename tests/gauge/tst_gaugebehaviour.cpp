// What a gauge does when its values change: clamping, rounding, zones and their events,
// marks, new data sets and dragging a pointer with the mouse.
#include "eventsink.h"
#include "gauge/gaugeclient.h"
#include "gauge/gaugegeometry.h"
#include "gauge/gaugeids.h"
#include "platform/gdi/painterdc.h"

#include <gtest/gtest.h>

#include <QImage>

using com::Variant;
using K = com::InvokeKind;

namespace {

// Indexes and enumerated properties travel as 16-bit integers, and the events' index arguments
// compare equal only to this form.
Variant i16(int v)
{
    return Variant(std::int16_t(v));
}

// The index comes first and the new value last in the argument list; a failing ASSERT here returns
// only from this helper, not from the calling test.
void putValue(GaugeClient& g, double v, int index = 0)
{
    ASSERT_EQ(
        g.call(gauge::DispDataValue, {i16(index), Variant(v)}, nullptr, nullptr, K::PropertyPut),
        com::S_OK);
}

// Neither the call nor the conversion is checked, so a failed read gives 0.
double value(GaugeClient& g, int index = 0)
{
    Variant v;
    g.call(gauge::DispDataValue, {i16(index)}, &v, nullptr, K::PropertyGet);
    double d = 0;
    v.toR8(d);
    return d;
}

// Paints the control the way a host does.
void paint(GaugeClient& g, int w = 200, int h = 200)
{
    // The extent is set before drawing so the paint lays out the cells and the needle at this
    // size; mouse hits and the cell rectangles read later depend on that paint.
    g.control->SetExtent(w, h);
    QImage image(w, h, QImage::Format_RGB32);
    gdi::PainterDC dc(&image);
    g.control->Draw(dc, {0, 0, w, h});
}

using Events = std::vector<com::DispId>;

// A default dial of 200 x 200 at 50 that lets its needle be dragged, Change allowed: the
// needle points up from the centre (100, 100).
void draggableDial(GaugeClient& g, int writeStyle)
{
    // Without AllowChangeEvent no Change is recorded, even while dragging.
    g.put("AllowChangeEvent", Variant(true));
    g.put("WriteStyle", i16(writeStyle));
    g.put("WarningArea", Variant(false));
    // At 50, the middle of the default range, the needle points straight up, where the drag tests
    // press.
    putValue(g, 50);
    paint(g);
}

// The drag's events among those recorded.
Events dragEvents(const Events& recorded)
{
    // Zone and mark events that the new value may raise are left out, so only the drag's own
    // sequence is compared.
    Events out;
    for (com::DispId id : recorded)
        if (id == gauge::EvStartMove || id == gauge::EvChange || id == gauge::EvEndMove)
            out.push_back(id);
    return out;
}

} // namespace

// A value put after setting DecimalPlaces, and the value expected back.
struct StoreCase {
    const char* name;
    double put;
    int decimals;
    double stored;
};

class Store : public ::testing::TestWithParam<StoreCase> {};

// Stored values are clamped to the default range and rounded to the decimals, e.g. 12.3456 with 2
// decimals becomes 12.35, and 150 or 1e300 become 100.
TEST_P(Store, ClampsAndRounds)
{
    GaugeClient g;
    g.put("DecimalPlaces", i16(GetParam().decimals));
    putValue(g, GetParam().put);
    EXPECT_DOUBLE_EQ(value(g), GetParam().stored);
}

// The lambda turns each case's name into the test's name suffix, so names must be unique
// identifiers.
INSTANTIATE_TEST_SUITE_P(Table, Store,
                         ::testing::Values(StoreCase{"above_range", 150, 2, 100},
                                           StoreCase{"below_range", -3, 2, 0},
                                           StoreCase{"rounded", 12.3456, 2, 12.35},
                                           StoreCase{"no_decimals", 12.6, 0, 13},
                                           StoreCase{"far_outside", 1e300, 2, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the default zones, 30 lies in caution, 40 in ok, and 60 and 65 in danger.
TEST(GaugeZoneEvents, FollowTheValueThroughTheZones)
{
    GaugeClient g;
    EventSink sink(*g.control.get());
    // Moving up into danger fires Entering before Leaving, while moving down fires Leaving first,
    // and a put that stays in its zone, such as 40 to 40 or 60 to 65, fires nothing.
    const std::pair<double, Events> steps[] = {
        {40, {}},
        {30, {gauge::EvLeavingOkZone, gauge::EvEnteringCautionZone}},
        {60, {gauge::EvEnteringDangerZone, gauge::EvLeavingCautionZone}},
        {40, {gauge::EvLeavingDangerZone, gauge::EvEnteringOkZone}},
        {60, {gauge::EvEnteringDangerZone, gauge::EvLeavingOkZone}},
        {65, {}},
        {30, {gauge::EvLeavingDangerZone, gauge::EvEnteringCautionZone}},
    };
    // The Zone property reads 0 for ok, 1 for caution and 2 for danger after each put.
    const short zones[] = {0, 1, 2, 0, 2, 2, 1};
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        putValue(g, steps[k].first);
        EXPECT_EQ(sink.take(), steps[k].second) << "put " << k << ": " << steps[k].first;
        EXPECT_EQ(g.control->Props().I16(GaugeProp::Zone), zones[k]) << "put " << k;
    }
}

// The second of the two events, entering caution, carries the new value and the 16-bit index of
// the value that moved.
TEST(GaugeZoneEvents, CarryTheValueAndItsIndex)
{
    GaugeClient g;
    // Two values, both 40 in the ok zone; the sink is advised afterwards so these puts are not
    // recorded.
    g.put("Value", Variant("40,40"));
    EventSink sink(*g.control.get());
    putValue(g, 30, 1);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[1].second, (std::vector<Variant>{Variant(30.0), i16(1)}));
}

// With WriteValue and AllowChangeEvent set, Change precedes the zone events and carries the value,
// the index and a third 16-bit 0; with WriteValue off, the same put fires no Change.
TEST(GaugeZoneEvents, ChangeComesFirstWithTheZoneBeforeTheValueWhenWriting)
{
    GaugeClient g;
    g.put("AllowChangeEvent", Variant(true));
    g.put("WriteValue", Variant(true));
    EventSink sink(*g.control.get());
    putValue(g, 60);
    EXPECT_EQ(sink.ids(),
              (Events{gauge::EvChange, gauge::EvEnteringDangerZone, gauge::EvLeavingOkZone}));
    EXPECT_EQ(sink.events[0].second, (std::vector<Variant>{Variant(60.0), i16(0), i16(0)}));
    g.put("WriteValue", Variant(false));
    sink.events.clear();
    putValue(g, 40);
    EXPECT_EQ(sink.count(gauge::EvChange), 0);
}

// Lowering EndValue clamps the stored value and fires the zone events of the clamped value, but no
// Change, although Change is allowed.
TEST(GaugeZoneEvents, ARangeChangeReEvaluatesWithoutChange)
{
    GaugeClient g;
    g.put("AllowChangeEvent", Variant(true));
    putValue(g, 40);
    EventSink sink(*g.control.get());
    g.put("EndValue", Variant(30.0)); // 40 is clamped to 30: caution
    EXPECT_DOUBLE_EQ(value(g), 30);
    EXPECT_EQ(sink.ids(), (Events{gauge::EvLeavingOkZone, gauge::EvEnteringCautionZone}));
}

// Each put above the mark of 75 fires a hit, so three puts give 3. The first paint fires once more
// and the second fires nothing. A put of exactly 75 fires nothing and ends the excursion, so the
// put of 90 and the paint after it give 5 and 6.
TEST(GaugeMarks, FixedHighMarkFiresAtEveryPutAndOncePerExcursionWhenPainted)
{
    GaugeClient g;
    g.put("DisplayMarkHighValue", Variant(true));
    g.put("MarkHighValue", Variant(75.0));
    EventSink sink(*g.control.get());
    for (int k = 0; k < 3; ++k)
        putValue(g, 80);
    EXPECT_EQ(sink.count(gauge::EvMarkHighHit), 3);
    paint(g);
    paint(g);
    EXPECT_EQ(sink.count(gauge::EvMarkHighHit), 4);
    putValue(g, 75);
    paint(g);
    putValue(g, 90);
    paint(g);
    EXPECT_EQ(sink.count(gauge::EvMarkHighHit), 6); // the put of 90 and its new excursion
}

// The put of 20 and the first paint each fire once, and the second paint fires nothing.
TEST(GaugeMarks, LowMarkTheSameWayDown)
{
    GaugeClient g;
    g.put("DisplayMarkLowValue", Variant(true));
    g.put("MarkLowValue", Variant(25.0));
    EventSink sink(*g.control.get());
    putValue(g, 20);
    paint(g);
    paint(g);
    EXPECT_EQ(sink.count(gauge::EvMarkLowHit), 2);
    EXPECT_EQ(sink.count(gauge::EvMarkHighHit), 0);
}

// The tracking mark starts at the default of 75: the put of 90 fires once, and the paint then
// raises the mark to 90 and fires again. After that the value is no longer above the mark, so the
// next paint fires nothing.
TEST(GaugeMarks, TrackingMarkIsRaisedByThePaint)
{
    GaugeClient g;
    g.put("TrackingMarkHigh", Variant(true));
    EventSink sink(*g.control.get());
    putValue(g, 90); // the mark is still 75
    EXPECT_EQ(sink.count(gauge::EvMarkHighHit), 1);
    EXPECT_EQ(g.control->HighMark(0), 75);
    paint(g);
    EXPECT_EQ(sink.count(gauge::EvMarkHighHit), 2);
    EXPECT_EQ(g.control->HighMark(0), 90);
    paint(g);
    EXPECT_EQ(sink.count(gauge::EvMarkHighHit), 2);
}

// Growing the set to three keeps 42 and fills the new values with 0, one row each in Clip, without
// a Change; painted at 100 x 300 the cells share a left edge and stack downwards.
TEST(GaugeDataSet, MoreValuesKeepTheFirstLayOutOneColumnAndFireNoChange)
{
    GaugeClient g;
    g.put("AllowChangeEvent", Variant(true));
    putValue(g, 42);
    EventSink sink(*g.control.get());
    ASSERT_EQ(g.put("NumberOfDataValues", i16(3)), com::S_OK);
    EXPECT_EQ(g.get("Clip"), Variant("42\r\n0\r\n0"));
    EXPECT_EQ(sink.count(gauge::EvChange), 0);
    paint(g, 100, 300);
    Rect cells[3];
    for (int i = 0; i < 3; ++i)
        cells[i] = g.control->Data().m_cells[i];
    EXPECT_EQ(cells[0].left, cells[2].left);
    EXPECT_LT(cells[0].bottom, cells[1].bottom);
    EXPECT_LT(cells[1].bottom, cells[2].bottom);
}

// On the default dial the sweep starts at 225 degrees and runs 270 degrees down to 315. 90 is 135
// degrees in, so it gives 50, and 224 is one degree in, so it gives 100/270. Half a degree outside
// an end snaps to that end (225.5, 314.5), while 226 and 300 lie off the sweep and give no value.
TEST(DialDrag, OnTheDefaultCircle)
{
    const CGaugeProps props;
    struct Case {
        float angle;
        std::optional<double> value;
    };
    const Case cases[] = {
        {300.f, std::nullopt},     {225.5f, 0.0},        {314.5f, 100.0},
        {90.f, 135.0 / 270 * 100}, {224.f, 100.0 / 270}, {226.f, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> v = gaugegeo::DialDragValueAt(props, c.angle);
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.angle;
        if (v) {
            EXPECT_NEAR(*v, *c.value, 1e-4) << c.angle;
        }
    }
}

// With a 180 to 360 sweep on GaugeType 1, 90 degrees maps to the middle, 359.5 snaps to the end,
// and 270 gives no value.
TEST(DialDrag, ArcBottomRunsFromLeftToRight)
{
    CGaugeProps props;
    props.SetNum(GaugeProp::GaugeType, 1);
    props.SetNum(GaugeProp::StartDegree, 180);
    props.SetNum(GaugeProp::EndDegree, 360);
    EXPECT_NEAR(*gaugegeo::DialDragValueAt(props, 90.f), 50, 1e-4);
    EXPECT_NEAR(*gaugegeo::DialDragValueAt(props, 359.5f), 100, 1e-4);
    EXPECT_FALSE(gaugegeo::DialDragValueAt(props, 270.f));
}

// The vertical face runs from y 20 to y 220, so y 170 is 50 of 200 pixels up, giving 25. Points
// above or below the face stop at 100 and 0. On the horizontal face with the range reversed from
// 100 to 0, x 50 is a quarter across, giving 100 - 25 = 75.
TEST(LinearDrag, ValuesGrowUpwardsAndStopAtTheEnds)
{
    CGaugeProps props;
    props.SetNum(GaugeProp::GaugeType, 3);
    const Rect face{10, 20, 30, 220};
    EXPECT_NEAR(gaugegeo::LinearDragValue(props, face, {15, 170}), 25, 1e-4);
    EXPECT_NEAR(gaugegeo::LinearDragValue(props, face, {15, 0}), 100, 1e-4);
    EXPECT_NEAR(gaugegeo::LinearDragValue(props, face, {15, 400}), 0, 1e-4);
    props.SetNum(GaugeProp::GaugeType, 2);
    props.SetNum(GaugeProp::StartValue, 100);
    props.SetNum(GaugeProp::EndValue, 0);
    EXPECT_NEAR(gaugegeo::LinearDragValue(props, {0, 0, 200, 20}, {50, 5}), 75, 1e-4);
}

// The events expected after the move and after the release, for one WriteStyle.
struct DragCase {
    const char* name;
    int writeStyle;
    Events whileMoving;
    Events onRelease;
};

class Drag : public ::testing::TestWithParam<DragCase> {};

// The press is on the needle at (100, 60); with WriteStyle 0 nothing starts, and the value stays
// 50.
TEST_P(Drag, FiresWhatTheWriteStyleSays)
{
    GaugeClient g;
    draggableDial(g, GetParam().writeStyle);
    EventSink sink(*g.control.get());
    // take clears the recording, so each step compares only its own events.
    const auto moveEvents = [&] { return dragEvents(sink.take()); };
    g.control->OnMouse(com::MouseAction::Down, 1, 0, 100, 60);
    const bool starts = GetParam().writeStyle != 0;
    EXPECT_EQ(moveEvents(), starts ? Events{gauge::EvStartMove} : Events{});
    // Straight left of the centre: the toolkit's pi measures that as 179.x degrees, and
    // the angle used is truncated to 179, so the value is 46/270 of the range.
    g.control->OnMouse(com::MouseAction::Move, 1, 0, 20, 100);
    EXPECT_EQ(moveEvents(), GetParam().whileMoving);
    // 46/270 of the range is 17.037, which is stored rounded to 17.04.
    EXPECT_DOUBLE_EQ(value(g), starts ? 17.04 : 50);
    g.control->OnMouse(com::MouseAction::Up, 1, 0, 20, 100);
    EXPECT_EQ(moveEvents(), GetParam().onRelease);
    // Every write style leaves no drag after the left button is released.
    EXPECT_FALSE(g.control->Dragging());
}

// Continuous fires Change with each move and EndMove on release, release fires both on release,
// and none fires nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, Drag,
    ::testing::Values(DragCase{"none", 0, {}, {}},
                      DragCase{"continuous", 1, {gauge::EvChange}, {gauge::EvEndMove}},
                      DragCase{"release", 2, {}, {gauge::EvChange, gauge::EvEndMove}}),
    [](const auto& info) { return std::string(info.param.name); });

// One mouse step of a scenario, replayed in order.
struct ButtonStep {
    com::MouseAction action;
    int button; // the button pressed or released; those held for a move
    int x, y;
};

struct ButtonCase {
    const char* name;
    std::vector<ButtonStep> steps;
    Events events;
    double value;
};

class DragButtons : public ::testing::TestWithParam<ButtonCase> {};

// Only the left button starts, moves and ends a drag (release style, so Change comes with
// the release when the pointer moved).
TEST_P(DragButtons, OnlyTheLeftButtonDrags)
{
    GaugeClient g;
    draggableDial(g, 2);
    EventSink sink(*g.control.get());
    for (const ButtonStep& step : GetParam().steps)
        g.control->OnMouse(step.action, step.button, 0, step.x, step.y);
    // ids leaves out the stock mouse events, and dragEvents keeps only StartMove, Change and
    // EndMove.
    EXPECT_EQ(dragEvents(sink.ids()), GetParam().events);
    EXPECT_DOUBLE_EQ(value(g), GetParam().value);
    EXPECT_FALSE(g.control->Dragging());
}

namespace {
using A = com::MouseAction;
// Button bits, combined with | when several are held during a move.
constexpr int kLeft = 1, kRight = 2, kMiddle = 4;
// On the needle of a default dial of 200 x 200 at 50, and a point that drags it to 17.04.
constexpr int kNeedleX = 100, kNeedleY = 60, kAsideX = 20, kAsideY = 100;
// The whole sequence of a left drag in release style.
const Events kFullDrag = {gauge::EvStartMove, gauge::EvChange, gauge::EvEndMove};
} // namespace

// Other buttons pressed during a left drag do not disturb it, a right press on the needle starts
// nothing, and a move that reports no left button starts and ends a drag without a Change, leaving
// 50.
INSTANTIATE_TEST_SUITE_P(Table, DragButtons,
                         ::testing::Values(ButtonCase{"left_drag",
                                                      {{A::Down, kLeft, kNeedleX, kNeedleY},
                                                       {A::Move, kLeft, kAsideX, kAsideY},
                                                       {A::Up, kLeft, kAsideX, kAsideY}},
                                                      kFullDrag,
                                                      17.04},
                                           ButtonCase{"right_click_during_a_left_drag",
                                                      {{A::Down, kLeft, kNeedleX, kNeedleY},
                                                       {A::Move, kLeft, kAsideX, kAsideY},
                                                       {A::Down, kRight, kAsideX, kAsideY},
                                                       {A::Up, kRight, kAsideX, kAsideY},
                                                       {A::Up, kLeft, kAsideX, kAsideY}},
                                                      kFullDrag,
                                                      17.04},
                                           ButtonCase{"middle_click_before_the_move",
                                                      {{A::Down, kLeft, kNeedleX, kNeedleY},
                                                       {A::Down, kMiddle, kNeedleX, kNeedleY},
                                                       {A::Up, kMiddle, kNeedleX, kNeedleY},
                                                       {A::Move, kLeft | kMiddle, kAsideX, kAsideY},
                                                       {A::Up, kLeft, kAsideX, kAsideY}},
                                                      kFullDrag,
                                                      17.04},
                                           ButtonCase{"right_press_on_the_needle",
                                                      {{A::Down, kRight, kNeedleX, kNeedleY},
                                                       {A::Move, kRight, kAsideX, kAsideY},
                                                       {A::Up, kRight, kAsideX, kAsideY}},
                                                      {},
                                                      50},
                                           ButtonCase{"move_without_the_left_button",
                                                      {{A::Down, kLeft, kNeedleX, kNeedleY},
                                                       {A::Move, kRight, kAsideX, kAsideY},
                                                       {A::Up, kLeft, kAsideX, kAsideY}},
                                                      {gauge::EvStartMove, gauge::EvEndMove},
                                                      50}),
                         [](const auto& info) { return std::string(info.param.name); });

// Clip separates columns with tabs and rows with CRLF; the paint size sets the cells.
struct HitCase {
    const char* name;
    const char* clip;
    int width, height;
};

// Each layout is painted at its size, then every cell is pressed on its needle and beside it.
class MultiValueHit : public ::testing::TestWithParam<HitCase> {};

// With several values the press picks the cell by row and column, and the drag that
// starts is that value's.
TEST_P(MultiValueHit, StartsTheDragOfTheValueInTheCell)
{
    const HitCase& c = GetParam();
    GaugeClient g;
    g.put("WriteStyle", i16(1));
    g.put("Clip", Variant(c.clip));
    paint(g, c.width, c.height);
    EventSink sink(*g.control.get());
    const int count = g.control->ValueCount();
    ASSERT_GT(count, 1);
    for (int k = 0; k < count; ++k) {
        SCOPED_TRACE(k);
        const Rect cell = g.control->Data().m_cells[k];
        // On the needle, which points straight up at the middle of the range.
        const int x = (cell.left + cell.right) / 2;
        // A fifth of the cell's height above its centre, which lies on the upright needle of a
        // value at 50.
        const int y = (cell.top + cell.bottom) / 2 - cell.height() / 5;
        g.control->OnMouse(com::MouseAction::Down, 1, 0, x, y);
        g.control->OnMouse(com::MouseAction::Up, 1, 0, x, y);
        // A press and release in continuous style fires exactly one StartMove.
        ASSERT_EQ(sink.count(gauge::EvStartMove), 1);
        const auto start = std::find_if(sink.events.begin(), sink.events.end(), [](const auto& e) {
            return e.first == gauge::EvStartMove;
        });
        // StartMove carries the value and the 16-bit index k of the cell that was hit.
        EXPECT_EQ(start->second, (std::vector<Variant>{Variant(50.0), i16(k)}));
        sink.events.clear();
        // Beside the needle of the same cell, nothing.
        g.control->OnMouse(com::MouseAction::Down, 1, 0, cell.left + 3, cell.bottom - 3);
        g.control->OnMouse(com::MouseAction::Up, 1, 0, cell.left + 3, cell.bottom - 3);
        EXPECT_EQ(sink.count(gauge::EvStartMove), 0);
        sink.events.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MultiValueHit,
                         ::testing::Values(HitCase{"two_by_two", "50\t50\r\n50\t50", 240, 240},
                                           HitCase{"one_row", "50\t50\t50", 360, 120},
                                           HitCase{"one_column", "50\r\n50\r\n50", 120, 360},
                                           HitCase{"two_rows_of_three", "50\t50\t50\r\n50\t50\t50",
                                                   363, 241}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the needle pointing up, presses to the right of the centre, below it or outside the control
// start no drag.
TEST(DragHits, OnlyThePointer)
{
    GaugeClient g;
    putValue(g, 50);
    paint(g);
    EventSink sink(*g.control.get());
    for (auto [x, y] : {std::pair{160, 100}, {100, 150}, {-5, -5}}) {
        g.control->OnMouse(com::MouseAction::Down, 1, 0, x, y);
        g.control->OnMouse(com::MouseAction::Up, 1, 0, x, y);
    }
    g.put("GaugeType", i16(4)); // LED bars never hit
    paint(g);
    g.control->OnMouse(com::MouseAction::Down, 1, 0, 100, 100);
    EXPECT_EQ(sink.count(gauge::EvStartMove), 0);
}

// Each case adjusts a start and an end angle to the limits of the given arc type.
TEST(ArcSweep, KeptOnTheArcAndOrderedClockwise)
{
    struct Case {
        int arcType;
        short start, end;
        short wantStart, wantEnd;
    };
    const Case cases[] = {
        {0, 0, 360, 180, 360},   // both at the right end: reset to the arc's own angles
        {0, 90, 0, 90, 360},     // an end of 0 is 360
        {0, 45, 135, 135, 45},   // reversed: ordered to run clockwise
        {0, 300, 45, 45, 360},   // off the arc: to its nearer end
        {7, 200, 120, 180, 120}, // the upper left quarter
    };
    for (const Case& c : cases) {
        short s = c.start, e = c.end;
        // Both angles are changed in place; for arc type 0 the arc's own angles are 180 and 360,
        // as the first case shows.
        gaugegeo::LimitArcSweep(s, e, c.arcType);
        EXPECT_EQ(std::pair(s, e), std::pair(c.wantStart, c.wantEnd))
            << c.arcType << ": " << c.start << ".." << c.end;
    }
}
