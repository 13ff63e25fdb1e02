// The engine's TCP side in this process, with consoles that misbehave at the socket level.
#include "standins/engine/engineserver.h"

#include "tests/support/waitfor.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <thread>

using namespace gwserver;
using gwtest::waitFor;

namespace {

struct Engine {
    explicit Engine(CEngineServer::Options options = {})
        : core(CEngineSettings{}, "ENGINEHOST"), server(core, options)
    {
        EXPECT_TRUE(server.listen());
    }
    CEngineCore core;
    CEngineServer server;
};

// A console on a plain blocking socket in a thread of its own, so that it can read
// while the engine's thread is busy in a blocking call.
class ThreadConsole {
public:
    explicit ThreadConsole(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~ThreadConsole()
    {
        if (m_reader.joinable())
            m_reader.join();
        ::close(m_fd);
    }
    bool send(const std::string& bytes)
    {
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // Reads everything until the engine's side ends, recording how it ended.
    void readToEnd()
    {
        m_reader = std::thread([this] {
            char chunk[4096];
            for (;;) {
                const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
                if (n > 0) {
                    std::lock_guard lock(m_mutex);
                    m_received.append(chunk, size_t(n));
                    continue;
                }
                endError = n == 0 ? 0 : errno;
                ::shutdown(m_fd, SHUT_WR); // as a console closes on the engine's goodbye
                ended = true;
                return;
            }
        });
    }
    std::string received()
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    void join() { m_reader.join(); }

    bool connected = false;
    std::atomic<bool> ended = false;
    std::atomic<int> endError = -1;

private:
    int m_fd = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::string m_received;
};

// A console that still has requests on their way when the engine stops must get its
// goodbye and an orderly end of stream, not a reset that throws the goodbye away.
TEST(EngineServer, GoodbyeReachesAConsoleWhoseRequestsWereNotRead)
{
    Engine engine;
    ThreadConsole console(engine.server.port());
    ASSERT_TRUE(console.connected);
    console.readToEnd();
    ASSERT_TRUE(console.send("100,11,0,1,ENGINE,C1,2||"));
    ASSERT_TRUE(waitFor([&] { return console.received().find("101,") != std::string::npos; }));

    // Requests the engine has no chance to read before it stops.
    std::string unread;
    while (unread.size() < 32 * 1024)
        unread += "316||";
    ASSERT_TRUE(console.send(unread));
    engine.server.shutdown();
    console.join();

    EXPECT_EQ(console.endError, 0) << "the connection was reset";
    const std::string got = console.received();
    ASSERT_GE(got.size(), 5u);
    EXPECT_EQ(got.substr(got.size() - 5), "103||");
}

// Connections that never register give their slot back, so real consoles get in.
TEST(EngineServer, ConnectionsThatDoNotRegisterAreClosed)
{
    CEngineServer::Options options;
    options.maxConnections = 3;
    options.registerTimeoutMs = 200;
    Engine engine(options);

    QTcpSocket registered;
    registered.connectToHost(QStringLiteral("127.0.0.1"), engine.server.port());
    ASSERT_TRUE(registered.waitForConnected(5000));
    registered.write("100,11,0,1,ENGINE,C1,2||");

    QTcpSocket idle, trickling;
    for (QTcpSocket* s : {&idle, &trickling}) {
        s->connectToHost(QStringLiteral("127.0.0.1"), engine.server.port());
        ASSERT_TRUE(s->waitForConnected(5000));
    }
    trickling.write("1");
    ASSERT_TRUE(waitFor([&] { return engine.server.connectionCount() == 3; }));
    ASSERT_TRUE(waitFor([&] {
        trickling.write("0"); // a byte now and then is no registration
        return engine.server.connectionCount() == 1;
    }));
    EXPECT_TRUE(waitFor([&] {
        return idle.state() == QAbstractSocket::UnconnectedState &&
               trickling.state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_EQ(registered.state(), QAbstractSocket::ConnectedState);
}

// A connection the engine still serves answers a keep-alive; one it dropped has ended.
bool served(ThreadConsole& console)
{
    const size_t before = console.received().size();
    return console.send("190||") &&
           waitFor([&] { return console.received().find("190||", before) != std::string::npos; });
}

bool dropped(ThreadConsole& console)
{
    return waitFor([&] { return console.ended.load(); });
}

// Connections that have not registered share a few places: for a new one the oldest of
// them goes, unless its registration has already arrived; registered consoles are never
// pushed out, and when they fill every place a new connection is turned away.
TEST(EngineServer, UnregisteredConnectionsMakeWayAndRegisteredConsolesStay)
{
    CEngineServer::Options options;
    options.maxConnections = 4;
    options.maxUnregistered = 2;
    options.unregisteredGraceMs = 0;
    options.registerTimeoutMs = 60000;
    Engine engine(options);
    const quint16 port = engine.server.port();

    // All wait to be accepted together: the registration is there before the others.
    ThreadConsole first(port);
    ASSERT_TRUE(first.send("100,11,0,1,ENGINE,FIRST,2||"));
    ThreadConsole idle1(port), idle2(port), idle3(port);
    for (ThreadConsole* c : {&first, &idle1, &idle2, &idle3}) {
        ASSERT_TRUE(c->connected);
        c->readToEnd();
    }
    EXPECT_TRUE(dropped(idle1)) << "the oldest silent connection makes way";
    EXPECT_TRUE(first.received().find("101,") != std::string::npos);
    EXPECT_TRUE(served(idle2));
    EXPECT_TRUE(served(idle3));

    ASSERT_TRUE(idle2.send("100,11,0,1,ENGINE,SECOND,2||"));
    ASSERT_TRUE(idle3.send("100,11,0,1,ENGINE,THIRD,2||"));
    ASSERT_TRUE(waitFor([&] { return idle3.received().find("101,") != std::string::npos; }));
    // One place left among four: newcomers take it from each other, never from a console.
    ThreadConsole newcomer1(port);
    newcomer1.readToEnd();
    ASSERT_TRUE(served(newcomer1));
    ThreadConsole newcomer2(port);
    newcomer2.readToEnd();
    EXPECT_TRUE(dropped(newcomer1));
    ASSERT_TRUE(newcomer2.send("100,11,0,1,ENGINE,FOURTH,2||"));
    ASSERT_TRUE(waitFor([&] { return newcomer2.received().find("101,") != std::string::npos; }));
    ThreadConsole turnedAway(port);
    turnedAway.readToEnd();
    EXPECT_TRUE(dropped(turnedAway));
    for (ThreadConsole* c : {&first, &idle2, &idle3, &newcomer2})
        EXPECT_TRUE(served(*c));
    EXPECT_EQ(engine.server.connectionCount(), 4);
    engine.server.shutdown();
}

// An unregistered connection keeps its place for a while however fast others come: they
// wait their turn, and take a place as soon as there is one.
TEST(EngineServer, NewcomersWaitWhileTheUnregisteredAreInTheirGrace)
{
    CEngineServer::Options options;
    options.maxUnregistered = 2;
    options.unregisteredGraceMs = 60000;
    options.registerTimeoutMs = 60000;
    Engine engine(options);
    const quint16 port = engine.server.port();
    ThreadConsole idle1(port), idle2(port);
    idle1.readToEnd();
    idle2.readToEnd();
    ASSERT_TRUE(served(idle1));
    ASSERT_TRUE(served(idle2));

    ThreadConsole waiting(port);
    waiting.readToEnd();
    ASSERT_TRUE(waiting.send("100,11,0,1,ENGINE,WAITING,2||"));
    EXPECT_TRUE(served(idle1));
    EXPECT_TRUE(served(idle2));
    EXPECT_EQ(waiting.received(), "");
    EXPECT_EQ(engine.server.connectionCount(), 2);

    ASSERT_TRUE(idle1.send("100,11,0,1,ENGINE,FIRST,2||"));
    EXPECT_TRUE(waitFor([&] { return waiting.received().find("101,") != std::string::npos; }));
    EXPECT_TRUE(served(idle2)) << "nobody was dropped";
    engine.server.shutdown();
}

} // namespace
