// The UPS server's protocol words and lines, and what its variables, status flags and
// commands mean to the engine.

#include "standins/engine/logrecorder.h"
#include "standins/engine/nutclient.h"
#include "standins/engine/nutmapping.h"
#include "standins/engine/nutprotocol.h"
#include "standins/engine/upssimulation.h"

#include <gtest/gtest.h>

namespace {

using namespace gwserver;
using Ups = CUpsSimulation;

TEST(NutProtocol, SplitsWordsWithQuotesAndEscapes)
{
    const struct {
        QByteArray line;
        QList<QByteArray> words;
    } cases[] = {
        {"VAR ups battery.charge \"87\"", {"VAR", "ups", "battery.charge", "87"}},
        {"VAR ups ups.status \"OB DISCHRG\"", {"VAR", "ups", "ups.status", "OB DISCHRG"}},
        {"VAR ups ups.id \"a \\\"quoted\\\" \\\\ name\"",
         {"VAR", "ups", "ups.id", "a \"quoted\" \\ name"}},
        {"VAR ups x \"\"", {"VAR", "ups", "x", ""}},
        {"  OK  ", {"OK"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nut::splitLine(c.line), c.words) << c.line.constData();
    EXPECT_FALSE(nut::splitLine("VAR ups x \"open"));
    EXPECT_FALSE(nut::splitLine("VAR ups x \\"));
}

TEST(NutProtocol, QuotedWordCannotStartASecondRequest)
{
    EXPECT_EQ(nut::quoted("My \"UPS\"\n\\INSTCMD x load.off"),
              "\"My \\\"UPS\\\"\\\\INSTCMD x load.off\"");
    EXPECT_EQ(nut::splitLine("SET VAR u ups.id " + nut::quoted("a \"b\" \\c"))->value(4),
              "a \"b\" \\c");
}

TEST(NutProtocol, LineCutterKeepsLinesWithinItsLimit)
{
    nut::CLineCutter cutter(16);
    ASSERT_TRUE(cutter.append("OK\r\nBEGIN LI"));
    EXPECT_EQ(cutter.take(), QByteArray("OK"));
    EXPECT_FALSE(cutter.take());
    ASSERT_TRUE(cutter.append("ST VAR u\n"));
    EXPECT_EQ(cutter.take(), QByteArray("BEGIN LIST VAR u"));

    nut::CLineCutter unended(16);
    EXPECT_FALSE(unended.append(QByteArray(17, 'x')));
    EXPECT_FALSE(unended.take());
    nut::CLineCutter ended(16);
    EXPECT_FALSE(ended.append("OK\n" + QByteArray(1 << 20, 'x') + "\nOK\n"));
    EXPECT_FALSE(ended.take());
}

TEST(NutAddress, ReadsUpsHostAndPort)
{
    const auto full = CNutAddress::parse(QStringLiteral("myups@127.0.0.1:3500"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->ups, "myups");
    EXPECT_EQ(full->host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(full->port, 3500);
    EXPECT_EQ(CNutAddress::parse(QStringLiteral("ups@server"))->port, 3493);
    EXPECT_EQ(CNutAddress::parse(QStringLiteral("ups@[::1]:1"))->host, QStringLiteral("::1"));
    for (const char* bad : {"", "ups", "@host", "ups@", "ups@host:0", "ups@host:70000", "u ps@host",
                            "ups@host:12:3", "ups@ho\nst"})
        EXPECT_FALSE(CNutAddress::parse(QString::fromLatin1(bad))) << bad;
}

TEST(NutMapping, StatusFlagsGiveTheEngineConditions)
{
    const struct {
        QByteArray status;
        bool onBattery, low, charging, overload, outputOff, replace, fsd;
        int batteryStatus; // Fully Charged, Charging, Discharging, Low
    } cases[] = {
        {"OL", false, false, false, false, false, false, false, 0},
        {"OL CHRG", false, false, true, false, false, false, false, 1},
        {"OB DISCHRG", true, false, false, false, false, false, false, 2},
        {"OB DISCHRG LB", true, true, false, false, false, false, false, 3},
        {"OL OVER RB", false, false, false, true, false, true, false, 0},
        {"OB LB FSD", true, true, false, false, false, false, true, 3},
        {"OFF", false, false, false, false, true, false, false, 0},
        {"OL BYPASS TRIM BOOST", false, false, false, false, false, false, false, 0},
    };
    for (const auto& c : cases) {
        QList<QByteArray> notes;
        const CUpsReadings r = nut::readingsFrom({{"ups.status", c.status}}, &notes);
        EXPECT_TRUE(r.reachable);
        EXPECT_EQ(r.onBattery, c.onBattery) << c.status.constData();
        EXPECT_EQ(r.lowBattery, c.low) << c.status.constData();
        EXPECT_EQ(r.charging, c.charging) << c.status.constData();
        EXPECT_EQ(r.overload, c.overload) << c.status.constData();
        EXPECT_EQ(r.outputOff, c.outputOff) << c.status.constData();
        EXPECT_EQ(r.replaceBattery, c.replace) << c.status.constData();
        EXPECT_EQ(r.forcedShutdown, c.fsd) << c.status.constData();
        EXPECT_EQ(r.numbers.value(Ups::BatteryStatus), c.batteryStatus) << c.status.constData();
        EXPECT_TRUE(notes.isEmpty()) << c.status.constData();
    }
}

TEST(NutMapping, AServerWaitingForItsDriverHasNoReadingYet)
{
    QList<QByteArray> notes;
    EXPECT_FALSE(nut::readingsFrom({{"ups.status", "WAIT"}}, &notes).reachable);
    EXPECT_TRUE(notes.isEmpty());
}

TEST(NutMapping, UnknownFlagsAreNotedAndTheKnownOnesStillCount)
{
    QList<QByteArray> notes;
    const CUpsReadings r = nut::readingsFrom({{"ups.status", "OB WOBBLY DISCHRG WOBBLY"}}, &notes);
    EXPECT_TRUE(r.onBattery);
    EXPECT_EQ(notes, QList<QByteArray>{"ups.status flag WOBBLY"});
    EXPECT_EQ(nut::parseStatus("ALARM OL").unknown, QList<QByteArray>{"ALARM"});
}

TEST(NutMapping, VariablesBecomeEngineValues)
{
    QList<QByteArray> notes;
    const CUpsReadings r = nut::readingsFrom({{"battery.charge", "87"},
                                              {"battery.runtime", "1830"},
                                              {"battery.voltage", "26.9"},
                                              {"battery.date", "2024/05/01"},
                                              {"input.voltage", "229.5"},
                                              {"input.frequency", "49.9"},
                                              {"input.sensitivity", "high"},
                                              {"output.voltage", "230.1"},
                                              {"output.frequency", "50.0"},
                                              {"output.current", "3.4"},
                                              {"ups.load", "41"},
                                              {"ups.temperature", "33.5"},
                                              {"ambient.temperature", "22"},
                                              {"ambient.humidity", "40"},
                                              {"ups.mfr", "Acme, Inc"},
                                              {"ups.model", "Dummy 1500"},
                                              {"ups.firmware", "1.2"},
                                              {"ups.id", "Rack A"},
                                              {"ups.test.result", "Done and passed"},
                                              {"ups.test.date", "05/02/24"},
                                              {"ups.timer.shutdown", "45"}},
                                             &notes);
    EXPECT_TRUE(notes.isEmpty()) << notes.join(", ").constData();
    const QMap<int, double> numbers = {
        {Ups::BatteryCapacity, 87},  {Ups::RuntimeRemaining, 30}, {Ups::BatteryVoltage, 26.9},
        {Ups::InputVoltage, 229.5},  {Ups::InputFrequency, 49.9}, {Ups::InputSensitivity, 2},
        {Ups::OutputVoltage, 230.1}, {Ups::OutputFrequency, 50},  {Ups::OutputCurrent, 3.4},
        {Ups::OutputLoad, 41},       {Ups::UpsTemperature, 33.5}, {Ups::AmbientTemperature, 22},
        {Ups::Humidity, 40},         {Ups::SelfTestResult, 1},
    };
    EXPECT_EQ(r.numbers, numbers);
    const QMap<int, QByteArray> texts = {
        {Ups::BatteryDate, "20240501"},  {Ups::UpsModel, "Dummy 1500"},
        {Ups::FirmwareRevision, "1.2"},  {Ups::UpsName, "Rack A"},
        {Ups::LastSelfTest, "20240502"},
    };
    EXPECT_EQ(r.texts, texts);
    EXPECT_EQ(r.manufacturer, "Acme  Inc");
    EXPECT_EQ(r.shutdownSeconds, 45);
}

TEST(NutMapping, WhatDoesNotMapIsLeftOutAndNoted)
{
    QList<QByteArray> notes;
    const CUpsReadings r = nut::readingsFrom({{"battery.charge", "lots"},
                                              {"input.voltage", "nan"},
                                              {"ups.load", "1e300"},
                                              {"battery.date", "yesterday"},
                                              {"driver.name", "dummy-ups"},
                                              {"outlet.1.status", "maybe"}},
                                             &notes);
    EXPECT_TRUE(r.numbers.isEmpty());
    EXPECT_TRUE(r.texts.isEmpty());
    EXPECT_EQ(notes.size(), 6);
    EXPECT_TRUE(notes.contains("driver.name"));
    EXPECT_TRUE(notes.contains("battery.charge value \"lots\""));
}

// A value that cannot be right (not a number, infinite, beyond what the variable can
// physically be) is not taken: the variable is known to be there, its value is not.
TEST(NutMapping, ValuesThatCannotBeRightLeaveTheirVariableUnknown)
{
    const struct {
        const char* name;
        const char* variable;
        const char* value;
        int engineVariable;
    } refused[] = {
        {"not a number", "input.voltage", "nan", Ups::InputVoltage},
        {"infinite", "input.voltage", "inf", Ups::InputVoltage},
        {"minus infinite", "output.voltage", "-inf", Ups::OutputVoltage},
        {"beyond any reading", "battery.voltage", "1e308", Ups::BatteryVoltage},
        {"negative frequency", "input.frequency", "-50", Ups::InputFrequency},
        {"charge over 100 %", "battery.charge", "100.5", Ups::BatteryCapacity},
        {"negative charge", "battery.charge", "-1", Ups::BatteryCapacity},
        {"negative runtime", "battery.runtime", "-60", Ups::RuntimeRemaining},
        {"negative load", "ups.load", "-5", Ups::OutputLoad},
        {"negative current", "output.current", "-0.1", Ups::OutputCurrent},
        {"below absolute zero", "ups.temperature", "-300", Ups::UpsTemperature},
        {"humidity over 100 %", "ambient.humidity", "101", Ups::Humidity},
        {"a date that does not read", "battery.date", "soon", Ups::BatteryDate},
        {"a sensitivity without meaning", "input.sensitivity", "extreme", Ups::InputSensitivity},
    };
    for (const auto& c : refused) {
        QList<QByteArray> notes;
        const CUpsReadings r = nut::readingsFrom({{c.variable, c.value}}, &notes);
        EXPECT_TRUE(r.numbers.isEmpty() && r.texts.isEmpty()) << c.name;
        EXPECT_EQ(r.unknown, QSet<int>{c.engineVariable}) << c.name;
        EXPECT_EQ(notes, QList<QByteArray>{QByteArray(c.variable) + " value \"" + c.value + '"'})
            << c.name;
    }
    const struct {
        const char* variable;
        const char* value;
        int engineVariable;
        double number;
    } edges[] = {
        {"battery.charge", "100", Ups::BatteryCapacity, 100},
        {"battery.charge", "0", Ups::BatteryCapacity, 0},
        {"input.frequency", "0", Ups::InputFrequency, 0}, // a failed utility
        {"ups.load", "130", Ups::OutputLoad, 130},        // an overload
        {"ambient.temperature", "-25", Ups::AmbientTemperature, -25},
    };
    for (const auto& e : edges) {
        QList<QByteArray> notes;
        const CUpsReadings r = nut::readingsFrom({{e.variable, e.value}}, &notes);
        EXPECT_EQ(r.numbers.value(e.engineVariable, -1), e.number) << e.variable << ' ' << e.value;
        EXPECT_TRUE(r.unknown.isEmpty()) << e.variable << ' ' << e.value;
    }
}

// The last good value stays, but consoles learn that it is not current until a good one
// comes; the unknown value crosses no threshold.
TEST(NutMapping, AnUnknownValueIsSentWithItsStateUntilAGoodOneComes)
{
    CUpsSimulation ups;
    QList<QByteArray> notes;
    auto reading = [&](const QByteArray& voltage) {
        return nut::readingsFrom({{"ups.status", "OL"}, {"input.voltage", voltage}}, &notes);
    };
    ups.follow(reading("231.0"), 1);
    ups.takeChangedVariables();
    ups.takeNotices();
    EXPECT_EQ(ups.state(Ups::InputVoltage), kNormal);

    ups.follow(reading("nan"), 1);
    EXPECT_EQ(ups.takeChangedVariables(), QList<int>{Ups::InputVoltage});
    EXPECT_EQ(ups.wireValue(Ups::InputVoltage), "231.0");
    EXPECT_EQ(ups.state(Ups::InputVoltage), kValueUnknown);
    EXPECT_TRUE(ups.takeNotices().isEmpty());
    ups.follow(reading("1e308"), 1);
    EXPECT_TRUE(ups.takeChangedVariables().isEmpty()) << "still unknown: nothing new to send";

    ups.follow(reading("229.0"), 1);
    EXPECT_EQ(ups.takeChangedVariables(), QList<int>{Ups::InputVoltage});
    EXPECT_EQ(ups.wireValue(Ups::InputVoltage), "229.0");
    EXPECT_EQ(ups.state(Ups::InputVoltage), kNormal);

    // Unknown at the first reading, the variable is still the UPS's.
    CUpsSimulation fresh;
    fresh.follow(nut::readingsFrom({{"ups.status", "OL"}, {"battery.charge", "-3"}}, &notes), 1);
    EXPECT_TRUE(fresh.hasValue(Ups::BatteryCapacity));
    EXPECT_EQ(fresh.state(Ups::BatteryCapacity), kValueUnknown);
}

// What the server's texts become on consoles: printable, without separators, bounded.
TEST(NutMapping, TextsReachConsolesPrintableAndCutToTheirFields)
{
    QList<QByteArray> notes;
    const QByteArray longModel = "Dummy " + QByteArray(200, 'X');
    const CUpsReadings r = nut::readingsFrom({{"ups.model", longModel},
                                              {"ups.id", "Rack\x1b[2J A\r\n101,1"},
                                              {"ups.firmware", "caf\xc3\xa9 1.2\x7f"},
                                              {"ups.mfr", "  Acme|Corp\x01 "},
                                              {"outlet.1.desc", QByteArray(100, 'o')}},
                                             &notes);
    EXPECT_EQ(r.texts.value(Ups::UpsModel), longModel.left(64));
    EXPECT_EQ(r.texts.value(Ups::UpsName), "Rack [2J A  101 1");
    EXPECT_EQ(r.texts.value(Ups::FirmwareRevision), "caf   1.2");
    EXPECT_EQ(r.manufacturer, "Acme Corp");
    EXPECT_EQ(r.outlets.value(1).name, QByteArray(32, 'o'));
}

TEST(NutMapping, OutletsComeWithTheirNamesAndStates)
{
    QList<QByteArray> notes;
    const CUpsReadings r = nut::readingsFrom({{"outlet.1.desc", "Server, rack|A"},
                                              {"outlet.1.status", "on"},
                                              {"outlet.1.switchable", "yes"},
                                              {"outlet.2.status", "off"},
                                              {"outlet.0.status", "on"}},
                                             &notes);
    ASSERT_EQ(r.outlets.size(), 2);
    EXPECT_EQ(r.outlets[1].name, "Server  rack A") << "a field of 315 of its own";
    EXPECT_TRUE(r.outlets[1].on && r.outlets[1].switchable);
    EXPECT_EQ(r.outlets[2].name, "Outlet 2");
    EXPECT_FALSE(r.outlets[2].on || r.outlets[2].switchable);
    EXPECT_EQ(notes, QList<QByteArray>{"outlet.0.status"}); // the whole UPS is not an outlet

    CUpsSimulation ups;
    ups.follow(r, 1);
    EXPECT_EQ(ups.outletStates(), "110");
    ASSERT_EQ(ups.outlets().size(), 2);
    EXPECT_EQ(ups.outlets()[0].group, 1);
    EXPECT_EQ(ups.outlets()[1].group, 0);
}

TEST(NutMapping, DataRecordsCarryTheReportedVariablesInTheConsolesNumbering)
{
    CUpsSimulation ups;
    QList<QByteArray> notes;
    ups.follow(nut::readingsFrom({{"ups.status", "OL"},
                                  {"battery.charge", "81"},
                                  {"input.voltage", "230.5"},
                                  {"output.voltage", "229.0"}},
                                 &notes),
               1);
    QList<QByteArray> expected;
    for (int number = 0; ups.variableAt(number) >= 0; ++number) {
        const int v = ups.variableAt(number);
        if (CLogRecorder::logged(CUpsSimulation::definitions()[v]))
            expected << ups.wireValue(v);
    }
    ASSERT_GE(expected.size(), 3);
    EXPECT_EQ(CLogRecorder::dataLine("S", ups), "S," + expected.join(',') + "\n")
        << "a variable the UPS does not report has no column";
}

TEST(NutMapping, CommandsBecomeServerRequests)
{
    using R = nut::CServerRequest;
    const struct {
        int command;
        QList<QByteArray> values;
        R::Kind kind;
        QByteArray name;
        QByteArray value;
    } cases[] = {
        {kSelfTest, {}, R::Instant, "test.battery.start", {}},
        {kCalibration, {}, R::Instant, "calibrate.start", {}},
        {kUpsShutdown, {"120", "When Utility Returns"}, R::Instant, "shutdown.return", {}},
        {kUpsShutdown, {"60", "Never"}, R::Instant, "shutdown.stayoff", {}},
        {kUpsShutdown, {"0", "Never"}, R::Instant, "load.off", {}},
        {kOutletOn, {"3 Router", "0"}, R::None, {}, {}},
        {kOutletOff, {"3 Router", "30"}, R::None, {}, {}},
        {kOutletCycle, {"2 Disk", "10"}, R::Instant, "outlet.2.load.cycle", {}},
        {kSetSensitivity, {"High"}, R::Set, "input.sensitivity", "high"},
        {kSetTransferLow, {"180.0"}, R::Set, "input.transfer.low", "180.0"},
        {kSetBatteryDate, {"20240501"}, R::Set, "battery.date", "2024/05/01"},
        {kSetUpsName, {"Rack A"}, R::Set, "ups.id", "Rack A"},
        {kOsShutdown, {"60"}, R::None, {}, {}},
        {kTestAlarm, {}, R::None, {}, {}},
    };
    for (const auto& c : cases) {
        const R r = nut::requestFor({c.command, c.values});
        EXPECT_EQ(r.kind, c.kind) << c.command;
        EXPECT_EQ(r.name, c.name) << c.command;
        EXPECT_EQ(r.value, c.value) << c.command;
    }
    EXPECT_EQ(nut::requestFor({kUpsShutdown, {"120", "Never"}}).shutdownDelay, 120);

    const QList<std::pair<QByteArray, QByteArray>> outlets = {
        {"Turn Outlet 4 On", "outlet.4.load.on"},
        {"Turn Outlet 4 Off", "outlet.4.load.off"},
        {"Cycle Outlet 12", "outlet.12.load.cycle"},
        {"Turn All Outlets On", "load.on"},
        {"Turn All Outlets Off", "load.off"},
        {"Cycle All Outlets", "shutdown.reboot"},
        {"Turn Outlet x On", {}},
        {"Self Test", {}},
    };
    for (const auto& [name, request] : outlets)
        EXPECT_EQ(nut::outletRequest(name).name, request) << name.constData();
}

TEST(NutMapping, ReadingsDriveEventsAndStatus)
{
    CUpsSimulation ups;
    CUpsReadings online;
    online.reachable = true;
    online.numbers = {{Ups::BatteryCapacity, 100}, {Ups::InputVoltage, 230}};
    ups.follow(online, 1);
    ups.takeNotices();
    EXPECT_TRUE(ups.hasValue(Ups::InputVoltage));
    EXPECT_FALSE(ups.hasValue(Ups::Humidity));
    EXPECT_EQ(ups.wireValue(Ups::Humidity), "") << "no simulated value beside the real ones";
    // Consoles number the variables without gaps: Input Voltage, Transfers, Battery Capacity.
    EXPECT_EQ(ups.wireNumber(Ups::InputVoltage), 0);
    EXPECT_EQ(ups.wireNumber(Ups::BatteryCapacity), 2);
    EXPECT_EQ(ups.wireNumber(Ups::Humidity), -1);
    EXPECT_EQ(ups.variableAt(2), Ups::BatteryCapacity);
    EXPECT_EQ(ups.variableAt(3), -1);
    for (const int v : ups.takeChangedVariables())
        EXPECT_TRUE(ups.hasValue(v)) << v;
    EXPECT_TRUE(ups.outlets().isEmpty()) << "a UPS without outlets shows none";

    CUpsReadings later = online;
    later.numbers[Ups::Humidity] = 40; // defined at the first reading only
    ups.follow(later, 0);
    EXPECT_FALSE(ups.hasValue(Ups::Humidity));

    CUpsReadings onBattery = online;
    onBattery.onBattery = true;
    onBattery.numbers[Ups::BatteryCapacity] = 15;
    onBattery.lowBattery = true;
    ups.follow(onBattery, 1);
    EXPECT_TRUE(ups.onBattery());
    EXPECT_EQ(ups.batteryCode(), 3);
    EXPECT_EQ(ups.eventState(Ups::EvUtilityFailure), 1);
    EXPECT_EQ(ups.eventState(Ups::EvLowBattery), 1);
    EXPECT_EQ(ups.shutdownText(), "NA");
    onBattery.shutdownSeconds = 115; // the UPS's own shutdown timer
    ups.follow(onBattery, 1);
    EXPECT_EQ(ups.shutdownText(), "1:55");
    EXPECT_EQ(ups.eventState(Ups::EvShutdownPending), 1);
    ups.follow(onBattery, 0);
    EXPECT_EQ(ups.shutdownText(), "1:55");

    ups.follow(CUpsReadings{}, 1); // out of reach: values freeze, communication lost
    EXPECT_TRUE(ups.commLost());
    EXPECT_EQ(ups.number(Ups::BatteryCapacity), 15);
    EXPECT_EQ(ups.reportedEventState(Ups::EvUtilityFailure), 2);
    ups.follow(online, 1);
    EXPECT_FALSE(ups.commLost());
    EXPECT_EQ(ups.eventState(Ups::EvUtilityFailure), 0);
    EXPECT_EQ(ups.eventState(Ups::EvCommLost), 0);
}

} // namespace
