// The console's side of the network alert log conversation: the query text, how
// records read, what each received block does, and whole queries over loopback.
#include "alertlog/nalclient.h"
#include "alertlog/nalconversation.h"
#include "alertlog/nalrecord.h"
#include "alertlog/nalrecordtable.h"
#include "tests/alertlog/nalpeer.h"
#include "tests/enginelink/portdeskprocess.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

// The leading field goes from 1 to 17 when a system is named, and the system is appended last.
// Each date is written as year, month and day with no padding, so 4 March reads 2026,3,4.
TEST(NalQueryText, AsksForADateRangeAndOptionallyOneSystem)
{
    const QDate today(2026, 3, 4);
    EXPECT_EQ(nal::queryText(today, today), "1,3859,2026,3,4,2026,3,4");
    EXPECT_EQ(nal::queryText(today, QDate(2026, 12, 31), "ALPHA"),
              "17,3859,2026,3,4,2026,12,31,ALPHA");
}

TEST(NalServerSetting, EmptyAndNoneNameNoServer)
{
    // Blank text, spaces only, and "none" in any letter case with spaces around it all mean no
    // server. A name that only begins with "none", such as "nonesuch", still counts as set.
    for (const char* none : {"", "  ", "none", "NONE", " None "})
        EXPECT_FALSE(nal::serverIsSet(none)) << none;
    for (const char* server : {"alerts", "10.0.0.5", "nonesuch"})
        EXPECT_TRUE(nal::serverIsSet(server)) << server;
}

// Holds one record body and what reading it must give. System, picture and text are compared only
// for a Row outcome, so Stop and Dropped cases leave them at their defaults.
struct RecordCase {
    const char* name;
    const char* body;
    nal::RecordReading::Outcome outcome;
    const char* system = "";
    int picture = -1;
    const char* text = "";
};

class NalRecordReading : public testing::TestWithParam<RecordCase> {};

TEST_P(NalRecordReading, GivesARowDropsTheRecordOrStops)
{
    const RecordCase& c = GetParam();
    const nal::RecordReading r = nal::readRecord(c.body);
    EXPECT_EQ(r.outcome, c.outcome);
    // For Stop or Dropped the record fields carry nothing to compare.
    if (c.outcome != nal::RecordReading::Row)
        return;
    EXPECT_EQ(r.record.system, c.system);
    EXPECT_EQ(r.record.picture, c.picture);
    EXPECT_EQ(r.record.text, c.text);
}

using O = nal::RecordReading::Outcome;
// Text ends at the next comma, so "Low, very low" gives "Low". A picture of 9 reads as -1. A body
// holding only a date gives an empty row. A leading 3 or 0 with only a date stops the query, and
// so do a body with no comma and an empty body. A record that ends on a number before its text is
// dropped. Non-numeric number fields still give a row, with picture 0.
INSTANTIATE_TEST_SUITE_P(
    Records, NalRecordReading,
    testing::Values(
        RecordCase{"complete", "3859,2026,3,4,10,5,0,ALPHA,0,0,1,Utility Power Failure", O::Row,
                   "ALPHA", 1, "Utility Power Failure"},
        RecordCase{"text with comma", "3859,2026,3,4,10,5,0,ALPHA,0,0,2,Low, very low", O::Row,
                   "ALPHA", 2, "Low"},
        RecordCase{"picture out of range", "3859,2026,3,4,10,5,0,B,0,0,9,x", O::Row, "B", -1, "x"},
        RecordCase{"date only", "1,2026,3,4", O::Row, "", -1, ""},
        RecordCase{"mask 3 without time", "3,2026,3,4", O::Stop},
        RecordCase{"mask 0", "0,2026,3,4", O::Stop}, RecordCase{"no comma", "3859", O::Stop},
        RecordCase{"empty", "", O::Stop}, RecordCase{"integer last", "257,2026,3,4,7", O::Dropped},
        RecordCase{"real last", "3859,2026,3,4,10,5,0,ALPHA,0,231.5", O::Dropped},
        RecordCase{"picture last", "3859,2026,3,4,10,5,0,ALPHA,0,0,1", O::Dropped},
        RecordCase{"numbers not numeric", "3859,x,y,z,a,b,c,S,q,r,s,t", O::Row, "S", 0, "t"}),
    [](const testing::TestParamInfo<RecordCase>& info) {
        // Test names must be identifiers, so spaces become underscores; "mask 0" names the case
        // mask_0.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A conversation whose sends are kept.
struct Conversation {
    QStringList sent;
    // Each message the conversation sends is appended to sent as Latin-1 text, so a test can
    // compare the replies as a list. The lambda captures this.
    NalConversation c{
        [this](std::string_view m) { sent << QString::fromLatin1(m.data(), qsizetype(m.size())); }};
};

struct HelloCase {
    const char* answer;
    bool registered;
    QStringList sent;
};

TEST(NalConversationHello, AcceptsMajor11AndKind5Only)
{
    // A major version of 11 or more with kind 5 registers. A lower major or another kind is
    // answered with "103". An answer that is too short, a 102, or a good hello followed by 102 in
    // the same block registers nothing and sends nothing. Every case is signalled.
    const HelloCase cases[] = {
        {"101,11,0,0,5||", true, {}},
        {"101,12,3,0,5||", true, {}},
        {"101,10,2,0,5||", false, {"103"}},
        {"101,11,0,0,4||", false, {"103"}},
        {"101,11||", false, {}},
        {"101||", false, {}},
        {"102,busy||", false, {}},
        {"101,11,0,0,5||102||", false, {}},
    };
    for (const HelloCase& h : cases) {
        // Each case starts from a new conversation, so no registration carries over.
        Conversation t;
        const NalConversation::BlockOutcome outcome = t.c.receive(h.answer);
        EXPECT_EQ(t.c.registered(), h.registered) << h.answer;
        EXPECT_EQ(t.sent, h.sent) << h.answer;
        EXPECT_TRUE(outcome.signalled) << h.answer;
    }
}

TEST(NalConversationBlocks, AskForMoreOnceAfterABlockWithAnAcceptedRecord)
{
    Conversation t;
    QStringList records;
    t.c.setRecordCallback([&](std::string_view body) {
        records << QString::fromLatin1(body.data(), qsizetype(body.size()));
        // Returning 1 accepts a record and 0 refuses it; a body containing "stop" is how the test
        // refuses one.
        return body.find("stop") == std::string_view::npos ? 1 : 0;
    });
    // Two accepted records in one block bring a single "155", not one per record. The block
    // restores the budget and is not signalled.
    NalConversation::BlockOutcome o = t.c.receive("151,a||151,b||");
    EXPECT_EQ(records, QStringList({"a", "b"}));
    EXPECT_EQ(t.sent, QStringList({"155"}));
    EXPECT_TRUE(o.budgetRestored);
    EXPECT_FALSE(o.signalled);

    // The count 2 from the end message is kept as endCount, and nothing more is asked for.
    o = t.c.receive("154,2||");
    EXPECT_TRUE(o.signalled) << "an end in a block of its own";
    EXPECT_EQ(t.c.endCount(), 2);
    EXPECT_EQ(t.sent.size(), 1);

    o = t.c.receive("151,stop||");
    EXPECT_TRUE(o.signalled);
    EXPECT_EQ(t.sent.size(), 1) << "a refused record: no 155";

    // A goodbye, a 152 and an unknown 999 carry no records, so the block is signalled and no "155"
    // is sent.
    o = t.c.receive("103||152,x||999||");
    EXPECT_TRUE(o.signalled) << "a block without records";
    EXPECT_EQ(t.sent.size(), 1);
}

TEST(NalConversationBlocks, ABlockSplitAtEveryPositionGivesTheSameRecords)
{
    const std::string stream = "101,11,0,0,5||151,3859,2026,3,4,10,0,0,ALPHA,0,0,1,Fail||"
                               "151,3859,2026,3,4,10,5,0,ALPHA,0,0,3,Restored||154,2||";
    // Every cut from 0 to the full length, both ends included, splits the stream into two
    // receives. Wherever the cut falls, inside a message or inside a separator, the records, the
    // registration and the end count must come out the same.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        Conversation t;
        QStringList records;
        t.c.setRecordCallback([&](std::string_view body) {
            records << QString::fromLatin1(body.data(), qsizetype(body.size()));
            return 1;
        });
        t.c.receive(std::string_view(stream).substr(0, cut));
        t.c.receive(std::string_view(stream).substr(cut));
        ASSERT_EQ(records.size(), 2) << cut;
        EXPECT_TRUE(records[0].endsWith(",Fail") && records[1].endsWith(",Restored")) << cut;
        EXPECT_TRUE(t.c.registered()) << cut;
        EXPECT_EQ(t.c.endCount(), 2) << cut;
    }
}

TEST(NalConversationBlocks, UnterminatedTextBeyondItsBoundIsDroppedUpToTheNextEnd)
{
    Conversation t;
    int records = 0;
    t.c.setRecordCallback([&](std::string_view) { return ++records, 1; });
    // The body is ten bytes longer than kMaxUnterminated and has no "||", so it grows past the
    // bound in 1024-byte pieces.
    const std::string huge = "151," + std::string(NalConversation::kMaxUnterminated + 10, 'x');
    for (size_t at = 0; at < huge.size(); at += 1024)
        EXPECT_EQ(t.c.receive(std::string_view(huge).substr(at, 1024)).messages, 0);
    // "tail||" ends the oversized message, which is discarded rather than given to the callback.
    // Only the complete record after it is counted, which gives 1.
    t.c.receive("tail||151,3859,2026,3,4,1,2,3,S,0,0,1,ok||");
    EXPECT_EQ(records, 1);
}

TEST(NalRecordTable, NewSystemsWithoutRegardToCaseDroppedRecordsAndTheRecordBound)
{
    // The table is bounded to four records. startLoad receives the entries the filter list already
    // holds, so "(All)" and "HOST" are never reported as new.
    NalRecordTable table(4);
    table.startLoad({"(All)", "HOST"});
    EXPECT_EQ(table.take("3859,2026,3,4,1,0,0,ALPHA,0,0,1,a"), NalConversation::Shown);
    // "alpha" matches "ALPHA" regardless of case, so its row is shown but the system is not listed
    // twice.
    EXPECT_EQ(table.take("3859,2026,3,4,1,0,1,alpha,0,0,1,b"), NalConversation::Shown);
    EXPECT_EQ(table.take("3859,2026,3,4,1,0,2,GAMMA,0,0"), NalConversation::LeftOut)
        << "dropped alone";
    // The date-only record with a leading 3 gives Stop. The later takes show that it does not
    // count toward the bound and does not block further takes.
    EXPECT_EQ(table.take("3,2026,3,4"), NalConversation::Stop);
    EXPECT_EQ(table.takeNewSystems(), QStringList({"ALPHA"})) << "a dropped record lists nothing";
    // rowsTaken keeps counting after takeRows hands the rows over, so it later reads 3, for a, b
    // and c.
    EXPECT_EQ(table.takeRows().size(), 2);
    EXPECT_EQ(table.take("3859,2026,3,4,1,0,3,BETA,0,0,1,c"), NalConversation::Shown);
    // a, b, GAMMA and c make four records, so d reaches the bound.
    EXPECT_EQ(table.take("3859,2026,3,4,1,0,4,BETA,0,0,1,d"), NalConversation::Stop)
        << "four records are the bound, the dropped one among them";
    EXPECT_EQ(table.rowsTaken(), 3);
}

TEST(NalRecordTable, TheFilterListTakesABoundedNumberOfSystems)
{
    NalRecordTable table;
    table.startLoad({"(All)", "HOST"});
    // Three times the system bound, each record naming a new system S0, S1, and so on; every
    // record must still be shown.
    const int records = 3 * NalRecordTable::kMaxSystems;
    for (int i = 0; i < records; ++i) {
        const std::string body = "3859,2026,3,4,1,0,0,S" + std::to_string(i) + ",0,0,1,x";
        ASSERT_EQ(table.take(body), NalConversation::Shown) << i;
    }
    const QStringList systems = table.takeNewSystems();
    // The list already holds two entries, so only kMaxSystems - 2 new names fit. They are kept in
    // arrival order, starting with S0.
    EXPECT_EQ(systems.size(), NalRecordTable::kMaxSystems - 2);
    EXPECT_EQ(systems.value(0), "S0");
    EXPECT_EQ(table.takeRows().size(), records) << "their rows are shown all the same";
    // A new load starts a new list. "s0" in the list matches S0 regardless of case, so only
    // "Other" is new.
    table.startLoad({"(All)", "HOST", "s0"});
    table.take("3859,2026,3,4,1,0,0,S0,0,0,1,x");
    table.take("3859,2026,3,4,1,0,0,Other,0,0,1,x");
    EXPECT_EQ(table.takeNewSystems(), QStringList({"Other"})) << "a new load, a new list";
}

NalClient::Options quickOptions()
{
    // The quiet time is cut to 500 ms and portManagerWait is set to {4, 100}.
    NalClient::Options o;
    o.quietMs = 500;
    o.portManagerWait = {4, 100};
    return o;
}

// Neither record block ends with an end message. Tests either add "154,2||" or let the peer send
// the end, unless endAfterBlocks is false.
const QByteArray kTwoRecords = "151,3859,2026,3,4,10,0,0,ALPHA,0,0,1,Fail||"
                               "151,3859,2026,3,4,10,5,0,ALPHA,0,0,3,Restored||";

TEST(NalClientQuery, TwoRecordsInOneBlockThenTheEnd)
{
    NalPeer peer;
    peer.blocks = {kTwoRecords};
    NalClient client(quickOptions());
    QStringList records;
    // query returns only when the conversation is over, so the callback has seen both records by
    // the time the checks run.
    EXPECT_TRUE(client.query(
        "127.0.0.1", peer.port(), "1,3859,2026,3,4,2026,3,4", [&](std::string_view body) {
            records << QString::fromLatin1(body.data(), qsizetype(body.size()));
            return 1;
        }));
    EXPECT_EQ(records.size(), 2);
    EXPECT_EQ(client.endCount(), 2);
    EXPECT_FALSE(client.isRunning());
    // The peer reads on its own, so the test waits for four messages: the hello, "150," followed
    // by the query text, one "155" for the block, and the closing "103".
    ASSERT_TRUE(gwtest::waitFor([&] { return peer.received().size() == 4; }));
    EXPECT_TRUE(peer.received()[0].startsWith("100,11,0,-1,"));
    EXPECT_EQ(peer.received().mid(1),
              QByteArrayList({"150,1,3859,2026,3,4,2026,3,4", "155", "103"}));
}

TEST(NalClientQuery, ARecordWithoutItsTimeEndsTheQueryWithAGoodbyeAndNoMore)
{
    NalPeer peer;
    // The only record has a leading 3 and only a date, which the table answers with Stop.
    peer.blocks = {"151,3,2026,3,4||"};
    NalClient client(quickOptions());
    NalRecordTable table;
    table.startLoad({});
    EXPECT_TRUE(client.query("127.0.0.1", peer.port(), "1,3,2026,3,4,2026,3,4",
                             [&](std::string_view body) { return table.take(body); }));
    EXPECT_TRUE(table.takeRows().isEmpty());
    // Three messages arrive: the hello, the query and "103". No "155" is sent because no record
    // was accepted.
    ASSERT_TRUE(gwtest::waitFor([&] { return peer.received().size() == 3; }));
    EXPECT_EQ(peer.received().last(), "103");
    EXPECT_FALSE(peer.received().contains("155"));
}

TEST(NalClientQuery, AnswersThatDoNotAcceptTheConsoleFailWithoutAQuery)
{
    const struct {
        QByteArray answer;
        bool goodbye;
    } cases[] = {{"101,10,2,0,5||", true},
                 {"101,11,0,0,4||", true},
                 {"101,11||", false},
                 {"102||", false},
                 {"", false}};
    // A wrong version or kind gets "103" before the close. A short answer, a 102 or no answer at
    // all gets only the close, so the peer sees just the hello.
    for (const auto& c : cases) {
        NalPeer peer;
        peer.helloAnswer = c.answer;
        NalClient client(quickOptions());
        EXPECT_FALSE(client.query("127.0.0.1", peer.port(), "1,3859,2026,3,4,2026,3,4",
                                  [](std::string_view) { return 1; }))
            << c.answer.constData();
        ASSERT_TRUE(gwtest::waitFor([&] { return peer.closedByClient(); })) << c.answer.constData();
        EXPECT_EQ(peer.received().size(), c.goodbye ? 2 : 1) << c.answer.constData();
        EXPECT_EQ(peer.received().contains("103"), c.goodbye) << c.answer.constData();
    }
}

TEST(NalClientQuery, ASilentServerEndsTheWaitAfterTheQuietTimeAndRowsStay)
{
    NalPeer peer;
    peer.blocks = {kTwoRecords};
    // The peer never sends the end, so only the 500 ms quiet time ends the query. query still
    // returns true, both records count, and endCount stays 0.
    peer.endAfterBlocks = false;
    NalClient client(quickOptions());
    int records = 0;
    EXPECT_TRUE(client.query("127.0.0.1", peer.port(), "1,3859,2026,3,4,2026,3,4",
                             [&](std::string_view) { return ++records, 1; }));
    EXPECT_EQ(records, 2);
    EXPECT_EQ(client.endCount(), 0);
}

TEST(NalClientQuery, WhatTheServerSentBeforeItClosedIsRead)
{
    NalPeer peer;
    // The end arrives in the same block as the records, and the peer then closes. Both records and
    // the end count are still read.
    peer.blocks = {kTwoRecords + "154,2||"};
    peer.closeAfterFirstBlock = true;
    NalClient client(quickOptions());
    int records = 0;
    EXPECT_TRUE(client.query("127.0.0.1", peer.port(), "1,3859,2026,3,4,2026,3,4",
                             [&](std::string_view) { return ++records, 1; }));
    EXPECT_EQ(records, 2);
    EXPECT_EQ(client.endCount(), 2);
}

TEST(NalClientQuery, FindsTheServerThroughThePortManagerOrFails)
{
    NalPeer peer;
    peer.blocks = {kTwoRecords};
    // The port manager is given the line "5=" followed by the peer's port.
    PortDeskProcess portdesk("127.0.0.1", 0, {}, "5=" + QByteArray::number(peer.port()) + "\n");
    ASSERT_TRUE(portdesk.start());
    NalClient::Options options = quickOptions();
    options.portManagerPort = portdesk.port();
    NalClient client(options);
    int records = 0;
    // A port that answers nothing is passed over for the port manager's.
    EXPECT_TRUE(client.query("127.0.0.1", 1, "1,3859,2026,3,4,2026,3,4",
                             [&](std::string_view) { return ++records, 1; }));
    EXPECT_EQ(records, 2);

    // With the port manager stopped and port 0, nothing answers, so query fails.
    portdesk.stop();
    EXPECT_FALSE(client.query("127.0.0.1", 0, "1,3859,2026,3,4,2026,3,4",
                              [](std::string_view) { return 1; }));
}

} // namespace
