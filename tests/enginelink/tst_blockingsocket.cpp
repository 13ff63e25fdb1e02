#include "enginelink/blockingsocket.h"
#include "platform/net/socketerror.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace platform;

namespace {

// A port of 127.0.0.1 on which nobody listens.
quint16 closedPort()
{
    // Binding to port 0 lets the system choose a free port.
    StreamSocket probe;
    probe.create();
    probe.bind(0, 0x7f000001);
    return probe.localPort(); // closed again when probe goes
}

// Polls every millisecond and returns false once timeoutMs has passed without the condition
// holding.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A listening BlockingSocket on 127.0.0.1 and the server side of one connection.
class BlockingSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(listener.create(0, 0x7f000001));
        ASSERT_TRUE(listener.listen());
    }

    // Connects `client` (on its own thread when needed) and accepts the server side.
    void acceptInto(BlockingSocket& server)
    {
        ASSERT_TRUE(listener.accept(server)) << listener.error();
    }

    // Bound to port 0 in SetUp, so localPort gives the port the system chose.
    BlockingSocket listener;
};

TEST_F(BlockingSocketTest, ConnectAcceptSendAndReceiveEverything)
{
    BlockingSocket client;
    ASSERT_TRUE(client.create());
    ASSERT_TRUE(client.connectTo("127.0.0.1", listener.localPort())) << client.error();
    BlockingSocket server;
    acceptInto(server);

    // Far more than the socket buffers hold, so sending has to wait for the reader.
    const QByteArray data(8 * 1024 * 1024, 'd');
    // Starts at -2 so a send that never finished differs from both a failure (-1) and the full
    // count.
    std::atomic<int> sent{-2};
    std::thread sender([&] { sent = client.send(data.constData(), int(data.size())); });
    QByteArray received;
    char chunk[65536];
    // Reads in whatever chunk sizes the socket returns until every byte has arrived; a 0 or -1
    // fails the test and prints the socket's error.
    while (received.size() < data.size()) {
        const int n = server.receive(chunk, int(sizeof chunk));
        ASSERT_GT(n, 0) << server.error();
        received.append(chunk, n);
    }
    sender.join();
    EXPECT_EQ(sent, data.size());
    EXPECT_EQ(received, data);
    // A zero-length send returns 0.
    EXPECT_EQ(client.send(data.constData(), 0), 0);
}

TEST_F(BlockingSocketTest, ConnectToAClosedPortFails)
{
    BlockingSocket client;
    ASSERT_TRUE(client.create());
    EXPECT_FALSE(client.connectTo("127.0.0.1", closedPort()));
    EXPECT_EQ(client.error(), sockerr::ConnectionRefused);
    // The failure is kept on the socket and is also reported through lastSocketError.
    EXPECT_EQ(lastSocketError(), sockerr::ConnectionRefused);
}

TEST_F(BlockingSocketTest, ConnectWithoutAHostFails)
{
    BlockingSocket client;
    ASSERT_TRUE(client.create());
    EXPECT_FALSE(client.connectTo("", listener.localPort()));
    EXPECT_EQ(client.error(), sockerr::InvalidArgument);
}

TEST_F(BlockingSocketTest, WaitTimeoutOnlyRetriesTheReceive)
{
    BlockingSocket client;
    ASSERT_TRUE(client.create());
    // With a 20 ms wait timeout, a receive that waits about 200 ms still returns the late data, so
    // the timeout does not end the receive with an error.
    client.setWaitTimeout(20);
    ASSERT_TRUE(client.connectTo("127.0.0.1", listener.localPort()));
    BlockingSocket server;
    acceptInto(server);
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        server.send("late", 4);
    });
    char buffer[16];
    const int n = client.receive(buffer, int(sizeof buffer));
    late.join();
    ASSERT_EQ(n, 4);
    EXPECT_EQ(QByteArray(buffer, n), "late");
}

// A receive runs on a thread of its own and waits; the test acts on the socket from
// the main thread meanwhile.
class WaitingReceive : public BlockingSocketTest {
protected:
    void startReceive()
    {
        // The client lives on the thread's stack, so socket is set only between connect and the
        // end of the receive. Results are stored into members before finished is set, and join
        // checks both.
        thread.reset(QThread::create([this] {
            BlockingSocket client;
            client.setWaitTimeout(10000);
            if (client.create() && client.connectTo("127.0.0.1", listener.localPort())) {
                socket = &client;
                char buffer[64];
                const int n = client.receive(buffer, int(sizeof buffer));
                received = n > 0 ? QByteArray(buffer, n) : QByteArray();
                receiveResult = n;
                receiveError = client.error();
                stillOpen = client.isOpen();
                socket = nullptr;
            }
            finished = true;
        }));
        thread->start();
        acceptInto(server);
        // Waiting for waitInProgress makes sure the receive is really blocked before the test
        // acts; the clock then times how fast the wait ends.
        ASSERT_TRUE(waitUntil([this] { return socket && socket.load()->waitInProgress(); }));
        clock.start();
    }

    void join()
    {
        ASSERT_TRUE(thread->wait(5000));
        ASSERT_TRUE(finished);
    }

    BlockingSocket server;
    std::unique_ptr<QThread> thread;
    std::atomic<BlockingSocket*> socket{nullptr};
    std::atomic<bool> finished{false};
    QByteArray received;
    int receiveResult = 0;
    int receiveError = 0;
    bool stillOpen = true;
    QElapsedTimer clock;
};

TEST_F(WaitingReceive, SecondReceiveDuringTheWaitFailsAtOnce)
{
    startReceive();
    char buffer[8];
    // While one receive waits, another receive, a send and waitForEvent on the same socket each
    // fail at once with InProgress.
    EXPECT_EQ(socket.load()->receive(buffer, int(sizeof buffer)), -1);
    EXPECT_EQ(socket.load()->error(), sockerr::InProgress);
    EXPECT_EQ(lastSocketError(), sockerr::InProgress);
    EXPECT_EQ(socket.load()->send("x", 1), -1);
    EXPECT_FALSE(socket.load()->waitForEvent(SocketRead));
    EXPECT_EQ(socket.load()->error(), sockerr::InProgress);
    // The waiting receive itself is not disturbed.
    server.send("190||", 5);
    join();
    EXPECT_EQ(receiveResult, 5);
    EXPECT_EQ(received, "190||");
}

TEST_F(WaitingReceive, CloseDuringTheWaitEndsItWithInterrupted)
{
    startReceive();
    // A close from the main thread ends the wait well before the 10 s timeout, with Interrupted,
    // and leaves the socket closed.
    socket.load()->close();
    join();
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(receiveResult, -1);
    EXPECT_EQ(receiveError, sockerr::Interrupted);
    EXPECT_FALSE(stillOpen);
}

TEST_F(WaitingReceive, CancelEndsTheWaitAndKeepsTheSocket)
{
    startReceive();
    // cancel ends the wait the same way as close but keeps the socket open.
    socket.load()->cancel();
    join();
    EXPECT_EQ(receiveResult, -1);
    EXPECT_EQ(receiveError, sockerr::Interrupted);
    EXPECT_TRUE(stillOpen);
}

TEST_F(WaitingReceive, PeerClosingEndsTheWaitWithAnEmptyReceive)
{
    startReceive();
    // The peer closing its side makes the waiting receive return 0 rather than an error.
    server.close();
    join();
    EXPECT_LT(clock.elapsed(), 2000); // not the 10 s wait timeout
    EXPECT_EQ(receiveResult, 0);
}

} // namespace
