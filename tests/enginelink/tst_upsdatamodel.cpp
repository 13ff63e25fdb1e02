/*
 * Tests UpsDataModel by feeding comma-separated message bodies to its apply methods and checking
 * the results: the variable table, status, identity, meters, text rows and the ModelChanges each
 * call returns. Definitions build the table that value, range and layout messages then refer to by
 * variable number, so most tests apply definitions first. Presentation hooks set in the fixture
 * make translated choices and dates recognisable in the output. A final randomized test sends
 * garbage to every apply method and checks that the table stays within its bounds.
 */
#include "enginelink/upsdatamodel.h"

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A smart UPS with an integer, a real, a choice, a text and a date variable.
const char* kDefinitions = "0,Input Voltage,Input,1,1,1,V,229.94,0,"
                           "1,Battery Capacity,Battery,0,1,0,%,97,0,"
                           "2,Battery Status,Battery,2,0,0,OK|Weak|Replace,2,1,"
                           "3,UPS Name,Identification,3,0,0,,Server Room A,0,"
                           "4,Battery Date,Battery,4,0,0,,20240115,0";

// Each fixture test gets a model whose translate hook changes only "Replace" and whose date hook
// adds a "date:" prefix, so each expected text shows which hook ran.
class DataModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        UpsDataModel::Presentation p;
        p.translate = [](const QString& s) { return s == "Replace" ? QString("Ersetzen") : s; };
        p.showDate = [](const QString& s) { return "date:" + s; };
        model.setPresentation(p);
    }
    UpsDataModel model;
};

TEST_F(DataModel, DefinitionsOfEveryKind)
{
    // Level 2 reads records that carry a category field; level -1, used below, reads records
    // without one.
    const ModelChanges c = model.applyDefinitions(kDefinitions, 2);
    ASSERT_EQ(model.variableCount(), 5);
    EXPECT_EQ(c.variables, QList<int>({0, 1, 2, 3, 4}));
    // 229.94 is expected rounded to one decimal.
    EXPECT_EQ(model.variables()[0].valueText, "229.9");
    EXPECT_EQ(model.variables()[0].category, "Input");
    EXPECT_EQ(model.variables()[1].valueText, "97");
    EXPECT_EQ(model.variables()[2].valueText, "Ersetzen") << "third choice, translated";
    // Choices arrive separated by "|" and are kept separated by commas.
    EXPECT_EQ(model.variables()[2].unitsOrChoices, "OK,Weak,Replace");
    EXPECT_EQ(model.variables()[2].state, 1);
    EXPECT_EQ(model.variables()[3].valueText, "Server Room A");
    EXPECT_EQ(model.variables()[4].valueText, "date:20240115");
    // Two variables end up graphed, while the choice and text variables get -1.
    EXPECT_EQ(model.variables()[0].graphNumber, 1);
    EXPECT_EQ(model.variables()[2].graphNumber, -1);
    EXPECT_EQ(model.variables()[3].graphNumber, -1);
    EXPECT_EQ(model.graphedCount(), 2);
    // The UPS Name variable also fills identity.upsName and sets upsNameChanged.
    EXPECT_EQ(model.identity.upsName, "Server Room A");
    EXPECT_TRUE(c.upsNameChanged);
    EXPECT_EQ(model.batteryCapacityVariable(), 1);
    // Defining the battery capacity variable asks for its ranges, reported by its number 1.
    EXPECT_EQ(c.requestRangesOf, 1);
}

TEST_F(DataModel, OldEngineHasNoCategory)
{
    // An eight-field record with no category, read at level -1; the category falls back to
    // "Unknown".
    model.applyDefinitions("0,Battery Capacity,0,1,0,%,80,0", -1);
    ASSERT_EQ(model.variableCount(), 1);
    EXPECT_EQ(model.variables()[0].category, "Unknown");
    EXPECT_EQ(model.batteryCapacityVariable(), 0);
}

TEST_F(DataModel, OnlyBatteryCapacityAsksForItsRanges)
{
    const ModelChanges c = model.applyDefinitions("0,Battery Capacity,B,0,1,0,%,80,0", 2);
    EXPECT_EQ(c.requestRangesOf, 0);
}

TEST_F(DataModel, DefinitionsWithoutBatteryCapacityResetTheRanges)
{
    model.applyDefinitions(kDefinitions, 2);
    // Ranges for variable 1, the battery capacity.
    model.applyRanges("1,0,100,MIN,20,20,50,50,MAX");
    model.applyDefinitions("0,Input Voltage,Input,1,1,1,V,229.94,0", 2);
    // Definitions without a battery capacity variable forget both the variable and its ranges.
    EXPECT_EQ(model.batteryCapacityVariable(), -1);
    EXPECT_EQ(model.batteryRanges, BatteryRanges{});
}

struct RecordCase {
    const char* name;
    const char* definitions;
    int expectedCount;
};

class DefinitionRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(DefinitionRecords, Count)
{
    UpsDataModel model;
    model.applyDefinitions(GetParam().definitions, 2);
    EXPECT_EQ(model.variableCount(), GetParam().expectedCount);
}

// A record needs at least its value field, and only the last record may lack its state. Records
// must be numbered 0, 1, 2 and so on: a wrong, negative or too large number ends reading, while
// text that is not a number reads as 0. A trailing comma adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, DefinitionRecords,
    ::testing::Values(RecordCase{"Empty", "", 0}, RecordCase{"NumberOnly", "0", 0},
                      RecordCase{"MissingUnits", "0,Name,Cat,1,1,1", 0},
                      RecordCase{"LastRecordWithoutState", "0,A,C,0,1,0,,5", 1},
                      RecordCase{"OutOfOrderEndsHandling", "0,A,C,0,1,0,,5,0,5,B,C,0,1,0,,5,0", 1},
                      RecordCase{"NegativeNumberEnds", "-1,A,C,0,1,0,,5,0", 0},
                      RecordCase{"HugeNumberEnds", "99999999999,A,C,0,1,0,,5,0", 0},
                      RecordCase{"GarbageNumberIsZero", "x,A,C,0,1,0,,5,0", 1},
                      RecordCase{"TrailingComma", "0,A,C,0,1,0,,5,0,", 1}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST_F(DataModel, ManyDefinitionsAreBounded)
{
    std::string big;
    for (int i = 0; i < UpsDataModel::kMaxVariables + 500; ++i)
        big += QString("%1,Var %1,C,0,1,0,,%1,0,").arg(i).toStdString();
    model.applyDefinitions(big, 2);
    EXPECT_EQ(model.variableCount(), UpsDataModel::kMaxVariables);
}

TEST_F(DataModel, ValuesChangeOnlyDefinedVariables)
{
    model.applyDefinitions(kDefinitions, 2);
    // Values come in triples of number, value and state: variable 0 gets 231.26 with state 2, and
    // variable 1 gets 55.
    ModelChanges c = model.applyValues("0,231.26,2,1,55,0");
    EXPECT_EQ(c.variables, QList<int>({0, 1}));
    EXPECT_EQ(model.variables()[0].valueText, "231.3");
    EXPECT_EQ(model.variables()[0].state, 2);
    EXPECT_EQ(model.variables()[1].valueText, "55");

    c = model.applyValues("5,17,0,0,1,0");
    EXPECT_TRUE(c.variables.isEmpty()) << "variable 5 is not defined: the message ends";
    EXPECT_EQ(model.variables()[0].valueText, "231.3");

    // Variable 3 is the UPS name, date variable 4 receives None and shows Unknown, and choice
    // variable 2 receives 7.
    c = model.applyValues("3,Rack B,0,4,None,0,2,7,0");
    EXPECT_EQ(model.identity.upsName, "Rack B");
    EXPECT_EQ(model.variables()[4].valueText, "Unknown");
    EXPECT_EQ(model.variables()[2].valueText, "7") << "a choice the list lacks shows as sent";

    // 1e400 and "nan-ish" cannot be read as ordinary numbers; the expected texts are "1" and
    // "0.0".
    c = model.applyValues("1,1e400,0,0,nan-ish,0");
    EXPECT_EQ(model.variables()[1].valueText, "1");
    EXPECT_EQ(model.variables()[0].valueText, "0.0");
}

TEST_F(DataModel, ValuesForAThreeVariableTableIgnoreNumberThree)
{
    // Three variables, numbered 0 to 2, whose definition values are 1, 2 and 3.
    model.applyDefinitions("0,A,C,0,1,0,,1,0,1,B,C,0,1,0,,2,0,2,C,C,0,1,0,,3,0", 2);
    const ModelChanges c = model.applyValues("3,17,0");
    EXPECT_TRUE(c.variables.isEmpty());
    EXPECT_EQ(model.variables()[2].valueText, "3");
}

struct StatusCase {
    const char* name;
    const char* message;
    int lost;
    int onBattery;
    int battery;
    const char* shutdown;
};

class Status : public ::testing::TestWithParam<StatusCase> {};

TEST_P(Status, Applies)
{
    UpsDataModel model;
    model.applyStatus(GetParam().message);
    EXPECT_EQ(model.status.upsCommunicationLost, GetParam().lost);
    EXPECT_EQ(model.status.onBattery, GetParam().onBattery);
    EXPECT_EQ(model.status.batteryState, GetParam().battery);
    EXPECT_EQ(model.status.shutdownText, GetParam().shutdown);
}

// Fields are communication lost, on battery and a battery code, followed by the shutdown text,
// which is the rest and may hold commas. Battery codes 0 and 1 give -1, code 2 gives -3 and code 3
// gives -2, while 57 is kept as it is. Missing fields keep 0, 0, -1 and "NA".
INSTANTIATE_TEST_SUITE_P(
    Table, Status,
    ::testing::Values(StatusCase{"OnBatteryWeak", "0,1,2,NA", 0, 1, -3, "NA"},
                      StatusCase{"Capacity57", "0,0,57,NA", 0, 0, 57, "NA"},
                      StatusCase{"Code0IsOk", "0,0,0,NA", 0, 0, -1, "NA"},
                      StatusCase{"Code1IsOk", "0,0,1,NA", 0, 0, -1, "NA"},
                      StatusCase{"Code3IsLow", "0,1,3,NA", 0, 1, -2, "NA"},
                      StatusCase{"ShutdownTextIsTheRest", "0,1,3,00:02:30, then off", 0, 1, -2,
                                 "00:02:30, then off"},
                      StatusCase{"CommunicationLost", "1,0,1,NA", 1, 0, -1, "NA"},
                      StatusCase{"CutShortKeepsTheRest", "1,1", 1, 1, -1, "NA"},
                      StatusCase{"Empty", "", 0, 0, -1, "NA"}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST_F(DataModel, BatteryCapacityZonesBoundTheIconsAndItsMeter)
{
    model.applyDefinitions(kDefinitions, 2);
    // Meter 2 shows variable 1, the battery capacity, so it receives the zone limits too.
    model.meters[2].variable = 1;
    // MIN and MAX in a zone stand for the range's bounds 0 and 100, so the zones become 0–20,
    // 20–50 and 50–100.
    const ModelChanges c = model.applyRanges("1,0,100,MIN,20,20,50,50,MAX");
    EXPECT_EQ(model.batteryRanges, (BatteryRanges{50, 200, -100, 20, 20, 50}))
        << "OK over the normal zone, low over danger, weak over caution";
    EXPECT_EQ(model.meters[2].zoneLimits, (std::array<double, 6>{0, 20, 20, 50, 50, 100}));
    EXPECT_TRUE(c.statusChanged);
    EXPECT_TRUE(c.meterDefaults);
    EXPECT_EQ(c.variables, QList<int>({1}));
}

TEST_F(DataModel, MinAndMaxFollowEachMetersOwnScale)
{
    model.applyDefinitions(kDefinitions, 2);
    model.meters[0].variable = 0;
    model.meters[1].variable = 0;
    model.meters[1].minimumReceived = true; // the operator's own start stays
    model.meters[1].minimum = 180;
    // Zones are MIN–190, MAX–MIN and 200.5–MAX. Meter 0 resolves MIN to the received 160, while
    // meter 1 resolves it to its own kept minimum of 180.
    ModelChanges c = model.applyRanges("0,160,260,MIN,190,MAX,MIN,200.5,MAX");
    EXPECT_EQ(model.meters[0].zoneLimits, (std::array<double, 6>{160, 190, 260, 160, 200.5, 260}));
    EXPECT_EQ(model.meters[1].zoneLimits, (std::array<double, 6>{180, 190, 260, 180, 200.5, 260}));
    EXPECT_EQ(model.batteryRanges, BatteryRanges{}) << "not the battery capacity";
    EXPECT_TRUE(c.metersChanged);
    EXPECT_TRUE(c.meterDefaults);

    // Repeating identical ranges reports no change.
    c = model.applyRanges("0,160,260,MIN,190,MAX,MIN,200.5,MAX");
    EXPECT_FALSE(c.metersChanged) << "the same ranges again change nothing";
    EXPECT_FALSE(c.meterDefaults);
    EXPECT_TRUE(c.variables.isEmpty());
    // A message cut short after the low bound leaves the meters unchanged.
    c = model.applyRanges("0,160");
    EXPECT_FALSE(c.metersChanged);
}

struct ScaleCase {
    const char* name;
    const char* ranges;
    double start, end;
};

class MeterScale : public DataModel, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(MeterScale, DrawnFromTheReceivedBoundsOnlyWhenStartIsBelowEnd)
{
    model.applyDefinitions(kDefinitions, 2);
    model.meters[0].variable = 0;
    model.applyRanges(GetParam().ranges);
    // The received bounds are used only when start is below end; otherwise, or when the message is
    // cut short, the scale stays 0 to 100.
    EXPECT_EQ(model.meters[0].scaleStart(), GetParam().start);
    EXPECT_EQ(model.meters[0].scaleEnd(), GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, MeterScale,
    ::testing::Values(ScaleCase{"Ordered", "0,160,260,MIN,MAX,MIN,MAX,MIN,MAX", 160, 260},
                      ScaleCase{"StartAboveEnd", "0,260,160,MIN,MAX,MIN,MAX,MIN,MAX", 0, 100},
                      ScaleCase{"EqualBounds", "0,50,50,MIN,MAX,MIN,MAX,MIN,MAX", 0, 100},
                      ScaleCase{"CutShort", "0,160", 0, 100}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

struct LayoutCase {
    const char* name;
    const char* layout;
    std::array<int, 4> meters;
    std::array<int, 7> rows;
};

class DefaultLayout : public DataModel, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(DefaultLayout, FillsMetersThenRows)
{
    model.applyDefinitions(kDefinitions, 2);
    // Meter 3 starts with variable 4, both bounds received and a 1-to-9 scale, and every row shows
    // variable 2, so the test can see the layout replace all of it.
    model.meters[3] = {4, true, true, 1, 9, {}};
    model.textRows.fill(2);
    const ModelChanges c = model.applyLayout(GetParam().layout);
    EXPECT_TRUE(c.layoutReceived);
    std::array<int, 4> meters{};
    for (size_t m = 0; m < 4; ++m) {
        meters[m] = model.meters[m].variable;
        EXPECT_FALSE(model.meters[m].minimumReceived || model.meters[m].maximumReceived);
    }
    EXPECT_EQ(meters, GetParam().meters);
    EXPECT_EQ(model.textRows, GetParam().rows);
}

// A layout lists four meter variables and then seven row variables, eleven numbers in all, with
// extra numbers ignored. A position that is missing, not a number or not a defined variable
// becomes -1. Every meter drops its received bounds.
INSTANTIATE_TEST_SUITE_P(
    Messages, DefaultLayout,
    ::testing::Values(
        LayoutCase{"Empty", "", {-1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, -1}},
        LayoutCase{"EndsEarly", "0,1,2", {0, 1, 2, -1}, {-1, -1, -1, -1, -1, -1, -1}},
        LayoutCase{"Full", "0,1,2,3,4,3,2,1,0,1,2", {0, 1, 2, 3}, {4, 3, 2, 1, 0, 1, 2}},
        LayoutCase{"MoreThanEleven",
                   "0,1,2,3,4,3,2,1,0,1,2,3,4,garbage",
                   {0, 1, 2, 3},
                   {4, 3, 2, 1, 0, 1, 2}},
        LayoutCase{"UnknownVariables",
                   "5,-1,99999999999,1",
                   {-1, -1, -1, 1},
                   {-1, -1, -1, -1, -1, -1, -1}},
        LayoutCase{"NotNumbers", "x,1y,,2", {-1, -1, -1, 2}, {-1, -1, -1, -1, -1, -1, -1}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(DataModel, ChoosingAVariableForgetsTheMetersScale)
{
    model.applyDefinitions(kDefinitions, 2);
    model.meters[1] = {0, true, true, 10, 90, {}};
    // Choosing the variable a meter already shows returns false and keeps its bounds.
    EXPECT_FALSE(model.chooseMeterVariable(1, 0)) << "already shown";
    EXPECT_TRUE(model.meters[1].minimumReceived);
    EXPECT_TRUE(model.chooseMeterVariable(1, 2));
    EXPECT_EQ(model.meters[1].variable, 2);
    EXPECT_FALSE(model.meters[1].minimumReceived || model.meters[1].maximumReceived);
    // With the bounds forgotten, the scale falls back to an end of 100.
    EXPECT_EQ(model.meters[1].scaleEnd(), 100);
    // Meter index 4 is past the four meters, just as row index 7 below is past the seven rows.
    EXPECT_FALSE(model.chooseMeterVariable(4, 1));
    EXPECT_FALSE(model.chooseMeterVariable(0, 5)) << "no such variable";
    EXPECT_TRUE(model.chooseRowVariable(6, 4));
    EXPECT_EQ(model.textRows[6], 4);
    EXPECT_FALSE(model.chooseRowVariable(7, 4));
}

TEST_F(DataModel, IdentityAgeAndContacts)
{
    // Fields are type, date, version and then the driver name, which takes the rest of the
    // message, commas included.
    ModelChanges c = model.applyDriverInfo("1,20240301,4.2,Smart, Driver");
    EXPECT_TRUE(c.upsTypeChanged);
    EXPECT_EQ(model.identity.upsType, 1);
    EXPECT_EQ(model.identity.driverName, "Smart, Driver");
    EXPECT_EQ(model.identity.driverVersion, "4.2");
    c = model.applyDriverInfo("1,20250101");
    EXPECT_FALSE(c.upsTypeChanged);
    EXPECT_EQ(model.identity.driverDate, "20240301")
        << "a date without a following field is missing";
    EXPECT_EQ(model.identity.driverVersion, "4.2");

    // The battery age is the second field followed by " Years"; as the last field it counts as
    // missing, so only the suffix remains.
    model.applyBatteryAge("x,3,more");
    EXPECT_EQ(model.batteryAge, "3 Years");
    model.applyBatteryAge("x,4");
    EXPECT_EQ(model.batteryAge, " Years");

    model.applyManufacturer("Maker,Model 3000,extra");
    EXPECT_EQ(model.manufacturer, "Maker");
    EXPECT_EQ(model.upsModel, "Model 3000");

    // Two people with four entries each fill eight entries, and the last entry takes the rest of
    // the message. True means all eight arrived.
    EXPECT_TRUE(model.applyContacts("Ann,1,2,a@x,Bob,3,4,b@x, with comma"));
    EXPECT_EQ(model.contacts[7], "b@x, with comma");
    EXPECT_FALSE(model.applyContacts("Cy,9,8"));
    // A short message still overwrites the entries it reaches.
    EXPECT_EQ(model.contacts[0], "Cy");
    EXPECT_EQ(model.contacts[3], "a@x") << "details after the cut stay";
}

} // namespace

namespace {

// Whatever an engine sends, the model keeps a consistent table and nothing crashes.
TEST(DataModelBadInput, RandomMessagesKeepTheModelConsistent)
{
    UpsDataModel model;
    model.applyDefinitions(kDefinitions, 2);
    // A fixed seed makes all 20000 rounds repeat identically.
    std::mt19937 rng(4242);
    // Commas appear four times to make field breaks frequent, alongside digits, signs, letters
    // from MIN and MAX, a bar, a blank and one non-ASCII byte.
    const std::string alphabet = "0123456789,,,,-+.|MINAXe \xe4";
    for (int round = 0; round < 20000; ++round) {
        std::string rest;
        const int length = int(rng() % 60);
        for (int i = 0; i < length; ++i)
            rest += alphabet[int(rng() % alphabet.size())];
        // Values receive three of the eight draws, while definitions, ranges, status, driver info
        // and contacts receive one each.
        switch (rng() % 8) {
        case 0:
            model.applyDefinitions(rest, int(rng() % 2) ? 2 : -1);
            break;
        case 1:
            model.applyRanges(rest);
            break;
        case 2:
            model.applyStatus(rest);
            break;
        case 3:
            model.applyDriverInfo(rest);
            break;
        case 4:
            model.applyContacts(rest);
            break;
        default:
            model.applyValues(rest);
        }
        // After each message the table stays within kMaxVariables, and the battery capacity index,
        // -1 or a variable number, stays below the count.
        ASSERT_LE(model.variableCount(), UpsDataModel::kMaxVariables);
        ASSERT_LT(model.batteryCapacityVariable(), model.variableCount());
    }
}

} // namespace
