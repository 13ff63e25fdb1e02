// The console's conversation socket against plain TCP peers on 127.0.0.1.
#include "enginelink/clientsocket.h"
#include "platform/net/socketerror.h"
#include "tests/support/waitfor.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using gwtest::waitFor;

namespace {

// Each test starts with a listening loopback server and one connected CClientSocket. Received
// bytes are kept chunk by chunk, so tests can check both the content and how it was split.
class ClientSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no port given, the system picks a free one, and open() reads it back through
        // serverPort().
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        open();
    }
    // A connected socket with the limits, and its peer.
    void open()
    {
        // Deleting first lets a test change limits and call open() again. On the first call the
        // QPointer is null, so this delete does nothing.
        delete socket.data();
        socket = new CClientSocket(limits);
        // Each read the socket delivers is stored as its own chunk, which is what
        // EachReadTakesAtMost4095Bytes measures.
        socket->setDataHandler([this](std::string_view bytes) { chunks.emplace_back(bytes); });
        QSignalSpy connected(socket, &CClientSocket::connectFinished);
        ASSERT_TRUE(socket->startConnect("127.0.0.1", server.serverPort()));
        EXPECT_EQ(connected.size(), 0) << "the outcome comes later, not from inside the call";
        ASSERT_TRUE(waitFor([&] { return connected.size() == 1; }));
        // The first argument of connectFinished is the connect's error, 0 for success.
        ASSERT_EQ(connected[0][0].toInt(), 0);
        ASSERT_TRUE(waitFor([this] { return server.hasPendingConnections(); }));
        // The accepted connection becomes the peer the tests write to and read from. The
        // unique_ptr drops the previous peer when open() runs again.
        peer.reset(server.nextPendingConnection());
    }
    // closeAndDispose lets the socket delete itself, and the QPointer then reads null, so this
    // delete cannot run twice.
    void TearDown() override { delete socket.data(); }

    // Collects the peer's input until at least count bytes came or waitFor gives up. It returns
    // whatever arrived, so a short delivery shows as an unequal comparison.
    QByteArray peerReceives(qsizetype count)
    {
        QByteArray got;
        waitFor([&] {
            got += peer->readAll();
            return got.size() >= count;
        });
        return got;
    }
    std::string received() const
    {
        std::string all;
        for (const std::string& chunk : chunks)
            all += chunk;
        return all;
    }

    // Changes take effect only when open() builds a new socket.
    CClientSocket::Limits limits;
    QTcpServer server;
    QPointer<CClientSocket> socket;
    std::unique_ptr<QTcpSocket> peer;
    std::vector<std::string> chunks;
};

TEST_F(ClientSocketTest, MessagesLeaveFramedAndInOrder)
{
    // Each message leaves with "||" appended, and send returns the framed length: "202,5" is 5
    // bytes plus 2, giving 7, and "107" gives 5.
    EXPECT_EQ(socket->send("202,5"), 7);
    EXPECT_EQ(socket->send("107"), 5);
    EXPECT_EQ(peerReceives(12), "202,5||107||");
}

TEST_F(ClientSocketTest, EachReadTakesAtMost4095Bytes)
{
    const QByteArray traffic(20000, 'x');
    peer->write(traffic);
    // 20000 bytes at no more than 4095 per read need at least five chunks, since 4 × 4095 is only
    // 16380.
    ASSERT_TRUE(waitFor([&] { return received().size() == size_t(traffic.size()); }));
    for (const std::string& chunk : chunks)
        EXPECT_LE(chunk.size(), size_t(CClientSocket::kMaxReceive));
}

// Once closed nothing more is delivered, not even what had arrived already.
TEST_F(ClientSocketTest, NothingArrivesAfterClose)
{
    peer->write("101,11,0||");
    peer->flush();
    ASSERT_TRUE(waitFor([&] { return !chunks.empty(); }));
    chunks.clear();
    peer->write("103||");
    peer->flush();
    // The close follows right after the peer wrote "103||", so those bytes may already be waiting
    // at this end.
    socket->close();
    gwtest::serveBriefly(50);
    EXPECT_TRUE(chunks.empty());
    // A closed socket refuses to send and returns -1.
    EXPECT_EQ(socket->send("190"), -1);
}

// The last message leaves even when the peer's unread bytes wait at our end: closing
// with unread input would reset the connection and lose it.
TEST_F(ClientSocketTest, AGoodbyeArrivesDespiteUnreadInput)
{
    // With the handler emptied, the 64 KiB written below stays unread at this end, which is the
    // case the goodbye has to survive.
    socket->setDataHandler({});
    peer->write(QByteArray(64 * 1024, 'y'));
    peer->flush();
    gwtest::serveBriefly(20);
    socket->send("103");
    socket->closeAndDispose();
    EXPECT_EQ(peerReceives(5), "103||");
    peer->close(); // the lingering socket sees the end and goes
    EXPECT_TRUE(waitFor([&] { return socket.isNull(); }));
}

TEST_F(ClientSocketTest, APeerThatTakesNothingFailsTheSocketAtTheQueueLimit)
{
    // 65536 bytes of queue hold eight of the 8000-byte blocks below, beyond what the system's own
    // buffers absorb.
    limits.sendQueueLimit = 64 * 1024;
    open();
    // A one-byte read buffer keeps the peer from draining the connection, so the socket's own
    // queue has to grow.
    peer->setReadBufferSize(1);
    QSignalSpy failed(socket, &CClientSocket::sendFailed);
    const std::string block(8000, 'z');
    int sends = 0;
    // send returns 0 or less once the socket has failed. The 100000 cap only keeps the loop finite
    // if it never fails.
    while (socket->send(block) > 0 && sends < 100000)
        ++sends;
    EXPECT_LT(sends, 100000);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toInt(), platform::sockerr::NoBuffers);
    EXPECT_LE(socket->queuedBytes(), 64 * 1024);
    EXPECT_EQ(socket->send("190"), -1) << "a failed socket sends nothing more";
}

TEST_F(ClientSocketTest, APeerThatStallsFailsTheSocketAfterTheStallTime)
{
    // This is set before open() so the new socket is built with the 100 ms stall time.
    limits.sendStallMs = 100;
    open();
    peer->setReadBufferSize(1);
    QSignalSpy failed(socket, &CClientSocket::sendFailed);
    const std::string block(8000, 'z');
    // Fill the system's buffers until bytes have to wait in the queue.
    while (socket->queuedBytes() == 0 && socket->send(block) > 0) {
    }
    ASSERT_TRUE(waitFor([&] { return failed.size() == 1; }));
    // The loop stops at the first send that left bytes waiting. When nothing is drained for 100
    // ms, the socket fails with TimedOut rather than NoBuffers.
    EXPECT_EQ(failed[0][0].toInt(), platform::sockerr::TimedOut);
}

// One connect that cannot succeed. failsAtOnce says whether startConnect itself returns false,
// instead of reporting later through connectFinished.
struct ConnectFailureCase {
    const char* name;
    const char* host;
    bool closedPort;
    int error;
    bool failsAtOnce;
};

class ConnectFailures : public ::testing::TestWithParam<ConnectFailureCase> {};

TEST_P(ConnectFailures, AreReported)
{
    const ConnectFailureCase& c = GetParam();
    quint16 port = 9;
    if (c.closedPort) {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        // The probe is destroyed at the end of this block, so nothing listens on its port when the
        // connect arrives.
        port = probe.serverPort();
    }
    CClientSocket socket;
    QSignalSpy finished(&socket, &CClientSocket::connectFinished);
    const bool started = socket.startConnect(c.host, port);
    EXPECT_EQ(started, !c.failsAtOnce);
    if (started) {
        ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
        EXPECT_EQ(finished[0][0].toInt(), c.error);
    } else {
        // A connect rejected inside startConnect reports through error().
        EXPECT_EQ(socket.error(), c.error);
    }
    EXPECT_FALSE(socket.isConnected());
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, ConnectFailures,
    ::testing::Values(ConnectFailureCase{"ClosedPort", "127.0.0.1", true,
                                         platform::sockerr::ConnectionRefused, false},
                      ConnectFailureCase{"EmptyName", "", false, platform::sockerr::InvalidArgument,
                                         true}),
    [](const ::testing::TestParamInfo<ConnectFailureCase>& info) {
        return std::string(info.param.name);
    });

// A listener whose queue of waiting connections is full drops further attempts, so the
// connect is never answered.
TEST(ClientSocketConnect, AConnectNobodyAnswersTimesOut)
{
    // A raw socket allows a backlog of 0 and is never accepted from, so connections pile up
    // unanswered.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is 0 from the zero initialisation, so the system picks the port and getsockname
    // reads it back.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const quint16 port = ntohs(address.sin_port);
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    // These four connects fill the listener's waiting queue, so the connect under test gets no
    // answer.
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    gwtest::serveBriefly(50);

    CClientSocket::Limits limits;
    limits.connectTimeoutMs = 300;
    CClientSocket socket(limits);
    QSignalSpy finished(&socket, &CClientSocket::connectFinished);
    ASSERT_TRUE(socket.startConnect("127.0.0.1", port));
    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
    ::close(listener);
    // Some systems accept beyond the backlog, and a successful connect there leaves nothing to
    // check.
    if (finished[0][0].toInt() == 0)
        GTEST_SKIP() << "this system took the connection after all";
    EXPECT_EQ(finished[0][0].toInt(), platform::sockerr::TimedOut);
}

} // namespace
