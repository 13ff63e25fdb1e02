// Named shared blocks between real processes.
#include "platform/shm/sharedblock.h"
#include "platform/shm/sharednamelock.h"
#include "wire/receivebuffer.h"
#include "wire/sharedblocktext.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using platform::SharedBlock;

namespace {

class SharedBlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("GW_SHM_PREFIX",
                QByteArray("gwtest-") + QByteArray::number(::getpid()) + '-' +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        // Removes this test's "Block" name before the prefix is cleared, so removal still targets
        // the prefixed name.
        SharedBlock::remove(QStringLiteral("Block"));
        qunsetenv("GW_SHM_PREFIX");
    }
};

TEST_F(SharedBlockTest, CreatedBlocksAreFoundByNameWithTheirSize)
{
    int error = -1;
    // Opening before any create must fail and report kNotFound through the out parameter, which
    // was preset to -1 so a silent no-write would show.
    EXPECT_EQ(SharedBlock::open(QStringLiteral("Block"), &error), nullptr);
    EXPECT_EQ(error, SharedBlock::kNotFound);

    const auto created = SharedBlock::create(QStringLiteral("Block"), 4096, &error);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(error, 0);
    // Only the last byte is checked for zero fill; the strcpy below then writes a short message at
    // the start.
    EXPECT_EQ(created->data()[4095], 0) << "a new block is zero-filled";
    std::strcpy(created->data(), "201,0,230||");

    const auto opened = SharedBlock::open(QStringLiteral("Block"), &error);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->size(), 4096u);
    EXPECT_STREQ(opened->data(), "201,0,230||");
    EXPECT_TRUE(SharedBlock::systemName(QStringLiteral("Block")).startsWith("/gwtest-"));

    // A second create replaces a block left behind; whoever has the old one mapped keeps it.
    const auto replaced = SharedBlock::create(QStringLiteral("Block"), 128, &error);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->data()[0], 0);
    // The earlier mapping still shows the first block's text even though the name now leads to the
    // 128-byte block.
    EXPECT_STREQ(opened->data(), "201,0,230||");
}

// The lock keeps another process out of the block for as long as it is held.
TEST_F(SharedBlockTest, TheLockHoldsAcrossProcesses)
{
    int error = 0;
    const auto block = SharedBlock::create(QStringLiteral("Block"), 64, &error);
    ASSERT_NE(block, nullptr);
    const auto tryLockElsewhere = [] {
        const pid_t child = ::fork();
        if (child == 0) {
            // The child uses raw shm_open and a non-blocking flock on the system name, so the lock
            // is observed from outside the SharedBlock API; exit status 0 means it got the lock,
            // which ends with the child.
            const int fd = ::shm_open(
                SharedBlock::systemName(QStringLiteral("Block")).toLocal8Bit().constData(), O_RDWR,
                0);
            const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            ::_exit(locked ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child killed by a signal counts as not having got the lock.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    {
        // The lock lives for this inner scope; after it closes, the same probe must succeed.
        const SharedBlock::Lock lock(*block);
        EXPECT_FALSE(tryLockElsewhere());
    }
    EXPECT_TRUE(tryLockElsewhere());
}

// Two writers appending at once while a reader takes: with the lock, every message
// arrives once and each writer's messages in order.
TEST_F(SharedBlockTest, ConcurrentWritersLoseNothing)
{
    constexpr int kPerWriter = 3000;
    int error = 0;
    // The block is small next to 6000 messages, so writers often find it full and must wait for
    // the reader to take.
    const auto block = SharedBlock::create(QStringLiteral("Block"), 512, &error);
    ASSERT_NE(block, nullptr);
    std::vector<pid_t> writers;
    for (int w = 0; w < 2; ++w) {
        const pid_t child = ::fork();
        if (child == 0) {
            int childError = 0;
            const auto mine = SharedBlock::open(QStringLiteral("Block"), &childError);
            // If the child cannot open the block the loop never runs and it exits 1, which the
            // parent reports as a failed writer.
            for (int i = 0; mine && i < kPerWriter;) {
                // The lock is taken per message and dropped at the end of each iteration, giving
                // the reader a turn between appends.
                const SharedBlock::Lock lock(*mine);
                // Messages look like "1,42": the writer number, a comma, then that writer's
                // running count.
                const std::string message = std::to_string(w) + ',' + std::to_string(i);
                if (wire::sharedblock::append(mine->data(), mine->size(), message) > 0)
                    ++i; // a full block is tried again
            }
            ::_exit(mine ? 0 : 1);
        }
        writers.push_back(child);
    }
    wire::ReceiveBuffer received;
    int next[2] = {0, 0};
    bool inOrder = true;
    // The deadline ends the loop after 60 seconds should a writer stop early, so the test fails
    // instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (next[0] + next[1] < 2 * kPerWriter && std::chrono::steady_clock::now() < deadline) {
        {
            const SharedBlock::Lock lock(*block);
            // Only the take happens under the lock; splitting the received text into messages runs
            // after it is released.
            received.append(wire::sharedblock::take(block->data(), block->size()));
        }
        received.cut([&](int writer, std::string_view rest) {
            // For "1,42" the writer is 1 and rest "42", which must equal next[1]; any other writer
            // number, a duplicate or a gap marks the order broken.
            if (writer < 0 || writer > 1 || wire::strictInt(rest) != next[writer])
                inOrder = false;
            else
                ++next[writer];
            return wire::Flow::Continue;
        });
    }
    // Writers are reaped only after all messages arrived, since a writer facing a full block can
    // finish only once the reader takes.
    for (const pid_t child : writers) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(next[0], kPerWriter);
    EXPECT_EQ(next[1], kPerWriter);
}

// One holder at a time; the holder's name goes with it, and the next one takes a new one.
TEST_F(SharedBlockTest, ANameLockHasOneHolder)
{
    int error = 0;
    auto held = platform::SharedNameLock::take(QStringLiteral("Lock"), &error);
    ASSERT_NE(held, nullptr);
    // A second take of the same name fails while the first holder lives, with the reason
    // EWOULDBLOCK.
    EXPECT_EQ(platform::SharedNameLock::take(QStringLiteral("Lock"), &error), nullptr);
    EXPECT_EQ(error, EWOULDBLOCK);
    held.reset();
    // Dropping the holder removes its name, checked with SharedBlock::open, so the next take
    // starts from a new object under that name.
    EXPECT_EQ(SharedBlock::open(QStringLiteral("Lock"), &error), nullptr) << "the name is gone";
    held = platform::SharedNameLock::take(QStringLiteral("Lock"), &error);
    EXPECT_NE(held, nullptr);
}

// A block removes its name only while the name is still its own.
TEST_F(SharedBlockTest, ABlockRemovesOnlyItsOwnName)
{
    int error = 0;
    const auto first = SharedBlock::create(QStringLiteral("Block"), 64, &error);
    ASSERT_NE(first, nullptr);
    const auto second = SharedBlock::create(QStringLiteral("Block"), 64, &error);
    ASSERT_NE(second, nullptr);
    // The second create replaced the name, so the first block's removeName leaves the second's
    // name in place; only the second's own removeName makes the name unresolvable.
    first->removeName();
    EXPECT_NE(SharedBlock::open(QStringLiteral("Block"), &error), nullptr);
    second->removeName();
    EXPECT_EQ(SharedBlock::open(QStringLiteral("Block"), &error), nullptr);
}

} // namespace
