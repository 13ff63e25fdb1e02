/*
 * Checks how wire messages are read: parseWireMessage takes the text before the comma as a code,
 * valid only when it is plain non-negative digits that fit, and keeps what follows as the rest.
 * CWireFields reads comma-separated fields by index as bounded integers or finite reals, giving no
 * value on failure, and hands back the raw text from a field on.
 */
#include "standins/engine/wiremessage.h"

#include <gtest/gtest.h>

using gwserver::CWireFields;
using gwserver::parseWireMessage;

namespace {

// One parse case. The name becomes the test's name, and code is compared only when valid is true.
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
    // A refused code's value is not pinned down, so it is not compared.
    if (c.valid) {
        EXPECT_EQ(m.code, c.code);
    }
    EXPECT_EQ(m.rest, c.rest);
}

// Even when the code is refused, the rest after the comma is still kept, as in "abc,1" and ",5".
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

// Spaces around a field are allowed (" 7 " gives 7). 2147483648 is one past the largest int and is
// refused. Trailing letters, an empty field and exponent form are refused. Index 8 lies past the
// eight fields.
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
    // remainder gives the untouched text from field 5 on, commas included.
    EXPECT_EQ(f.remainder(5), QByteArray("12ab,,1e3"));
}

// nan and inf are refused even though they are valid floating-point spellings.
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
