#include "enginelink/messagedispatcher.h"
#include "enginelink/registration.h"

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

using namespace Registration;

TEST(Registration, RegisterMessage)
{
    EXPECT_EQ(registerMessage("ups1", "MYCOMPUTERNAMEISLONG"), "100,11,0,1,ups1,MYCOMPUTERNAMEI,0");
}

struct ReplyCase {
    const char* name;
    const char* rest;
    bool hasFields;
    int major, minor, monitorOnly;
    bool refused;
    int level;
};

class AcceptedReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(AcceptedReply, Parses)
{
    const ReplyCase& c = GetParam();
    const Reply r = parseAccepted(c.rest);
    EXPECT_EQ(r.hasFields, c.hasFields);
    EXPECT_EQ(r.major, c.major);
    EXPECT_EQ(r.minor, c.minor);
    EXPECT_EQ(r.monitorOnly, c.monitorOnly);
    EXPECT_EQ(versionRefused(r.major, r.minor), c.refused);
    EXPECT_EQ(engineLevel(r.major, r.minor), c.level);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AcceptedReply,
    ::testing::Values(ReplyCase{"Current", "11,0,0,0,0,0", true, 11, 0, 0, false, 2},
                      ReplyCase{"Engine10_1Refused", "10,1,0,0,0,0", true, 10, 1, 0, true, -1},
                      ReplyCase{"Engine10_2", "10,2", true, 10, 2, 0, false, 2},
                      ReplyCase{"OldEngine9_5", "9,5", true, 9, 5, 0, false, -1},
                      ReplyCase{"MonitorOnly", "11,0,0,0,0,1", true, 11, 0, 1, false, 2},
                      ReplyCase{"NoComma", "11", false, 0, 0, 0, false, -1}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST(Registration, InitialRequestsByLevelAndMode)
{
    EXPECT_EQ(initialRequests(2, true),
              QList<int>({1001, 310, 300, 400, 205, 320, 312, 314, 1376, 150}));
    EXPECT_EQ(initialRequests(-1, true), QList<int>({310, 300, 400, 205, 320, 150}));
    EXPECT_EQ(initialRequests(-1, false), QList<int>({310, 300, 400, 205, 320}));
}

TEST(Registration, RefusalTexts)
{
    EXPECT_EQ(refusalText(101),
              "Error: Failed to register with the server, which is still initializing.");
    EXPECT_EQ(refusalText(7), "Error: Failed to register with the server.");
}

TEST(Credentials, Lengths)
{
    const struct {
        QByteArray plain;
        int encodedLength;
    } cases[] = {{"ann,pw", 24},
                 {"abcdefghij,0123456789a", 24},           // 21 characters besides the ","
                 {"abcdefghij,0123456789ab", 26},          // 22 besides the ","
                 {"abcdefghijklmn,pqrstuvwxyz01234", 42}}; // 30 besides the ","
    for (const auto& c : cases)
        EXPECT_EQ(encodeCredentials(c.plain).size(), c.encodedLength) << c.plain.constData();
}

TEST(Credentials, WorkedExamples)
{
    // "ab,cd": L = 5, ten lead characters from ",", the body, eight trail characters
    // from "d" in steps of L - 3, and the length mark.
    QByteArray expected;
    for (int k = 1; k <= 10; ++k)
        expected.append(char(',' + 5 * k));
    for (const char ch :
         {char('a' + 5), char('b' + 6), char(',' + 7), char('c' + 8), char('d' + 9)})
        expected.append(ch);
    for (int k = 1; k <= 8; ++k)
        expected.append(char('d' + 2 * k));
    expected.append(char(5 + 50));
    EXPECT_EQ(encodeCredentials("ab,cd"), expected);

    // A sum of exactly 127 comes back by 93; a sum of 128 counts as negative and stays.
    const QByteArray wrapped = encodeCredentials("zz,zz");
    EXPECT_EQ(uchar(wrapped[10]), 127 - 93);
    EXPECT_EQ(uchar(wrapped[11]), 128);

    // Long input: one lead character, no trail, the mark, then the extra characters.
    const QByteArray plain(30, 'A');
    const QByteArray e = encodeCredentials(plain);
    EXPECT_EQ(uchar(e[0]), 'A' + 30);
    EXPECT_EQ(uchar(e[31]), 30 + 50);
    EXPECT_EQ(uchar(e[32]), uchar('A' + 0 + 30));
    EXPECT_EQ(uchar(e[39]), uchar('A' + 7 + 30));
}

TEST(Broadcast, SenderAndText)
{
    std::optional<BroadcastMessage> b = parseBroadcast("0,ENGINE1,Power restored,ignored");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->sender, "ENGINE1");
    EXPECT_EQ(b->text, "Power restored");
    b = parseBroadcast("0,ENGINE1,");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->text, "");
    EXPECT_FALSE(parseBroadcast("0,only one field"));
}

TEST(Dispatcher, HandledIgnoredAndUnknown)
{
    MessageDispatcher d;
    QStringList seen;
    d.setHandler(201, [&](std::string_view rest) {
        seen << QString::fromLatin1(rest.data(), qsizetype(rest.size()));
        return MessageDispatcher::Continue;
    });
    d.setHandler(102, [](std::string_view) { return MessageDispatcher::StopBatch; });
    EXPECT_EQ(d.dispatch(201, "0,1,0"), MessageDispatcher::Continue);
    EXPECT_EQ(d.dispatch(102, "100"), MessageDispatcher::StopBatch);
    EXPECT_EQ(d.dispatch(1021, ""), MessageDispatcher::Continue);
    EXPECT_EQ(d.dispatch(99999, "x"), MessageDispatcher::Continue);
    EXPECT_EQ(seen, QStringList({"0,1,0"}));
    EXPECT_TRUE(MessageDispatcher::isRecognisedAndIgnored(1021));
    EXPECT_TRUE(MessageDispatcher::isRecognisedAndIgnored(905));
    EXPECT_FALSE(MessageDispatcher::isRecognisedAndIgnored(201));
}

} // namespace
