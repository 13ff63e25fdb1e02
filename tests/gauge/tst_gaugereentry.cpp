// Event handlers that re-enter the gauge: a client's handler of Change, of a zone event or
// of a mark event puts the number of values, the range or the type before the event
// returns. The gauge must not touch values or per-value state that the handler freed, no
// event may name a value that is gone or carry a value that is no longer stored, and the
// zones must still follow the values afterwards.
#include "eventsink.h"
#include "gauge/gaugebehaviour.h"
#include "gauge/gaugeclient.h"
#include "gauge/gaugeids.h"
#include "gauge/gaugelinkdata.h"
#include "gauge/gaugezones.h"
#include "platform/gdi/painterdc.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <map>
#include <set>

using com::Variant;
using K = com::InvokeKind;
using Events = std::vector<com::DispId>;

namespace {

// Wraps an int as a 16-bit Variant, the form in which indexes and short properties are passed
// below; the cast wraps values outside the int16 range.
Variant i16(int v)
{
    return Variant(std::int16_t(v));
}

// ASSERT_EQ inside a void helper returns only from this helper on failure, so the calling test
// keeps running and reports later expectations too.
void putValue(GaugeClient& g, double v, int index)
{
    ASSERT_EQ(
        g.call(gauge::DispDataValue, {i16(index), Variant(v)}, nullptr, nullptr, K::PropertyPut),
        com::S_OK);
}

// If the get fails or the Variant does not convert, d stays 0, so a 0 result cannot tell a stored
// zero from a failed read.
double value(GaugeClient& g, int index)
{
    Variant v;
    g.call(gauge::DispDataValue, {i16(index)}, &v, nullptr, K::PropertyGet);
    double d = 0;
    v.toR8(d);
    return d;
}

// Called as a plain method, not as a property get; -1 is what remains if the result does not
// convert to a 16-bit integer.
int zoneOfValue(GaugeClient& g, int index)
{
    Variant v;
    g.call(gauge::DispInWhichZone, {i16(index)}, &v, nullptr);
    std::int16_t zone = -1;
    v.toI2(zone);
    return zone;
}

// The image matches the extent, so Draw covers the whole control; this runs the paint path, which
// for the Paint trigger fires the mark check.
void paint(GaugeClient& g)
{
    g.control->SetExtent(120, 360);
    QImage image(120, 360, QImage::Format_RGB32);
    gdi::PainterDC dc(&image);
    g.control->Draw(dc, {0, 0, 120, 360});
}

// These are exactly the events that valueAndIndex can decode; the handler checks no other event's
// arguments.
bool namesAValue(com::DispId id)
{
    static const std::set<com::DispId> ids = {gauge::EvChange,
                                              gauge::EvEnteringDangerZone,
                                              gauge::EvEnteringCautionZone,
                                              gauge::EvLeavingDangerZone,
                                              gauge::EvLeavingCautionZone,
                                              gauge::EvEnteringOkZone,
                                              gauge::EvLeavingOkZone,
                                              gauge::EvMarkHighHit,
                                              gauge::EvMarkLowHit};
    return ids.contains(id);
}

// Change carries (value, zone, index), the zone and mark events (value, index).
std::pair<double, int> valueAndIndex(com::DispId id, const std::vector<Variant>& args)
{
    // The defaults stay when a Variant does not convert, so an unreadable index of -1 counts as
    // out of range in the handler.
    double v = 0;
    std::int16_t i = -1;
    args.front().toR8(v);
    // Requires at least two arguments, or three for Change; e.g. Change(60, zone, 2) yields {60,
    // 2}.
    args[id == gauge::EvChange ? 2 : 1].toI2(i);
    return {v, i};
}

// The events a value's move between zones fires, as the zone table lists them.
Events transitionEvents(int from, int to)
{
    using namespace gauge;
    // The order inside each entry is the firing order and is compared exactly; moving into danger
    // fires Entering before Leaving, and every other move fires Leaving first.
    static const std::map<std::pair<int, int>, Events> table = {
        {{ZoneOk, ZoneCaution}, {EvLeavingOkZone, EvEnteringCautionZone}},
        {{ZoneOk, ZoneDanger}, {EvEnteringDangerZone, EvLeavingOkZone}},
        {{ZoneCaution, ZoneOk}, {EvLeavingCautionZone, EvEnteringOkZone}},
        {{ZoneCaution, ZoneDanger}, {EvEnteringDangerZone, EvLeavingCautionZone}},
        {{ZoneDanger, ZoneOk}, {EvLeavingDangerZone, EvEnteringOkZone}},
        {{ZoneDanger, ZoneCaution}, {EvLeavingDangerZone, EvEnteringCautionZone}},
    };
    const auto it = table.find({from, to});
    // A move to the same zone finds no entry and expects no events; e.g. Ok to Ok gives an empty
    // list.
    return it == table.end() ? Events{} : it->second;
}

// Drops Change and both mark events, so the comparisons below judge the zone transitions alone,
// whatever marks a put also hits.
Events zoneEvents(const Events& events)
{
    Events out;
    for (com::DispId id : events)
        if (id != gauge::EvChange && id != gauge::EvMarkHighHit && id != gauge::EvMarkLowHit)
            out.push_back(id);
    return out;
}

// A value of the range in the given zone, if there is one.
std::optional<double> valueIn(const CGaugeProps& props, GaugeZone zone)
{
    // Tries 101 evenly spaced points, both ends included; e.g. over 0..100 it returns the first of
    // 0, 1, …, 100 that ZoneOf places in zone. A zone lying between two sample points yields
    // nullopt.
    const double lo = RangeLow(props), hi = RangeHigh(props);
    for (int k = 0; k <= 100; ++k) {
        const double v = lo + (hi - lo) * k / 100;
        if (ZoneOf(props, v) == zone)
            return v;
    }
    return std::nullopt;
}

// The enumerator's integer indexes triggerNames in reentryCases, so this order must match that
// array.
enum class Trigger {
    PutIntoDanger, // value 2 from 40 to 60, writing: Change, the zone events, the put's marks
    PutBackToOk,   // value 2 from 60 to 40
    Paint,         // value 2 at 60 painted: the paint's mark check
};
// What the handler puts.
struct Reaction {
    // Forms the tail of the gtest name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* property;
    Variant value;
};

// name is the full gtest name, and event is the event whose first firing runs the reaction.
struct ReentryCase {
    std::string name;
    Trigger trigger;
    com::DispId event;
    Reaction reaction;
};

// Builds the cross product of the seven trigger events and four reactions, 28 cases named like
// put_into_danger_Change_fewer_values.
std::vector<ReentryCase> reentryCases()
{
    using namespace gauge;
    const std::pair<Trigger, std::vector<std::pair<com::DispId, const char*>>> triggers[] = {
        {Trigger::PutIntoDanger,
         {{EvChange, "Change"},
          {EvEnteringDangerZone, "EnteringDangerZone"},
          {EvLeavingOkZone, "LeavingOkZone"},
          {EvMarkHighHit, "MarkHighHit"}}},
        {Trigger::PutBackToOk,
         {{EvLeavingDangerZone, "LeavingDangerZone"}, {EvEnteringOkZone, "EnteringOkZone"}}},
        {Trigger::Paint, {{EvMarkHighHit, "MarkHighHit"}}},
    };
    const char* triggerNames[] = {"put_into_danger", "put_back_to_ok", "paint"};
    // fewer_values cuts the three values to one, so value 2, which every trigger writes or paints,
    // is gone. more_values grows the set to eight, and EndValue 55 moves the range end below 60.
    const Reaction reactions[] = {
        {"fewer_values", "NumberOfDataValues", i16(1)},
        {"more_values", "NumberOfDataValues", i16(8)},
        {"range", "EndValue", Variant(55.0)},
        {"type", "GaugeType", i16(3)},
    };
    std::vector<ReentryCase> cases;
    for (const auto& [trigger, events] : triggers)
        for (const auto& [event, eventName] : events)
            for (const Reaction& reaction : reactions)
                cases.push_back({std::string(triggerNames[int(trigger)]) + "_" + eventName + "_" +
                                     reaction.name,
                                 trigger, event, reaction});
    return cases;
}

class Reentry : public ::testing::TestWithParam<ReentryCase> {};

TEST_P(Reentry, LeavesNoStaleValueBehind)
{
    const ReentryCase& c = GetParam();
    GaugeClient g;
    // Three values at 40. The marks are shown at 50 and 10, so putting 60 passes MarkHighValue.
    g.put("Value", Variant("40,40,40"));
    g.put("AllowChangeEvent", Variant(true));
    g.put("WriteValue", Variant(true));
    g.put("DisplayMarkHighValue", Variant(true));
    g.put("MarkHighValue", Variant(50.0));
    g.put("DisplayMarkLowValue", Variant(true));
    g.put("MarkLowValue", Variant(10.0));
    g.put("TrackingMarkLow", Variant(true));
    // For the other triggers value 2 is put to 60 before the sink exists, so these setup events
    // are neither recorded nor handled.
    if (c.trigger != Trigger::PutIntoDanger)
        putValue(g, 60, 2);

    EventSink sink(*g.control.get());
    std::vector<std::string> faults;
    bool reacted = false;
    // Runs inside the gauge's firing of each event. It takes the arguments from the last entry of
    // sink.events and treats that entry as the event now firing.
    sink.handler = [&](com::DispId id) {
        if (namesAValue(id)) {
            const auto [v, i] = valueAndIndex(id, sink.events.back().second);
            // The count is read anew on each event, so events after a reaction are checked against
            // the new set; e.g. after NumberOfDataValues 1, an event naming index 2 records "names
            // value 2 of 1".
            const int count = int(g.num("NumberOfDataValues"));
            if (i < 0 || i >= count)
                faults.push_back("event " + std::to_string(id) + " names value " +
                                 std::to_string(i) + " of " + std::to_string(count));
            else if (v != value(g, i))
                faults.push_back("event " + std::to_string(id) + " carries " + std::to_string(v) +
                                 " where " + std::to_string(value(g, i)) + " is stored");
        }
        // Reacts only to the first firing of c.event. reacted is set before the put, so events
        // that the put itself fires, including c.event, do not react again.
        if (id != c.event || reacted)
            return;
        reacted = true;
        EXPECT_EQ(g.put(c.reaction.property, c.reaction.value), com::S_OK);
    };

    switch (c.trigger) {
    case Trigger::PutIntoDanger:
        putValue(g, 60, 2);
        break;
    case Trigger::PutBackToOk:
        putValue(g, 40, 2);
        break;
    case Trigger::Paint:
        paint(g);
        break;
    }
    // A second paint runs after every trigger, so drawing also runs over whatever per-value state
    // the reaction left.
    paint(g);
    ASSERT_TRUE(reacted) << "the handler never ran";
    EXPECT_EQ(faults, std::vector<std::string>{});

    // The count after the reaction, e.g. 1 for fewer_values or 8 for more_values.
    const int count = int(g.num("NumberOfDataValues"));

    // Each value still moves through the zones with the events of the table.
    sink.handler = nullptr;
    const CGaugeProps& props = g.control->Props();
    // The range left by the reaction must still contain an OK point, or the walk below cannot
    // start.
    const std::optional<double> ok = valueIn(props, ZoneOk);
    ASSERT_TRUE(ok);
    for (int k = 0; k < count; ++k) {
        SCOPED_TRACE("value " + std::to_string(k));
        // Drops events left from earlier steps, so the settle put is judged alone.
        sink.events.clear();
        const int before = zoneOfValue(g, k);
        putValue(g, *ok, k);
        const Events settled = zoneEvents(sink.take());
        // Either no zone events or exactly those of before to OK; e.g. a value left in danger must
        // give LeavingDangerZone then EnteringOkZone.
        EXPECT_TRUE(settled.empty() || settled == transitionEvents(before, ZoneOk));
        int from = ZoneOk;
        // Walks OK, danger, caution and back to OK, skipping zones the range lacks. from advances
        // only on visited zones, so with no caution zone the walk expects LeavingDangerZone and
        // EnteringOkZone for danger to OK.
        for (GaugeZone to : {ZoneDanger, ZoneCaution, ZoneOk}) {
            const std::optional<double> v = valueIn(props, to);
            if (!v)
                continue;
            putValue(g, *v, k);
            EXPECT_EQ(zoneEvents(sink.take()), transitionEvents(from, to)) << from << " to " << to;
            // The Zone property must follow the value just put, whatever its index k.
            EXPECT_EQ(g.control->Props().I16(GaugeProp::Zone), to);
            from = to;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Reentry, ::testing::ValuesIn(reentryCases()),
                         [](const auto& info) { return info.param.name; });

// A new data set handed to the behaviour (as a process link does) whose events' handler
// puts a set of one value in its place.
class RecordingHost : public GaugeBehaviourHost {
public:
    // Called after the event is recorded, so inside it fired.size() already counts the current
    // event.
    std::function<void(com::DispId)> handler;
    Events fired;
    std::vector<int> indexes;
    // Reads the index from the same position as valueAndIndex; an event with fewer arguments than
    // that position is not handled.
    void FireEvent(com::DispId event, std::initializer_list<com::Variant> args) override
    {
        std::int16_t i = -1;
        (args.begin() + (event == gauge::EvChange ? 2 : 1))->toI2(i);
        fired.push_back(event);
        indexes.push_back(i);
        if (handler)
            handler(event);
    }
};

// name becomes the gtest name; event is the one whose first firing swaps in the smaller set.
struct DataSetCase {
    const char* name;
    com::DispId event;
};

class DataSetReentry : public ::testing::TestWithParam<DataSetCase> {};

TEST_P(DataSetReentry, AHandlersSmallerSetEndsTheLargerOne)
{
    CGaugeProps props;
    props.SetNum(GaugeProp::AllowChangeEvent, 1);
    CGaugeLinkData data;
    std::vector<GaugeValueState> state;
    RecordingHost host;
    CGaugeBehaviour behaviour(props, data, state, host);
    bool relayout = false;
    // Three values at 40. Moving them to 60 fires EnteringDangerZone and Change, the events the
    // cases react to.
    ASSERT_TRUE(behaviour.ApplyDataSet({40.0, 40.0, 40.0}, 3, 1, false, relayout));

    std::optional<std::size_t> reactedAt;
    host.handler = [&](com::DispId id) {
        if (id != GetParam().event || reactedAt)
            return;
        // fired already holds the reacting event, so entries from reactedAt onward are those fired
        // after the reaction, including any from the inner call.
        reactedAt = host.fired.size();
        bool inner = false;
        // Replaces the three values with one while the outer ApplyDataSet is still firing; the
        // inner relayout flag is discarded.
        behaviour.ApplyDataSet({40.0}, 1, 1, false, inner);
    };
    ASSERT_TRUE(behaviour.ApplyDataSet({60.0, 60.0, 60.0}, 3, 1, true, relayout));
    ASSERT_TRUE(reactedAt);
    // The inner, smaller set must survive the outer call: one value, still 40.
    EXPECT_EQ(data.m_count, 1);
    EXPECT_EQ(data.m_values[0], 40.0);
    // Every event after the reaction must name index 0, the only value left; an event for index 1
    // or 2 would fail here.
    for (std::size_t k = *reactedAt; k < host.indexes.size(); ++k)
        EXPECT_EQ(host.indexes[k], 0) << "event " << host.fired[k] << " names a value that is gone";
}

INSTANTIATE_TEST_SUITE_P(Table, DataSetReentry,
                         ::testing::Values(DataSetCase{"zone_event", gauge::EvEnteringDangerZone},
                                           DataSetCase{"change", gauge::EvChange}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
