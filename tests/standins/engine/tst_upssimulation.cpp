#include "standins/engine/upssimulation.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

using gwserver::CScenario;
using gwserver::CScenarioStep;
using gwserver::CSimulationConfig;
using gwserver::CThresholds;
using gwserver::CUpsSimulation;
using Notice = gwserver::CUpsSimulation::CNotice;

namespace {

// One parse case: the scenario text, whether parse should succeed, and how many steps a successful
// parse must yield.
struct ScenarioCase {
    const char* name;
    const char* text;
    bool ok;
    int steps;
};

class ScenarioParse : public ::testing::TestWithParam<ScenarioCase> {};

TEST_P(ScenarioParse, AcceptsKnownStepsOnly)
{
    CScenario s;
    s.steps.append(CScenarioStep{}); // a failed parse must leave the old scenario alone
    QString error;
    // On failure the test expects a non-empty error text and the pre-filled single step still in
    // place, so parse must not write into its target until the whole text is accepted.
    const bool ok = CScenario::parse(QString::fromLatin1(GetParam().text), s, &error);
    EXPECT_EQ(ok, GetParam().ok);
    if (ok) {
        EXPECT_EQ(s.steps.size(), GetParam().steps);
    } else {
        EXPECT_EQ(s.steps.size(), 1);
        EXPECT_FALSE(error.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScenarioParse,
    ::testing::Values(ScenarioCase{"Empty", "", true, 0},
                      ScenarioCase{"OneFailure", "fail 10 60", true, 1},
                      ScenarioCase{"SeveralSteps", " fail 10 60 ; load 30 85;ambient 5 40 ", true,
                                   3},
                      ScenarioCase{"CaseAndTrailingSemicolon", "FAIL 1 2;", true, 1},
                      ScenarioCase{"LowVoltage", "lowvolt 5 20 170", true, 1},
                      ScenarioCase{"ForcedEvent", "event 5 7 30; event 9 0 0", true, 2},
                      ScenarioCase{"EventBeyondTheEngines", "event 5 8 30", false, 0},
                      ScenarioCase{"EventNotWhole", "event 5 1.5 30", false, 0},
                      ScenarioCase{"EventWithoutDuration", "event 5 1", false, 0},
                      ScenarioCase{"UnknownVerb", "explode 1 2", false, 0},
                      ScenarioCase{"MissingNumber", "fail 10", false, 0},
                      ScenarioCase{"ExtraNumber", "load 1 2 3", false, 0},
                      ScenarioCase{"NotANumber", "fail ten 60", false, 0},
                      ScenarioCase{"Negative", "fail -1 60", false, 0},
                      ScenarioCase{"Infinite", "fail inf 60", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A window covers start up to but not including start plus duration: fail 10 60 is true at 10 and
// 69.9 but false at 9.9 and 70.
TEST(Scenario, WindowsAndLastValues)
{
    CScenario s;
    ASSERT_TRUE(
        CScenario::parse(QStringLiteral("fail 10 60; load 5 80; load 20 50; commlost 3 0"), s));
    EXPECT_FALSE(s.utilityFailed(9.9));
    EXPECT_TRUE(s.utilityFailed(10));
    EXPECT_TRUE(s.utilityFailed(69.9));
    EXPECT_FALSE(s.utilityFailed(70));
    EXPECT_TRUE(s.commLost(1e6)); // duration 0: for good
    // lastValue gives the value of the latest step of that kind that has begun, else the default:
    // at 4 no load step has begun (35), at 10 the one from 5 applies (80), at 25 the one from 20
    // applies (50).
    EXPECT_DOUBLE_EQ(s.lastValue(CScenarioStep::Load, 4, 35), 35);
    EXPECT_DOUBLE_EQ(s.lastValue(CScenarioStep::Load, 10, 35), 80);
    EXPECT_DOUBLE_EQ(s.lastValue(CScenarioStep::Load, 25, 35), 50);
}

// One zone lookup: thresholds, the value tried, and the zone code it must fall in.
struct ZoneCase {
    const char* name;
    CThresholds thresholds;
    double value;
    int zone;
};

// Fills a CThresholds from a zone count, five zone codes and four bounds; slots past the zone
// count are given as zeros by the constants below.
CThresholds make(int zones, std::array<int, 5> codes, std::array<double, 4> bounds)
{
    CThresholds t;
    t.zones = zones;
    t.codes = codes;
    t.bounds = bounds;
    return t;
}

// Codes 1, 2 and 3 are the danger, warning and normal zones, as the test comments below use them;
// voltage is normal in the middle and mirrored on both sides.
const CThresholds kVoltage = make(5, {1, 2, 3, 2, 1}, {196, 207, 253, 264});
const CThresholds kLoad = make(3, {3, 2, 1, 0, 0}, {80, 95, 0, 0});

class ThresholdZones : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(ThresholdZones, ValueFallsInItsZone)
{
    // A value on a bound falls in the zone above it: 196 gives 2 rather than 1, and load 95 gives
    // 1. A default CThresholds has a single zone, so even -5 is normal (3).
    EXPECT_EQ(GetParam().thresholds.zoneOf(GetParam().value), GetParam().zone);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThresholdZones,
                         ::testing::Values(ZoneCase{"BelowAll", kVoltage, 0, 1},
                                           ZoneCase{"OnFirstBoundary", kVoltage, 196, 2},
                                           ZoneCase{"Normal", kVoltage, 230, 3},
                                           ZoneCase{"UpperWarning", kVoltage, 260, 2},
                                           ZoneCase{"AboveAll", kVoltage, 300, 1},
                                           ZoneCase{"LoadNormal", kLoad, 35, 3},
                                           ZoneCase{"LoadDanger", kLoad, 95, 1},
                                           ZoneCase{"SingleZone", CThresholds{}, -5, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Validity needs a fitting zone count, strictly ascending bounds, known codes only and no NaN
// bound; each false case breaks exactly one of these.
TEST(Thresholds, ValidityRules)
{
    EXPECT_TRUE(kVoltage.valid());
    EXPECT_FALSE(make(2, {3, 1, 0, 0, 0}, {5, 0, 0, 0}).valid());   // zone count
    EXPECT_FALSE(make(3, {3, 2, 1, 0, 0}, {80, 80, 0, 0}).valid()); // not ascending
    EXPECT_FALSE(make(3, {3, 4, 1, 0, 0}, {80, 90, 0, 0}).valid()); // unknown code
    EXPECT_FALSE(make(3, {3, 2, 1, 0, 0}, {NAN, 90, 0, 0}).valid());
}

// zoneLimits lists three spans as low and high pairs: danger, then caution, then normal. For
// voltage they nest (MIN to MAX, 196 to 264, 207 to 253); for capacity they tile (MIN to 20, 20 to
// 50, 50 to MAX).
TEST(Thresholds, ZoneLimitsForTheMeter)
{
    CUpsSimulation sim;
    using L = QList<QByteArray>;
    EXPECT_EQ(sim.zoneLimits(CUpsSimulation::BatteryCapacity),
              (L{"MIN", "20", "20", "50", "50", "MAX"}));
    EXPECT_EQ(sim.zoneLimits(CUpsSimulation::OutputLoad),
              (L{"95", "MAX", "80", "95", "MIN", "80"}));
    EXPECT_EQ(sim.zoneLimits(CUpsSimulation::InputVoltage),
              (L{"MIN", "MAX", "196", "264", "207", "253"}))
        << "the danger span under the caution span under the normal span";
    // With a single zone the danger and caution spans shrink to MIN to MIN and only the normal
    // span covers MIN to MAX.
    ASSERT_TRUE(sim.setThresholds(CUpsSimulation::OutputLoad, CThresholds{}));
    EXPECT_EQ(sim.zoneLimits(CUpsSimulation::OutputLoad),
              (L{"MIN", "MIN", "MIN", "MIN", "MIN", "MAX"}));
    // setThresholds refuses a variable without a meter and any index outside 0 up to VarCount.
    EXPECT_FALSE(sim.setThresholds(CUpsSimulation::UpsName, CThresholds{})); // no meter
    EXPECT_FALSE(sim.setThresholds(-1, CThresholds{}));
    EXPECT_FALSE(sim.setThresholds(CUpsSimulation::VarCount, CThresholds{}));
}

// Pins today to a fixed date and parses the scenario text, flagging a parse failure as a test
// failure while still returning the config.
CSimulationConfig withScenario(const char* text)
{
    CSimulationConfig config;
    config.today = QDate(2025, 1, 1);
    EXPECT_TRUE(CScenario::parse(QString::fromLatin1(text), config.scenario));
    return config;
}

struct Course {
    QList<Notice> notices;
    QList<int> noticeTimes;
};

// Steps the simulation once per pass and dates each notice with elapsed() read before that step,
// so a notice raised by the step starting at second 10 is stamped 10.
Course run(CUpsSimulation& sim, int seconds)
{
    Course c;
    for (int i = 0; i < seconds; ++i) {
        const double t = sim.elapsed();
        sim.step();
        for (const Notice& n : sim.takeNotices()) {
            c.notices.append(n);
            c.noticeTimes.append(static_cast<int>(t));
        }
    }
    return c;
}

// Returns the time of the first notice matching kind, index and state, or -1 when none does.
int firstTime(const Course& c, Notice::Kind kind, int index, int state)
{
    for (int i = 0; i < c.notices.size(); ++i)
        if (c.notices[i].kind == kind && c.notices[i].index == index && c.notices[i].state == state)
            return c.noticeTimes[i];
    return -1;
}

// The first run covers seconds 0 to 9, just before the failure at 10; the next single step is the
// one that switches to battery.
TEST(Simulation, UtilityFailureDrivesBatteryCountdownAndRestore)
{
    CUpsSimulation sim(withScenario("fail 10 60"));
    run(sim, 10);
    EXPECT_FALSE(sim.onBattery());
    EXPECT_EQ(sim.batteryCode(), 1);
    EXPECT_EQ(sim.shutdownText(), QByteArray("NA"));
    EXPECT_NEAR(sim.number(CUpsSimulation::InputVoltage), 230, 6);

    const Course fail = run(sim, 1);
    EXPECT_TRUE(sim.onBattery());
    EXPECT_EQ(sim.number(CUpsSimulation::InputVoltage), 0);
    EXPECT_NE(firstTime(fail, Notice::EventChange, CUpsSimulation::EvUtilityFailure, 1), -1);
    EXPECT_NE(firstTime(fail, Notice::ThresholdCrossing, CUpsSimulation::InputVoltage, 1), -1);
    EXPECT_EQ(sim.state(CUpsSimulation::InputVoltage), 1);
    EXPECT_EQ(sim.wireValue(CUpsSimulation::BatteryStatus), QByteArray("2"));
    EXPECT_EQ(sim.wireValue(CUpsSimulation::TransferCount), QByteArray("1"));
    EXPECT_EQ(sim.wireValue(CUpsSimulation::LastTransferReason), QByteArray("Utility Failure"));

    // After 30 s on battery the shutdown countdown starts and counts down.
    const Course countdown = run(sim, 35);
    // Failure at 10 plus 30 s on battery puts the countdown's start at 40.
    EXPECT_EQ(firstTime(countdown, Notice::EventChange, CUpsSimulation::EvShutdownPending, 1), 40);
    EXPECT_EQ(sim.shutdownText(), QByteArray("1:55"));
    EXPECT_LT(sim.number(CUpsSimulation::BatteryCapacity), 100);
    EXPECT_GE(sim.batteryCode(), 4); // capacity in percent while on battery

    const Course restore = run(sim, 30);
    // The window ends at 10 + 60 = 70, and the pending countdown clears in the same second as the
    // utility failure event.
    EXPECT_EQ(firstTime(restore, Notice::EventChange, CUpsSimulation::EvUtilityFailure, 0), 70);
    EXPECT_EQ(firstTime(restore, Notice::EventChange, CUpsSimulation::EvShutdownPending, 0), 70);
    EXPECT_FALSE(sim.onBattery());
    EXPECT_EQ(sim.shutdownText(), QByteArray("NA"));
    EXPECT_EQ(sim.state(CUpsSimulation::InputVoltage), 3);
}

// With shutdownAfter out of reach, the countdown can only start from low battery, so pending must
// match the low-battery second and output off must come shutdownDelay (60 s) after it.
TEST(Simulation, LongFailureUnderHeavyLoadRunsTheBatteryDownAndShutsTheOutputOff)
{
    CSimulationConfig config = withScenario("load 0 90; fail 5 0");
    config.shutdownAfter = 100000; // only the low battery starts the countdown
    config.shutdownDelay = 60;
    CUpsSimulation sim(config);
    const Course c = run(sim, 1200);
    const int low = firstTime(c, Notice::EventChange, CUpsSimulation::EvLowBattery, 1);
    const int pending = firstTime(c, Notice::EventChange, CUpsSimulation::EvShutdownPending, 1);
    const int off = firstTime(c, Notice::EventChange, CUpsSimulation::EvOutputOff, 1);
    ASSERT_GT(low, 5);
    EXPECT_EQ(pending, low);
    EXPECT_EQ(off, pending + 60);
    EXPECT_FALSE(sim.outputOn());
    EXPECT_EQ(sim.batteryCode(), 3);
    EXPECT_EQ(sim.number(CUpsSimulation::OutputLoad), 0);
    EXPECT_EQ(sim.outletStates(), QByteArray("000000000"));
    // On the way down capacity entered its warning zone and runtime its danger zone.
    EXPECT_NE(firstTime(c, Notice::ThresholdCrossing, CUpsSimulation::BatteryCapacity, 2), -1);
    EXPECT_EQ(firstTime(c, Notice::ThresholdCrossing, CUpsSimulation::RuntimeRemaining, 1), low);
}

TEST(Simulation, OverloadAndCommunicationLoss)
{
    // Overload and the load danger zone both start in second 5; commlost 20 10 is lost from 20 up
    // to 30.
    CUpsSimulation sim(withScenario("load 5 110; commlost 20 10"));
    const Course c = run(sim, 40);
    EXPECT_EQ(firstTime(c, Notice::EventChange, CUpsSimulation::EvOverload, 1), 5);
    EXPECT_EQ(firstTime(c, Notice::ThresholdCrossing, CUpsSimulation::OutputLoad, 1), 5);
    EXPECT_EQ(firstTime(c, Notice::EventChange, CUpsSimulation::EvCommLost, 1), 20);
    EXPECT_EQ(firstTime(c, Notice::EventChange, CUpsSimulation::EvCommLost, 0), 30);
}

// Each listed event forced for 10 s from second 5 goes on at 5 and off at 15, because the
// simulation's own condition takes the event back once the forced span ends.
TEST(Simulation, ForcedEventEndsWhenItsConditionDecidesAgain)
{
    for (const int e : {CUpsSimulation::EvUtilityFailure, CUpsSimulation::EvLowBattery,
                        CUpsSimulation::EvHighTemperature, CUpsSimulation::EvOutputOff,
                        CUpsSimulation::EvReplaceBattery}) {
        CUpsSimulation sim(
            withScenario(QStringLiteral("event 5 %1 10").arg(e).toLatin1().constData()));
        const Course c = run(sim, 30);
        EXPECT_EQ(firstTime(c, Notice::EventChange, e, 1), 5) << "event " << e;
        EXPECT_EQ(firstTime(c, Notice::EventChange, e, 0), 15) << "event " << e;
        EXPECT_EQ(sim.eventState(e), 0);
    }
    // A forced event with duration 0 is held for good: index 2 is checked as EvOverload and never
    // goes off in 50 s.
    CUpsSimulation held(withScenario("event 2 2 0"));
    const Course c = run(held, 50);
    EXPECT_EQ(firstTime(c, Notice::EventChange, CUpsSimulation::EvOverload, 0), -1);
    EXPECT_EQ(held.eventState(CUpsSimulation::EvOverload), 1);
}

TEST(Simulation, BatteryStatusChangesAreCrossingsToo)
{
    // Battery status changes count as threshold crossings: state 2 when the utility fails at 5,
    // state 0 when it returns at 15.
    CUpsSimulation sim(withScenario("fail 5 10"));
    const Course c = run(sim, 30);
    EXPECT_EQ(firstTime(c, Notice::ThresholdCrossing, CUpsSimulation::BatteryStatus, 2), 5);
    EXPECT_EQ(firstTime(c, Notice::ThresholdCrossing, CUpsSimulation::BatteryStatus, 0), 15);
}

TEST(Simulation, EventsThatReadTheUpsAreNotKnownWhileItIsOutOfReach)
{
    // At second 4, before the loss at 5, the failure is still reported as 1; after it, events read
    // from the UPS report 2 while the rest report their own state and comm lost reports 1.
    CUpsSimulation sim(withScenario("fail 2 0; commlost 5 0"));
    run(sim, 4);
    EXPECT_EQ(sim.reportedEventState(CUpsSimulation::EvUtilityFailure), 1);
    run(sim, 4);
    for (int e = 0; e < CUpsSimulation::EventCount; ++e) {
        const bool readsUps =
            e == CUpsSimulation::EvUtilityFailure || e == CUpsSimulation::EvLowBattery ||
            e == CUpsSimulation::EvOverload || e == CUpsSimulation::EvHighTemperature ||
            e == CUpsSimulation::EvOutputOff;
        EXPECT_EQ(sim.reportedEventState(e), readsUps ? 2 : sim.eventState(e)) << "event " << e;
    }
    EXPECT_EQ(sim.reportedEventState(CUpsSimulation::EvCommLost), 1);
}

TEST(Simulation, ValuesFreezeWhileTheUpsIsOutOfReach)
{
    // Once communication is lost the wire value of input voltage must stay as it was for the next
    // 20 seconds.
    CUpsSimulation sim(withScenario("commlost 5 0"));
    run(sim, 6);
    sim.takeChangedVariables();
    const QByteArray before = sim.wireValue(CUpsSimulation::InputVoltage);
    run(sim, 20);
    EXPECT_TRUE(sim.commLost());
    EXPECT_EQ(sim.wireValue(CUpsSimulation::InputVoltage), before);
}

TEST(Simulation, SameSeedSameCourse)
{
    // Two simulations from equal configs must agree on every variable's wire value after every
    // step, so the course is repeatable.
    CUpsSimulation a(withScenario("fail 3 5"));
    CUpsSimulation b(withScenario("fail 3 5"));
    for (int i = 0; i < 30; ++i) {
        a.step();
        b.step();
        for (int v = 0; v < a.variableCount(); ++v)
            ASSERT_EQ(a.wireValue(v), b.wireValue(v)) << "variable " << v << " second " << i;
    }
}

TEST(Simulation, ChangedVariablesAreReportedOnce)
{
    CUpsSimulation sim;
    // Construction is not a change; one step changes input voltage but not the fixed UPS name, and
    // a second take finds nothing left.
    EXPECT_TRUE(sim.takeChangedVariables().isEmpty()); // the first picture is not a change
    sim.step();
    const QList<int> changed = sim.takeChangedVariables();
    EXPECT_TRUE(changed.contains(CUpsSimulation::InputVoltage));
    EXPECT_FALSE(changed.contains(CUpsSimulation::UpsName));
    EXPECT_TRUE(sim.takeChangedVariables().isEmpty());
}

struct WireValueCase {
    const char* name;
    int variable;
    QByteArray expected;
};

class WireValues : public ::testing::TestWithParam<WireValueCase> {};

TEST_P(WireValues, EveryKindHasItsForm)
{
    CSimulationConfig config;
    config.batteryDate = QDate(2022, 6, 1);
    config.upsName = "Rack, 4|B";
    CUpsSimulation sim(config);
    const QByteArray value = sim.wireValue(GetParam().variable);
    // "real1" is a marker rather than a value: the voltage varies, so only the form, an optional
    // sign, digits and one decimal, is checked.
    if (GetParam().expected == "real1") {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d+\\.\\d$"))
                        .match(QString::fromLatin1(value))
                        .hasMatch())
            << value.constData();
    } else {
        // The other cases compare exactly: in the name, comma and pipe each become a space; dates
        // are written yyyyMMdd; an unset self test reads None.
        EXPECT_EQ(value, GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WireValues,
    ::testing::Values(WireValueCase{"Real", CUpsSimulation::InputVoltage, "real1"},
                      WireValueCase{"Integer", CUpsSimulation::BatteryCapacity, "100"},
                      WireValueCase{"Choice", CUpsSimulation::InputSensitivity, "1"},
                      WireValueCase{"TextWithoutSeparators", CUpsSimulation::UpsName, "Rack  4 B"},
                      WireValueCase{"Date", CUpsSimulation::BatteryDate, "20220601"},
                      WireValueCase{"UnknownDate", CUpsSimulation::LastSelfTest, "None"}),
    [](const auto& info) { return std::string(info.param.name); });

// One outlet command: its text, whether it is accepted, and the nine-character state string
// afterwards, one 0 or 1 each.
struct OutletCase {
    const char* name;
    const char* command;
    bool accepted;
    QByteArray states;
};

class OutletCommands : public ::testing::TestWithParam<OutletCase> {};

TEST_P(OutletCommands, SwitchesGroupsTogether)
{
    CUpsSimulation sim;
    EXPECT_EQ(sim.outletCommand(GetParam().command), GetParam().accepted);
    EXPECT_EQ(sim.outletStates(), GetParam().states);
}

// Character N follows outlet N: outlet 1 off clears characters 1 and 2, and outlet 5 clears only
// 5. A refused command must leave every character at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutletCommands,
    ::testing::Values(
        OutletCase{"OffSwitchesItsGroup", "Turn Outlet 1 Off", true, "100111111"},
        OutletCase{"SingleGroup", "Turn Outlet 5 Off", true, "111110111"},
        OutletCase{"CycleStartsOff", "Cycle Outlet 3", true, "111001111"},
        OutletCase{"AllOffSwitchesTheOutput", "Turn All Outlets Off", true, "000000000"},
        OutletCase{"NotControllable", "Turn Outlet 7 Off", false, "111111111"},
        OutletCase{"NoSuchOutlet", "Turn Outlet 42 Off", false, "111111111"},
        OutletCase{"HugeNumber", "Turn Outlet 99999999999999 Off", false, "111111111"},
        OutletCase{"NotAnOutletCommand", "Self Test", false, "111111111"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Outlets, CycledOutletComesBackAndUnprotectedOutletsDropOnBattery)
{
    CUpsSimulation sim(withScenario("fail 20 10"));
    // The cycled group is still off after 4 seconds and on again by 6; from the failure at 20 on,
    // characters 5 to 7 drop while the rest stay on.
    sim.outletCommand("Cycle Outlet 3");
    run(sim, 4);
    EXPECT_EQ(sim.outletStates(), QByteArray("111001111"));
    run(sim, 2);
    EXPECT_EQ(sim.outletStates(), QByteArray("111111111"));
    run(sim, 16);
    EXPECT_TRUE(sim.onBattery());
    EXPECT_EQ(sim.outletStates(), QByteArray("111110001")); // outlets 5 to 7 are not protected
}

} // namespace
