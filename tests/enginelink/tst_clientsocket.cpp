#include "shell/sessionstate.h"
#include "enginelink/clientsocket.h"
#include "enginelink/engineio.h"
#include "platform/net/socketerror.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <string>
#include <vector>

using wire::Flow;

namespace {

bool serveUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Records what the engine message dispatch hands over.
class RecordingHandler : public enginelink::EngineMessageHandler {
public:
    void dataArrived() override { ++dispatches; }
    Flow handleMessage(int code, std::string_view rest) override
    {
        messages.emplace_back(code, std::string(rest));
        return onMessage ? onMessage(code, rest) : Flow::Continue;
    }

    int dispatches = 0;
    std::vector<std::pair<int, std::string>> messages;
    std::function<Flow(int, std::string_view)> onMessage;
};

// The console's engine connection against a plain TCP peer on 127.0.0.1.
class ClientSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        enginelink::receiveBuffer().clear();
        enginelink::setSocketMode(true);
        enginelink::setEngineMessageHandler(&handler);
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        socket = std::make_unique<CClientSocket>();
        ASSERT_TRUE(socket->create());
        ASSERT_TRUE(socket->connectTo("127.0.0.1", server.serverPort())) << socket->error();
        ASSERT_TRUE(serveUntil([this] { return server.hasPendingConnections(); }));
        peer.reset(server.nextPendingConnection());
        CClientSocket::setCurrent(socket.get());
    }

    void TearDown() override
    {
        enginelink::setEngineMessageHandler(nullptr);
        socket.reset();
        EXPECT_EQ(CClientSocket::current(), nullptr);
    }

    QByteArray peerReceives(qsizetype count)
    {
        QByteArray got;
        serveUntil([&] {
            got += peer->readAll();
            return got.size() >= count;
        });
        return got;
    }

    RecordingHandler handler;
    QTcpServer server;
    std::unique_ptr<CClientSocket> socket;
    std::unique_ptr<QTcpSocket> peer;
};

TEST_F(ClientSocketTest, RequestsGoOutWholeAndTheFlagFollowsTheResult)
{
    session().setCommunicationLost(true);
    QSignalSpy refreshes(&session(), &SessionState::communicationLostSet);
    EXPECT_EQ(enginelink::sendRequest("202,5"), 7);
    EXPECT_EQ(enginelink::sendRequest("107"), 5);
    EXPECT_EQ(peerReceives(12), "202,5||107||");
    EXPECT_FALSE(session().communicationLost());
    ASSERT_EQ(refreshes.size(), 1); // only the change refreshes the status bar
    EXPECT_EQ(refreshes[0][0].toBool(), false);
}

TEST_F(ClientSocketTest, WithoutAConnectionNothingIsSentAndTheFlagStays)
{
    CClientSocket::setCurrent(nullptr);
    for (const bool lost : {false, true}) {
        session().setCommunicationLost(lost);
        QSignalSpy refreshes(&session(), &SessionState::communicationLostSet);
        EXPECT_EQ(enginelink::sendRequest("190"), -1);
        EXPECT_EQ(session().communicationLost(), lost);
        EXPECT_EQ(refreshes.size(), 0);
    }
}

TEST_F(ClientSocketTest, FailedSendSetsTheFlagAndTheNextGoodSendClearsIt)
{
    session().setCommunicationLost(false);
    QSignalSpy refreshes(&session(), &SessionState::communicationLostSet);
    peer->abort();
    int result = 0;
    // The first sends after the peer went may still be taken by the system.
    ASSERT_TRUE(serveUntil([&] { return (result = enginelink::sendRequest("190")) == -1; }));
    EXPECT_TRUE(session().communicationLost());
    ASSERT_EQ(refreshes.size(), 1);
    EXPECT_EQ(refreshes[0][0].toBool(), true);

    // The flag belongs to the send, not to the socket: a good send clears it.
    CClientSocket other;
    ASSERT_TRUE(other.create());
    ASSERT_TRUE(other.connectTo("127.0.0.1", server.serverPort()));
    EXPECT_EQ(other.send("190"), 5);
    EXPECT_FALSE(session().communicationLost());
}

TEST_F(ClientSocketTest, SharedMemoryModeSendsThroughItsWriter)
{
    std::vector<std::string> written;
    enginelink::setSharedBlockWriter([&](std::string_view m) {
        written.emplace_back(m);
        return m == "bad" ? -1 : int(m.size() + 2);
    });
    enginelink::setSocketMode(false);
    EXPECT_EQ(enginelink::sendRequest("300"), 5);
    EXPECT_FALSE(session().communicationLost());
    EXPECT_EQ(enginelink::sendRequest("bad"), -1);
    EXPECT_TRUE(session().communicationLost());
    enginelink::setSocketMode(true);
    enginelink::setSharedBlockWriter({});
    EXPECT_EQ(written, (std::vector<std::string>{"300", "bad"}));
    EXPECT_EQ(peer->bytesAvailable(), 0);
}

TEST_F(ClientSocketTest, ReceivedMessagesReachTheHandlerInOrder)
{
    peer->write("101,11,0||19");
    peer->flush();
    ASSERT_TRUE(serveUntil([&] { return handler.messages.size() == 1; }));
    peer->write("0||650||");
    ASSERT_TRUE(serveUntil([&] { return handler.messages.size() == 3; }));
    EXPECT_EQ(handler.messages,
              (std::vector<std::pair<int, std::string>>{{101, "11,0"}, {190, ""}, {650, ""}}));
}

TEST_F(ClientSocketTest, EachNotificationTakesAtMost4095Bytes)
{
    QByteArray traffic;
    int count = 0;
    while (traffic.size() < 20000) {
        traffic += "201," + QByteArray::number(count % 40) + ",230.5,0||";
        ++count;
    }
    peer->write(traffic);
    ASSERT_TRUE(serveUntil([&] { return int(handler.messages.size()) == count; }));
    EXPECT_GE(handler.dispatches, (traffic.size() + 4094) / 4095);
}

// A handler that shows a message box runs a nested loop; the messages arriving
// meanwhile are handled inside it, and the outer handler's text stays intact.
TEST_F(ClientSocketTest, HandlerWithANestedLoopSeesLaterMessagesInside)
{
    std::string outerRest;
    std::vector<int> insideNested;
    handler.onMessage = [&](int code, std::string_view rest) {
        if (code == 1) {
            peer->write("2,b||3,c||");
            serveUntil([&] { return handler.messages.size() >= 3; });
            for (size_t i = 1; i < handler.messages.size(); ++i)
                insideNested.push_back(handler.messages[i].first);
            outerRest = std::string(rest);
        }
        return Flow::Continue;
    };
    peer->write("1,a||");
    ASSERT_TRUE(serveUntil([&] { return handler.messages.size() >= 3; }));
    serveUntil([] { return false; }, 50);
    EXPECT_EQ(outerRest, "a");
    EXPECT_EQ(insideNested, (std::vector<int>{2, 3}));
    EXPECT_EQ(handler.messages.size(), 3u);
}

TEST_F(ClientSocketTest, StoppedBatchWaitsForTheNextReceive)
{
    handler.onMessage = [](int code, std::string_view) {
        return code == 102 ? Flow::Stop : Flow::Continue;
    };
    peer->write("102,100||201,0,1,0||");
    ASSERT_TRUE(serveUntil([&] { return !handler.messages.empty(); }));
    serveUntil([] { return false; }, 100);
    ASSERT_EQ(handler.messages.size(), 1u);
    peer->write("190||");
    ASSERT_TRUE(serveUntil([&] { return handler.messages.size() == 3; }));
    EXPECT_EQ(handler.messages[1].first, 201);
    EXPECT_EQ(handler.messages[2].first, 190);
}

TEST(ClientSocketConnect, ClosedPortAndMissingHostFail)
{
    quint16 port;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    CClientSocket socket;
    ASSERT_TRUE(socket.create());
    EXPECT_FALSE(socket.connectTo("127.0.0.1", port));
    EXPECT_EQ(socket.error(), platform::sockerr::ConnectionRefused);
    CClientSocket unnamed;
    EXPECT_FALSE(unnamed.connectTo("", port));
    EXPECT_EQ(unnamed.error(), platform::sockerr::InvalidArgument);
}

} // namespace
