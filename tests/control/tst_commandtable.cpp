// The command list reply (351) read into the command table.
#include "control/commandtable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TableCase {
    const char* name;
    std::string body;
    QStringList names;          // entries expected, in order
    QList<int> parameterCounts; // present slots per entry
};

class CommandTableParse : public ::testing::TestWithParam<TableCase> {};

// Counts the slots whose parameter reports present(), wherever they sit among the slots.
int presentSlots(const CommandDefinition& d)
{
    int n = 0;
    for (const CommandParameter& p : d.parameters)
        n += p.present() ? 1 : 0;
    return n;
}

TEST_P(CommandTableParse, Entries)
{
    CommandTable table;
    table.parse(GetParam().body);
    QStringList names;
    QList<int> counts;
    for (int i = 0; i < table.count(); ++i) {
        names << table.at(i)->name;
        counts << presentSlots(*table.at(i));
    }
    EXPECT_EQ(names, GetParam().names);
    EXPECT_EQ(counts, GetParam().parameterCounts);
}

std::string parameter(const char* description)
{
    // Fields in reply order: default 5, kind I, the description, interval 1, minimum 0, maximum 10
    // and empty choices. The trailing comma lets copies be joined.
    return std::string("5,I,") + description + ",1,0,10,,";
}

std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// An entry is a name, a parameter count, a schedulable flag, then that many parameters. A count of
// 12 reads at most ten parameters, so the next entry still parses as Next, and a negative count
// reads none. A parameter cut short keeps the ones read before it. A name or count without its
// trailing comma drops that entry. The message's last field needs no comma.
INSTANTIATE_TEST_SUITE_P(
    Bodies, CommandTableParse,
    ::testing::Values(
        TableCase{"Empty", "", {}, {}},
        TableCase{"LastWithoutParameters",
                  "Self Test,0,1,Test Alarm,0,1",
                  {"Self Test", "Test Alarm"},
                  {0, 0}},
        TableCase{"CountTwelveReadsTen",
                  "Many,12,0," + repeat(parameter("p"), 10) + "Next,0,1,",
                  {"Many", "Next"},
                  {10, 0}},
        TableCase{"NegativeCountReadsNone", "Minus,-3,0,Next,0,1", {"Minus", "Next"}, {0, 0}},
        TableCase{
            "ParameterCutKeepsWhatWasRead", "Cut,3,1," + parameter("a") + "5,I,b,1", {"Cut"}, {1}},
        TableCase{"LastChoicesEndTheMessage", "Pick,1,0,0,E,Choice,1,0,0,A|B", {"Pick"}, {1}},
        TableCase{"NameWithoutCommaIsNotCounted", "Self Test,0,1,Dangling", {"Self Test"}, {0}},
        TableCase{"CountWithoutCommaIsNotCounted", "Self Test,0,1,Next,2", {"Self Test"}, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandTable, SixtyDefinitionsFillFortyNine)
{
    std::string body;
    for (int i = 0; i < 60; ++i)
        body += "Command " + std::to_string(i) + ",0,1,";
    CommandTable table;
    table.parse(body);
    // Sixty definitions are offered but the table stops at kMaxEntries; at(48) being the last
    // entry shows that this is 49.
    EXPECT_EQ(table.count(), CommandTable::kMaxEntries);
    EXPECT_EQ(table.at(48)->name, "Command 48");
    // at returns null past the end and for a negative index.
    EXPECT_EQ(table.at(49), nullptr);
    EXPECT_EQ(table.at(-1), nullptr);
}

TEST(CommandTable, FieldsOfAParameter)
{
    CommandTable table;
    // Interval 0 and maximum 3600x for Delay, and kind Enum, minimum abc and maximum 2.5 for
    // Restart, exercise each field reader.
    table.parse(
        "UPS Shutdown,2,1,120,I,Delay,0,-5,3600x,,Restart,Enum,Restart,3,abc,2.5,Never|When "
        "Utility Returns");
    ASSERT_EQ(table.count(), 1);
    const CommandDefinition& d = *table.at(0);
    EXPECT_EQ(d.schedulable, 1);
    const CommandParameter& delay = d.parameters[0];
    EXPECT_EQ(delay.kind, CommandParameter::Integer);
    EXPECT_EQ(delay.interval, 1) << "an interval below 1 is stored as 1";
    EXPECT_EQ(delay.minimum, -5);
    EXPECT_EQ(delay.maximum, 3600) << "a bound is its leading number";
    EXPECT_TRUE(delay.choices.isEmpty());
    const CommandParameter& restart = d.parameters[1];
    EXPECT_EQ(restart.defaultValue, "Restart");
    EXPECT_EQ(restart.kind, CommandParameter::List) << "the kind's first letter counts";
    EXPECT_EQ(restart.interval, 3);
    EXPECT_EQ(restart.minimum, 0) << "a bound without a number reads 0";
    EXPECT_EQ(restart.maximum, 2.5);
    EXPECT_EQ(restart.choices, "Never|When Utility Returns");
    // Only two parameters were given, so slot 2 stays absent.
    EXPECT_FALSE(d.parameters[2].present());
}

TEST(CommandTable, LongNamesAreCutAndEveryReplyReplacesTheTable)
{
    CommandTable table;
    // A 300-character name is cut to kMaxNameLength, and Second with flag 0 still becomes the
    // second entry.
    table.parse(std::string(300, 'N') + ",0,1,Second,0,0,");
    ASSERT_EQ(table.count(), 2);
    EXPECT_EQ(table.at(0)->name.size(), CommandDefinition::kMaxNameLength);
    // schedulable lists the indexes of entries whose flag is 1, here only entry 0.
    EXPECT_EQ(table.schedulable(), QList<int>{0});
    // The new reply replaces both old entries rather than appending to them.
    table.parse("Only,0,2");
    ASSERT_EQ(table.count(), 1);
    EXPECT_TRUE(table.schedulable().isEmpty()) << "only a flag of 1 is schedulable";
}

TEST(CommandParameter, Kinds)
{
    EXPECT_EQ(CommandParameter::kindFromField("F"), CommandParameter::Real);
    EXPECT_EQ(CommandParameter::kindFromField("Date"), CommandParameter::Date);
    EXPECT_EQ(CommandParameter::kindFromField("S"), CommandParameter::Text);
    // Kind letters are matched by case: a lower-case i is Unknown, not Integer.
    EXPECT_EQ(CommandParameter::kindFromField("i"), CommandParameter::Unknown);
    EXPECT_EQ(CommandParameter::kindFromField(""), CommandParameter::Unknown);
}

} // namespace
