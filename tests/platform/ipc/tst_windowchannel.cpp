// The window channel against senders that connect and say nothing, or too many at once.
#include "platform/ipc/windowchannel.h"

#include "tests/support/waitfor.h"

#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using gwtest::waitFor;
using platform::WindowChannel;
using platform::WindowMessage;

namespace {

class WindowChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("GW_IPC_DIR", dir.path().toLocal8Bit());
        ASSERT_TRUE(channel.open(kTitle));
    }
    void TearDown() override { qunsetenv("GW_IPC_DIR"); }

    // Sends from a thread of its own, as another process would, while this thread
    // serves the channel; the handler's result, or -1 when nothing came back.
    qint64 sendFromElsewhere()
    {
        std::atomic<qint64> result = -2;
        std::thread sender([&] {
            WindowMessage message;
            message.message = platform::kWmCommand;
            message.wParam = 7;
            result = platform::sendWindowMessage(kTitle, message, 5000).value_or(-1);
        });
        waitFor([&] { return result != -2; });
        sender.join();
        return result;
    }

    std::vector<std::unique_ptr<QLocalSocket>> connectIdle(int count)
    {
        std::vector<std::unique_ptr<QLocalSocket>> peers;
        for (int i = 0; i < count; ++i) {
            peers.push_back(std::make_unique<QLocalSocket>());
            peers.back()->connectToServer(dir.filePath(kTitle + ".window"));
        }
        return peers;
    }
    static int connectedCount(const std::vector<std::unique_ptr<QLocalSocket>>& peers)
    {
        int n = 0;
        for (const auto& p : peers)
            n += p->state() == QLocalSocket::ConnectedState;
        return n;
    }

    const QString kTitle = QStringLiteral("Channel Test");
    QTemporaryDir dir;
    WindowChannel channel{[](const WindowMessage& m) { return qint64(m.wParam * 6); }};
};

TEST_F(WindowChannelTest, SilentAndSurplusSendersAreClosed)
{
    channel.setIdleTimeout(300);
    auto peers = connectIdle(3 * WindowChannel::kMaxPeers);
    ASSERT_TRUE(waitFor([&] { return connectedCount(peers) <= WindowChannel::kMaxPeers; }));
    EXPECT_LE(channel.peerCount(), WindowChannel::kMaxPeers);
    EXPECT_TRUE(waitFor([&] { return connectedCount(peers) == 0 && channel.peerCount() == 0; }));
    EXPECT_EQ(sendFromElsewhere(), 42);
}

// Without descriptors an accept fails and the listening socket goes away; the channel
// must come back once descriptors are free again, or a second start never reaches it.
TEST_F(WindowChannelTest, ListensAgainAfterRunningOutOfDescriptors)
{
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // New descriptors take the lowest free numbers; leave six of them usable.
    int firstBeyond = 0;
    for (int free = 0; free <= 6; ++firstBeyond)
        free += ::fcntl(firstBeyond, F_GETFD) == -1;
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(firstBeyond - 1);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    auto peers = connectIdle(12);
    for (int i = 0; i < 20; ++i)
        gwtest::serveBriefly();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    peers.clear();
    EXPECT_TRUE(waitFor([&] { return platform::windowExists(kTitle); }));
    EXPECT_EQ(sendFromElsewhere(), 42);
}

} // namespace
