/*
 * Checks the engine wire protocol from the character level up: lenient and strict number reading,
 * splitting a message into its code and comma-separated fields, framing with the "||" terminator,
 * and ReceiveBuffer, which gathers received chunks and passes each complete message to a handler.
 * Most buffer tests go through feed and compare what the handler saw, and what stays pending, with
 * the expected values; the later ones cover nested handlers, stopping, replacement and the size
 * limit.
 */
#include "platform/system/decimal.h"
#include "wire/fieldreader.h"
#include "wire/receivebuffer.h"
#include "wire/wiremessage.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

using wire::Flow;
using wire::ReceiveBuffer;

namespace {

using Cut = std::pair<int, std::string>;
using Cuts = std::vector<Cut>;

// Feeds each chunk as one receive and collects what the handler saw.
Cuts feed(ReceiveBuffer& buffer, const std::vector<std::string>& chunks)
{
    Cuts seen;
    for (const std::string& chunk : chunks) {
        buffer.append(chunk);
        // Cutting after every append means a message split over chunks is delivered only once its
        // terminator has arrived.
        buffer.cut([&](int code, std::string_view rest) {
            seen.emplace_back(code, std::string(rest));
            return Flow::Continue;
        });
    }
    return seen;
}

TEST(WireMessage, LeadingIntFollowsDigitsAsFarAsTheyGo)
{
    // leadingInt skips leading whitespace, takes one sign placed right before the digits and stops
    // at the first non-digit; no digits give 0, and values beyond the int range saturate, so
    // 99999999999 gives INT_MAX.
    const std::pair<std::string_view, int> cases[] = {
        {"", 0},
        {"abc", 0},
        {" 42x", 42},
        {"\t\n 12", 12},
        {"-7", -7},
        {"+5", 5},
        {"- 5", 0},
        {"0012", 12},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(platform::leadingInt(text), value) << '"' << text << '"';
}

TEST(WireMessage, DecodeSplitsAtTheFirstComma)
{
    // The code is read from the text before the first comma by the same lenient rule, so "abc,1"
    // gives code 0; without a comma the rest is empty, and the rest keeps later commas and empty
    // fields.
    const std::tuple<std::string_view, int, std::string_view> cases[] = {
        {"101,11,0", 101, "11,0"}, {"650", 650, ""}, {"abc,1", 0, "1"},         {"190,", 190, ""},
        {" 7,a,b", 7, "a,b"},      {",x", 0, "x"},   {"221,5,,,", 221, "5,,,"},
    };
    for (const auto& [text, code, rest] : cases) {
        const wire::Message m = wire::decode(text);
        EXPECT_EQ(m.code, code) << text;
        EXPECT_EQ(m.rest, rest) << text;
    }
}

TEST(WireMessage, FrameAppendsTheTerminator)
{
    EXPECT_EQ(wire::frame("202,5"), QByteArray("202,5||"));
    EXPECT_EQ(wire::frame(""), QByteArray("||"));
}

TEST(FieldReader, EmptyFieldsCountAndATrailingCommaEndsTheRest)
{
    wire::FieldReader empty("");
    EXPECT_TRUE(empty.atEnd());
    EXPECT_EQ(empty.field(wire::FieldReader::LastMayEnd), std::nullopt);

    // A trailing comma ends the text: after "12," the reader is at its end and no further field
    // appears.
    wire::FieldReader f("a,,12,");
    EXPECT_EQ(f.field(), "a");
    EXPECT_EQ(f.remainder(), ",12,");
    EXPECT_EQ(f.field(), "");
    EXPECT_EQ(f.number(), 12);
    EXPECT_TRUE(f.atEnd());
    EXPECT_EQ(f.field(wire::FieldReader::LastMayEnd), std::nullopt);
}

TEST(FieldReader, TheLastFieldIsTakenOnlyWhereItMayEndTheMessage)
{
    wire::FieldReader f("7,tail");
    EXPECT_EQ(f.number(), 7);
    EXPECT_EQ(f.field(), std::nullopt); // no "," follows: missing, and nothing is taken
    EXPECT_EQ(f.remainder(), "tail");
    // LastMayEnd accepts a field that runs to the end of the text; after it the reader is at its
    // end, so a further number is missing.
    EXPECT_EQ(f.field(wire::FieldReader::LastMayEnd), "tail");
    EXPECT_TRUE(f.atEnd());
    EXPECT_EQ(f.number(wire::FieldReader::LastMayEnd), std::nullopt);
}

TEST(Fields, IndexedFieldsFollowTheReadersRule)
{
    // Spaces around an integer are trimmed (" 12 " gives 12), empty or non-numeric fields read as
    // missing, remainder(5) returns the text from field 5 on with its commas, and an index past
    // the end gives empty text.
    const wire::Fields f("5, 12 ,x,,2.5,tail,with,commas");
    EXPECT_EQ(f.count(), 8u);
    EXPECT_EQ(f.integer(0), 5);
    EXPECT_EQ(f.integer(1), 12);
    EXPECT_EQ(f.integer(2), std::nullopt);
    EXPECT_EQ(f.integer(3), std::nullopt);
    EXPECT_EQ(f.real(4), 2.5);
    EXPECT_EQ(f.remainder(5), "tail,with,commas");
    EXPECT_EQ(f.at(99), "");
    EXPECT_EQ(f.remainder(99), "");
    // A trailing comma does not add an empty field.
    EXPECT_EQ(wire::Fields("a,").count(), 1u);
}

TEST(StrictNumbers, OnlyPlainNumbersPass)
{
    // strictInt allows surrounding spaces and one sign but nothing else, and refuses 2147483648
    // where leadingInt would saturate.
    const std::pair<std::string_view, std::optional<int>> ints[] = {{"42", 42},
                                                                    {" -7 ", -7},
                                                                    {"+5", 5},
                                                                    {"", std::nullopt},
                                                                    {"4x", std::nullopt},
                                                                    {"++5", std::nullopt},
                                                                    {"- 5", std::nullopt},
                                                                    {"2147483647", 2147483647},
                                                                    {"2147483648", std::nullopt}};
    for (const auto& [text, value] : ints)
        EXPECT_EQ(wire::strictInt(text), value) << '"' << text << '"';
    // strictReal accepts only finite decimal numbers: infinity, NaN, an overflowing exponent, hex
    // notation and trailing text are refused.
    const std::pair<std::string_view, std::optional<double>> reals[] = {
        {"230.5", 230.5},         {"-1e2", -100.0},        {"inf", std::nullopt},
        {"nan", std::nullopt},    {"1e999", std::nullopt}, {"0x10", std::nullopt},
        {"1.5abc", std::nullopt}, {"", std::nullopt}};
    for (const auto& [text, value] : reals)
        EXPECT_EQ(wire::strictReal(text), value) << '"' << text << '"';
}

struct CutCase {
    const char* name;
    std::vector<std::string> chunks;
    Cuts expected;
    std::string pending;
};

class Cutting : public ::testing::TestWithParam<CutCase> {};

TEST_P(Cutting, YieldsMessagesInOrder)
{
    const CutCase& c = GetParam();
    ReceiveBuffer buffer;
    EXPECT_EQ(feed(buffer, c.chunks), c.expected);
    EXPECT_EQ(buffer.pending(), c.pending);
}

// Empty messages between terminators are skipped, a single bar inside a message is ordinary text,
// and a third bar starts a message "|201" whose code reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Streams, Cutting,
    ::testing::Values(
        CutCase{"TwoMessagesInOneReceive", {"101,11,0||190||"}, {{101, "11,0"}, {190, ""}}, ""},
        CutCase{"SplitOverTwoReceives", {"10", "1,11,0||"}, {{101, "11,0"}}, ""},
        CutCase{"TerminatorSplitOverReceives", {"190|", "|201,1||"}, {{190, ""}, {201, "1"}}, ""},
        CutCase{"TwoTerminatorsInARow", {"||||"}, {}, ""},
        CutCase{"TerminatorAtTheStart", {"||190||"}, {{190, ""}}, ""},
        CutCase{"EmptyMessageBetweenMessages", {"190||||300||"}, {{190, ""}, {300, ""}}, ""},
        CutCase{"NonNumericCode", {"abc,1||"}, {{0, "1"}}, ""},
        CutCase{"MessageWithoutComma", {"650||"}, {{650, ""}}, ""},
        CutCase{"EmptyFields", {"221,5,,,||"}, {{221, "5,,,"}}, ""},
        CutCase{"ThreeBarsEndAtTheFirstTwo", {"190|||201||"}, {{190, ""}, {0, ""}}, ""},
        CutCase{"SingleBarInsideAMessage", {"204,0,Mode,2,a|b|c||"}, {{204, "0,Mode,2,a|b|c"}}, ""},
        CutCase{"IncompleteMessageWaits", {"201,1,2"}, {}, "201,1,2"},
        CutCase{"IncompleteAfterWhole", {"190||201,", "1,2|"}, {{190, ""}}, "201,1,2|"},
        CutCase{"NothingReceived", {""}, {}, ""}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// One stream of engine traffic, split into two receives at every position, and fed
// one character per receive: the cuts never change.
TEST(CuttingSplits, EverySplitPositionGivesTheSameMessages)
{
    // Seven messages sit among empty ones made by doubled terminators.
    const std::string stream = "101,11,0,0,6||190||||201,0,230.5,0,1,50,0||650||abc,1||||"
                               "204,0,Mode,2,x|y,1,0||301,0,0,-1,NA||";
    ReceiveBuffer whole;
    const Cuts expected = feed(whole, {stream});
    ASSERT_EQ(expected.size(), 7u);
    // Every split position, both ends included, must give the same messages and leave the buffer
    // empty.
    for (size_t at = 0; at <= stream.size(); ++at) {
        ReceiveBuffer buffer;
        EXPECT_EQ(feed(buffer, {stream.substr(0, at), stream.substr(at)}), expected)
            << "split at " << at;
        EXPECT_EQ(buffer.size(), 0u);
    }
    // One byte per receive also splits every terminator.
    std::vector<std::string> bytes;
    for (char c : stream)
        bytes.emplace_back(1, c);
    ReceiveBuffer buffer;
    EXPECT_EQ(feed(buffer, bytes), expected);
}

// A handler that runs a nested loop receives more data (so much that the buffer has
// to grow) and cuts it; its own message must stay intact and nothing is handled twice.
TEST(CuttingNested, HandlerThatReceivesMoreSeesAConsistentBuffer)
{
    ReceiveBuffer buffer;
    std::vector<int> order;
    std::string outerRestAfterNesting;
    // 300 KiB forces the buffer to grow while the outer handler still holds the view of message 1.
    const std::string big(300 * 1024, 'v');
    std::function<Flow(int, std::string_view)> handler = [&](int code, std::string_view rest) {
        order.push_back(code);
        if (code == 1) {
            buffer.append("3,c||4," + big + "||5");
            // The nested cut works on the same buffer: it delivers 2, 3 and 4 without repeating 1
            // and leaves "5" pending.
            buffer.cut(handler);
            outerRestAfterNesting = std::string(rest);
        }
        return Flow::Continue;
    };
    buffer.append("1,a||2,b||");
    buffer.cut(handler);
    // The outer rest is copied only after the nested cut, so this checks that the view still reads
    // "a" after the buffer grew.
    EXPECT_EQ(outerRestAfterNesting, "a");
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(buffer.pending(), "5");
    buffer.append(",x||");
    buffer.cut(handler);
    EXPECT_EQ(order.back(), 5);
}

TEST(CuttingStop, StoppedBatchIsHandledWithTheNextReceive)
{
    ReceiveBuffer buffer;
    Cuts seen;
    auto handler = [&](int code, std::string_view rest) {
        seen.emplace_back(code, std::string(rest));
        // Stop ends the cut at once; the rest of the batch stays pending and is handled by the
        // next cut together with the new data.
        return code == 102 ? Flow::Stop : Flow::Continue;
    };
    buffer.append("102,100||201,0,1,0||");
    EXPECT_EQ(buffer.cut(handler), Flow::Stop);
    EXPECT_EQ(seen, (Cuts{{102, "100"}}));
    EXPECT_EQ(buffer.pending(), "201,0,1,0||");
    buffer.append("190||");
    EXPECT_EQ(buffer.cut(handler), Flow::Continue);
    EXPECT_EQ(seen, (Cuts{{102, "100"}, {201, "0,1,0"}, {190, ""}}));
}

TEST(CuttingReplace, TextOfAnIncompleteMessageIsDroppedByTheNextBlock)
{
    ReceiveBuffer buffer;
    EXPECT_EQ(feed(buffer, {"190||201,0,"}), (Cuts{{190, ""}}));
    // replace discards the pending "201,0," fragment, so only the new block's message is cut.
    buffer.replace("301,0,0,-1,NA||");
    Cuts seen;
    buffer.cut([&](int code, std::string_view rest) {
        seen.emplace_back(code, std::string(rest));
        return Flow::Continue;
    });
    EXPECT_EQ(seen, (Cuts{{301, "0,0,-1,NA"}}));
}

class CuttingBound : public ::testing::Test {
protected:
    static constexpr size_t kLimit = 64;
    ReceiveBuffer buffer{kLimit};
};

TEST_F(CuttingBound, MessagesUpToTheLimitPass)
{
    // The longest accepted message is exactly kLimit bytes; one byte more is an overflow, counted
    // once and dropped, while the message after it still arrives.
    const std::string longest = "1," + std::string(kLimit - 2, 'x');
    const std::string tooLong = longest + "y";
    // The first "|" of the terminator arrives alone, right at the limit.
    const Cuts seen = feed(buffer, {longest + "|", "|" + tooLong + "||190||"});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].second.size(), kLimit - 2);
    EXPECT_EQ(seen[1], (Cut{190, ""}));
    EXPECT_EQ(buffer.overflowCount(), 1u);
}

TEST_F(CuttingBound, PeerSendingMoreThanTheLimitLosesThatMessageOnly)
{
    std::vector<std::string> chunks{"201,1,5,0||201,2,"};
    for (int i = 0; i < 100; ++i)
        chunks.emplace_back(10, 'x');
    chunks.emplace_back("tail||190||");
    size_t largest = 0;
    Cuts seen;
    for (const std::string& chunk : chunks) {
        buffer.append(chunk);
        largest = std::max(largest, buffer.size());
        buffer.cut([&](int code, std::string_view rest) {
            seen.emplace_back(code, std::string(rest));
            return Flow::Continue;
        });
        // After each cut the buffer holds at most kLimit + 1 bytes even while the 1000-byte
        // message streams in, and between append and cut no more than one 10-byte chunk beyond the
        // limit.
        EXPECT_LE(buffer.size(), kLimit + 1);
    }
    EXPECT_LE(largest, kLimit + 10);
    // Only the overlong second 201 message is lost; the messages before and after it arrive.
    EXPECT_EQ(seen, (Cuts{{201, "1,5,0"}, {190, ""}}));
    EXPECT_EQ(buffer.overflowCount(), 1u);
    EXPECT_EQ(buffer.size(), 0u);
}

TEST_F(CuttingBound, TerminatorSplitRightAfterAnOverflowResynchronises)
{
    // After kLimit + 5 overflowing bytes, a terminator split across receives still ends the
    // dropped message, so 300 arrives.
    const Cuts seen = feed(buffer, {std::string(kLimit + 5, 'x') + "|", "|300||"});
    EXPECT_EQ(seen, (Cuts{{300, ""}}));
}

TEST(CuttingDefaults, BufferHasTheDocumentedLimit)
{
    // The default limit is 1 MiB.
    EXPECT_EQ(ReceiveBuffer().limit(), size_t(1) << 20);
}

} // namespace
