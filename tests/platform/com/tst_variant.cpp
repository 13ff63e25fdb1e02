/*
 * Tests Variant type conversion against a table and the Guid text and byte forms. Each conversion
 * row gives the input, the target type, the expected HRESULT and, on success, the expected value.
 * The Guid tests parse text, format it in upper case, store the first three fields low byte first
 * and reject malformed text.
 */
#include "platform/com/guid.h"
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using com::Variant;
using com::VarType;

namespace {

struct Conversion {
    const char* name;
    Variant in;
    VarType to;
    com::HRESULT hr;
    Variant out;
};

class VariantConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(VariantConversion, ConvertsAsAutomationDoes)
{
    const Conversion& c = GetParam();
    Variant out;
    // The HRESULT is always checked; the converted value only on S_OK.
    EXPECT_EQ(c.in.changeType(c.to, out), c.hr);
    if (c.hr == com::S_OK) {
        EXPECT_EQ(out, c.out);
    }
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Text starting &H is hex and its bits go into the signed target, so &HFFFF becomes -1 as a short
// while &H10000 overflows it. Halves round to even: 2.5 to 2, 3.5 to 4, -2.5 to -2. Empty text,
// trailing characters, nan and inf are type mismatches, while 1e999 overflows. NaN overflows an
// integer but mismatches Bool, true becomes -1, and an empty variant gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, VariantConversion,
    ::testing::Values(
        Conversion{"text_to_double", Variant("  12.5 "), VarType::R8, com::S_OK, Variant(12.5)},
        Conversion{"signed_exponent", Variant("-1.5e2"), VarType::R8, com::S_OK, Variant(-150.0)},
        Conversion{"hex_to_long", Variant("&H80000010"), VarType::I4, com::S_OK,
                   Variant(std::int32_t(0x80000010u))},
        Conversion{"hex_to_short", Variant("&HFFFF"), VarType::I2, com::S_OK,
                   Variant(std::int16_t(-1))},
        Conversion{
            "hex_too_long_for_short", Variant("&H10000"), VarType::I2, com::DISP_E_OVERFLOW, {}},
        Conversion{"hex_not_hex", Variant("&HXYZ"), VarType::I4, com::DISP_E_TYPEMISMATCH, {}},
        Conversion{
            "empty_text_is_no_number", Variant(""), VarType::R8, com::DISP_E_TYPEMISMATCH, {}},
        Conversion{
            "words_are_no_number", Variant("ten"), VarType::I2, com::DISP_E_TYPEMISMATCH, {}},
        Conversion{"trailing_garbage", Variant("12abc"), VarType::R8, com::DISP_E_TYPEMISMATCH, {}},
        Conversion{"nan_text", Variant("nan"), VarType::R8, com::DISP_E_TYPEMISMATCH, {}},
        Conversion{"inf_text", Variant("inf"), VarType::R8, com::DISP_E_TYPEMISMATCH, {}},
        Conversion{"huge_text", Variant("1e999"), VarType::R8, com::DISP_E_OVERFLOW, {}},
        Conversion{"short_overflow", Variant("40000"), VarType::I2, com::DISP_E_OVERFLOW, {}},
        Conversion{"half_to_even_down", Variant(2.5), VarType::I2, com::S_OK,
                   Variant(std::int16_t(2))},
        Conversion{"half_to_even_up", Variant(3.5), VarType::I4, com::S_OK,
                   Variant(std::int32_t(4))},
        Conversion{"text_rounds_too", Variant("-2.5"), VarType::I2, com::S_OK,
                   Variant(std::int16_t(-2))},
        Conversion{"infinity_to_long", Variant(kInf), VarType::I4, com::DISP_E_OVERFLOW, {}},
        Conversion{"nan_to_short", Variant(kNaN), VarType::I2, com::DISP_E_OVERFLOW, {}},
        Conversion{"nan_to_bool", Variant(kNaN), VarType::Bool, com::DISP_E_TYPEMISMATCH, {}},
        Conversion{"true_text", Variant("true"), VarType::Bool, com::S_OK, Variant(true)},
        Conversion{"numeric_text_to_bool", Variant("0"), VarType::Bool, com::S_OK, Variant(false)},
        Conversion{"true_is_minus_one", Variant(true), VarType::I2, com::S_OK,
                   Variant(std::int16_t(-1))},
        Conversion{"bool_text", Variant(false), VarType::Str, com::S_OK, Variant("False")},
        Conversion{"double_text", Variant(0.1), VarType::Str, com::S_OK, Variant("0.1")},
        Conversion{"large_double_text", Variant(1e20), VarType::Str, com::S_OK, Variant("1E+20")},
        Conversion{"empty_to_number", Variant(), VarType::I4, com::S_OK, Variant(std::int32_t(0))},
        Conversion{"object_to_text",
                   Variant(com::ComPtr<com::IUnknown>()),
                   VarType::Str,
                   com::DISP_E_TYPEMISMATCH,
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Guid, ParsesFormatsAndStoresLittleEndian)
{
    const auto g = com::Guid::parse("{6d2f4a80-3b17-11d4-8c55-00a0c91e7b30}");
    ASSERT_TRUE(g);
    // Lower-case input comes back in upper case.
    EXPECT_EQ(g->toString(), "{6D2F4A80-3B17-11D4-8C55-00A0C91E7B30}");
    const auto bytes = g->toBytes();
    // The first field 6D2F4A80 is stored low byte first, so byte 0 is 0x80 and byte 3 is 0x6D;
    // byte 4 is 0x17, the low byte of 3B17; bytes from 8 on follow the text order, starting with
    // 0x8C.
    EXPECT_EQ(bytes[0], 0x80);
    EXPECT_EQ(bytes[3], 0x6D);
    EXPECT_EQ(bytes[4], 0x17);
    EXPECT_EQ(bytes[8], 0x8C);
    EXPECT_EQ(com::Guid::fromBytes(bytes.data()), *g);
}

TEST(Guid, RefusesMalformedText)
{
    // Refused in turn: empty text, missing braces, one digit short, a non-hex digit and a wrong
    // separator.
    for (const char* text :
         {"", "6D2F4A80-3B17-11D4-8C55-00A0C91E7B30", "{6D2F4A80-3B17-11D4-8C55-00A0C91E7B3}",
          "{6D2F4A80-3B17-11D4-8C55-00A0C91E7B3G}", "{6D2F4A80+3B17-11D4-8C55-00A0C91E7B30}"})
        EXPECT_FALSE(com::Guid::parse(text)) << text;
}

} // namespace
