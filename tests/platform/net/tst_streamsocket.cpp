/*
 * Exercises StreamSocket over loopback TCP. A fixture builds a listener, a client connected to it
 * and the accepted server side, and records each notification as a Seen pair of event and error.
 * Notifications reach the handlers only while the Qt event loop runs, so the tests pump it with
 * serve, serveUntil or rounds and then compare the recorded lists. Some tests poll raw descriptors
 * first, so the kernel state is there before pumping. Others check waitForEvent, which blocks
 * outside the event loop.
 */
#include "platform/net/socketerror.h"
#include "platform/net/streamsocket.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

using namespace platform;

namespace {

constexpr quint32 kLoopback = 0x7f000001;

void serve(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The condition is checked before each round, so this returns true at once when it already holds,
// and false only once the deadline has passed with the condition still false.
bool serveUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct Seen {
    SocketEvent event;
    int error;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os)
{
    *os << "{event " << s.event << ", error " << s.error << '}';
}

// The events from the close on; an accepted socket's first write event may come before.
std::vector<Seen> fromClose(const std::vector<Seen>& seen)
{
    // With no close recorded, the iterator is end and the result is empty.
    auto at = std::find_if(seen.begin(), seen.end(),
                           [](const Seen& s) { return s.event == SocketClose; });
    return {at, seen.end()};
}

// A listener with notifications, a client connected to it and the accepted side.
class StreamSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(listener.create());
        ASSERT_TRUE(listener.bind(0, kLoopback));
        ASSERT_TRUE(listener.listen());
        listener.selectEvents(SocketAllEvents, [this](SocketEvent e, int err) {
            listenerSeen.push_back({e, err});
        });
        ASSERT_TRUE(client.create());
        client.selectEvents(SocketAllEvents, [this](SocketEvent e, int err) {
            clientSeen.push_back({e, err});
        });
        if (!client.connectTo(kLoopback, listener.localPort())) {
            ASSERT_EQ(client.error(), sockerr::WouldBlock);
        }
        // Waits for the accept notice and for the client's connect and write notices before
        // accepting, so every test starts from a finished connection.
        ASSERT_TRUE(serveUntil([this] { return !listenerSeen.empty() && clientSeen.size() >= 2; }));
        ASSERT_TRUE(listener.accept(server));
        // The handler is set after the accept, so nothing the accepted side reported before that
        // is recorded.
        server.selectEvents(SocketAllEvents, [this](SocketEvent e, int err) {
            serverSeen.push_back({e, err});
        });
    }

    StreamSocket listener;
    StreamSocket client;
    StreamSocket server;
    std::vector<Seen> listenerSeen;
    std::vector<Seen> clientSeen;
    std::vector<Seen> serverSeen;
};

TEST_F(StreamSocketTest, ConnectReportsConnectThenWriteAndAcceptOnce)
{
    EXPECT_EQ(listenerSeen, (std::vector<Seen>{{SocketAccept, 0}}));
    EXPECT_EQ(clientSeen, (std::vector<Seen>{{SocketConnect, 0}, {SocketWrite, 0}}));
    EXPECT_TRUE(client.isConnected());
    serve(50);
    EXPECT_EQ(clientSeen.size(), 2u);
    EXPECT_EQ(listenerSeen.size(), 1u);
}

// Six bytes arrive. The read notice comes once, comes again after receiving 3 because 3 remain,
// and does not come after the second receive empties the socket, when a third receive fails with
// WouldBlock.
TEST_F(StreamSocketTest, ReadIsReportedAgainOnlyAfterAReceive)
{
    ASSERT_EQ(client.send("abcdef", 6), 6);
    ASSERT_TRUE(serveUntil([this] { return !serverSeen.empty(); }));
    serve(50); // data still waiting, but nobody has received yet
    auto reads = [this] {
        return std::count(serverSeen.begin(), serverSeen.end(), Seen{SocketRead, 0});
    };
    EXPECT_EQ(reads(), 1);
    char buffer[3];
    EXPECT_EQ(server.receive(buffer, 3), 3);
    ASSERT_TRUE(serveUntil([&] { return reads() == 2; }));
    EXPECT_EQ(server.pendingBytes(), 3);
    EXPECT_EQ(server.receive(buffer, 3), 3);
    serve(50);
    EXPECT_EQ(reads(), 2);
    EXPECT_EQ(server.receive(buffer, 3), -1);
    EXPECT_EQ(server.error(), sockerr::WouldBlock);
}

TEST_F(StreamSocketTest, OrderlyCloseIsReportedOnceWithoutError)
{
    client.close();
    ASSERT_TRUE(serveUntil([this] { return !fromClose(serverSeen).empty(); }));
    serve(50);
    EXPECT_EQ(fromClose(serverSeen), (std::vector<Seen>{{SocketClose, 0}}));
    char c;
    // After an orderly close a receive gives 0, end of stream, not an error.
    EXPECT_EQ(server.receive(&c, 1), 0);
}

TEST_F(StreamSocketTest, AbortiveCloseCarriesTheResetError)
{
    // SO_LINGER on with a zero timeout makes close reset the connection instead of finishing it.
    const linger hard{1, 0};
    ::setsockopt(client.handle(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    client.close();
    ASSERT_TRUE(serveUntil([this] { return !fromClose(serverSeen).empty(); }));
    serve(20);
    EXPECT_EQ(fromClose(serverSeen), (std::vector<Seen>{{SocketClose, sockerr::ConnectionReset}}));
}

// Waits, without taking anything, until the socket shows one of these poll conditions.
bool until(int fd, short events)
{
    // poll only reports readiness, so the data or error stays for the socket's own notification.
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, 5000) == 1 && (p.revents & events);
}

// A few rounds of the event loop, each handling what is ready without waiting.
void rounds()
{
    // processEvents without a wait flag handles only what is already pending; three calls let
    // notices queued by an earlier round be delivered.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Write notices are dropped because an accepted socket may report being writable at any point.
std::vector<Seen> withoutWrites(const std::vector<Seen>& seen)
{
    std::vector<Seen> rest;
    std::copy_if(seen.begin(), seen.end(), std::back_inserter(rest),
                 [](const Seen& s) { return s.event != SocketWrite; });
    return rest;
}

enum class Peer { Resets, SendsUrgentByte };

struct OutOfBandCase {
    const char* name;
    unsigned mask;
    Peer peer;
    std::vector<Seen> expected;
};

void PrintTo(const OutOfBandCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutOfBand : public StreamSocketTest, public ::testing::WithParamInterface<OutOfBandCase> {};

// Only urgent data is out-of-band data; a reset is a close, whatever else was asked for.
TEST_P(OutOfBand, ComesOnlyForUrgentData)
{
    // Drops what the fixture's handler recorded and selects again with the case's mask alone.
    serverSeen.clear();
    server.selectEvents(GetParam().mask, [this](SocketEvent e, int err) {
        serverSeen.push_back({e, err});
    });
    if (GetParam().peer == Peer::Resets) {
        const linger hard{1, 0};
        ::setsockopt(client.handle(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        client.close();
        ASSERT_TRUE(until(server.handle(), POLLERR | POLLHUP));
    } else {
        ASSERT_EQ(::send(client.handle(), "!", 1, MSG_OOB), 1);
        ASSERT_TRUE(until(server.handle(), POLLPRI));
    }
    rounds();
    EXPECT_EQ(withoutWrites(serverSeen), GetParam().expected);
}

// A reset gives no out-of-band notice under either mask, and a close only when close is asked for.
// An urgent byte gives exactly one out-of-band notice and, even with every event selected, no read
// notice.
INSTANTIATE_TEST_SUITE_P(
    Table, OutOfBand,
    ::testing::Values(OutOfBandCase{"ResetAskingOutOfBandOnly", SocketOutOfBand, Peer::Resets, {}},
                      OutOfBandCase{"ResetAskingAll",
                                    SocketAllEvents,
                                    Peer::Resets,
                                    {{SocketClose, sockerr::ConnectionReset}}},
                      OutOfBandCase{"UrgentByteAskingOutOfBandOnly",
                                    SocketOutOfBand,
                                    Peer::SendsUrgentByte,
                                    {{SocketOutOfBand, 0}}},
                      OutOfBandCase{"UrgentByteAskingAll",
                                    SocketAllEvents,
                                    Peer::SendsUrgentByte,
                                    {{SocketOutOfBand, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A read notification can find nothing waiting: here the handler of one connection
// drains the other before that one's notification, already due in the same round of the
// event loop, is delivered. That is no close; both keep reading.
TEST_F(StreamSocketTest, ReadNotificationWithNothingWaitingIsNoClose)
{
    StreamSocket client2;
    StreamSocket server2;
    ASSERT_TRUE(client2.create());
    if (!client2.connectTo(kLoopback, listener.localPort())) {
        ASSERT_EQ(client2.error(), sockerr::WouldBlock);
    }
    // The second connection may not be queued yet, so the accept is retried while events run.
    ASSERT_TRUE(serveUntil([&] { return listener.accept(server2); }));
    std::vector<Seen> seen[2];
    StreamSocket* servers[2] = {&server, &server2};
    auto drainBoth = [&] {
        char buffer[64];
        for (StreamSocket* s : servers) {
            while (s->receive(buffer, sizeof buffer) > 0) {
            }
        }
    };
    for (int i = 0; i < 2; ++i) {
        // Each handler empties both sockets on a read notice, so the notice for the other socket,
        // already due, finds nothing to receive.
        servers[i]->selectEvents(SocketRead | SocketClose, [&, i](SocketEvent e, int err) {
            seen[i].push_back({e, err});
            if (e == SocketRead)
                drainBoth();
        });
    }
    ASSERT_EQ(client.send("a", 1), 1);
    ASSERT_EQ(client2.send("b", 1), 1);
    // Both sockets are readable before the loop runs, so both notices fall into the same rounds.
    ASSERT_TRUE(until(server.handle(), POLLIN));
    ASSERT_TRUE(until(server2.handle(), POLLIN));
    rounds();
    const auto reads = [&](int i) {
        return std::count(seen[i].begin(), seen[i].end(), Seen{SocketRead, 0});
    };
    // Exactly one read notice is recorded in all; the empty one is reported neither as a read nor,
    // as checked below, as a close.
    ASSERT_EQ(reads(0) + reads(1), 1) << "one handler took the data of both";
    // Each connection still reports what comes next.
    StreamSocket* clients[2] = {&client, &client2};
    // New data on each connection must still raise a read notice, showing the empty notice did not
    // stop reading.
    for (int i = 0; i < 2; ++i) {
        const auto before = reads(i);
        ASSERT_EQ(clients[i]->send("c", 1), 1);
        EXPECT_TRUE(serveUntil([&] { return reads(i) > before; })) << "connection " << i;
    }
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(std::count_if(seen[i].begin(), seen[i].end(),
                                [](const Seen& s) { return s.event == SocketClose; }),
                  0)
            << "connection " << i;
}

TEST_F(StreamSocketTest, BlockingWaitDispatchesNothingElse)
{
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    // The send comes 100 ms later, so the wait really blocks rather than finding data already
    // there.
    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        client.send("x", 1);
    });
    // The wait runs no event loop: the zero-delay timer stays pending until serve below, and the
    // read it returns never reaches the recorded handler.
    const SocketWaitResult r = server.waitForEvent(SocketRead, 5000);
    late.join();
    EXPECT_EQ(r.event, SocketRead);
    EXPECT_FALSE(timerRan);
    EXPECT_EQ(std::count(serverSeen.begin(), serverSeen.end(), Seen{SocketRead, 0}),
              0); // the wait took it
    serve(20);
    EXPECT_TRUE(timerRan);
}

TEST_F(StreamSocketTest, BlockingWaitEndsByTimeoutWakeOrClose)
{
    QElapsedTimer clock;
    clock.start();
    SocketWaitResult r = server.waitForEvent(SocketRead, 60);
    EXPECT_TRUE(r.timedOut());
    EXPECT_GE(clock.elapsed(), 55);

    WaitWaker waker;
    std::thread wake([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        waker.wake();
    });
    // The waker's descriptor is waited on together with the socket, so wake from another thread
    // ends the wait with woken set and no socket event.
    r = server.waitForEvent(SocketRead, 5000, waker.fd());
    wake.join();
    EXPECT_TRUE(r.woken);

    // Waiting to write while the peer goes: the close ends the wait, whatever was awaited.
    client.close();
    // The wait asks only for out-of-band data, yet the peer's close ends it and is the event
    // returned.
    r = server.waitForEvent(SocketOutOfBand, 5000);
    EXPECT_EQ(r.event, SocketClose);
}

TEST(StreamSocketConnect, RefusedConnectIsReportedWithItsError)
{
    quint16 port;
    {
        // The probe holds a free port only while it lives; after the block nothing listens there,
        // so a connect to it is refused.
        StreamSocket probe;
        ASSERT_TRUE(probe.create());
        ASSERT_TRUE(probe.bind(0, kLoopback));
        port = probe.localPort();
    }
    StreamSocket client;
    ASSERT_TRUE(client.create());
    std::vector<Seen> seen;
    client.selectEvents(SocketAllEvents, [&](SocketEvent e, int err) { seen.push_back({e, err}); });
    if (client.connectTo(kLoopback, port)) {
        FAIL() << "connected to a closed port";
    }
    // A refusal can come straight from connectTo or, when the connect went on in the background,
    // as a connect notice carrying ConnectionRefused.
    if (client.error() == sockerr::WouldBlock) {
        ASSERT_TRUE(serveUntil([&] { return !seen.empty(); }));
        EXPECT_EQ(seen, (std::vector<Seen>{{SocketConnect, sockerr::ConnectionRefused}}));
    } else {
        EXPECT_EQ(client.error(), sockerr::ConnectionRefused);
    }
    EXPECT_FALSE(client.isConnected());
}

TEST(StreamSocketAddress, DottedAddressesAndNames)
{
    quint32 address = 0;
    ASSERT_TRUE(resolveHostAddress("127.0.0.1", &address));
    EXPECT_EQ(address, kLoopback);
    ASSERT_TRUE(resolveHostAddress(" 10.1.2.3 ", &address));
    EXPECT_EQ(address, 0x0a010203u);
    ASSERT_TRUE(resolveHostAddress("localhost", &address));
    EXPECT_EQ(address >> 24, 127u);
    EXPECT_FALSE(resolveHostAddress("", &address));
}

} // namespace
