/*
 * Tests how event-table, event-change and crossing messages become EventTable entries and
 * AlarmList alarms, along with FlagString and CategoryName. Table bodies are built as
 * comma-separated definitions and compared with the stored table as one text line per event.
 * EventMessages sets up a UpsDataModel with two variables, a two-event table and a fixed clock, so
 * each alarm's time, text and colour can be checked. The alarm tests also follow when the
 * new-alarm indicator and its observer change, and how the list stays bounded.
 */
#include "enginelink/eventdata.h"

#include "enginelink/upsdatamodel.h"
#include "tests/support/qtprinters.h"
#include "wire/flagstring.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The stored table as one line per definition, for comparing whole tables.
QString describe(const EventTable& table)
{
    QStringList lines;
    for (int e = 0; e < table.count(); ++e) {
        const EventDefinition& d = table.at(e);
        // Fields follow the order of a definition after its index, so definition(0, "A") shows as
        // "0:A/not A/2/1/3/7/5/1".
        lines << QStringLiteral("%1:%2/%3/%4/%5/%6/%7/%8/%9")
                     .arg(e)
                     .arg(d.setMessage, d.clearedMessage)
                     .arg(d.category)
                     .arg(d.setColour)
                     .arg(d.clearedColour)
                     .arg(d.spare)
                     .arg(d.actionFlags)
                     .arg(d.state);
    }
    return lines.join(QLatin1Char(' '));
}

std::string definition(int index, const char* set, const std::string& flags = "1010",
                       const char* state = "1")
{
    // Builds one definition: index, set message, "not " plus the set message as the cleared one,
    // category 2, colours 1 and 3, spare 7, then flags and state. The default flags "1010" read as
    // 5.
    return std::to_string(index) + "," + set + ",not " + set + ",2,1,3,7," + flags + "," + state;
}

struct TableCase {
    const char* name;
    std::string body;
    const char* table;
};

class EventTableMessages : public ::testing::TestWithParam<TableCase> {};

TEST_P(EventTableMessages, StoreWhatIsComplete)
{
    EventTable table;
    // A filled old table comes first, so each case also shows that a new body replaces every
    // earlier entry.
    table.applyTable(definition(0, "Old") + "," + definition(1, "Old") + "," +
                     definition(2, "Old"));
    table.applyTable(GetParam().body);
    EXPECT_EQ(describe(table), QString::fromLatin1(GetParam().table));
    // Entries past the count must be empty, including those the old table filled.
    for (int e = table.count(); e < EventTable::kMaxEvents; ++e)
        EXPECT_TRUE(table.at(e).setMessage.isEmpty()) << "left over from the old table: " << e;
}

// 40 flags with bits 0 and 31 set and eight more ones that 32 bits cannot hold.
const std::string kFlags40 = "1" + std::string(30, '0') + "1" + std::string(8, '1');

// "0001" reads as 8, and kFlags40 as 2147483649, which is bits 0 and 31. Only the first 32 of
// 100000 ones count, giving 4294967295. A definition is stored only once the comma after its flags
// is there. An empty state after that comma, like any empty number, reads as 0. Indexes 30 and -1,
// a non-numeric index and an empty one are skipped, and later definitions are still read.
INSTANTIATE_TEST_SUITE_P(
    Bodies, EventTableMessages,
    ::testing::Values(
        TableCase{"Empty", "", ""},
        TableCase{"TwoDefinitions", definition(0, "A") + "," + definition(1, "B", "0001", "0"),
                  "0:A/not A/2/1/3/7/5/1 1:B/not B/2/1/3/7/8/0"},
        TableCase{"StateEndsTheMessage", definition(0, "A", "1", "2"), "0:A/not A/2/1/3/7/1/2"},
        TableCase{"StateMissingAfterItsComma", "0,A,a,1,1,3,0,1,", "0:A/a/1/1/3/0/1/0"},
        TableCase{"FlagsWithoutCommaNotStored", "0,A,a,1,1,3,0,1", ""},
        TableCase{"TruncatedLastDefinitionNotStored", definition(0, "A") + ",1,B,b,1,1",
                  "0:A/not A/2/1/3/7/5/1"},
        TableCase{"FlagStringOf40UsesTheFirst32", definition(0, "A", kFlags40),
                  "0:A/not A/2/1/3/7/2147483649/1"},
        TableCase{"HugeFlagString", definition(0, "A", std::string(100000, '1')),
                  "0:A/not A/2/1/3/7/4294967295/1"},
        TableCase{"IndexesOutsideTheTableSkipped",
                  definition(30, "X") + "," + definition(-1, "Y") + "," + definition(0, "A"),
                  "0:A/not A/2/1/3/7/5/1"},
        TableCase{"NonNumericAndEmptyIndexSkipped",
                  "x," + std::string("X,x,1,1,3,0,1,1,") + ",Y,y,1,1,3,0,1,1," + definition(0, "A"),
                  "0:A/not A/2/1/3/7/5/1"},
        TableCase{"EmptyNumbersReadAsZero", "0,A,,,,,,,", "0:A//0/0/0/0/0/0"},
        TableCase{"PercentKeptAsText", definition(0, "50%s%n"), "0:50%s%n/not 50%s%n/2/1/3/7/5/1"}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

TEST(EventTableLimits, ThousandsOfDefinitionsFillThirty)
{
    std::string body;
    // Indexes cycle through 0 to 39. 30 to 39 are out of range, and 0 to 29 repeat, yet the table
    // holds only kMaxEvents entries.
    for (int i = 0; i < 5000; ++i)
        body += definition(i % 40, "E") + ",";
    EventTable table;
    table.applyTable(body);
    EXPECT_EQ(table.count(), EventTable::kMaxEvents);
    EXPECT_FALSE(table.contains(30));
    // setState returns false for any index outside 0 to kMaxEvents - 1.
    EXPECT_FALSE(table.setState(30, 1));
    EXPECT_FALSE(table.setState(-1, 1));
}

struct FlagCase {
    const char* text;
    quint32 bits;
};

class FlagStrings : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagStrings, ReadBitZeroFirst)
{
    EXPECT_EQ(FlagString::read(GetParam().text), GetParam().bits);
}

// Bit i is the character at position i, and any character but '1' counts as 0: "01" is 2 and "1x1"
// is 5. A '1' at position 32, past the last bit, adds nothing.
INSTANTIATE_TEST_SUITE_P(Texts, FlagStrings,
                         ::testing::Values(FlagCase{"", 0}, FlagCase{"1", 1}, FlagCase{"01", 2},
                                           FlagCase{"1x1", 5}, FlagCase{"0000000001", 512},
                                           FlagCase{"00000000000000000000000000000001", 1u << 31},
                                           FlagCase{"000000000000000000000000000000001", 0}));

TEST(FlagStrings, WriteIsExactly32AndReadsBack)
{
    for (const quint32 bits : {0u, 1u, 0x3FFu, 0x80000001u, 0xFFFFFFFFu}) {
        const std::string text = FlagString::write(bits);
        EXPECT_EQ(text.size(), 32u);
        EXPECT_EQ(FlagString::read(text), bits);
    }
    // Writing puts bit 0 first and pads to 32 characters, so 5 sets positions 0 and 2.
    EXPECT_EQ(FlagString::write(5), "10100000000000000000000000000000");
}

TEST(CategoryNames, FourNamesAndEmpty)
{
    EXPECT_EQ(CategoryName(0), "Information");
    EXPECT_EQ(CategoryName(1), "Critical");
    EXPECT_EQ(CategoryName(2), "Power");
    EXPECT_EQ(CategoryName(3), "Threshold");
    // Numbers outside 0 to 3 give an empty name.
    EXPECT_EQ(CategoryName(4), "");
    EXPECT_EQ(CategoryName(-1), "");
}

// An engine's events and variables as a console has them after registering.
class EventMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Variable 0 has a numeric value, and variable 1 a list of texts.
        model.applyDefinitions("0,Input Voltage,Input,1,1,1,V,229.9,3,"
                               "1,Battery Status,Battery,2,0,0,Charged|Discharging,0,0",
                               2);
        // Event 0 has category 2 and colours 1 and 3. Event 1 has category 1 and colours 2 and 4.
        // Both start in state 0.
        events.applyTable("0,Utility Power Failure,Utility Power Restored,2,1,3,0,1,0,"
                          "1,Low Battery,Battery Normal,1,2,4,0,1,0");
        // Counts each change of the new-alarm indicator reported through the observer.
        events.setIndicatorObserver([this] { ++indicatorChanges; });
    }

    UpsDataModel model;
    QDateTime now{QDate(2026, 5, 1), QTime(13, 5, 9)};
    // EventData reads its time from now, so alarm times compare with a fixed value.
    EventData events{model, [this] { return now; }};
    int indicatorChanges = 0;
};

TEST_F(EventMessages, EventChangeStoresTheStateAndAddsItsAlarm)
{
    struct Case {
        const char* body;
        qint32 state;
        qint32 colour;
        const char* text;
    };
    for (const Case& c :
         {Case{"0,1", 1, 1, "Utility Power Failure"}, Case{"0,0", 0, 3, "Utility Power Restored"},
          Case{"1,1", 1, 2, "Low Battery"}, Case{"1,2", 2, 4, "Battery Normal"}}) {
        const int before = events.alarms().count();
        const EventChanges changes = events.applyChange(c.body);
        // Each body here starts with a one-digit event index.
        const int e = c.body[0] - '0';
        EXPECT_EQ(changes.event, e) << c.body;
        EXPECT_TRUE(changes.alarmAdded);
        EXPECT_EQ(events.table().at(e).state, c.state);
        ASSERT_EQ(events.alarms().count(), before + 1);
        const Alarm& alarm = events.alarms().newest();
        EXPECT_EQ(alarm.colour, c.colour) << c.body;
        EXPECT_EQ(alarm.text, c.text);
        EXPECT_EQ(alarm.category, events.table().at(e).category);
        EXPECT_EQ(alarm.time, now);
        EXPECT_TRUE(alarm.valueText.isEmpty());
        EXPECT_FALSE(alarm.noNumber);
    }
}

TEST_F(EventMessages, MessagesForNothingKnownAreIgnored)
{
    // 2 is not in the two-entry table, -1 and 30 are out of range, and the rest lack a numeric
    // index or a state.
    for (const char* body : {"2,1", "-1,1", "30,1", "x,1", ",1", "0", ""}) {
        const EventChanges changes = events.applyChange(body);
        EXPECT_FALSE(changes.alarmAdded) << body;
        EXPECT_EQ(changes.event, -1);
    }
    // A crossing needs a defined variable. 2 is not one of the two, -1 and "y" are no index, and
    // an empty body names nothing.
    for (const char* body : {"2,1 V,1", "-1,x,1", "y,x,1", ""})
        EXPECT_FALSE(events.applyCrossing(body).alarmAdded) << body;
    EXPECT_EQ(events.alarms().count(), 0);
    EXPECT_EQ(model.status.newAlarmIndicator, 0);
}

TEST_F(EventMessages, CrossingKeepsItsValueAsAFloat)
{
    events.applyCrossing("0,12.345 V,12.345");
    const Alarm& numeric = events.alarms().newest();
    // The crossing alarm takes colour 4, category 3 and the variable's name as its text.
    EXPECT_EQ(numeric.colour, 4);
    EXPECT_EQ(numeric.category, 3);
    EXPECT_EQ(numeric.text, "Input Voltage");
    EXPECT_EQ(numeric.valueText, "12.345 V");
    // The last field is kept as a float, so it compares exactly with 12.345f.
    EXPECT_EQ(numeric.value, 12.345f);
    EXPECT_FALSE(numeric.noNumber);

    events.applyCrossing("1,Discharging,1");
    EXPECT_EQ(events.alarms().newest().text, "Battery Status");
    EXPECT_TRUE(events.alarms().newest().noNumber) << "a list-kind variable";

    // Without a value field the value is 0, while the text is kept.
    events.applyCrossing("0,low");
    EXPECT_EQ(events.alarms().newest().valueText, "low");
    EXPECT_EQ(events.alarms().newest().value, 0.0f) << "no value field";
}

TEST_F(EventMessages, IndicatorGoesOnUnlessTheAlarmsAreOnScreen)
{
    events.setAlarmsOnScreen(true);
    // While the alarms are on screen, a new alarm neither lights the indicator nor calls the
    // observer.
    events.applyChange("0,1");
    EXPECT_EQ(model.status.newAlarmIndicator, 0);
    EXPECT_EQ(indicatorChanges, 0);

    events.setAlarmsOnScreen(false);
    events.applyChange("0,0");
    events.applyCrossing("0,250 V,250");
    // Two alarms off screen light the indicator.
    EXPECT_EQ(model.status.newAlarmIndicator, 1);
    EXPECT_EQ(indicatorChanges, 1) << "raised once, not once per alarm";

    events.setAlarmsOnScreen(true);
    EXPECT_EQ(model.status.newAlarmIndicator, 0) << "showing the alarms sees them";
    events.setAlarmsOnScreen(false);
    events.applyChange("0,1");
    events.clearAlarms();
    EXPECT_EQ(model.status.newAlarmIndicator, 0);
    EXPECT_EQ(events.alarms().count(), 0);
    // Four changes in all: on after the two alarms, off when shown, on for the next alarm, and off
    // when the list is cleared.
    EXPECT_EQ(indicatorChanges, 4);
}

TEST_F(EventMessages, The257thAlarmDropsTheFirst)
{
    // Fills the list to kMaxAlarms with crossings whose value texts are "0", "1" and onward, none
    // of which drops an alarm.
    for (int i = 0; i < AlarmList::kMaxAlarms; ++i)
        EXPECT_FALSE(
            events.applyCrossing(std::to_string(0) + "," + std::to_string(i) + ",1").alarmDropped);
    const EventChanges changes = events.applyChange("0,1");
    EXPECT_TRUE(changes.alarmDropped);
    ASSERT_EQ(events.alarms().count(), AlarmList::kMaxAlarms);
    // The oldest alarm, "0", is gone, so the former second one is now first.
    EXPECT_EQ(events.alarms().at(0).valueText, "1");
    EXPECT_EQ(events.alarms().newest().text, "Utility Power Failure");
}

TEST_F(EventMessages, FloodOfLongCrossingsStaysBounded)
{
    const std::string value(100000, 'v');
    for (int i = 0; i < 2000; ++i)
        events.applyCrossing("0," + value + ",1");
    ASSERT_EQ(events.alarms().count(), AlarmList::kMaxAlarms);
    EXPECT_EQ(events.alarms().newest().valueText.size(), AlarmList::kMaxTextLength);
}

} // namespace
