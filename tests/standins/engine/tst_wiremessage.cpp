#include "standins/engine/wiremessage.h"

#include <gtest/gtest.h>

using gwserver::CWireCutter;
using gwserver::CWireFields;
using gwserver::parseWireMessage;

namespace {

QList<QByteArray> drain(CWireCutter& cutter)
{
    QList<QByteArray> out;
    while (auto m = cutter.next())
        out.append(*m);
    return out;
}

struct CutCase {
    const char* name;
    QList<QByteArray> chunks;
    QList<QByteArray> expected;
    qsizetype leftOver;
};

class WireCutterTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(WireCutterTest, CutsMessagesAcrossReceives)
{
    const CutCase& c = GetParam();
    CWireCutter cutter;
    QList<QByteArray> got;
    for (const QByteArray& chunk : c.chunks) {
        cutter.append(chunk);
        got += drain(cutter);
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(cutter.buffered(), c.leftOver);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WireCutterTest,
    ::testing::Values(CutCase{"TwoInOneReceive", {"100,11,0||190||"}, {"100,11,0", "190"}, 0},
                      CutCase{"SplitMessage", {"20", "0||"}, {"200"}, 0},
                      CutCase{"TerminatorSplitBetweenReceives", {"300|", "|301"}, {"300"}, 3},
                      CutCase{"EmptyMessagesSkipped", {"||||205||"}, {"205"}, 0},
                      CutCase{"NoTerminatorKept", {"104,abc"}, {}, 7},
                      CutCase{"SingleBarIsText", {"650,0,a|b,c||"}, {"650,0,a|b,c"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WireCutterBound, RunawayMessageIsDroppedAndTheNextOneStillArrives)
{
    CWireCutter cutter(1024);
    const QByteArray garbage(4000, 'x');
    for (int i = 0; i < 50; ++i) {
        cutter.append(garbage);
        EXPECT_TRUE(drain(cutter).isEmpty());
        EXPECT_LE(cutter.buffered(), 1024 + 4000);
    }
    EXPECT_TRUE(cutter.discarding());
    // The tail of the runaway message ends at its terminator; the next one is whole.
    cutter.append("tail||200||");
    EXPECT_EQ(drain(cutter), QList<QByteArray>{"200"});
    EXPECT_EQ(cutter.overflows(), 1);
    EXPECT_FALSE(cutter.discarding());
}

TEST(WireCutterBound, TerminatorHalfAtTheOverflowPointIsKept)
{
    CWireCutter cutter(8);
    cutter.append("0123456789|");
    EXPECT_TRUE(drain(cutter).isEmpty());
    cutter.append("|190||");
    EXPECT_EQ(drain(cutter), QList<QByteArray>{"190"});
}

TEST(WireCutterBound, OverlongMessageWithTerminatorInOneReceiveIsDropped)
{
    CWireCutter cutter(16);
    cutter.append(QByteArray(100, '7') + "||300||");
    EXPECT_EQ(drain(cutter), QList<QByteArray>{"300"});
}

struct CodeCase {
    const char* name;
    QByteArray text;
    bool valid;
    int code;
    QByteArray rest;
};

class WireCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(WireCodeTest, ParsesCodeAndRest)
{
    const CodeCase& c = GetParam();
    const auto m = parseWireMessage(c.text);
    EXPECT_EQ(m.codeValid, c.valid);
    if (c.valid) {
        EXPECT_EQ(m.code, c.code);
    }
    EXPECT_EQ(m.rest, c.rest);
}

INSTANTIATE_TEST_SUITE_P(Cases, WireCodeTest,
                         ::testing::Values(CodeCase{"CodeAlone", "107", true, 107, ""},
                                           CodeCase{"CodeAndRest", "202,5", true, 202, "5"},
                                           CodeCase{"EmptyRest", "650,", true, 650, ""},
                                           CodeCase{"NotANumber", "abc,1", false, 0, "1"},
                                           CodeCase{"DigitsThenLetters", "20x", false, 0, ""},
                                           CodeCase{"HugeNumber", "99999999999999999999,1", false,
                                                    0, "1"},
                                           CodeCase{"Negative", "-5", false, 0, ""},
                                           CodeCase{"EmptyCode", ",5", false, 0, "5"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WireFields, IntegersAreStrictAndBounded)
{
    const CWireFields f("5,-3, 7 ,2147483647,2147483648,12ab,,1e3");
    EXPECT_EQ(f.integer(0), 5);
    EXPECT_EQ(f.integer(1), -3);
    EXPECT_EQ(f.integer(2), 7);
    EXPECT_EQ(f.integer(3), 2147483647);
    EXPECT_FALSE(f.integer(4).has_value());
    EXPECT_FALSE(f.integer(5).has_value());
    EXPECT_FALSE(f.integer(6).has_value());
    EXPECT_FALSE(f.integer(7).has_value());
    EXPECT_FALSE(f.integer(8).has_value()); // past the end
    EXPECT_EQ(f.remainder(5), QByteArray("12ab,,1e3"));
}

TEST(WireFields, RealsRejectNonFiniteAndGarbage)
{
    const CWireFields f("50.5,nan,inf,x,-2");
    EXPECT_DOUBLE_EQ(*f.real(0), 50.5);
    EXPECT_FALSE(f.real(1).has_value());
    EXPECT_FALSE(f.real(2).has_value());
    EXPECT_FALSE(f.real(3).has_value());
    EXPECT_DOUBLE_EQ(*f.real(4), -2);
}

} // namespace
