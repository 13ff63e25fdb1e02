/*
 * Exercises the gauge control through its dispatch interface, mostly as tables of puts, calls and
 * expected results. Each test builds a fresh GaugeClient, so no test depends on state left by
 * another. Results are read back through num, get, save and the control's own accessors, so they
 * reflect whatever clamping, rounding and follow-up changes the control applies after a put.
 * Persistence is checked two ways: templates in a file store shared by two clients, and a property
 * bag that one control saves and another loads.
 */
#include "gauge/eventsink.h"
#include "gauge/gaugeclient.h"
#include "gauge/gaugeids.h"
#include "tests/support/brokenfiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <map>

namespace {

using com::Variant;

// One row of the put table. Every setup put must succeed, then the put under test runs, then each
// listed property is compared as a double; properties the row does not list are not checked.
struct PutRule {
    const char* name;
    std::vector<std::pair<const char*, Variant>> setup;
    const char* property;
    Variant value;
    std::vector<std::pair<const char*, double>> expected;
};

class PutRules : public ::testing::TestWithParam<PutRule> {};

// IsModified is checked after all puts, so in rows with no setup only the put under test can have
// set it, even when the stored value differs from the one put.
TEST_P(PutRules, StoreWhatTheRuleSays)
{
    const PutRule& r = GetParam();
    GaugeClient g;
    for (const auto& [name, value] : r.setup)
        ASSERT_EQ(g.put(name, value), com::S_OK) << name;
    ASSERT_EQ(g.put(r.property, r.value), com::S_OK);
    for (const auto& [name, value] : r.expected)
        EXPECT_DOUBLE_EQ(g.num(name), value) << name;
    EXPECT_TRUE(g.control->IsModified());
}

// Several rows expect a different value from the one put: NeedleWidth 1 becomes 2, ZoneOffset
// "-150" becomes -100, and BevelWidth 9000 becomes 7200. ArcType 8 and NeedleType 9 fall back to
// 0, BackStyle 5 becomes 1 and DecimalPlaces 12 becomes 9. The name lambda turns each row's name
// into its test name, so names must stay unique and made of identifier characters.
INSTANTIATE_TEST_SUITE_P(
    Table, PutRules,
    ::testing::Values(
        PutRule{"needle_width_1", {}, "NeedleWidth", Variant(1.0), {{"NeedleWidth", 2}}},
        PutRule{"zone_offset_minus_150", {}, "ZoneOffset", Variant("-150"), {{"ZoneOffset", -100}}},
        PutRule{"bevel_width_above_7200",
                {},
                "BevelWidth",
                Variant(std::int32_t(9000)),
                {{"BevelWidth", 7200}}},
        PutRule{"gauge_type_9_is_a_circle",
                {{"GaugeType", Variant(std::int16_t(2))},
                 {"StartDegree", Variant(std::int16_t(10))},
                 {"EndDegree", Variant(std::int16_t(20))}},
                "GaugeType",
                Variant(std::int16_t(9)),
                {{"GaugeType", 0}, {"StartDegree", 225}, {"EndDegree", 315}, {"NeedleType", 2}}},
        PutRule{"arc_type_3_on_an_arc",
                {{"GaugeType", Variant(std::int16_t(1))}},
                "ArcType",
                Variant(std::int16_t(3)),
                {{"StartDegree", 270}, {"EndDegree", 90}}},
        PutRule{"arc_type_3_on_a_circle",
                {},
                "ArcType",
                Variant(std::int16_t(3)),
                {{"ArcType", 3}, {"StartDegree", 225}, {"EndDegree", 315}}},
        PutRule{"arc_type_out_of_range", {}, "ArcType", Variant(std::int16_t(8)), {{"ArcType", 0}}},
        PutRule{"needle_type_9", {}, "NeedleType", Variant(std::int16_t(9)), {{"NeedleType", 0}}},
        PutRule{"needle_line_presets",
                {{"NeedleCenterOffset", Variant(std::int16_t(80))}},
                "NeedleType",
                Variant(std::int16_t(1)),
                {{"NeedleWidth", 4}, {"NeedleLength", 100}, {"NeedleCenterOffset", 30}}},
        PutRule{"led_horizontal_centres_boxes",
                {},
                "GaugeType",
                Variant(std::int16_t(4)),
                {{"LEDBoxOffset", 28}}},
        PutRule{"led_circle_has_no_needle",
                {},
                "GaugeType",
                Variant(std::int16_t(6)),
                {{"NeedleType", 0}, {"StartDegree", 225}}},
        PutRule{"back_style_5", {}, "BackStyle", Variant(std::int16_t(5)), {{"BackStyle", 1}}},
        PutRule{"decimal_places_12",
                {},
                "DecimalPlaces",
                Variant(std::int16_t(12)),
                {{"DecimalPlaces", 9}}},
        PutRule{"warning_area_upwards",
                {},
                "WarningArea",
                Variant(true),
                {{"OKStartValue", 0},
                 {"OKEndValue", 60},
                 {"CautionStart", 60},
                 {"CautionEnd", 80},
                 {"DangerStart", 80},
                 {"DangerEnd", 100}}},
        PutRule{"warning_area_downwards",
                {{"StartValue", Variant(100.0)}, {"EndValue", Variant(0.0)}},
                "WarningArea",
                Variant(true),
                {{"OKStartValue", 40},
                 {"OKEndValue", 100},
                 {"CautionStart", 20},
                 {"CautionEnd", 40},
                 {"DangerStart", 0},
                 {"DangerEnd", 20}}},
        PutRule{"zone_pair_reordered",
                {},
                "CautionStart",
                Variant(80.0),
                {{"CautionStart", 50}, {"CautionEnd", 80}}},
        PutRule{"zone_kept_in_range", {}, "DangerEnd", Variant(150.0), {{"DangerEnd", 100}}},
        PutRule{"range_change_normalises_zones",
                {},
                "EndValue",
                Variant(40.0),
                {{"DangerEnd", 40}, {"CautionEnd", 40}, {"Scale1End", 40}, {"Scale2End", 40}}},
        PutRule{"reverse_direction_swaps_range",
                {},
                "ReverseDirection",
                Variant(true),
                {{"StartValue", 100}, {"EndValue", 0}}},
        PutRule{"mark_clamped_into_range",
                {},
                "MarkHighValue",
                Variant(150.0),
                {{"MarkHighValue", 100}}},
        PutRule{"mark_rounded_to_decimals",
                {},
                "MarkLowValue",
                Variant(12.3456),
                {{"MarkLowValue", 12.35}}},
        PutRule{"scale2_numbers_kept_ordered",
                {{"Scale2StartNumber", Variant(80.0)}},
                "Scale2EndNumber",
                Variant(10.0),
                {{"Scale2StartNumber", 10}, {"Scale2EndNumber", 80}}},
        PutRule{"colour_from_hex_text",
                {},
                "FillColor",
                Variant("&H80000010"),
                {{"FillColor", -2147483632.0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// One refused put: the property, the value, and the HRESULT the put must return.
struct BadPut {
    const char* name;
    const char* property;
    Variant value;
    com::HRESULT hr;
};

class BadPuts : public ::testing::TestWithParam<BadPut> {};

// Comparing the whole saved stream with DefaultStream shows that a refused put leaves every
// persisted property at its default, not only the one named.
TEST_P(BadPuts, AreRefusedAndChangeNothing)
{
    const BadPut& b = GetParam();
    GaugeClient g;
    EXPECT_EQ(g.put(b.property, b.value), b.hr);
    EXPECT_EQ(g.save(), DefaultStream());
}

// In the rows below, NaN and infinity as range values count as overflow, but NaN sent to a boolean
// is a type mismatch.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Table, BadPuts,
    ::testing::Values(
        BadPut{"text_for_a_number", "NeedleWidth", Variant("wide"), com::DISP_E_TYPEMISMATCH},
        BadPut{"short_overflow", "NeedleWidth", Variant(1e6), com::DISP_E_OVERFLOW},
        BadPut{"nan_range", "StartValue", Variant(kNaN), com::DISP_E_OVERFLOW},
        BadPut{"infinite_range", "EndValue", Variant(-kInf), com::DISP_E_OVERFLOW},
        BadPut{"nan_to_bool", "WarningArea", Variant(kNaN), com::DISP_E_TYPEMISMATCH},
        BadPut{"not_a_png", "Picture", Variant("GIF89a"), com::CTL_E_INVALIDFILEFORMAT},
        BadPut{"unknown_font_word", "Font", Variant("Sans,9,wobbly"), com::DISP_E_TYPEMISMATCH},
        BadPut{"object_for_text", "Caption", Variant(com::ComPtr<com::IUnknown>()),
               com::DISP_E_TYPEMISMATCH}),
    [](const auto& info) { return std::string(info.param.name); });

// description is compared with the text in ExcepInfo, so the gauge constants used here are exactly
// what a caller sees.
struct IndexCall {
    const char* name;
    com::DispId id;
    com::InvokeKind kind;
    std::vector<Variant> args;
    const char* description;
};

class IndexErrors : public ::testing::TestWithParam<IndexCall> {};

TEST_P(IndexErrors, RaiseTheInvalidIndexError)
{
    const IndexCall& c = GetParam();
    GaugeClient g;
    com::ExcepInfo e;
    Variant result;
    EXPECT_EQ(g.call(c.id, c.args, &result, &e, c.kind), com::DISP_E_EXCEPTION);
    EXPECT_EQ(e.code, com::CTL_E_INVALIDPROPERTYARRAYINDEX);
    EXPECT_EQ(e.description, c.description);
    // A put returns no result. For gets and methods that fill one, the result must read as zero. d
    // starts at -1, so a result that cannot convert also fails the check.
    if (c.kind != com::InvokeKind::PropertyPut && result.type() != com::VarType::Empty) {
        double d = -1;
        result.toR8(d);
        EXPECT_EQ(d, 0);
    }
}

using K = com::InvokeKind;
// Indexes are passed as 16-bit integers in every indexed call in these tests.
const Variant i16(int v)
{
    return Variant(std::int16_t(v));
}

// A fresh gauge holds a single data value, so index 1 is already one past the end. The put rows
// show that puts are range-checked as well, including asking for zero data values. TIR reports the
// mark-index text, while the other calls report the data-index text.
INSTANTIATE_TEST_SUITE_P(
    Table, IndexErrors,
    ::testing::Values(
        IndexCall{"data_value_at_count",
                  gauge::DispDataValue,
                  K::PropertyGet,
                  {i16(1)},
                  gauge::kInvalidDataIndex},
        IndexCall{"data_value_negative",
                  gauge::DispDataValue,
                  K::PropertyGet,
                  {i16(-1)},
                  gauge::kInvalidDataIndex},
        IndexCall{"data_value_put",
                  gauge::DispDataValue,
                  K::PropertyPut,
                  {i16(1), Variant(5.0)},
                  gauge::kInvalidDataIndex},
        IndexCall{"tir_negative", gauge::DispTIR, K::Method, {i16(-1)}, gauge::kInvalidMarkIndex},
        IndexCall{"set_mark_high",
                  gauge::DispSetMarkHighValue,
                  K::Method,
                  {i16(3), Variant(1.0)},
                  gauge::kInvalidDataIndex},
        IndexCall{"get_mark_low",
                  gauge::DispGetMarkLowValue,
                  K::Method,
                  {i16(-2)},
                  gauge::kInvalidDataIndex},
        IndexCall{
            "in_which_zone", gauge::DispInWhichZone, K::Method, {i16(1)}, gauge::kInvalidDataIndex},
        IndexCall{"no_values",
                  gauge::DispNumberOfDataValues,
                  K::PropertyPut,
                  {i16(0)},
                  gauge::kInvalidDataIndex}),
    [](const auto& info) { return std::string(info.param.name); });

// Marks set before the values exist are copied to each new value, so all three values get 70 and
// 20. Reading Value back joins the numbers with commas.
TEST(GaugeValues, ThreeNumbersMakeThreeValuesWithFreshMarks)
{
    GaugeClient g;
    g.put("MarkHighValue", Variant(70.0));
    g.put("MarkLowValue", Variant(20.0));
    ASSERT_EQ(g.put("Value", Variant("10,20,30")), com::S_OK);
    EXPECT_EQ(g.num("NumberOfDataValues"), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g.control->HighMark(i), 70);
        EXPECT_EQ(g.control->LowMark(i), 20);
    }
    Variant v;
    g.call(gauge::DispDataValue, {i16(2)}, &v, nullptr, K::PropertyGet);
    EXPECT_EQ(v, Variant(30.0));
    EXPECT_EQ(g.get("Value"), Variant("10,20,30"));
}

// Growing NumberOfDataValues from one to three keeps value 0 at 42 and pads with zeros. Clip holds
// the same values separated by CR LF instead of commas.
TEST(GaugeValues, MoreValuesKeepTheFirstAndAddZeros)
{
    GaugeClient g;
    g.call(gauge::DispDataValue, {i16(0), Variant(42.0)}, nullptr, nullptr, K::PropertyPut);
    ASSERT_EQ(g.put("NumberOfDataValues", i16(3)), com::S_OK);
    EXPECT_EQ(g.get("Value"), Variant("42,0,0"));
    EXPECT_EQ(g.get("Clip"), Variant("42\r\n0\r\n0"));
}

TEST(GaugeValues, ResetMarkAndTotalIndicatedReading)
{
    GaugeClient g;
    g.put("Value", Variant("10,50"));
    g.put("MarkHighValue", Variant(90.0));
    Variant tir;
    g.call(gauge::DispTIR, {i16(1)}, &tir, nullptr);
    EXPECT_EQ(tir, Variant(50.0)); // the marks the values got: 75 and 25
    // After ResetMark, value 1's high mark is expected at its reading, 50, and TIR drops to 0.
    g.call(gauge::DispResetMark, {}, nullptr, nullptr);
    g.call(gauge::DispTIR, {i16(1)}, &tir, nullptr);
    EXPECT_EQ(tir, Variant(0.0));
    EXPECT_EQ(g.control->HighMark(1), 50);
}

// Without tracking, SetMarkHighValue on value 0 also changes the MarkHighValue property. With
// TrackingMarkHigh on, only the per-value mark moves, to 33, while the property stays at 60.
TEST(GaugeValues, MarksFollowTrackingOrTheFixedMark)
{
    GaugeClient g;
    Variant v;
    g.call(gauge::DispSetMarkHighValue, {i16(0), Variant(60.0)}, nullptr, nullptr);
    EXPECT_EQ(g.num("MarkHighValue"), 60);
    g.put("TrackingMarkHigh", Variant(true));
    g.call(gauge::DispSetMarkHighValue, {i16(0), Variant(33.0)}, nullptr, nullptr);
    g.call(gauge::DispGetMarkHighValue, {i16(0)}, &v, nullptr);
    EXPECT_EQ(v, Variant(33.0));
    EXPECT_EQ(g.num("MarkHighValue"), 60);
}

// zone is the number InWhichZone must return: 0 for OK or for no zone, 1 for caution, 2 for
// danger.
struct ZoneCase {
    const char* name;
    double value;
    bool dangerOnTop;
    int zone;
};

class Zones : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(Zones, OfTheDefaultLimits)
{
    GaugeClient g;
    g.put("DisplayDangerOnTop", Variant(GetParam().dangerOnTop));
    g.put("Value", Variant(GetParam().value));
    const short before = g.control->Props().I16(GaugeProp::Zone); // set by the put
    EXPECT_EQ(before, GetParam().zone);
    Variant zone;
    ASSERT_EQ(g.call(gauge::DispInWhichZone, {i16(0)}, &zone, nullptr), com::S_OK);
    EXPECT_EQ(zone, i16(GetParam().zone));
    EXPECT_EQ(g.control->Props().I16(GaugeProp::Zone), before); // a query changes nothing
}

// With the default limits, 40 is OK and 60 is danger. 30 lies in both caution and danger: it
// reports caution unless DisplayDangerOnTop is set. 5 and 90 fall outside every zone and report 0,
// the same as OK.
INSTANTIATE_TEST_SUITE_P(
    Table, Zones,
    ::testing::Values(ZoneCase{"ok", 40, false, 0}, ZoneCase{"caution_wins", 30, false, 1},
                      ZoneCase{"danger", 60, false, 2}, ZoneCase{"below_all", 5, false, 0},
                      ZoneCase{"above_all", 90, false, 0}, ZoneCase{"danger_on_top", 30, true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A test site whose AmbientUserMode the test flips: true means run time, false means design time.
// It counts InvalidateControl calls so the test can check that a repaint was requested.
class Site final : public com::IControlSite {
public:
    bool userMode = true;
    int invalidations = 0;
    void InvalidateControl() override { ++invalidations; }
    bool AmbientUserMode() const override { return userMode; }
    void OnPropertyChanged(com::DispId) override {}
};

TEST(GaugeModes, SecurityLevelIsRefusedAtRunTimeOnly)
{
    GaugeClient g;
    Site site;
    g.control->SetSite(&site);
    com::ExcepInfo e;
    // At run time the put fails with DISP_E_EXCEPTION carrying the run-time error code, and the
    // property keeps its default.
    EXPECT_EQ(g.put("SecurityLevel", Variant(std::int32_t(5)), &e), com::DISP_E_EXCEPTION);
    EXPECT_EQ(e.code, com::CTL_E_SETNOTSUPPORTEDATRUNTIME);
    EXPECT_EQ(g.num("SecurityLevel"), 65356);
    site.userMode = false;
    EXPECT_EQ(g.put("SecurityLevel", Variant(std::int32_t(5))), com::S_OK);
    EXPECT_EQ(g.num("SecurityLevel"), 5);
    // The accepted design-time put must also ask the site to repaint.
    EXPECT_GT(site.invalidations, 0);
    // Locals are destroyed in reverse order, so site goes before g. Detaching here means g is not
    // left with a site that no longer exists.
    g.control->SetSite(nullptr);
}

TEST(GaugeEvents, ReachAnAdvisedSinkThroughTheConnectionPoint)
{
    GaugeClient g;
    com::IConnectionPoint* raw = nullptr;
    ASSERT_EQ(g.control->FindConnectionPoint(gauge::kEventsIid, &raw), com::S_OK);
    const auto point = com::ComPtr<com::IConnectionPoint>::adopt(raw);
    RecordingSink sink;
    std::uint32_t cookie = 0;
    ASSERT_EQ(point->Advise(&sink, cookie), com::S_OK);

    // A down followed by an up at the same place produces three events: down, up and a click. The
    // down event's four arguments arrive with the first two as 16-bit integers and the last two as
    // 32-bit integers.
    g.control->OnMouse(com::MouseAction::Down, 1, 2, 10, 20);
    g.control->OnMouse(com::MouseAction::Up, 1, 2, 10, 20);
    ASSERT_EQ(sink.events.size(), 3u);
    EXPECT_EQ(sink.events[0].first, gauge::EvMouseDown);
    EXPECT_EQ(sink.events[0].second,
              (std::vector<Variant>{i16(1), i16(2), Variant(std::int32_t(10)),
                                    Variant(std::int32_t(20))}));
    EXPECT_EQ(sink.events[1].first, gauge::EvMouseUp);
    EXPECT_EQ(sink.events[2].first, gauge::EvClick);

    // A second Unadvise with the same cookie reports no connection. After unadvising, new mouse
    // input adds nothing to the sink.
    ASSERT_EQ(point->Unadvise(cookie), com::S_OK);
    EXPECT_EQ(point->Unadvise(cookie), com::CONNECT_E_NOCONNECTION);
    g.control->OnMouse(com::MouseAction::Down, 1, 0, 0, 0);
    EXPECT_EQ(sink.events.size(), 3u);
}

TEST(GaugeEvents, OtherOutgoingInterfacesAreNotOffered)
{
    GaugeClient g;
    com::IConnectionPoint* point = nullptr;
    // Asking for any outgoing interface other than the events one fails and leaves the out pointer
    // null.
    EXPECT_EQ(g.control->FindConnectionPoint(gauge::kClsid, &point), com::CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point, nullptr);
}

// QXSetProperty matches names regardless of case and reports failure as false rather than as an
// error code. It fails for unknown or empty names, for text that is not a number, and for
// DataValue, which needs an index.
TEST(GaugeMethods, QXSetPropertyReportsWhatFailed)
{
    GaugeClient g;
    const auto set = [&](const char* name, const char* value) {
        Variant ok;
        g.call(gauge::DispQXSetProperty, {Variant(name), Variant(value)}, &ok, nullptr);
        return ok == Variant(true);
    };
    EXPECT_TRUE(set("needlewidth", "42"));
    EXPECT_EQ(g.num("NeedleWidth"), 42);
    EXPECT_TRUE(set("Caption", "Output Load"));
    EXPECT_FALSE(set("NoSuchProperty", "1"));
    EXPECT_FALSE(set("", "1"));
    EXPECT_FALSE(set("NeedleWidth", "wide"));
    EXPECT_FALSE(set("DataValue", "1"));
}

TEST(GaugeMethods, PropertyEnumeration)
{
    GaugeClient g;
    const auto name = [&](int i) {
        Variant v;
        g.call(gauge::DispGetNextPropertyName, {i16(i)}, &v, nullptr);
        return v.str();
    };
    const auto value = [&](int i) {
        Variant v;
        g.call(gauge::DispGetNextPropertyValue, {i16(i)}, &v, nullptr);
        return v.str();
    };
    // Index 0 gives GaugeType with its default "0". Index -1 gives empty strings, and so does any
    // index past the end, which is what lets the loop below count the properties.
    EXPECT_EQ(name(0), "GaugeType");
    EXPECT_EQ(value(0), "0");
    EXPECT_EQ(name(-1), "");
    EXPECT_EQ(value(-1), "");
    int count = 0;
    while (!name(count).empty())
        ++count;
    EXPECT_EQ(count, 196 + 5); // the custom properties and the stock ones
    EXPECT_EQ(name(count - 1), "Caption");
}

TEST(GaugeTemplates, SavedTemplateAppliesWithoutFollowUps)
{
    // The store is a file in a fresh temporary directory under GW_TEST_TMP. Both clients point at
    // it, so b reads what a saved.
    QTemporaryDir dir(QString(qgetenv("GW_TEST_TMP")) + "/tplXXXXXX");
    const QString store = dir.filePath("QXTemplates.ini");
    GaugeClient a;
    a.control->SetTemplateStore(store);
    a.put("GaugeType", i16(1));
    a.put("StartDegree", i16(100));
    a.put("Caption", Variant("Kept out"));
    a.put("NeedleColor", Variant(std::int32_t(0x123456)));
    Variant ok;
    // The second argument names the properties left out of the template. Caption is one of them,
    // so b keeps its empty default.
    a.call(gauge::DispSaveToTemplate, {Variant("Mine"), Variant("Caption;Font")}, &ok, nullptr);
    ASSERT_EQ(ok, Variant(true));

    GaugeClient b;
    b.control->SetTemplateStore(store);
    // Applying the template must set GaugeType without the degree resets that a plain GaugeType
    // put would trigger.
    b.call(gauge::DispApplyTemplate, {Variant("Mine")}, &ok, nullptr);
    EXPECT_EQ(ok, Variant(true));
    EXPECT_EQ(b.num("GaugeType"), 1);
    EXPECT_EQ(b.num("StartDegree"), 100); // not reset by the GaugeType put
    EXPECT_EQ(b.num("NeedleColor"), 0x123456);
    EXPECT_EQ(b.get("Caption"), Variant(""));

    // Only the template "Mine" was saved, with no condition, so ApplyTemplateCondition with
    // "Alarm" returns false.
    b.call(gauge::DispApplyTemplateCondition, {Variant("Mine"), Variant("Alarm")}, &ok, nullptr);
    EXPECT_EQ(ok, Variant(false));
}

// A save the disk cannot hold fails whole: the store keeps the templates it had and gets
// no part of the new one.
TEST(GaugeTemplates, ASaveTheDiskCannotHoldLeavesTheStoreAsItWas)
{
    QTemporaryDir dir(QString(qgetenv("GW_TEST_TMP")) + "/tplXXXXXX");
    const QString store = dir.filePath("QXTemplates.ini");
    GaugeClient a;
    a.control->SetTemplateStore(store);
    Variant ok;
    // An empty exclusion list saves every property into Kept. The file's bytes are then read as
    // the baseline.
    a.call(gauge::DispSaveToTemplate, {Variant("Kept"), Variant("")}, &ok, nullptr);
    ASSERT_EQ(ok, Variant(true));
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    {
        // Room for about half of another template.
        const brokenfiles::FileSizeLimit fullDisk(rlim_t(before.size() * 3 / 2));
        a.call(gauge::DispSaveToTemplate, {Variant("Mine"), Variant("")}, &ok, nullptr);
    }
    // The failed save must return false and leave the file identical, byte for byte, to the
    // baseline.
    EXPECT_EQ(ok, Variant(false));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// A property bag over a map.
class MapBag final : public com::IPropertyBag {
public:
    std::map<std::string, Variant> values;
    // Returns E_INVALIDARG for a name that was never written, leaving out unchanged.
    com::HRESULT Read(std::string_view name, Variant& out) override
    {
        const auto it = values.find(std::string(name));
        if (it == values.end())
            return com::E_INVALIDARG;
        out = it->second;
        return com::S_OK;
    }
    com::HRESULT Write(std::string_view name, const Variant& v) override
    {
        // Replaces any earlier value stored under the same name.
        values[std::string(name)] = v;
        return com::S_OK;
    }
};

TEST(GaugeBag, RoundTripsThroughNames)
{
    GaugeClient a;
    a.put("GaugeType", i16(3));
    a.put("StartDegree", i16(100));
    a.put("Value", Variant("1,2"));
    a.put("Font", Variant("DejaVu Serif,11,bold"));
    a.control->SetExtent(300, 120);
    MapBag bag;
    ASSERT_EQ(a.control->Save(bag), com::S_OK);
    // GridWidth is set by hand after Save, so Load must accept it as a double; 7.0 reads back as
    // the 16-bit 7.
    bag.values["GridWidth"] = Variant(7.0);

    GaugeClient b;
    ASSERT_EQ(b.control->Load(bag, nullptr), com::S_OK);
    EXPECT_EQ(b.num("StartDegree"), 100);
    EXPECT_EQ(b.get("Font"), Variant("DejaVu Serif,11,bold"));
    EXPECT_EQ(b.control->Props().I16(GaugeProp::GridWidth), 7);
    // The extent is set again and GridWidth is put back to 1.0 before reloading. The final stream
    // comparison only holds if that matches a's own value.
    b.control->SetExtent(300, 120);
    bag.values["GridWidth"] = Variant(1.0);
    ASSERT_EQ(b.control->Load(bag, nullptr), com::S_OK);
    EXPECT_EQ(b.save(), a.save());
}

TEST(GaugeBag, BadValueLeavesTheDefaults)
{
    MapBag bag;
    bag.values["GaugeType"] = Variant(std::int16_t(3));
    bag.values["NeedleWidth"] = Variant("very wide");
    GaugeClient g;
    com::ExcepInfo e;
    // One bad entry fails the whole load, and the description names the offending property. The
    // valid GaugeType entry is not applied either, so the saved stream stays at the defaults.
    EXPECT_EQ(g.control->Load(bag, &e), com::CTL_E_INVALIDFILEFORMAT);
    EXPECT_NE(e.description.find("NeedleWidth"), std::string::npos) << e.description;
    EXPECT_EQ(g.save(), DefaultStream());
}

} // namespace
