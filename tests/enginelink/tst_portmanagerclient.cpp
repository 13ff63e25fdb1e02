/*
 * Tests PortManagerClient at three levels: reading the port manager's port from a settings file,
 * applying reply lines to a client's state with handleReply and no socket, and whole look-ups over
 * TCP against a PortDeskProcess whose answers are set by switches. The lookUp helper starts a
 * conversation and waits for the finished signal to fire once, then reads the found flag and port
 * from that signal's arguments. Conversation tests also search the process log to see which
 * requests reached it, and they wait for its "closed" line first so that the log holds the whole
 * conversation.
 */
#include "enginelink/portmanagerclient.h"
#include "platform/net/socketerror.h"
#include "portdeskprocess.h"

#include <gtest/gtest.h>

#include "tests/support/waitfor.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>

namespace {

// Result of one look-up as the helper sees it; found and port stay false and 0 when finished never
// fired within the wait.
struct Answer {
    bool finished = false;
    bool found = false;
    int port = 0;
};

// Runs one conversation to its end.
Answer lookUp(PortManagerClient& client, const QString& host, quint16 managerPort, int service)
{
    // The spy is attached before lookUp so that no finished emission after the call starts is
    // missed.
    QSignalSpy finished(&client, &PortManagerClient::finished);
    client.lookUp(host, managerPort, service);
    Answer answer;
    // Waits up to 20000 ms for exactly one emission of finished.
    answer.finished = gwtest::waitFor([&] { return finished.size() == 1; }, 20000);
    if (answer.finished) {
        // The first signal argument is read as the found flag and the second as the port.
        answer.found = finished[0][0].toBool();
        answer.port = finished[0][1].toInt();
    }
    return answer;
}

// Writes text to portdesk.ini inside dir, replacing any earlier content, and returns the file's
// path.
QString writeFile(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath("portdesk.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    return path;
}

// One settings-file case: name becomes the test name, text is the file's content, and port is what
// portManagerPort must return.
struct PortFileCase {
    const char* name;
    const char* text; // nullptr: no file
    quint16 port;
};

class PortManagerPortFromFile : public ::testing::TestWithParam<PortFileCase> {};

// A case with null text passes the path of a file that was never created.
TEST_P(PortManagerPortFromFile, ReadsPortOfApplication)
{
    QTemporaryDir dir;
    const QString path =
        GetParam().text ? writeFile(dir, GetParam().text) : dir.filePath("portdesk.ini");
    EXPECT_EQ(PortManagerClient::portManagerPort(path), GetParam().port);
}

// These cases set the reading rules. Section names and key names match without regard to case, and
// blanks around key and value are dropped, as are carriage returns. Only the first [Application]
// section counts, and it ends at the next bracketed line. The last valid Port line wins, while 0,
// 70000 or abc leave the previous value in place. Every case with no usable port expects 53333.
INSTANTIATE_TEST_SUITE_P(
    SettingsFiles, PortManagerPortFromFile,
    ::testing::Values(
        PortFileCase{"MissingFile", nullptr, 53333},
        PortFileCase{"Plain", "[Application]\nPort=6000\n", 6000},
        PortFileCase{"SecondPortLineWins", "[Application]\nPort=6000\nport=6001\n", 6001},
        PortFileCase{"WindowsLineEnds", "[Other]\r\nPort=1\r\n[Application]\r\nPORT=6002\r\n",
                     6002},
        PortFileCase{"BlanksAroundKeyAndValue", "[Application]\n Port = 6003 \n", 6003},
        PortFileCase{"LinesWithoutEqualsSkipped", "[Application]\n\njunk\nPort=6004\n", 6004},
        PortFileCase{"MissingSection", "[Services]\nPort=6005\n", 53333},
        PortFileCase{"SectionNameWithoutRegardToCase", "[application]\nPort=6006\n", 6006},
        PortFileCase{"SectionEndsAtNextBracket", "[Application]\nX=1\n[Other]\nPort=6007\n", 53333},
        PortFileCase{"OnlyTheFirstSectionCounts",
                     "[Application]\nX=1\n[B]\n[Application]\nPort=7\n", 53333},
        PortFileCase{"MissingKey", "[Application]\nPorts=6008\n", 53333},
        PortFileCase{"NotAPortKeepsThePrevious", "[Application]\nPort=6009\nPort=70000\nPort=abc\n",
                     6009},
        PortFileCase{"ZeroIsNoPort", "[Application]\nPort=0\n", 53333},
        PortFileCase{"LastPortAfterOtherKeys", "[Application]\nPort=6010\nName=x\nPort=6011\n",
                     6011}),
    [](const ::testing::TestParamInfo<PortFileCase>& info) {
        // Case names become test-name suffixes, so each must be a distinct identifier.
        return std::string(info.param.name);
    });

// Reply lines are fed in order, followed by the state expected afterwards; -1 for answerService
// and answerPort is what the cases expect when no port answer is recorded.
struct ReplyCase {
    const char* name;
    std::vector<const char*> replies;
    bool registered;
    int answerService;
    int answerPort;
};

class Replies : public ::testing::TestWithParam<ReplyCase> {};

// What each reply does to the conversation's state, without a socket.
TEST_P(Replies, UpdateTheConversation)
{
    // A client with no connection: only reply parsing and state changes are checked here.
    PortManagerClient client;
    for (const char* reply : GetParam().replies)
        client.handleReply(reply);
    EXPECT_EQ(client.registered(), GetParam().registered);
    EXPECT_EQ(client.answerService(), GetParam().answerService);
    EXPECT_EQ(client.answerPort(), GetParam().answerPort);
}

// Only a 101 reply with status 6 registers, and only with version fields 11, 10.2 or 9. Version
// 10.0 or 10.1, status 5 or a missing status does not register. Fields after the status are
// ignored, and a later 102 clears the registration. A 171 reply is recorded only when it carries
// both service and port, and 174 or 999 change nothing.
INSTANTIATE_TEST_SUITE_P(
    PortManager, Replies,
    ::testing::Values(ReplyCase{"Accepted", {"101,11,0,0,6"}, true, -1, -1},
                      ReplyCase{"AcceptedWithMoreFields", {"101,11,0,0,6,x,y"}, true, -1, -1},
                      ReplyCase{"OtherStatus", {"101,11,0,0,5"}, false, -1, -1},
                      ReplyCase{"Version10_0", {"101,10,0,0,6"}, false, -1, -1},
                      ReplyCase{"Version10_1", {"101,10,1,0,6"}, false, -1, -1},
                      ReplyCase{"Version10_2", {"101,10,2,0,6"}, true, -1, -1},
                      ReplyCase{"Version9", {"101,9,0,0,6"}, true, -1, -1},
                      ReplyCase{"MissingStatus", {"101,11,0,0"}, false, -1, -1},
                      ReplyCase{"NoFields", {"101"}, false, -1, -1},
                      ReplyCase{"RefusedLater", {"101,11,0,0,6", "102,1"}, false, -1, -1},
                      ReplyCase{"PortAnswer", {"171,0,4444"}, false, 0, 4444},
                      ReplyCase{"PortAnswerWithoutPort", {"171,5"}, false, -1, -1},
                      ReplyCase{"NotUsedReply", {"174,3", "999,1"}, false, -1, -1}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// Short waits so that a silent port manager costs a fraction of a second.
constexpr PortManagerClient::ReplyWait kShortWait{4, 50};

// One conversation against the real stand-in, configured by its settings switches.
struct ConversationCase {
    const char* name;
    // Settings handed to PortDeskProcess that change how it answers.
    QStringList switches;
    int service;
    bool found;
    int port;
    // Every logged line must appear in the process log and no notLogged line may; together they
    // show which requests the client sent.
    QStringList logged;
    QStringList notLogged;
};

class Conversation : public ::testing::TestWithParam<ConversationCase> {};

TEST_P(Conversation, AgainstThePortManagerStandIn)
{
    const ConversationCase& c = GetParam();
    PortDeskProcess portdesk(c.switches);
    // The process log is printed if the process fails to start.
    ASSERT_TRUE(portdesk.start()) << portdesk.log().toStdString();
    // The 4 × 50 ms wait keeps the silent-manager case to a fraction of a second.
    PortManagerClient client(kShortWait);
    const Answer answer = lookUp(client, "127.0.0.1", portdesk.port(), c.service);
    ASSERT_TRUE(answer.finished);
    EXPECT_EQ(answer.found, c.found);
    // The port is compared only for found cases; for the others it is left unchecked.
    if (c.found) {
        EXPECT_EQ(answer.port, c.port);
    }
    // Whether accepted or refused, the client is expected to be unregistered once the conversation
    // has finished.
    EXPECT_FALSE(client.registered());
    // The log is searched only after the process has logged the closed connection, so no line of
    // the conversation is still missing.
    ASSERT_TRUE(portdesk.waitForLog("closed")) << portdesk.log().toStdString();
    for (const QString& line : c.logged)
        EXPECT_TRUE(portdesk.log().contains(line)) << line.toStdString() << "\n"
                                                   << portdesk.log().toStdString();
    for (const QString& line : c.notLogged)
        EXPECT_FALSE(portdesk.log().contains(line)) << line.toStdString() << "\n"
                                                    << portdesk.log().toStdString();
    EXPECT_EQ(portdesk.stop(), 0);
}

// Services 0 and 5 are answered with 4444 and 5555, and unknown service 9 with -1. Refusal by
// status, a 102 rejection and an old version all end without a service request, and only the 102
// case also skips the goodbye. An answer naming another service is not taken as found, replies
// split over two reads still succeed, and against a silent manager nothing further is sent.
INSTANTIATE_TEST_SUITE_P(
    PortDesk, Conversation,
    ::testing::Values(
        ConversationCase{"EnginePort",
                         {},
                         0,
                         true,
                         4444,
                         {"100 register 11,0,-1,", "170 service 0", "103 goodbye"},
                         {}},
        ConversationCase{
            "AlertLogServerPort", {}, 5, true, 5555, {"170 service 5", "103 goodbye"}, {}},
        ConversationCase{
            "UnknownServiceAnswersNoPort", {}, 9, false, 0, {"171,9,-1", "103 goodbye"}, {}},
        ConversationCase{"RefusedWithStatus5",
                         {"Registration=Refuse"},
                         0,
                         false,
                         0,
                         {"103 goodbye"},
                         {"170 service"}},
        ConversationCase{"RejectedWith102",
                         {"Registration=Reject"},
                         0,
                         false,
                         0,
                         {"102,1"},
                         {"170 service", "103 goodbye"}},
        ConversationCase{
            "OldVersion10_1", {"Registration=Old"}, 0, false, 0, {"103 goodbye"}, {"170 service"}},
        ConversationCase{"AnswerForAnotherService",
                         {"AnswerService=5"},
                         0,
                         false,
                         0,
                         {"171,5,5555", "103 goodbye"},
                         {}},
        ConversationCase{"RepliesSplitOverTwoReads",
                         {"SplitReplies=1", "SplitDelay=30"},
                         0,
                         true,
                         4444,
                         {"103 goodbye"},
                         {}},
        ConversationCase{"SilentPortManager",
                         {"Registration=Silent"},
                         0,
                         false,
                         0,
                         {"staying silent"},
                         {"170 service", "103 goodbye"}}),
    [](const ::testing::TestParamInfo<ConversationCase>& info) {
        return std::string(info.param.name);
    });

// The 174 behind the registration's answer belongs to the registration: the port
// request that follows still waits for its own answer.
TEST(ConversationDetails, TwoRepliesInOneReadAreBothHandled)
{
    PortDeskProcess portdesk({"Together=1"});
    ASSERT_TRUE(portdesk.start());
    PortManagerClient client(kShortWait);
    // Found with 4444 shows that the second reply in the same read was not taken as the answer to
    // the port request.
    const Answer answer = lookUp(client, "127.0.0.1", portdesk.port(), 0);
    EXPECT_TRUE(answer.found);
    EXPECT_EQ(answer.port, 4444);
    EXPECT_TRUE(portdesk.waitForLog("103 goodbye"));
}

TEST(ConversationDetails, ASilentPortManagerIsGivenUpAfterTheReplyWait)
{
    PortDeskProcess portdesk({"Registration=Silent"});
    ASSERT_TRUE(portdesk.start());
    PortManagerClient client(kShortWait);
    QSignalSpy finished(&client, &PortManagerClient::finished);
    client.lookUp("127.0.0.1", portdesk.port(), 0);
    // The conversation runs on in the event loop after lookUp returns, so it is still running
    // here.
    EXPECT_TRUE(client.isRunning());
    // The default wait of waitFor has to outlast the reply wait of 4 rounds of 50 ms, 200 ms in
    // all.
    ASSERT_TRUE(gwtest::waitFor([&] { return finished.size() == 1; }));
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_FALSE(client.isRunning());
}

TEST(ConversationDetails, AbortEndsTheConversationWithoutAnAnswer)
{
    PortDeskProcess portdesk({"Registration=Silent"});
    ASSERT_TRUE(portdesk.start());
    PortManagerClient client(PortManagerClient::ReplyWait{4, 50});
    QSignalSpy finished(&client, &PortManagerClient::finished);
    client.lookUp("127.0.0.1", portdesk.port(), 0);
    ASSERT_TRUE(portdesk.waitForLog("staying silent"));
    // abort is called while the client is still waiting for a registration reply.
    client.abort();
    EXPECT_FALSE(client.isRunning());
    // 400 ms is twice the 200 ms reply wait, long enough for any leftover timer to end the
    // conversation.
    gwtest::serveBriefly(400); // past the reply wait
    // An aborted conversation emits no finished signal at all.
    EXPECT_EQ(finished.size(), 0);
}

TEST(ConversationDetails, PortManagerGoneEndsTheWaitEarly)
{
    PortDeskProcess portdesk({"Registration=Silent"});
    ASSERT_TRUE(portdesk.start());
    // 40 rounds of 250 ms make a 10 s wait, so an early end can only come from the connection
    // closing.
    PortManagerClient client(PortManagerClient::ReplyWait{40, 250});
    QElapsedTimer clock;
    clock.start();
    // Stops the process 200 ms in, while the client waits for a reply that never comes.
    QTimer::singleShot(200, [&] { portdesk.stop(); });
    const Answer answer = lookUp(client, "127.0.0.1", portdesk.port(), 0);
    EXPECT_TRUE(answer.finished);
    EXPECT_FALSE(answer.found);
    EXPECT_LT(clock.elapsed(), 5000); // not the 10 s of 40 rounds
}

TEST(ConversationDetails, NobodyListeningFailsWithConnectionRefused)
{
    quint16 closed;
    {
        // The server listens on a free localhost port and closes when the block ends, leaving a
        // port number with nothing listening.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closed = probe.serverPort();
    }
    PortManagerClient client(kShortWait);
    const Answer answer = lookUp(client, "127.0.0.1", closed, 0);
    EXPECT_TRUE(answer.finished);
    EXPECT_FALSE(answer.found);
    // socketError keeps the reason the conversation failed after finished has fired.
    EXPECT_EQ(client.socketError(), platform::sockerr::ConnectionRefused);
}

// The console's own look-up with the product's wait: manager port 0 reads the port
// manager's settings file, and the answer is the engine port the stand-in is set up with.
TEST(ConsoleLookUp, EnginePortFromTheRunningStandIn)
{
    PortDeskProcess portdesk;
    ASSERT_TRUE(portdesk.start());
    QTemporaryDir consoleIni;
    // The settings file names the running process's port, so manager port 0 can reach the process
    // only by reading this file.
    const QString settings =
        writeFile(consoleIni, "[Application]\nPort=" + QByteArray::number(portdesk.port()) + "\n");

    PortManagerClient client;
    // The client reads this file instead of its default settings location.
    client.setSettingsFile(settings);
    Answer answer = lookUp(client, "127.0.0.1", 0, PortManagerClient::kEngineService);
    ASSERT_TRUE(answer.found);
    EXPECT_EQ(answer.port, 4444);

    // The same client does a second look-up with the port given directly; the log line confirms
    // that service 5 was requested.
    answer = lookUp(client, "127.0.0.1", portdesk.port(), PortManagerClient::kAlertLogService);
    ASSERT_TRUE(answer.found);
    EXPECT_EQ(answer.port, 5555);
    EXPECT_TRUE(portdesk.waitForLog("170 service 5"));
}

} // namespace
