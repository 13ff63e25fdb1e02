// The engine's metrics as Prometheus reads them: what a UPS's variables, states and events
// become in the text exposition, how label values from peers are escaped, and what the
// ecosystem's own checker says of a scrape with every kind of series and hostile names.

#include "standins/engine/enginecore.h"
#include "standins/engine/metricscollector.h"
#include "standins/engine/metricsexposition.h"
#include "standins/engine/metricsrenderer.h"
#include "tests/support/casename.h"

#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>


#include <functional>

namespace {

using gwserver::CEngineMetrics;
using gwserver::CExpositionWriter;
using gwserver::CMetricsRenderer;
using gwserver::CMetricsSnapshot;
using gwserver::CUpsMetrics;
using U = gwserver::CUpsSimulation;

// A UPS with the given name and variables and only the Online state set. The other states keep
// their default, as the states test relies on.
CUpsMetrics ups(const QByteArray& name, QList<CUpsMetrics::Variable> variables = {})
{
    CUpsMetrics m;
    m.name = name;
    m.variables = std::move(variables);
    m.states[CUpsMetrics::Online] = true;
    return m;
}

CMetricsSnapshot snapshotOf(QList<CUpsMetrics> list)
{
    CMetricsSnapshot s;
    s.ups = std::move(list);
    // The fields are, in order, consoles connected (3), messages received (120), messages sent
    // (450), the start time and the version, as the engine-figures case shows.
    s.engine = CEngineMetrics{3, 120, 450, 1765000000.5, "11.0"};
    return s;
}

QList<QByteArray> linesOf(const QByteArray& text)
{
    // Text ending in a newline splits into a trailing empty element, which is dropped: "a\nb\n"
    // gives two lines.
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

struct RenderCase {
    const char* what;
    std::function<CMetricsSnapshot()> snapshot;
    // present entries must each equal a whole line; absent entries must not appear anywhere in the
    // text.
    QList<QByteArray> present; // whole lines
    QList<QByteArray> absent;  // text found on no line
};

class MetricsRender : public ::testing::TestWithParam<RenderCase> {};

TEST_P(MetricsRender, GivesTheExpectedLines)
{
    const RenderCase& c = GetParam();
    const QByteArray text = CMetricsRenderer::render(c.snapshot());
    const QList<QByteArray> lines = linesOf(text);
    for (const QByteArray& line : c.present)
        EXPECT_TRUE(lines.contains(line)) << "missing: " << line.toStdString() << "\nin:\n"
                                          << text.toStdString();
    for (const QByteArray& part : c.absent)
        EXPECT_FALSE(text.contains(part)) << "unexpected: " << part.toStdString() << "\nin:\n"
                                          << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, MetricsRender,
    ::testing::Values(
        RenderCase{"percentages become fractions of one",
                   [] {
                       // Percent values are divided by 100: 87 % becomes 0.87. The generic
                       // variable series must not be used for them.
                       return snapshotOf(
                           {ups("A", {{U::BatteryCapacity, "Battery Capacity", "%", 87},
                                      {U::OutputLoad, "Output Load", "%", 35},
                                      {U::Humidity, "Humidity", "%", 45}})});
                   },
                   {"# TYPE gridwarden_ups_battery_charge_ratio gauge",
                    "gridwarden_ups_battery_charge_ratio{ups=\"A\"} 0.87",
                    "gridwarden_ups_output_load_ratio{ups=\"A\"} 0.35",
                    "gridwarden_ups_ambient_humidity_ratio{ups=\"A\"} 0.45"},
                   {"gridwarden_ups_variable{"}},
        RenderCase{"minutes become seconds, volts hertz and degrees stay",
                   [] {
                       // Minutes are multiplied by 60, so 12 min becomes 720 seconds. Volts, hertz
                       // and degrees pass through unchanged.
                       return snapshotOf(
                           {ups("A", {{U::RuntimeRemaining, "Runtime Remaining", "Min", 12},
                                      {U::InputVoltage, "Input Voltage", "V", 229.5},
                                      {U::OutputFrequency, "Output Frequency", "Hz", 50.1},
                                      {U::UpsTemperature, "UPS Temperature", "C", 31.5},
                                      {U::BatteryVoltage, "Battery Voltage", "V", 54.2}})});
                   },
                   {"gridwarden_ups_battery_runtime_seconds{ups=\"A\"} 720",
                    "gridwarden_ups_input_voltage_volts{ups=\"A\"} 229.5",
                    "gridwarden_ups_output_frequency_hertz{ups=\"A\"} 50.1",
                    "gridwarden_ups_temperature_celsius{ups=\"A\"} 31.5",
                    "gridwarden_ups_battery_voltage_volts{ups=\"A\"} 54.2"},
                   {}},
        RenderCase{
            "the UPS's count of transfers is a counter",
            [] {
                // TransferCount becomes a counter family with the _total suffix.
                return snapshotOf({ups("A", {{U::TransferCount, "Transfers to Battery", "", 4}})});
            },
            {"# TYPE gridwarden_ups_battery_transfers_total counter",
             "gridwarden_ups_battery_transfers_total{ups=\"A\"} 4"},
            {}},
        RenderCase{
            "a variable without a family of its own keeps its name and units as labels",
            [] {
                return snapshotOf({ups("A", {{-1, "Battery \"String\" 2\\a\nb", "kW", 3.5}})});
            },
            {"# TYPE gridwarden_ups_variable gauge",
             "gridwarden_ups_variable{ups=\"A\",name=\"Battery \\\"String\\\" 2\\\\a\\nb\","
             "units=\"kW\"} 3.5"},
            {}},
        RenderCase{"states are one series each, 0 or 1",
                   [] {
                       CUpsMetrics m = ups("A");
                       // All states are cleared first, yet every state is still rendered, each as
                       // 0 or 1.
                       m.states = {};
                       m.states[CUpsMetrics::OnBattery] = true;
                       m.states[CUpsMetrics::LowBattery] = true;
                       return snapshotOf({m});
                   },
                   {"gridwarden_ups_status{ups=\"A\",state=\"online\"} 0",
                    "gridwarden_ups_status{ups=\"A\",state=\"on_battery\"} 1",
                    "gridwarden_ups_status{ups=\"A\",state=\"low_battery\"} 1",
                    "gridwarden_ups_status{ups=\"A\",state=\"shutdown_pending\"} 0",
                    "gridwarden_ups_status{ups=\"A\",state=\"self_test\"} 0",
                    "gridwarden_ups_status{ups=\"A\",state=\"bypass\"} 0",
                    "gridwarden_ups_status{ups=\"A\",state=\"overload\"} 0"},
                   {}},
        RenderCase{"a UPS out of reach shows no values and no state, only its events",
                   [] {
                       CUpsMetrics m = ups("A", {{U::BatteryCapacity, "Battery Capacity", "%", 87,
                                                  gwserver::kNormal}});
                       // With known false, values and states are left out, even the zone of a
                       // variable marked kNormal. The event counters and the server's up and
                       // last-poll series remain.
                       m.known = false;
                       m.server = CUpsMetrics::Server{false, 1765000100.25};
                       return snapshotOf({m});
                   },
                   {"gridwarden_ups_events_total{ups=\"A\",event=\"communication_lost\"} 0",
                    "gridwarden_nut_source_up{ups=\"A\"} 0",
                    "gridwarden_nut_source_last_poll_timestamp_seconds{ups=\"A\"} 1765000100.25"},
                   {"gridwarden_ups_status", "gridwarden_ups_battery_charge_ratio",
                    "gridwarden_ups_variable_zone"}},
        RenderCase{
            "zones are one series each for the variables that have them",
            [] {
                return snapshotOf(
                    {ups("A", {{U::OutputLoad, "Output Load", "%", 85, gwserver::kWarning},
                               {U::TransferCount, "Transfers to Battery", "", 4, 0}})});
            },
            {"gridwarden_ups_variable_zone{ups=\"A\",variable=\"Output Load\",zone=\"danger\"} 0",
             "gridwarden_ups_variable_zone{ups=\"A\",variable=\"Output Load\",zone=\"warning\"} 1",
             "gridwarden_ups_variable_zone{ups=\"A\",variable=\"Output Load\",zone=\"normal\"} 0"},
            {"variable=\"Transfers to Battery\""}},
        RenderCase{"events count from the engine's start and say when the last one changed",
                   [] {
                       CUpsMetrics m = ups("A");
                       // Events not set still render as 0, as replace_battery does.
                       // lastEventSeconds becomes the last event timestamp.
                       m.events[U::EvUtilityFailure] = 2;
                       m.events[U::EvLowBattery] = 1;
                       m.lastEventSeconds = 1765000042;
                       return snapshotOf({m});
                   },
                   {"# TYPE gridwarden_ups_events_total counter",
                    "gridwarden_ups_events_total{ups=\"A\",event=\"utility_failure\"} 2",
                    "gridwarden_ups_events_total{ups=\"A\",event=\"low_battery\"} 1",
                    "gridwarden_ups_events_total{ups=\"A\",event=\"replace_battery\"} 0",
                    "gridwarden_ups_last_event_timestamp_seconds{ups=\"A\"} 1765000042"},
                   {}},
        RenderCase{"a UPS that never had an event has no time of its last one",
                   [] { return snapshotOf({ups("A")}); },
                   {"gridwarden_ups_events_total{ups=\"A\",event=\"overload\"} 0"},
                   {"gridwarden_ups_last_event_timestamp_seconds", "gridwarden_nut_source"}},
        RenderCase{"the engine's own figures",
                   [] { return snapshotOf({}); },
                   {"gridwarden_consoles_connected 3", "gridwarden_messages_received_total 120",
                    "# TYPE gridwarden_messages_sent_total counter",
                    "gridwarden_messages_sent_total 450", "process_start_time_seconds 1765000000.5",
                    "gridwarden_build_info{version=\"11.0\"} 1"},
                   {"ups="}},
        RenderCase{"UPS names from settings and servers are escaped and made UTF-8",
                   [] {
                       // The second name is not valid UTF-8. It is expected back as the same
                       // two-byte form the third name already carries.
                       return snapshotOf({ups("Rack \"B\" \\ left"), ups("Caf\xe9"),
                                          ups("Caf\xc3\xa9 \xe2\x82\xac")});
                   },
                   {"gridwarden_ups_status{ups=\"Rack \\\"B\\\" \\\\ left\",state=\"online\"} 1",
                    "gridwarden_ups_status{ups=\"Caf\xc3\xa9\",state=\"online\"} 1",
                    "gridwarden_ups_status{ups=\"Caf\xc3\xa9 \xe2\x82\xac\",state=\"online\"} 1"},
                   {}}),
    gwtest::CaseName());

// Prometheus refuses a scrape in which a family's samples are split or its header comes
// twice; with many UPSes each family must still come once, all its samples together.
TEST(MetricsRenderer, EachFamilyComesOnceWithAllItsSamplesTogether)
{
    QList<CUpsMetrics> fleet;
    // 50 UPSes, each with a server and an event time, so every kind of family has 50 samples to
    // keep together.
    for (int i = 0; i < 50; ++i) {
        CUpsMetrics m = ups("UPS-" + QByteArray::number(i),
                            {{U::BatteryCapacity, "Battery Capacity", "%", 90, gwserver::kNormal},
                             {U::InputVoltage, "Input Voltage", "V", 230, gwserver::kNormal},
                             {-1, "Odd", "x", 1}});
        m.server = CUpsMetrics::Server{true, 1765000000};
        m.lastEventSeconds = 1765000000;
        fleet.append(m);
    }
    const QList<QByteArray> lines = linesOf(CMetricsRenderer::render(snapshotOf(fleet)));
    // finished holds families whose block has ended; current is the family of the latest TYPE
    // header.
    QSet<QByteArray> finished;
    QByteArray current;
    int batteryCharge = 0;
    for (const QByteArray& line : lines) {
        if (line.startsWith("# HELP "))
            continue;
        if (line.startsWith("# TYPE ")) {
            // The third word of "# TYPE <name> <kind>".
            const QByteArray family = line.split(' ').value(2);
            ASSERT_FALSE(finished.contains(family)) << "second header: " << line.toStdString();
            if (!current.isEmpty())
                finished.insert(current);
            current = family;
            continue;
        }
        // The metric name ends at '{' when there are labels, else at the space:
        // "gridwarden_consoles_connected 3" yields gridwarden_consoles_connected.
        const QByteArray name = line.left(line.indexOf(line.contains('{') ? '{' : ' '));
        ASSERT_EQ(name, current) << "sample outside its family: " << line.toStdString();
        batteryCharge += name == "gridwarden_ups_battery_charge_ratio";
    }
    // One charge sample per UPS, all within the one block.
    EXPECT_EQ(batteryCharge, 50);
}

struct EscapeCase {
    const char* raw;
    const char* escaped;
};

class LabelValue : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(LabelValue, IsEscapedAndValidUtf8)
{
    EXPECT_EQ(CExpositionWriter::escapedLabelValue(GetParam().raw), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LabelValue,
    ::testing::Values(EscapeCase{"plain", "plain"}, EscapeCase{"a\"b", "a\\\"b"},
                      EscapeCase{"back\\slash", "back\\\\slash"},
                      EscapeCase{"two\nlines", "two\\nlines"},
                      // Valid UTF-8 stays as it is; anything else is read as Latin-1.
                      EscapeCase{"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
                      EscapeCase{"\xe9t\xe9", "\xc3\xa9t\xc3\xa9"},
                      EscapeCase{"\xc0\xaf", "\xc3\x80\xc2\xaf"},             // overlong "/"
                      EscapeCase{"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"}, // a surrogate
                      EscapeCase{"cut \xe2\x82", "cut \xc3\xa2\xc2\x82"},     // sequence cut short
                      EscapeCase{"\xf4\x90\x80\x80",
                                 "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"})); // beyond U+10FFFF

TEST(MetricsExposition, NumbersReadBackTheSameAndSpecialValuesAreNamed)
{
    // Each number must be written in its shortest text that reads back as the same double, such as
    // 0.1 and 1e-300. NaN and the infinities must be written as NaN, +Inf and -Inf.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {0.1, "0.1"},
        {-3.25, "-3.25"},
        {1765000000.5, "1765000000.5"},
        {1e-300, "1e-300"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "+Inf"},
        {-std::numeric_limits<double>::infinity(), "-Inf"},
    };
    for (const auto& [value, text] : cases) {
        std::string out;
        CExpositionWriter::appendNumber(out, value);
        EXPECT_EQ(out, text);
    }
}

// The engine's own state, read from a core whose UPS lost the utility.
TEST(MetricsCollector, TakesTheUpsFromItsEngine)
{
    gwserver::CEngineSettings settings;
    settings.simulation.upsName = "Lab UPS";
    settings.simulation.startCapacity = 73;
    // The parsed scenario must have put the UPS on battery once advance(5) has run, as the ASSERT
    // below checks. The start capacity is 73.
    ASSERT_TRUE(
        gwserver::CScenario::parse(QStringLiteral("fail 2 600"), settings.simulation.scenario));
    gwserver::CEngineCore core(settings, "HOST");
    core.advance(5);
    const U& sim = core.simulation();
    ASSERT_TRUE(sim.onBattery());

    const QList<QByteArray> lines = linesOf(
        CMetricsRenderer::render(snapshotOf({gwserver::CMetricsCollector::upsMetricsOf(core)})));
    for (const char* line :
         {"gridwarden_ups_status{ups=\"Lab UPS\",state=\"on_battery\"} 1",
          "gridwarden_ups_status{ups=\"Lab UPS\",state=\"online\"} 0",
          "gridwarden_ups_events_total{ups=\"Lab UPS\",event=\"utility_failure\"} 1"})
        EXPECT_TRUE(lines.contains(QByteArray(line))) << line;
    // The values are those consoles see (to the variable's decimals), in base units.
    const auto valueOf = [&](const QByteArray& series) {
        for (const QByteArray& line : lines)
            if (line.startsWith(series + "{ups=\"Lab UPS\"} "))
                return line.mid(line.lastIndexOf(' ') + 1);
        return QByteArray();
    };
    const struct {
        const char* series;
        int variable;
        // The factor from the console's units to the series' base unit: 0.01 turns percent into a
        // ratio, and 60 turns minutes into seconds.
        double times;
    } values[] = {
        {"gridwarden_ups_battery_charge_ratio", U::BatteryCapacity, 0.01},
        {"gridwarden_ups_battery_runtime_seconds", U::RuntimeRemaining, 60},
        {"gridwarden_ups_output_voltage_volts", U::OutputVoltage, 1},
        {"gridwarden_ups_temperature_celsius", U::UpsTemperature, 1},
    };
    for (const auto& v : values) {
        const QByteArray text = valueOf(v.series);
        ASSERT_FALSE(text.isEmpty()) << v.series;
        // A wire value of 12 minutes must render as 720. The tolerance of 1e-12 covers only the
        // rounding of the product itself.
        EXPECT_NEAR(text.toDouble(), sim.wireValue(v.variable).toDouble() * v.times, 1e-12)
            << v.series << ' ' << text.toStdString();
        // At most 8 characters: the value keeps the variable's decimals instead of a long binary
        // tail such as 0.7300000000000001.
        EXPECT_LE(text.size(), 8) << v.series << ' ' << text.toStdString();
    }
    // Texts, choices and dates are not numbers a scrape could carry.
    for (const QByteArray& line : lines)
        EXPECT_FALSE(line.contains("Firmware") || line.contains("Sensitivity") ||
                     line.contains("Battery Status"))
            << line.toStdString();
}

// promtool, shipped with Prometheus, checks the format and the naming conventions.
TEST(MetricsRenderer, PassesPromtoolWithEveryKindOfSeriesAndHostileNames)
{
    const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
    // Fails rather than skips when promtool is missing.
    ASSERT_FALSE(promtool.isEmpty()) << "promtool is part of the prometheus package";
    QList<CUpsMetrics> list;
    QList<CUpsMetrics::Variable> every;
    for (int v = 0; v < U::VarCount; ++v) {
        const gwserver::CVariableDef& def = U::definitions()[v];
        // Only integer and real variables get a value, each 42.5. Those with a meter get a warning
        // zone; the others get 0 and no zone series.
        if (def.kind == gwserver::kInteger || def.kind == gwserver::kReal)
            every.append({v, def.name, def.units, 42.5, def.hasMeter() ? gwserver::kWarning : 0});
    }
    // A variable without a family, with quotes, a backslash, a newline and a byte that is not
    // valid UTF-8 in both its name and its units.
    every.append({-1, "Odd \"name\" \\ with\nnew line \xff", "k\"W\xe9", 7, gwserver::kDanger});
    CUpsMetrics hostile = ups("Rack \"7\" \\ new\nline \xfe\xff", every);
    hostile.server = CUpsMetrics::Server{true, 1765000000};
    hostile.lastEventSeconds = 1765000001;
    hostile.events[U::EvOverload] = 3;
    CUpsMetrics lost = ups("Lost", every);
    // With known false, the scrape also holds a UPS whose values and states are left out.
    lost.known = false;
    list << hostile << lost << ups("Plain", every);

    QProcess check;
    check.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
    ASSERT_TRUE(check.waitForStarted(10000));
    check.write(CMetricsRenderer::render(snapshotOf(list)));
    check.closeWriteChannel();
    // The wait must succeed here, unlike in the endpoint file, so a promtool that hangs fails the
    // test directly.
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                   << check.readAllStandardError().toStdString();
}

} // namespace

namespace {

TEST(MetricsListen, TakesAPortWithOrWithoutAnAddress)
{
    const struct {
        const char* text;
        const char* address; // nullptr: refused
        quint16 port;
    } cases[] = {
        {"9464", "127.0.0.1", 9464},
        {" 0 ", "127.0.0.1", 0},
        {"0.0.0.0:9464", "0.0.0.0", 9464},
        {"192.0.2.7:80", "192.0.2.7", 80},
        {"[::1]:9464", "::1", 9464},
        {"localhost:9464", "127.0.0.1", 9464},
        {"", nullptr, 0},
        {"nowhere:9464", nullptr, 0},
        {"::1:9464", nullptr, 0},
        {"127.0.0.1:65536", nullptr, 0},
        {"127.0.0.1:", nullptr, 0},
        {"127.0.0.1:-1", nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto listen = gwserver::CMetricsListen::parse(QString::fromLatin1(c.text));
        // A refused case must give no value, and an accepted one a value.
        ASSERT_EQ(listen.has_value(), c.address != nullptr) << c.text;
        if (!listen)
            continue;
        // Compared as QHostAddress, so it is the parsed address that must match, not how it is
        // spelled.
        EXPECT_EQ(listen->address, QHostAddress(QString::fromLatin1(c.address))) << c.text;
        EXPECT_EQ(listen->port, c.port) << c.text;
    }
}

} // namespace
