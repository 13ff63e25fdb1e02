#include "enginelink/messagedispatcher.h"
#include "enginelink/registration.h"

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

using namespace Registration;

TEST(Registration, RegisterMessage) {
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

TEST_P(AcceptedReply, Parses) {
    const ReplyCase& c = GetParam();
    const Reply r = parseAccepted(QString(c.rest));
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

TEST(Registration, InitialRequestsByLevelAndMode) {
    EXPECT_EQ(initialRequests(2, true),
              QList<int>({1001, 310, 300, 400, 205, 320, 312, 314, 1376, 150}));
    EXPECT_EQ(initialRequests(-1, true), QList<int>({310, 300, 400, 205, 320, 150}));
    EXPECT_EQ(initialRequests(-1, false), QList<int>({310, 300, 400, 205, 320}));
}

TEST(Registration, RefusalTexts) {
    EXPECT_EQ(refusalText(101),
              "Error: Failed to register with the server, which is still initializing.");
    EXPECT_EQ(refusalText(7), "Error: Failed to register with the server.");
}

// Undoes the obfuscation, so that the encoding is checked against its meaning and not
// against a copy of itself.
QByteArray decode(const QByteArray& e) {
    // The length marker follows the lead and body (and trail): index 23 in the short form.
    const int length = e.size() == 24 ? e[23] - 50 : (int(e.size()) + 20) / 2;
    if (e.size() != 24 && e[1 + length] != char(length + 50))
        return {};
    const int lead = length < 23 ? 12 - length / 2 : 1;
    QByteArray s;
    for (int i = 0; i < length; ++i) {
        int c = e[lead + i] - i - length;
        if (c < 32)
            c += 93;
        s.append(char(c));
    }
    return s;
}

TEST(Credentials, LengthsAndRoundTrip) {
    const struct {
        QByteArray plain;
        int encodedLength;
    } cases[] = {{"ann,pw", 24},
                 {QByteArray("abcdefghij,0123456789a"), 24},  // 22 characters
                 {QByteArray("abcdefghij,0123456789ab"), 26}, // 23 characters
                 {QByteArray("operator01,secretpassword123"), 36},
                 {QByteArray("abcdefghijklmn,pqrstuvwxyz01234"), 42}}; // 30 besides the ","
    for (const auto& c : cases) {
        const QByteArray encoded = encodeCredentials(c.plain);
        const int length = int(c.plain.size());
        EXPECT_EQ(encoded.size(), c.encodedLength) << c.plain.constData();
        EXPECT_EQ(encoded.size(), length < 23 ? 24 : 2 * length - 20);
        EXPECT_EQ(decode(encoded), c.plain) << c.plain.constData();
        for (char ch : encoded)
            EXPECT_TRUE(ch >= 32 && ch <= 126) << "printable for printable input";
    }
    EXPECT_EQ(encodeCredentials(QByteArray(30, 'a')).size(), 40);
}

TEST(Credentials, FirstCharactersFollowTheRules) {
    // "ab,cd": L = 5, lead = 10 characters starting from the third character ",".
    const QByteArray e = encodeCredentials("ab,cd");
    EXPECT_EQ(e[0], char(',' + 5));
    EXPECT_EQ(e[1], char(',' + 10));
    EXPECT_EQ(e[10], char('a' + 0 + 5));
    EXPECT_EQ(e[23], char(5 + 50));
}

TEST(Broadcast, SenderAndText) {
    std::optional<BroadcastMessage> b = parseBroadcast(QString("0,ENGINE1,Power restored,ignored"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->sender, "ENGINE1");
    EXPECT_EQ(b->text, "Power restored");
    b = parseBroadcast(QString("0,ENGINE1,"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->text, "");
    EXPECT_FALSE(parseBroadcast(QString("0,only one field")));
}

TEST(Dispatcher, HandledIgnoredAndUnknown) {
    MessageDispatcher d;
    QStringList seen;
    d.setHandler(201, [&](QStringView rest) {
        seen << rest.toString();
        return MessageDispatcher::Continue;
    });
    d.setHandler(102, [](QStringView) { return MessageDispatcher::StopBatch; });
    EXPECT_EQ(d.dispatch(201, u"0,1,0"), MessageDispatcher::Continue);
    EXPECT_EQ(d.dispatch(102, u"100"), MessageDispatcher::StopBatch);
    EXPECT_EQ(d.dispatch(1021, u""), MessageDispatcher::Continue);
    EXPECT_EQ(d.dispatch(99999, u"x"), MessageDispatcher::Continue);
    EXPECT_EQ(seen, QStringList({"0,1,0"}));
    EXPECT_TRUE(MessageDispatcher::isRecognisedAndIgnored(1021));
    EXPECT_TRUE(MessageDispatcher::isRecognisedAndIgnored(905));
    EXPECT_FALSE(MessageDispatcher::isRecognisedAndIgnored(201));
}

} // namespace
