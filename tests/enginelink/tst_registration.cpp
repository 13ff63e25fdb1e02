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

struct WorkedExample {
    const char* name;
    QByteArray plain;
    QByteArray encoded;
};

void PrintTo(const WorkedExample& c, std::ostream* os)
{
    *os << c.name;
}

class CredentialEncoding : public ::testing::TestWithParam<WorkedExample> {};

TEST_P(CredentialEncoding, WorkedExample)
{
    EXPECT_EQ(encodeCredentials(GetParam().plain), GetParam().encoded);
}

// Worked out by hand: a sum of the character's signed value and the addend that is above
// 126 comes back by 93 (by 96 in the trail); only the stored result wraps to 8 bits.
INSTANTIATE_TEST_SUITE_P(
    ByHand, CredentialEncoding,
    ::testing::Values(
        // L = 5: ten lead characters from "," in steps of 5, the body, eight trail
        // characters from "d" in steps of 2, the mark 55; no sum above 126.
        WorkedExample{"NoSumAbove126", "ab,cd", "16;@EJOTY^fh3kmfhjlnprt7"},
        // L = 16: lead "e" + 16 = 117 "u", then 133 - 93 = 40 "("; body "o" + 0 + 16 = 127
        // - 93 = 34 '"', "e" + 2 + 16 = 119 "w"; trail from "4" in steps of 13.
        WorkedExample{"BothBranches", "operator,power24", "u(8H\"$w(u,(,D,,5$2PSAN[B"},
        // Trail from "z": 124, 126, then 126 + 2 = 128 is above 126, so 126 + 5 - 96 = 35.
        WorkedExample{"TrailFoldsBy96", "zz,zz", "16;@EJOTY^\"#3%&|~#%')+-7"},
        // "\xeb" counts as -21: lead -21 + 6 = -15 is stored as 0xF1; in the body
        // -21 + 2 + 6 = -13 is stored as 0xF3; "z" + 0 + 6 = 128 comes back to 35.
        WorkedExample{"NonAsciiCountsAsNegative", "zo\xeb,pw",
                      "\xf1\xf7\xfd\x03\x09\x0f\x15\x1b!#v\xf3"
                      "5z%z}#&),/28"},
        // L = 23: one lead character, the body, the mark 73 and one extra character.
        WorkedExample{"Length23", "administrator,secret123", "'x|)&,(354$848P;.-=1A\\^`IJ"},
        // L = 30: the mark 80, then eight extra characters "A" + j + 30.
        WorkedExample{"Length30", QByteArray(30, 'A'), "__`abcdefghijklmnopqrstuvwxyz{|P_`abcdef"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Credentials, PrintableTextEncodesToPrintableText)
{
    for (const int length : {3, 5, 22, 23, 41}) {
        for (int c = 32; c <= 126; ++c) {
            const QByteArray encoded = encodeCredentials(QByteArray(length, char(c)));
            for (const char e : encoded)
                ASSERT_TRUE(e >= 32 && e <= 126) << "character " << c << " length " << length;
        }
    }
}

struct SendCase {
    const char* name;
    QString user;
    QString password;
    bool sendable;
};

void PrintTo(const SendCase& c, std::ostream* os)
{
    *os << c.name;
}

class CredentialsToSend : public ::testing::TestWithParam<SendCase> {};

TEST_P(CredentialsToSend, OnlyThoseTheMessageCanCarry)
{
    EXPECT_EQ(canSendCredentials(GetParam().user, GetParam().password), GetParam().sendable);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CredentialsToSend,
    ::testing::Values(
        SendCase{"NonAscii", QString::fromLatin1("zo\xeb"), "pw", true},
        // "}0@Pqu"|%A},$}4|1$&0{+8B": single bars do not end a message.
        SendCase{"SingleBars", "admin", "gridwarden", true},
        // Encodes to "x&1<GR]lpzw}<$,t||ow"*2=": the engine would see the text cut there.
        SendCase{"DoubleBar", "admin", "pwahg", false},
        // Ends in "|": with the terminator the message would end one character early.
        SendCase{"FinalBar", "administrator", "secretpass1_", false},
        // "\xca" at the third place makes the eighth lead character a zero byte.
        SendCase{"ZeroByte", QString::fromLatin1("zo\xca"), "pw", false},
        // No one-byte form: it would go as "?".
        SendCase{"OutsideLatin1", QString::fromUtf8("\xc5\x81ukasz"), "pw", false}),
    [](const auto& info) { return std::string(info.param.name); });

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
    EXPECT_TRUE(MessageDispatcher::isRecognisedAndIgnored(221)) << "thresholds with no dialog open";
    EXPECT_TRUE(MessageDispatcher::isRecognisedAndIgnored(1120)) << "paging with no dialog open";
    EXPECT_FALSE(MessageDispatcher::isRecognisedAndIgnored(201));
}

} // namespace
