// The text of a shared block: appending behind what waits, and taking it all.
#include "wire/sharedblocktext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sb = wire::sharedblock;

namespace {

// One append case: the block's starting text, its size, the message, the expected return and the
// text the block holds afterwards.
struct AppendCase {
    const char* name;
    std::string before; // the block's bytes; the rest is zero
    size_t size;
    const char* message;
    int result;
    std::string after; // the text up to the first zero
};

class SharedBlockAppend : public ::testing::TestWithParam<AppendCase> {};

TEST_P(SharedBlockAppend, WritesWholeMessagesOnly)
{
    const AppendCase& c = GetParam();
    std::vector<char> block(c.size, 0);
    std::copy(c.before.begin(), c.before.end(), block.begin());
    // The terminator and a closing zero must both fit: "190||" plus "300||" is 10 bytes and the
    // zero makes 11, so size 11 returns 5 while size 10 returns -1 and leaves the block as it was.
    EXPECT_EQ(sb::append(block.data(), block.size(), c.message), c.result);
    EXPECT_EQ(std::string(block.begin(), std::find(block.begin(), block.end(), '\0')), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedBlockAppend,
    ::testing::Values(AppendCase{"Empty", "", 16, "300", 5, "300||"},
                      AppendCase{"BehindWaitingText", "190||", 16, "300", 5, "190||300||"},
                      AppendCase{"ExactlyFits", "190||", 11, "300", 5, "190||300||"},
                      AppendCase{"OneByteTooLong", "190||", 10, "300", -1, "190||"},
                      AppendCase{"BlockWithoutZero", "0123456789", 10, "1", -1, "0123456789"},
                      AppendCase{"NoRoomAtAll", "", 0, "1", -1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SharedBlockTake, TakesEverythingOnceAndNeverReadsPastTheEnd)
{
    std::vector<char> block(32, 0);
    // 13 message bytes plus "||" make 15.
    ASSERT_EQ(sb::append(block.data(), block.size(), "301,0,0,-1,NA"), 15);
    EXPECT_EQ(sb::take(block.data(), block.size()), "301,0,0,-1,NA||");
    // take empties the block, so a second take returns nothing.
    EXPECT_EQ(sb::take(block.data(), block.size()), "") << "taken text is gone";

    const std::string full(8, 'x'); // no zero anywhere
    std::vector<char> unterminated(full.begin(), full.end());
    // Without any zero, take stops at the block's size; a null block of size 0 gives empty text.
    EXPECT_EQ(sb::take(unterminated.data(), unterminated.size()), full);
    EXPECT_EQ(sb::take(nullptr, 0), "");
}

} // namespace
