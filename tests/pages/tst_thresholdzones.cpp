/*
 * Tests ThresholdZones on its own, without a dialog. fromReply accepts a reply only for the given
 * variable and turns its zone codes into a layout and up to four boundary texts. check walks the
 * boundaries in order and returns the first refusal text with its zero-based index. message writes
 * the zones back as a 221 message that fromReply reads to the same layout.
 */
#include "pages/thresholdzones.h"

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

using Bounds = std::array<QString, 4>;

struct ReplyCase {
    const char* name;
    const char* rest;
    int layout;
    // One text per boundary position, empty where the layout has fewer boundaries.
    Bounds boundaries;
};

class Reply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Reply, ZoneCodesChooseTheLayout)
{
    // 7 is the variable these zones belong to; the reply's first field must match it.
    const std::optional<ThresholdZones> zones = ThresholdZones::fromReply(GetParam().rest, 7);
    ASSERT_TRUE(zones);
    EXPECT_EQ(zones->layout, GetParam().layout);
    EXPECT_EQ(zones->boundaries, GetParam().boundaries);
}

// Codes 3,2,1 give layout 1 and 1,2,3 give layout 2. Five zones give layout 3 only with codes
// 1,2,3,2,1, and codes 1,2,3,1,1 fall back to layout 2 with two boundaries. Codes that fit no
// pattern, or a reply cut short, give layout 0 with no boundaries. A zone count of 99 reads as
// five and drops the extra pair, and a boundary keeps at most six characters, so 1234567890
// becomes 123456.
INSTANTIATE_TEST_SUITE_P(
    Messages, Reply,
    ::testing::Values(
        ReplyCase{"NormalOnly", "7,1,3", 0, {}},
        ReplyCase{"NormalWarningDanger", "7,3,3,50,2,80,1", 1, {"50", "80", "", ""}},
        ReplyCase{"DangerWarningNormal", "7,3,1,196,2,207,3", 2, {"196", "207", "", ""}},
        ReplyCase{"FiveZones", "7,5,1,10,2,20,3,30,2,40,1", 3, {"10", "20", "30", "40"}},
        ReplyCase{"FiveZonesOtherEnd", "7,5,1,10,2,20,3,30,1,40,1", 2, {"10", "20", "", ""}},
        ReplyCase{"UnknownCodes", "7,3,2,10,2,20,2", 0, {}},
        ReplyCase{"TooManyZonesReadAsFive",
                  "7,99,1,10,2,20,3,30,2,40,1,50,3",
                  3,
                  {"10", "20", "30", "40"}},
        ReplyCase{"CutShort", "7,3,3,50", 0, {}},
        ReplyCase{"LongBoundaryCut", "7,3,3,1234567890,2,80,1", 1, {"123456", "80", "", ""}}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST(ThresholdReply, OtherVariablesAreNotThisDialogs)
{
    // A reply for another variable or empty text gives no value, unlike a cut-short reply for the
    // right variable, which still gives layout 0.
    EXPECT_FALSE(ThresholdZones::fromReply("8,1,3", 7));
    EXPECT_FALSE(ThresholdZones::fromReply("", 7));
}

struct CheckCase {
    const char* name;
    int layout;
    Bounds boundaries;
    const char* refusal;
    // Zero-based index of the refused boundary, or -1 when all pass; the refusal text numbers
    // zones from 1.
    int boundary;
};

class Check : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Check, BoundariesRiseAsWholeNumbers)
{
    const ThresholdZones zones{GetParam().layout, GetParam().boundaries};
    const ThresholdZones::Refusal refusal = zones.check();
    EXPECT_EQ(refusal.text, GetParam().refusal);
    EXPECT_EQ(refusal.boundary, GetParam().boundary);
}

// Boundaries compare as whole numbers, so 10.5 and 10.9 are refused as equal. Text that is not a
// number, such as 5,1, is reported as missing. Negative values pass, as -5 then 0 in the five-zone
// case.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, Check,
    ::testing::Values(
        CheckCase{"NormalOnlyNeedsNone", 0, {}, "", -1},
        CheckCase{"Rising", 1, {"50", "80", "", ""}, "", -1},
        CheckCase{
            "FirstMissing", 2, {"", "80", "", ""}, "Please enter a value for threshold zone 1", 0},
        CheckCase{
            "SecondMissing", 1, {"50", "", "", ""}, "Please enter a value for threshold zone 2", 1},
        CheckCase{"FractionsReadAsEqual",
                  1,
                  {"10.5", "10.9", "", ""},
                  "The value for zone 2 must be greater than the value for zone 1",
                  1},
        CheckCase{"Falling",
                  2,
                  {"80", "50", "", ""},
                  "The value for zone 2 must be greater than the value for zone 1",
                  1},
        CheckCase{"FiveZonesRising", 3, {"-5", "0", "30", "40"}, "", -1},
        CheckCase{"FiveZonesThirdMissing",
                  3,
                  {"10", "20", "", "40"},
                  "Please enter a value for threshold zone 3",
                  2},
        CheckCase{"FiveZonesFourthLow",
                  3,
                  {"10", "20", "30", "30"},
                  "The value for zone 4 must be greater than the value for zone 3",
                  3},
        CheckCase{"CommaRefused",
                  1,
                  {"5,1", "80", "", ""},
                  "Please enter a value for threshold zone 1",
                  0}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

struct MessageCase {
    const char* name;
    int layout;
    Bounds boundaries;
    const char* message;
};

class Message : public ::testing::TestWithParam<MessageCase> {};

TEST_P(Message, AllElevenFieldsAreWritten)
{
    const ThresholdZones zones{GetParam().layout, GetParam().boundaries};
    EXPECT_EQ(zones.message(7), GetParam().message);
    // What is sent reads back as what was edited.
    const std::optional<ThresholdZones> back =
        ThresholdZones::fromReply(std::string_view(zones.message(7)).substr(4), 7);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->layout, GetParam().layout);
}

// Three-zone layouts write the unused fourth and fifth pairs as an empty boundary with code 0,
// while normal only leaves every field after its one code empty.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Message,
    ::testing::Values(
        MessageCase{"NormalOnly", 0, {}, "221,7,1,3,,,,,,,,"},
        MessageCase{"NormalWarningDanger", 1, {"50", "80", "", ""}, "221,7,3,3,50,2,80,1,,0,,0"},
        MessageCase{"DangerWarningNormal", 2, {"5", "10", "", ""}, "221,7,3,1,5,2,10,3,,0,,0"},
        MessageCase{"FiveZones", 3, {"10", "20", "30", "40"}, "221,7,5,1,10,2,20,3,30,2,40,1"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

} // namespace
