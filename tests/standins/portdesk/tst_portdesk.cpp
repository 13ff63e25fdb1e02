#include "enginelink/portmanagerclient.h"
#include "portdeskprocess.h"

#include "tests/support/waitfor.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <atomic>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A raw client of the stand-in, for what the console itself never sends.
class RawClient {
public:
    explicit RawClient(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(5000);
    }
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray& data)
    {
        m_socket.write(data);
        m_socket.waitForBytesWritten(5000);
    }
    // Reads until the text holds `count` terminators, the peer closes or time runs out.
    QByteArray replies(int count, int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            m_received += m_socket.readAll();
            // m_received keeps everything read across calls, so the count includes replies taken
            // by earlier calls, and the whole accumulated text is returned. It returns early, with
            // whatever arrived, when the deadline passes or the peer disconnects.
            if (m_received.count("||") >= count || deadline.hasExpired() ||
                m_socket.state() != QAbstractSocket::ConnectedState)
                return m_received;
            m_socket.waitForReadyRead(50);
        }
    }
    bool closedByPeer(int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (m_socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
            m_socket.waitForReadyRead(50);
        return m_socket.state() == QAbstractSocket::UnconnectedState;
    }
    void resetHard()
    {
        // A linger of on with zero seconds makes the close send a reset instead of an orderly end.
        // It must be set before abort(), which closes the descriptor.
        const linger hard{1, 0};
        ::setsockopt(int(m_socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        m_socket.abort();
    }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};

// After whatever a test did, a proper conversation still gets its answer.
void expectServing(PortDeskProcess& portdesk)
{
    PortManagerClient client(PortManagerClient::ReplyWait{20, 50});
    QSignalSpy finished(&client, &PortManagerClient::finished);
    // Service 0 is expected to map to port 4444, as in the raw tests below.
    client.lookUp("127.0.0.1", portdesk.port(), 0);
    ASSERT_TRUE(gwtest::waitFor([&] { return finished.size() == 1; }));
    EXPECT_TRUE(finished[0][0].toBool()) << portdesk.log().toStdString();
    EXPECT_EQ(finished[0][1].toInt(), 4444);
}

class PortDeskTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(portdesk.start()) << portdesk.log().toStdString(); }
    void expectStillServing() { expectServing(portdesk); }

    PortDeskProcess portdesk;
};

TEST_F(PortDeskTest, ServesManyClientsAtOnce)
{
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 24; ++i) {
        clients.push_back(std::make_unique<RawClient>(portdesk.port()));
        ASSERT_TRUE(clients.back()->connected());
    }
    // Each client registers its own host and then asks for service 5 when i is odd, otherwise 0.
    // For example, i = 3 sends "100,11,0,-1,HOST3||170,5||" and expects
    // "101,11,0,0,6||171,5,5555||".
    for (size_t i = 0; i < clients.size(); ++i)
        clients[i]->send("100,11,0,-1,HOST" + QByteArray::number(int(i)) + "||170," +
                         QByteArray(i % 2 ? "5" : "0") + "||");
    for (size_t i = 0; i < clients.size(); ++i)
        EXPECT_EQ(clients[i]->replies(2),
                  QByteArray("101,11,0,0,6||") + (i % 2 ? "171,5,5555||" : "171,0,4444||"));
    for (auto& c : clients)
        c->send("103||");
    for (auto& c : clients)
        EXPECT_TRUE(c->closedByPeer());
    EXPECT_EQ(portdesk.stop(), 0);
    EXPECT_TRUE(portdesk.log().contains("stopped"));
}

TEST_F(PortDeskTest, RequestSentOneCharacterAtATimeIsAnswered)
{
    RawClient client(portdesk.port());
    for (const char c : QByteArray("170,5||"))
        client.send(QByteArray(1, c));
    EXPECT_EQ(client.replies(1), "171,5,5555||");
}

TEST_F(PortDeskTest, MalformedRequestsAreIgnored)
{
    RawClient client(portdesk.port());
    // Only the trailing "170,0||" is well formed, so exactly one reply is expected. The five NUL
    // bytes are appended separately because a string literal would stop at the first one.
    client.send(QByteArray("abc||||,,,||170||170,x||\x01\xff||999,1||") + QByteArray(5, '\0') +
                "||170,0||");
    EXPECT_EQ(client.replies(1), "171,0,4444||");
    EXPECT_TRUE(portdesk.waitForLog("ignoring malformed abc"));
    EXPECT_TRUE(portdesk.waitForLog("ignoring 170 without a service"));
    EXPECT_TRUE(portdesk.waitForLog("ignoring 999,1"));
    expectStillServing();
}

TEST_F(PortDeskTest, OversizedRequestClosesOnlyThatConnection)
{
    RawClient bystander(portdesk.port());
    RawClient flooder(portdesk.port());
    flooder.send("100," + QByteArray(64 * 1024, 'x'));
    EXPECT_TRUE(flooder.closedByPeer());
    EXPECT_TRUE(portdesk.waitForLog("message too long"));
    bystander.send("170,0||");
    EXPECT_EQ(bystander.replies(1), "171,0,4444||");
    expectStillServing();
}

// A client that keeps asking and never reads its answers is dropped once they pile
// up, instead of growing the stand-in's memory while others wait.
TEST_F(PortDeskTest, ClientThatNeverReadsIsDropped)
{
    // A small receive window makes the answers pile up on the stand-in's side soon.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const timeval patience{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(portdesk.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::string burst;
    while (burst.size() < 16 * 1024)
        burst += "170,0||";
    // Sent from a thread of its own: this one reads the stand-in's log meanwhile.
    std::atomic<size_t> sent = 0;
    std::thread flood([&] {
        // The loop stops after 256 MiB or at the first send that does not write the whole burst.
        // sent is atomic because the main thread prints it if the wait fails.
        while (sent < 256u * 1024 * 1024 &&
               ::send(fd, burst.data(), burst.size(), MSG_NOSIGNAL) == ssize_t(burst.size()))
            sent += burst.size();
    });
    EXPECT_TRUE(portdesk.waitForLog("does not read its answers", 30000)) << sent << " bytes sent";
    flood.join();
    ::close(fd);
    expectStillServing();
}

TEST_F(PortDeskTest, PartialAndAbruptlyClosedConnectionsDoNoHarm)
{
    {
        RawClient partial(portdesk.port());
        partial.send("100,11,0,-1,HO");
    } // closed in the middle of a request
    {
        RawClient reset(portdesk.port());
        reset.send("170,0|");
        reset.resetHard();
    }
    {
        RawClient early(portdesk.port());
        early.send("100,11,0,-1,HOST||170,0||");
        early.resetHard(); // gone before the answers are written
    }
    ASSERT_TRUE(portdesk.waitForLog("client 3 closed"));
    expectStillServing();
}

TEST_F(PortDeskTest, StopsCleanlyWhileClientsAreConnected)
{
    RawClient idle(portdesk.port());
    RawClient midRequest(portdesk.port());
    midRequest.send("170,");
    // This makes sure both connections were accepted before stop() is asked to close them.
    ASSERT_TRUE(portdesk.waitForLog("client 2 connected"));
    EXPECT_EQ(portdesk.stop(), 0);
    EXPECT_TRUE(portdesk.log().contains("closing 2 connections"));
    EXPECT_TRUE(portdesk.log().contains("stopped"));
    EXPECT_TRUE(idle.closedByPeer());
}

// Connections that say nothing for the idle time are closed, however many and whatever
// they sent before; one that goes on talking, however slowly, is served.
TEST(PortDeskIdle, ClientsSilentForTheIdleTimeAreClosed)
{
    // The idle timeout is 2000 ms here.
    PortDeskProcess portdesk({"IdleTimeout=2000"});
    ASSERT_TRUE(portdesk.start()) << portdesk.log().toStdString();
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < 100; ++i) {
        silent.push_back(std::make_unique<RawClient>(portdesk.port()));
        ASSERT_TRUE(silent.back()->connected());
    }
    RawClient halfway(portdesk.port());
    halfway.send("100,11,0,-1,HO");
    RawClient registered(portdesk.port());
    registered.send("100,11,0,-1,HOST||");
    EXPECT_EQ(registered.replies(1), "101,11,0,0,6||");

    // A fifth of the idle time between its characters: never silent for long enough.
    RawClient slow(portdesk.port());
    slow.send("100,11,0,-1,SLOWHOST||");
    for (const char c : QByteArray("170,0||")) {
        // 400 ms is a fifth of the idle time. serveBriefly is used between sends.
        gwtest::serveBriefly(400);
        slow.send(QByteArray(1, c));
    }
    EXPECT_EQ(slow.replies(2), "101,11,0,0,6||171,0,4444||");
    EXPECT_TRUE(slow.connected());

    for (auto& client : silent)
        ASSERT_TRUE(client->closedByPeer());
    EXPECT_TRUE(halfway.closedByPeer());
    EXPECT_TRUE(registered.closedByPeer());
    EXPECT_TRUE(portdesk.waitForLog("silent for 2 s, closing"));
    // 100 silent clients plus halfway and registered make at least 102 closes, while slow is never
    // silent for long enough to be closed.
    EXPECT_GE(portdesk.log().count("silent for 2 s, closing"), 102);
    expectServing(portdesk);
}

} // namespace
