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
    // A quote left open, or a backslash with nothing after it, makes the whole line unreadable:
    // splitLine gives an empty optional, not part of a list.
    EXPECT_FALSE(nut::splitLine("VAR ups x \"open"));
    EXPECT_FALSE(nut::splitLine("VAR ups x \\"));
}

// quoted wraps the value in quotes and escapes each quote and backslash with a backslash. It also
// drops the newline, so the value stays one word of one request line, and the INSTCMD text ends up
// inside that word.
TEST(NutProtocol, QuotedWordCannotStartASecondRequest)
{
    EXPECT_EQ(nut::quoted("My \"UPS\"\n\\INSTCMD x load.off"),
              "\"My \\\"UPS\\\"\\\\INSTCMD x load.off\"");
    // Word 4 of the split line is the original value restored exactly, so quoted and splitLine
    // undo each other for text without line breaks.
    EXPECT_EQ(nut::splitLine("SET VAR u ups.id " + nut::quoted("a \"b\" \\c"))->value(4),
              "a \"b\" \\c");
}

TEST(NutProtocol, LineCutterKeepsLinesWithinItsLimit)
{
    // A cutter allowing lines of up to 16 bytes. take gives one complete line at a time, without
    // its \r\n or \n, and nothing while the rest is unfinished.
    nut::CLineCutter cutter(16);
    ASSERT_TRUE(cutter.append("OK\r\nBEGIN LI"));
    EXPECT_EQ(cutter.take(), QByteArray("OK"));
    // "BEGIN LI" has no line end yet, so it stays buffered.
    EXPECT_FALSE(cutter.take());
    ASSERT_TRUE(cutter.append("ST VAR u\n"));
    // The joined line is exactly 16 bytes, the limit itself, and is accepted.
    EXPECT_EQ(cutter.take(), QByteArray("BEGIN LIST VAR u"));

    nut::CLineCutter unended(16);
    // 17 bytes with no line end already exceed the limit, so append fails before any newline
    // comes.
    EXPECT_FALSE(unended.append(QByteArray(17, 'x')));
    EXPECT_FALSE(unended.take());
    nut::CLineCutter ended(16);
    // A line far over the limit fails the whole append. take then gives nothing, not even the
    // complete OK that came before the long line.
    EXPECT_FALSE(ended.append("OK\n" + QByteArray(1 << 20, 'x') + "\nOK\n"));
    EXPECT_FALSE(ended.take());
}

TEST(NutAddress, ReadsUpsHostAndPort)
{
    // parse reads ups@host:port into an optional holding ups, host and port.
    const auto full = CNutAddress::parse(QStringLiteral("myups@127.0.0.1:3500"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->ups, "myups");
    EXPECT_EQ(full->host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(full->port, 3500);
    // Without a port, 3493 is taken.
    EXPECT_EQ(CNutAddress::parse(QStringLiteral("ups@server"))->port, 3493);
    // Square brackets let an IPv6 host hold colons, and they are not part of the host.
    EXPECT_EQ(CNutAddress::parse(QStringLiteral("ups@[::1]:1"))->host, QStringLiteral("::1"));
    // Refused: empty text, a missing @, an empty UPS or host, port 0 or above 65535, a space in
    // the UPS name, a second colon outside brackets, and a line break.
    for (const char* bad : {"", "ups", "@host", "ups@", "ups@host:0", "ups@host:70000", "u ps@host",
                            "ups@host:12:3", "ups@ho\nst"})
        EXPECT_FALSE(CNutAddress::parse(QString::fromLatin1(bad))) << bad;
}

TEST(NutMapping, StatusFlagsGiveTheEngineConditions)
{
    // Each row is one ups.status value and the conditions it must set. CHRG, DISCHRG and LB each
    // give a battery status without any charge, while OL, OVER RB and OFF give none. BYPASS, TRIM
    // and BOOST set none of these conditions, and no row here is noted.
    const struct {
        QByteArray status;
        bool onBattery, low, charging, overload, outputOff, replace, fsd;
        int batteryStatus; // Fully Charged, Charging, Discharging, Low; -1: without a charge,
                           // the flags do not tell
    } cases[] = {
        {"OL", false, false, false, false, false, false, false, -1},
        {"OL CHRG", false, false, true, false, false, false, false, 1},
        {"OB DISCHRG", true, false, false, false, false, false, false, 2},
        {"OB DISCHRG LB", true, true, false, false, false, false, false, 3},
        {"OL OVER RB", false, false, false, true, false, true, false, -1},
        {"OB LB FSD", true, true, false, false, false, false, true, 3},
        {"OFF", false, false, false, false, true, false, false, -1},
        {"OL BYPASS TRIM BOOST", false, false, false, false, false, false, false, -1},
    };
    for (const auto& c : cases) {
        QList<QByteArray> notes;
        // readingsFrom turns a map of variable names to values into engine readings, and appends
        // to notes anything it cannot use.
        const CUpsReadings r = nut::readingsFrom({{"ups.status", c.status}}, &notes);
        // Each of these status values makes the UPS reachable, unlike WAIT below.
        EXPECT_TRUE(r.reachable);
        EXPECT_EQ(r.onBattery, c.onBattery) << c.status.constData();
        EXPECT_EQ(r.lowBattery, c.low) << c.status.constData();
        EXPECT_EQ(r.charging, c.charging) << c.status.constData();
        EXPECT_EQ(r.overload, c.overload) << c.status.constData();
        EXPECT_EQ(r.outputOff, c.outputOff) << c.status.constData();
        EXPECT_EQ(r.replaceBattery, c.replace) << c.status.constData();
        EXPECT_EQ(r.forcedShutdown, c.fsd) << c.status.constData();
        EXPECT_EQ(r.numbers.value(Ups::BatteryStatus, -1), c.batteryStatus) << c.status.constData();
        EXPECT_TRUE(notes.isEmpty()) << c.status.constData();
    }
}

TEST(NutMapping, AServerWaitingForItsDriverHasNoReadingYet)
{
    QList<QByteArray> notes;
    // WAIT alone gives readings that are not reachable, and it is not noted as an unknown flag.
    EXPECT_FALSE(nut::readingsFrom({{"ups.status", "WAIT"}}, &notes).reachable);
    EXPECT_TRUE(notes.isEmpty());
}

TEST(NutMapping, UnknownFlagsAreNotedAndTheKnownOnesStillCount)
{
    QList<QByteArray> notes;
    // WOBBLY appears twice but is noted once, while OB and DISCHRG still count.
    const CUpsReadings r = nut::readingsFrom({{"ups.status", "OB WOBBLY DISCHRG WOBBLY"}}, &notes);
    EXPECT_TRUE(r.onBattery);
    EXPECT_EQ(notes, QList<QByteArray>{"ups.status flag WOBBLY"});
    // parseStatus gives the unknown flags directly, here ALARM; OL is recognised.
    EXPECT_EQ(nut::parseStatus("ALARM OL").unknown, QList<QByteArray>{"ALARM"});
}

TEST(NutMapping, VariablesBecomeEngineValues)
{
    QList<QByteArray> notes;
    // Each variable lands in numbers, in texts or in a field of its own. battery.runtime is in
    // seconds and RuntimeRemaining in minutes, so 1830 s, which is 30.5 min, comes out as 30. A
    // high sensitivity becomes 2 and a passed test result 1. Both dates become eight digits
    // without separators; the test date is read as month, day and two-digit year. The comma in
    // ups.mfr becomes a space, and ups.timer.shutdown goes to shutdownSeconds unchanged.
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
    // None of these 21 variables is noted, so the mapping knows each of them.
    EXPECT_TRUE(notes.isEmpty()) << notes.join(", ").constData();
    const QMap<int, double> numbers = {
        {Ups::BatteryCapacity, 87},  {Ups::RuntimeRemaining, 30}, {Ups::BatteryVoltage, 26.9},
        {Ups::InputVoltage, 229.5},  {Ups::InputFrequency, 49.9}, {Ups::InputSensitivity, 2},
        {Ups::OutputVoltage, 230.1}, {Ups::OutputFrequency, 50},  {Ups::OutputCurrent, 3.4},
        {Ups::OutputLoad, 41},       {Ups::UpsTemperature, 33.5}, {Ups::AmbientTemperature, 22},
        {Ups::Humidity, 40},         {Ups::SelfTestResult, 1},
    };
    // The whole map is compared, so no variable may add a number beyond these 14.
    EXPECT_EQ(r.numbers, numbers);
    const QMap<int, QByteArray> texts = {
        {Ups::BatteryDate, "20240501"},  {Ups::UpsModel, "Dummy 1500"},
        {Ups::FirmwareRevision, "1.2"},  {Ups::UpsName, "Rack A"},
        {Ups::LastSelfTest, "20240502"},
    };
    // Likewise exactly five texts; ups.mfr is not among them, since it goes to manufacturer.
    EXPECT_EQ(r.texts, texts);
    EXPECT_EQ(r.manufacturer, "Acme  Inc");
    EXPECT_EQ(r.shutdownSeconds, 45);
}

TEST(NutMapping, WhatDoesNotMapIsLeftOutAndNoted)
{
    QList<QByteArray> notes;
    // Six inputs fail in six ways: a word where a number belongs, nan, a value far too large, an
    // unreadable date, a variable the mapping does not know, and an outlet status of maybe.
    const CUpsReadings r = nut::readingsFrom({{"battery.charge", "lots"},
                                              {"input.voltage", "nan"},
                                              {"ups.load", "1e300"},
                                              {"battery.date", "yesterday"},
                                              {"driver.parameter.port", "auto"},
                                              {"outlet.1.status", "maybe"}},
                                             &notes);
    EXPECT_TRUE(r.numbers.isEmpty());
    EXPECT_TRUE(r.texts.isEmpty());
    // One note per input. An unknown variable is noted by its name alone, a bad value as name
    // value "value".
    EXPECT_EQ(notes.size(), 6);
    EXPECT_TRUE(notes.contains("driver.parameter.port"));
    EXPECT_TRUE(notes.contains("battery.charge value \"lots\""));
}

// A value that cannot be right (not a number, infinite, beyond what the variable can
// physically be) is not taken: the variable is known to be there, its value is not.
TEST(NutMapping, ValuesThatCannotBeRightLeaveTheirVariableUnknown)
{
    // Each row must leave numbers and texts empty, put exactly its engine variable into unknown,
    // and leave one note of the form name value "value".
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
    // Values at the edges are taken: a charge of 0 and 100, a frequency of 0, a load above 100 and
    // an ambient temperature below zero. None of them marks its variable unknown.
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
        // The default of -1 tells a missing value apart from each expected one.
        EXPECT_EQ(r.numbers.value(e.engineVariable, -1), e.number) << e.variable << ' ' << e.value;
        EXPECT_TRUE(r.unknown.isEmpty()) << e.variable << ' ' << e.value;
    }
}

// The last good value stays, but consoles learn that it is not current until a good one
// comes; the unknown value crosses no threshold.
TEST(NutMapping, AnUnknownValueIsSentWithItsStateUntilAGoodOneComes)
{
    // follow applies readings to the simulation. Its second argument is the time that passes,
    // which moves the countdowns in the tests below.
    CUpsSimulation ups;
    QList<QByteArray> notes;
    auto reading = [&](const QByteArray& voltage) {
        return nut::readingsFrom({{"ups.status", "OL"}, {"input.voltage", voltage}}, &notes);
    };
    // After the first good reading, the changed variables and the notices are drained, so each
    // check below sees only what the next follow brings.
    ups.follow(reading("231.0"), 1);
    ups.takeChangedVariables();
    ups.takeNotices();
    EXPECT_EQ(ups.state(Ups::InputVoltage), kNormal);

    ups.follow(reading("nan"), 1);
    // The change of state alone marks InputVoltage as changed, while its wire value stays the last
    // good 231.0.
    EXPECT_EQ(ups.takeChangedVariables(), QList<int>{Ups::InputVoltage});
    EXPECT_EQ(ups.wireValue(Ups::InputVoltage), "231.0");
    EXPECT_EQ(ups.state(Ups::InputVoltage), kValueUnknown);
    // No notice: an unknown value is not taken as crossing any threshold.
    EXPECT_TRUE(ups.takeNotices().isEmpty());
    // A second bad value while the variable is already unknown leaves nothing new to send.
    ups.follow(reading("1e308"), 1);
    EXPECT_TRUE(ups.takeChangedVariables().isEmpty()) << "still unknown: nothing new to send";

    // A good value returns the variable to normal and sends it again with the new value.
    ups.follow(reading("229.0"), 1);
    EXPECT_EQ(ups.takeChangedVariables(), QList<int>{Ups::InputVoltage});
    EXPECT_EQ(ups.wireValue(Ups::InputVoltage), "229.0");
    EXPECT_EQ(ups.state(Ups::InputVoltage), kNormal);

    // Unknown at the first reading, the variable is still the UPS's.
    CUpsSimulation fresh;
    // Even a negative charge at the very first reading makes battery capacity one of the UPS's
    // variables, shown as unknown.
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
    // The 206-byte model keeps its first 64 bytes.
    EXPECT_EQ(r.texts.value(Ups::UpsModel), longModel.left(64));
    // The control byte becomes one space, \r\n two and the comma one, so the name can neither end
    // a line nor split a field.
    EXPECT_EQ(r.texts.value(Ups::UpsName), "Rack [2J A  101 1");
    // The two bytes above 127 each become a space, next to the space already there. The last byte
    // also becomes a space, which is then trimmed off the end.
    EXPECT_EQ(r.texts.value(Ups::FirmwareRevision), "caf   1.2");
    // The bar and the control byte become spaces, and spaces at both ends are trimmed.
    EXPECT_EQ(r.manufacturer, "Acme Corp");
    // Outlet names are cut to 32 bytes.
    EXPECT_EQ(r.outlets.value(1).name, QByteArray(32, 'o'));
}

TEST(NutMapping, OutletsComeWithTheirNamesAndStates)
{
    QList<QByteArray> notes;
    // outlet.N variables are grouped by N: desc gives the name, status on or off, and switchable
    // yes. An outlet without desc is named Outlet N, one without switchable is not switchable, and
    // outlet 0 is not taken.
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
    // outlet.0.status is noted by its name, and it is the only note here.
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
    // Only four variables are reported. The expected line walks the console numbering from 0 until
    // variableAt gives -1, keeps the variables the recorder logs and joins their wire values.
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
    // At least three must be logged, so the comparison below is never between two near-empty
    // lines.
    ASSERT_GE(expected.size(), 3);
    EXPECT_EQ(CLogRecorder::dataLine("S", ups), "S," + expected.join(',') + "\n")
        << "a variable the UPS does not report has no column";
}

TEST(NutMapping, CommandsBecomeServerRequests)
{
    using R = nut::CServerRequest;
    // Each row is a command with its values and the request it must become. Shutdown picks by its
    // two values: When Utility Returns gives shutdown.return, and Never gives shutdown.stayoff, or
    // load.off when the delay is 0. Turning an outlet on or off gives None, while cycling one
    // gives its INSTCMD. Values are rewritten for the UPS: High becomes high, and an eight-digit
    // date gets slashes.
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
    // CAbilities holds first the instant commands and then the writable variables the UPS lists;
    // this one has every name the rows need.
    const nut::CAbilities everything{{"test.battery.start", "calibrate.start", "shutdown.return",
                                      "shutdown.stayoff", "load.off", "outlet.2.load.cycle"},
                                     {"input.sensitivity", "input.transfer.low", "battery.date",
                                      "ups.id", "ups.delay.shutdown"}};
    for (const auto& c : cases) {
        const R r = nut::requestFor({c.command, c.values}, everything);
        EXPECT_EQ(r.kind, c.kind) << c.command;
        EXPECT_EQ(r.name, c.name) << c.command;
        EXPECT_EQ(r.value, c.value) << c.command;
    }
    // The delay travels with the request, here 120.
    EXPECT_EQ(nut::requestFor({kUpsShutdown, {"120", "Never"}}, everything).shutdownDelay, 120);
    // At once and for good with a UPS that only stays off after its own delay.
    EXPECT_EQ(nut::requestFor({kUpsShutdown, {"0", "Never"}}, {{"shutdown.stayoff"}, {}}).name,
              "shutdown.stayoff");

    // outletRequest reads a command by its console name. Cycle All Outlets becomes
    // shutdown.reboot. An outlet "number" that is not a number gives no request, and neither does
    // a command that is not about outlets.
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
    // A first reading with two values; from it the simulation learns which variables the UPS has.
    CUpsSimulation ups;
    CUpsReadings online;
    online.reachable = true;
    online.numbers = {{Ups::BatteryCapacity, 100}, {Ups::InputVoltage, 230}};
    ups.follow(online, 1);
    ups.takeNotices();
    EXPECT_TRUE(ups.hasValue(Ups::InputVoltage));
    EXPECT_FALSE(ups.hasValue(Ups::Humidity));
    // A variable the UPS does not report has an empty wire value, not a simulated one.
    EXPECT_EQ(ups.wireValue(Ups::Humidity), "") << "no simulated value beside the real ones";
    // Consoles number the variables without gaps: Input Voltage, Transfers, Battery Capacity.
    EXPECT_EQ(ups.wireNumber(Ups::InputVoltage), 0);
    EXPECT_EQ(ups.wireNumber(Ups::BatteryCapacity), 2);
    // No wire number for a variable the UPS does not have.
    EXPECT_EQ(ups.wireNumber(Ups::Humidity), -1);
    EXPECT_EQ(ups.variableAt(2), Ups::BatteryCapacity);
    EXPECT_EQ(ups.variableAt(3), Ups::UpsName) << "the configured name when the UPS has no ups.id";
    EXPECT_EQ(ups.wireValue(Ups::UpsName), CSimulationConfig{}.upsName);
    // Four numbered variables, 0 to 3; past them variableAt gives -1.
    EXPECT_EQ(ups.variableAt(4), -1);
    // Every variable reported as changed is one the UPS has.
    for (const int v : ups.takeChangedVariables())
        EXPECT_TRUE(ups.hasValue(v)) << v;
    EXPECT_TRUE(ups.outlets().isEmpty()) << "a UPS without outlets shows none";

    CUpsReadings later = online;
    // The set of variables is fixed by the first reading, so Humidity arriving later stays
    // undefined.
    later.numbers[Ups::Humidity] = 40; // defined at the first reading only
    ups.follow(later, 0);
    EXPECT_FALSE(ups.hasValue(Ups::Humidity));

    CUpsReadings onBattery = online;
    onBattery.onBattery = true;
    onBattery.numbers[Ups::BatteryCapacity] = 15;
    onBattery.lowBattery = true;
    // On battery at 15 % with the low flag: battery code 3, both events raised, and the engine's
    // own countdown starts at once, shown as 2:00.
    ups.follow(onBattery, 1);
    EXPECT_TRUE(ups.onBattery());
    EXPECT_EQ(ups.batteryCode(), 3);
    EXPECT_EQ(ups.eventState(Ups::EvUtilityFailure), 1);
    EXPECT_EQ(ups.eventState(Ups::EvLowBattery), 1);
    EXPECT_EQ(ups.shutdownText(), "2:00") << "the engine's own countdown, at once on a low battery";
    // Once the UPS reports its own timer of 115 s, that timer is shown instead: 1:55.
    onBattery.shutdownSeconds = 115; // the UPS's own shutdown timer wins
    ups.follow(onBattery, 1);
    EXPECT_EQ(ups.shutdownText(), "1:55");
    EXPECT_EQ(ups.eventState(Ups::EvShutdownPending), 1);
    // With no time passing, follow leaves the countdown at 1:55.
    ups.follow(onBattery, 0);
    EXPECT_EQ(ups.shutdownText(), "1:55");

    // A default CUpsReadings is not reachable. Communication is lost, values keep their last
    // readings, and the utility failure is reported as 2 while the UPS cannot be read.
    ups.follow(CUpsReadings{}, 1); // out of reach: values freeze, communication lost
    EXPECT_TRUE(ups.commLost());
    EXPECT_EQ(ups.number(Ups::BatteryCapacity), 15);
    EXPECT_EQ(ups.reportedEventState(Ups::EvUtilityFailure), 2);
    // Back online, both the utility failure and the communication loss end.
    ups.follow(online, 1);
    EXPECT_FALSE(ups.commLost());
    EXPECT_EQ(ups.eventState(Ups::EvUtilityFailure), 0);
    EXPECT_EQ(ups.eventState(Ups::EvCommLost), 0);
}

// Battery Status and the battery code of 301 (the console's battery icon: 1 full, 3 low,
// 2 replace, else the charge) from what a real UPS says: only the charge makes a battery
// fully charged, whatever the driver says of charging.
TEST(NutMapping, FlagsAndChargeGiveBatteryStatusAndIcon)
{
    // Each row gives a status, an optional charge and low-charge threshold, and the Battery Status
    // and battery code they must produce. On line, 95 is Fully Charged with code 1, but 87 is
    // Charging with the charge as the code. CHRG keeps it Charging even at 100. A charge of 8
    // under a threshold of 10 is Low, yet without LB the code stays 8; LB makes the code 3 and RB
    // makes it 2. Without a charge, on line gives no status and code 1, on battery Discharging and
    // 100.
    const struct {
        QByteArray status;
        QByteArray charge; // empty: the UPS reports none
        QByteArray chargeLow;
        QByteArray text; // empty: no Battery Status
        int code;
    } cases[] = {
        {"OL", "100", {}, "Fully Charged", 1},
        {"OL", "95", {}, "Fully Charged", 1},
        {"OL", "87", {}, "Charging", 87},
        {"OL", "40", {}, "Charging", 40},
        {"OL CHRG", "100", {}, "Charging", 100},
        {"OL CHRG", "60", {}, "Charging", 60},
        {"OL", "8", "10", "Low", 8},
        {"OL LB", "12", {}, "Low", 3},
        {"OL DISCHRG", "90", {}, "Discharging", 90},
        {"OB DISCHRG", "64", {}, "Discharging", 64},
        {"OB", "64", {}, "Discharging", 64},
        {"OB DISCHRG LB", "12", {}, "Low", 3},
        {"OL RB", "100", {}, "Fully Charged", 2},
        {"OL", {}, {}, {}, 1},
        {"OB", {}, {}, "Discharging", 100},
    };
    for (const auto& c : cases) {
        // Variables a row leaves empty are left out of the map, not sent as empty values.
        QMap<QByteArray, QByteArray> variables{{"ups.status", c.status}};
        if (!c.charge.isEmpty())
            variables.insert("battery.charge", c.charge);
        if (!c.chargeLow.isEmpty())
            variables.insert("battery.charge.low", c.chargeLow);
        QList<QByteArray> notes;
        CUpsSimulation ups;
        ups.follow(nut::readingsFrom(variables, &notes), 1);
        const QByteArray what = c.status + " at " + c.charge;
        // Battery Status is compared only when the UPS has one, and an empty expected text means
        // it must have none.
        EXPECT_EQ(ups.hasValue(Ups::BatteryStatus) ? ups.displayValue(Ups::BatteryStatus)
                                                   : QByteArray(),
                  c.text)
            << what.constData();
        EXPECT_EQ(ups.batteryCode(), c.code) << what.constData();
        EXPECT_TRUE(notes.isEmpty()) << what.constData();
    }
}

// The command list offers the engine's own commands and those the UPS lists; indexes
// are places in that list, so a command by index is the offered one.
TEST(NutMapping, TheCommandListOffersWhatTheUpsCanDo)
{
    // Each call builds a new catalog from this simulation, and narrowCommands keeps only what the
    // abilities allow.
    const CUpsSimulation ups; // outlets 1-6 in control groups
    const auto offered = [&](const nut::CAbilities& abilities) {
        CCommandCatalog catalog(ups, QDate(2026, 3, 4));
        nut::narrowCommands(catalog, abilities);
        return catalog;
    };
    const auto names = [](const CCommandCatalog& catalog) {
        QList<QByteArray> list;
        for (const CCommandDef& c : catalog.commands())
            list.append(c.name);
        return list;
    };
    // With no abilities, only the engine's own two commands remain. load.off brings UPS Shutdown,
    // while beeper.toggle and a writable ups.status bring nothing. The test and calibration
    // commands and the writable ups.id and input.sensitivity bring their commands.
    // outlet.2.load.on brings Turn Outlet On and outlet.3.load.cycle brings Cycle Outlet, but
    // outlet.9.load.off brings no Turn Outlet Off, since the simulation's outlets are 1 to 6.
    const struct {
        nut::CAbilities abilities;
        QList<QByteArray> names;
    } cases[] = {
        {{}, {"Operating System Shutdown", "Test Alarm"}},
        {{{"load.off", "beeper.toggle"}, {"ups.status"}},
         {"Operating System Shutdown", "UPS Shutdown", "Test Alarm"}},
        {{{"test.battery.start", "calibrate.start"}, {"ups.id", "input.sensitivity"}},
         {"Self Test", "Runtime Calibration", "Operating System Shutdown",
          "Set Input Sensitivity", "Set UPS Name", "Test Alarm"}},
        {{{"outlet.2.load.on", "outlet.9.load.off", "outlet.3.load.cycle"},
          {"input.transfer.low", "battery.date"}},
         {"Operating System Shutdown", "Turn Outlet On", "Cycle Outlet",
          "Set Low Transfer Voltage", "Set Battery Install Date", "Test Alarm"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(offered(c.abilities)), c.names) << c.names.join(", ").constData();

    // Only load.off: at once and for good, nothing else to choose.
    const CCommandCatalog loadOff = offered({{"load.off"}, {"ups.delay.shutdown"}});
    // With load.off alone, UPS Shutdown allows only a delay of 0 and only Never, with 0 as the
    // default, even though ups.delay.shutdown is writable.
    const CCommandDef* shutdown = loadOff.find(kUpsShutdown);
    ASSERT_TRUE(shutdown);
    EXPECT_EQ(shutdown->params[0].maximum, "0");
    EXPECT_EQ(shutdown->params[1].choices, "Never");
    EXPECT_EQ(shutdown->params[1].defaultValue, "0");
    QByteArray error;
    // The leading 1 is an index into the offered list, and here it reaches UPS Shutdown.
    const auto byIndex = loadOff.parseRequest("1,0,0,1,Never", &error);
    ASSERT_TRUE(byIndex) << error.constData();
    EXPECT_EQ(byIndex->command, kUpsShutdown);
    // A delay of 120 is above the maximum of 0 and is refused.
    EXPECT_FALSE(loadOff.parseRequest("1,0,120", &error)) << "no delay the UPS cannot keep";
    // A command that is not offered is refused by name, and the schedule refuses it too.
    EXPECT_FALSE(loadOff.parseRequest("Self Test", &error));
    EXPECT_FALSE(loadOff.isSchedulable("Self Test")) << "the schedule sees the same list";

    // A UPS that restarts by itself after a delay the engine may set.
    const CCommandCatalog timed = offered({{"shutdown.return"}, {"ups.delay.shutdown"}});
    // With shutdown.return the delay may go up to 3600, and the only choice is to come back when
    // the utility does.
    EXPECT_EQ(timed.find(kUpsShutdown)->params[0].maximum, "3600");
    EXPECT_EQ(timed.find(kUpsShutdown)->params[1].choices, "When Utility Returns");

    const CCommandCatalog outlets = offered({{"outlet.2.load.on", "outlet.4.load.on"}, {}});
    // The choices are the outlets the UPS can turn on, each as number and name, joined by bars.
    // Only load.on is listed, so Turn Outlet Off is not offered.
    EXPECT_EQ(outlets.find(kOutletOn)->params[0].choices, "2 Disk Array|4 Network Switch");
    EXPECT_FALSE(outlets.find(kOutletOff));
}

TEST(NutMapping, RefusalsReadAsTheirCause)
{
    // Known ERR codes become sentences naming their cause, and where a setting is involved they
    // name the setting. A lost connection reads as out of reach. An unknown ERR is kept, with its
    // comma and bar made spaces.
    const struct {
        QByteArray answer;
        const char* reads;
    } cases[] = {
        {"ERR ACCESS-DENIED", "NutPassword is wrong"},
        {"ERR USERNAME-REQUIRED", "no NutUser is set"},
        {"ERR CMD-NOT-SUPPORTED", "does not support the command"},
        {"ERR INVALID-VALUE", "does not take the value"},
        {"connection lost", "out of reach"},
        {"ERR SOMETHING-NEW, odd|text", "ERR SOMETHING-NEW  odd text"},
    };
    for (const auto& c : cases) {
        const QByteArray reason = nut::refusalReason(c.answer);
        EXPECT_TRUE(reason.contains(c.reads)) << reason.constData();
        // No reason may hold a comma or a bar, the separators of console messages and choice
        // lists.
        EXPECT_FALSE(reason.contains(',') || reason.contains('|')) << reason.constData();
    }
}

// Zones and meter ranges of voltages and frequencies follow the UPS's nominal values, else
// the configured ones; absurd nominal values are noted and left aside; a site's own
// zones stay.
TEST(NutMapping, NominalValuesGiveTheZones)
{
    // Gives a variable's four zone bounds, from lowest to highest.
    const auto bounds = [](const CUpsSimulation& ups, int v) {
        const CThresholds& t = ups.thresholds(v);
        return QList<double>{t.bounds[0], t.bounds[1], t.bounds[2], t.bounds[3]};
    };
    QList<QByteArray> notes;
    CUpsSimulation ups;
    EXPECT_EQ(bounds(ups, Ups::InputVoltage), QList<double>({196, 207, 253, 264}));
    EXPECT_EQ(bounds(ups, Ups::InputFrequency), QList<double>({47, 48, 52, 53}));
    // The nominal values move the zones. 120 V gives 102, 108, 132 and 138, which are 85, 90, 110
    // and 115 % of 120, and 60 Hz gives 2 and 3 Hz either side. The output voltage follows its own
    // nominal of 110, while the output frequency follows the input's 60, since no output frequency
    // nominal is given.
    ups.follow(nut::readingsFrom({{"ups.status", "OL"},
                                  {"input.voltage", "119"},
                                  {"input.voltage.nominal", "120"},
                                  {"output.voltage.nominal", "110"},
                                  {"input.frequency.nominal", "60"}},
                                 &notes),
               1);
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_EQ(bounds(ups, Ups::InputVoltage), QList<double>({102, 108, 132, 138}));
    EXPECT_EQ(bounds(ups, Ups::OutputVoltage), QList<double>({94, 99, 121, 126}));
    EXPECT_EQ(bounds(ups, Ups::OutputFrequency), QList<double>({57, 58, 62, 63}));
    // The meter ranges follow the nominal values too.
    EXPECT_EQ(ups.meterRange(Ups::InputVoltage), std::make_pair(83, 147));
    EXPECT_EQ(ups.meterRange(Ups::InputFrequency), std::make_pair(50, 80));
    // 119 V lies below 196, the lowest default bound, yet is normal once the nominal is 120.
    EXPECT_EQ(ups.state(Ups::InputVoltage), kNormal) << "119 V is normal on a 120 V site";

    // A site configured for 120 V and 60 Hz, whose output voltage zones are explicitly set to the
    // default ones.
    CSimulationConfig site;
    site.nominalVoltage = 120;
    site.nominalFrequency = 60;
    CUpsSimulation configured(site);
    CThresholds own = CUpsSimulation::defaultThresholds(Ups::OutputVoltage);
    ASSERT_TRUE(configured.setThresholds(Ups::OutputVoltage, own));
    notes.clear();
    // Each absurd nominal value, whether too large, not a number or negative, gives one note and
    // is left aside. The input zones come from the configured 120 V and 60 Hz, and the output
    // voltage keeps the site's own zones.
    configured.follow(nut::readingsFrom({{"ups.status", "OL"},
                                         {"input.voltage.nominal", "1e6"},
                                         {"input.frequency.nominal", "nan"},
                                         {"output.voltage.nominal", "-230"}},
                                        &notes),
                      1);
    EXPECT_EQ(notes.size(), 3) << notes.join(" / ").constData();
    EXPECT_EQ(bounds(configured, Ups::InputVoltage), QList<double>({102, 108, 132, 138}));
    EXPECT_EQ(bounds(configured, Ups::InputFrequency), QList<double>({57, 58, 62, 63}));
    EXPECT_EQ(bounds(configured, Ups::OutputVoltage), QList<double>({196, 207, 253, 264}))
        << "the site's own zones";
}

// Only a loss of the UPS is an event, and only a recovery from one: the wait for the first
// answer after the start is neither.
TEST(NutMapping, CommunicationEventsNeedALoss)
{
    CUpsSimulation ups;
    // pending: the first answer after the start has not come yet.
    CUpsReadings waiting;
    waiting.pending = true;
    CUpsReadings online;
    online.reachable = true;
    online.numbers = {{Ups::InputVoltage, 230}};
    const auto commEvents = [&ups] {
        QList<int> states;
        for (const auto& notice : ups.takeNotices())
            if (notice.kind == CUpsSimulation::CNotice::EventChange &&
                notice.index == Ups::EvCommLost)
                states.append(notice.state);
        return states;
    };
    ups.follow(waiting, 1);
    // While waiting, the UPS counts as out of touch, but no event is raised.
    EXPECT_TRUE(ups.commLost()) << "nothing to show yet";
    ups.follow(online, 1);
    EXPECT_FALSE(ups.commLost());
    // The first answer raises no event either.
    EXPECT_EQ(commEvents(), QList<int>{});
    // Two unreachable readings in a row raise the loss once, and the next good reading ends it,
    // giving states 1 and then 0.
    ups.follow(CUpsReadings{}, 1);
    ups.follow(CUpsReadings{}, 1);
    ups.follow(online, 1);
    EXPECT_EQ(commEvents(), QList<int>({1, 0}));
}

// The engine's own countdown runs with a real UPS as in the simulation; it switches
// nothing off, and ends when the utility returns.
TEST(NutMapping, TheEnginesCountdownRunsOnBattery)
{
    // On battery, the countdown starts after shutdownAfter seconds and runs down from
    // shutdownDelay. So three one-second readings show NA, then 0:05 counts down to 0:00, where it
    // stays.
    CSimulationConfig config;
    config.shutdownAfter = 3;
    config.shutdownDelay = 5;
    CUpsSimulation ups(config);
    CUpsReadings reading;
    reading.reachable = true;
    reading.onBattery = true;
    reading.numbers = {{Ups::BatteryCapacity, 80}};
    QList<QByteArray> texts;
    for (int second = 0; second < 10; ++second) {
        ups.follow(reading, 1);
        texts.append(ups.shutdownText());
    }
    EXPECT_EQ(texts, QList<QByteArray>({"NA", "NA", "NA", "0:05", "0:04", "0:03", "0:02", "0:01",
                                        "0:00", "0:00"}));
    EXPECT_EQ(ups.eventState(Ups::EvShutdownPending), 1);
    // The countdown switches nothing off: the output state comes only from the UPS's readings.
    EXPECT_TRUE(ups.outputOn()) << "the UPS's output is what the UPS says";
    reading.onBattery = false;
    // The utility returns, so the countdown and its event both end.
    ups.follow(reading, 1);
    EXPECT_EQ(ups.shutdownText(), "NA");
    EXPECT_EQ(ups.eventState(Ups::EvShutdownPending), 0);
}

} // namespace
