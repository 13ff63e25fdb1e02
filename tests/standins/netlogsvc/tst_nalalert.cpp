// The alert log server's records: what an engine's alert body must hold, the records of
// a field mask, answer blocks and the day files.
#include "standins/netlogsvc/nalalert.h"
#include "standins/netlogsvc/nalanswer.h"
#include "standins/netlogsvc/nalcursor.h"
#include "standins/netlogsvc/nalstore.h"
#include "wire/wiremessage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using netlogsvc::CNalAnswer;
using netlogsvc::CNalCursor;
using netlogsvc::CNalStore;
using netlogsvc::NalAlert;
using netlogsvc::NalQuery;

namespace {

// Builds the alert by parsing a body, so every stored alert has passed NalAlert::parse. The field
// order is date, time, system, event n, value 0, picture 1 and text "Alert n". The dereference
// relies on the body being valid.
NalAlert alertAt(const QDate& day, const QTime& time, const QByteArray& system, int n = 0)
{
    return *NalAlert::parse(wire::view(
        QByteArray::number(day.year()) + ',' + QByteArray::number(day.month()) + ',' +
        QByteArray::number(day.day()) + ',' + QByteArray::number(time.hour()) + ',' +
        QByteArray::number(time.minute()) + ',' + QByteArray::number(time.second()) + ',' + system +
        ',' + QByteArray::number(n) + ",0,1,Alert " + QByteArray::number(n)));
}

// Every alert a cursor gives, read with the budget given each time it is asked.
QList<NalAlert> alertsOf(CNalCursor cursor, qint64 budgetPerCall = 1 << 30)
{
    QList<NalAlert> out;
    for (;;) {
        // The budget is reset before each call because next is handed the variable itself and may
        // use it up.
        qint64 budget = budgetPerCall;
        NalAlert alert;
        const CNalCursor::Step step = cursor.next(&alert, budget);
        if (step == CNalCursor::Step::End)
            return out;
        // Any step that is neither End nor Alert, such as a pass that ran out of budget, just asks
        // again.
        if (step == CNalCursor::Step::Alert)
            out << alert;
    }
}

// Event numbers are what the ordering checks compare.
QList<int> numbers(const QList<NalAlert>& alerts)
{
    QList<int> n;
    for (const NalAlert& a : alerts)
        n << a.event;
    return n;
}

// The blocks of a whole answer up to its end message, asked with the budget given each
// time.
QList<QByteArray> blocksOf(CNalAnswer& answer, qint64 budgetPerCall = 1 << 30)
{
    QList<QByteArray> blocks;
    for (;;) {
        qint64 budget = budgetPerCall;
        const std::optional<QByteArray> block = answer.nextBlock(budget);
        // No block means the pass used its budget before a block was ready, so the answer is asked
        // again. The end message starting "154," stops the loop.
        if (!block)
            continue;
        blocks << *block;
        if (block->startsWith("154,"))
            return blocks;
    }
}

// The default mask 3859 selects every field. The record test shows its bits: 0x1 date, 0x2 time,
// 0x10 system, 0x400 picture and 0x800 text. The rest of the full record also holds the event and
// the value.
NalQuery wholeDay(const QDate& day, int fieldMask = 3859)
{
    // The leading 1 asks for a date range, and the same day is given as both first and last. The
    // query test shows 17 adds a system and 0 means every day.
    return *NalQuery::parse(wire::view(QStringLiteral("1,%1,%2,%3,%4,%2,%3,%4")
                                           .arg(fieldMask)
                                           .arg(day.year())
                                           .arg(day.month())
                                           .arg(day.day())
                                           .toLatin1()));
}

struct BodyCase {
    const char* name;
    const char* body;
    bool valid;
};

class AlertBody : public testing::TestWithParam<BodyCase> {};

TEST_P(AlertBody, IsReadOrRefused)
{
    EXPECT_EQ(NalAlert::parse(GetParam().body).has_value(), GetParam().valid) << GetParam().body;
}

// Everything after the picture is text, so the text may be empty or hold commas. Picture 6, month
// 13 and hour 24 are out of range, and an empty system is refused.
INSTANTIATE_TEST_SUITE_P(
    Bodies, AlertBody,
    testing::Values(BodyCase{"complete", "2026,3,4,10,5,9,ALPHA,0,0,2,Utility Power Failure", true},
                    BodyCase{"no text", "2026,3,4,10,5,9,ALPHA,0,0,2,", true},
                    BodyCase{"text with commas", "2026,3,4,10,5,9,ALPHA,9,231.5,3,a,b", true},
                    BodyCase{"missing picture", "2026,3,4,10,5,9,ALPHA,0,0", false},
                    BodyCase{"month 13", "2026,13,4,10,5,9,ALPHA,0,0,2,x", false},
                    BodyCase{"hour 24", "2026,3,4,24,5,9,ALPHA,0,0,2,x", false},
                    BodyCase{"picture 6", "2026,3,4,10,5,9,ALPHA,0,0,6,x", false},
                    BodyCase{"value not a number", "2026,3,4,10,5,9,ALPHA,0,abc,2,x", false},
                    BodyCase{"event not a number", "2026,3,4,10,5,9,ALPHA,e,0,2,x", false},
                    BodyCase{"empty system", "2026,3,4,10,5,9,,0,0,2,x", false},
                    BodyCase{"garbage", "\x01\xff||,,,", false}, BodyCase{"empty", "", false}),
    [](const testing::TestParamInfo<BodyCase>& info) {
        // Test names may hold only letters, digits and underscores, so spaces become underscores.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(AlertBody, TextIsBoundedAndKeptOnOneLine)
{
    // The text holds a newline and the '|' of the terminator, then 5000 bytes, well past kMaxText.
    const QByteArray body = "2026,3,4,10,5,9,ALPHA,0,0,2,line\nbreak|" + QByteArray(5000, 'x');
    const std::optional<NalAlert> alert = NalAlert::parse(wire::view(body));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text.size(), NalAlert::kMaxText);
    // Both the newline and the '|' come back as spaces, so a record can never break a line of a
    // day file or end a message early.
    EXPECT_TRUE(alert->text.startsWith("line break "));
    // A cleaned body parses back to itself, so what is stored reads back unchanged.
    EXPECT_EQ(NalAlert::parse(wire::view(alert->body()))->body(), alert->body());
}

TEST(AlertRecord, HoldsOnlyTheAskedFieldsInOrder)
{
    const NalAlert a = alertAt(QDate(2026, 3, 4), QTime(10, 5, 9), "ALPHA", 7);
    // The record starts with the mask, then the asked fields in a fixed order, with the date and
    // time zero-padded.
    EXPECT_EQ(a.record(3859), "3859,2026,03,04,10,05,09,ALPHA,7,0,1,Alert 7");
    EXPECT_EQ(a.record(0x1 | 0x800), "2049,2026,03,04,Alert 7");
    EXPECT_EQ(a.record(0x10 | 0x400), "1040,ALPHA,1");
    // 0x4000|0x2 is 16386, but only the known time bit is echoed, as 2.
    EXPECT_EQ(a.record(0x4000 | 0x2), "2,10,05,09"); // unknown bits are not echoed
}

TEST(AnswerBlocks, HoldWholeRecordsUpToTheBlockSizeThenTheCount)
{
    QTemporaryDir dir;
    CNalStore store(dir.path());
    const QDate day(2026, 3, 4);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(store.add(alertAt(day, QTime(10, 0, i), "ALPHA", i)));
    // 50 records of about 50 bytes each in 200-byte blocks. Each block holds whole records, each
    // with its own "151," and "||", so there are more than ten blocks.
    CNalAnswer answer(dir.path(), wholeDay(day), 200);
    const QList<QByteArray> blocks = blocksOf(answer);
    QByteArray joined;
    // Every block but the last, which is the end message carrying the count.
    for (const QByteArray& block : blocks.first(blocks.size() - 1)) {
        EXPECT_LE(block.size(), 200);
        EXPECT_TRUE(block.startsWith("151,") && block.endsWith("||"));
        joined += block;
    }
    EXPECT_EQ(joined.count("||"), 50);
    EXPECT_GT(blocks.size(), 10);
    EXPECT_EQ(blocks.last(), "154,50||");
    // Once the answer is done, even a budget of 1 gets the end message again.
    qint64 budget = 1;
    EXPECT_EQ(answer.nextBlock(budget), "154,50||") << "every later request gets the end again";

    // A record longer than a block goes alone.
    QTemporaryDir other;
    CNalStore three(other.path());
    NalAlert big = alertAt(day, QTime(11, 0, 1), "ALPHA", 1);
    big.text = QByteArray(500, 'y');
    ASSERT_TRUE(three.add(alertAt(day, QTime(11, 0, 0), "ALPHA", 0)));
    ASSERT_TRUE(three.add(big));
    ASSERT_TRUE(three.add(alertAt(day, QTime(11, 0, 2), "ALPHA", 2)));
    CNalAnswer alone(other.path(), wholeDay(day), 200);
    // The 500-byte record gets a block of its own. The records either side do not share a block
    // across it, so three records make three blocks, plus the end.
    EXPECT_EQ(blocksOf(alone).size(), 3 + 1);

    // With no query, as from one that failed to parse, the answer is only the end with a count of
    // 0.
    CNalAnswer unreadable(dir.path(), std::nullopt, 200);
    EXPECT_EQ(blocksOf(unreadable), QList<QByteArray>{"154,0||"});
}

// However little a pass may read, the blocks are the same: a query for what is rare
// goes on over several passes instead of holding up the server.
TEST(AnswerBlocks, AreTheSameWhateverEachPassMayRead)
{
    QTemporaryDir dir;
    CNalStore store(dir.path());
    const QDate day(2026, 3, 4);
    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(store.add(alertAt(day, QTime(8, 0).addSecs(i), i % 97 ? "ALPHA" : "RARE", i)));
    NalQuery rare = wholeDay(day);
    // The lowercase name still matches RARE, because system matching ignores case.
    rare.system = "rare";
    for (const NalQuery& query : {wholeDay(day), rare}) {
        CNalAnswer whole(dir.path(), query, 300);
        const QList<QByteArray> expected = blocksOf(whole);
        // Budgets of 1, 100 and 4096 must give the same blocks as an unbounded budget.
        for (const qint64 budget : {1, 100, 4096}) {
            CNalAnswer piecemeal(dir.path(), query, 300);
            EXPECT_EQ(blocksOf(piecemeal, budget), expected) << budget;
        }
    }
    CNalAnswer rareOnly(dir.path(), rare, 300);
    EXPECT_EQ(blocksOf(rareOnly).last(), "154,5||");
}

TEST(Query, ReadsTheRangeAndTheSystemOrNothing)
{
    // Everything after the dates is the system, commas included.
    const auto q = netlogsvc::NalQuery::parse("17,3859,2026,3,4,2026,3,5,ALPHA,B");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->fieldMask, 3859);
    EXPECT_EQ(q->first, QDate(2026, 3, 4));
    EXPECT_EQ(q->last, QDate(2026, 3, 5));
    EXPECT_EQ(q->system, "ALPHA,B");
    // Selector 0 accepts all-zero dates and means every day, starting before 2000.
    const auto all = netlogsvc::NalQuery::parse("0,3,0,0,0,0,0,0");
    ASSERT_TRUE(all) << "no date selection: every day";
    EXPECT_TRUE(all->system.isEmpty());
    EXPECT_LT(all->first, QDate(2000, 1, 1));
    // Refused in turn: month 13, 30 February, selector 17 with no system, a missing day, a
    // non-numeric mask, and an empty query.
    for (const char* bad :
         {"1,3859,2026,13,4,2026,13,4", "1,3859,2026,2,30,2026,3,1", "17,3859,2026,3,4,2026,3,4",
          "1,3859,2026,3,4,2026,3", "1,x,2026,3,4,2026,3,4", ""})
        EXPECT_FALSE(netlogsvc::NalQuery::parse(bad)) << bad;
}

TEST(AlertStore, FindsByDayAndSystemOldestFirstAndSkipsBadLines)
{
    QTemporaryDir dir;
    CNalStore store(dir.filePath("alerts"));
    const QDate day(2026, 3, 4);
    ASSERT_TRUE(store.add(alertAt(day, QTime(12, 0), "beta", 2)));
    ASSERT_TRUE(store.add(alertAt(day, QTime(11, 0), "ALPHA", 1)));
    // The alerts are stored out of time order, and spread over the day before and the day after.
    ASSERT_TRUE(store.add(alertAt(day.addDays(1), QTime(9, 0), "alpha", 3)));
    ASSERT_TRUE(store.add(alertAt(day.addDays(-1), QTime(9, 0), "alpha", 0)));
    QFile file(QDir(store.directory()).filePath(CNalStore::fileName(day)));
    ASSERT_TRUE(file.open(QIODevice::Append));
    // A line that is no alert, a 10000-byte line, and a valid alert at 13:00 with no trailing
    // newline.
    file.write("not an alert\n" + QByteArray(10000, 'z') + "\n2026,3,4,13,0,0,ALPHA,4,0,1,");
    file.close();

    const QString alerts = store.directory();
    // Alerts 1 and 2 come back in time order (11:00 before 12:00), the bad lines are skipped, and
    // the unterminated last line is still read.
    EXPECT_EQ(numbers(alertsOf({alerts, day, day, {}})), QList<int>({1, 2, 4}));
    // "Alpha" matches ALPHA and alpha across two days, while beta and the day before are left out.
    EXPECT_EQ(numbers(alertsOf({alerts, day, day.addDays(1), "Alpha"})), QList<int>({1, 4, 3}));
    EXPECT_EQ(numbers(alertsOf({alerts, day, day, {}}, 1)), QList<int>({1, 2, 4}))
        << "the long line is skipped however little each call reads";
    // A range with no files, a range that runs backwards, and a range with an invalid first date
    // each give nothing.
    EXPECT_TRUE(alertsOf({alerts, day.addDays(2), day.addDays(9), {}}).isEmpty());
    EXPECT_TRUE(alertsOf({alerts, day.addDays(1), day, {}}).isEmpty());
    EXPECT_TRUE(alertsOf({alerts, QDate(), day, {}}).isEmpty());
}

// Within a day alerts come in time order as long as none was stored more than the
// window after later ones; one that was keeps its place, and nothing is lost.
TEST(AlertStore, OrdersADayThroughABoundedWindow)
{
    QTemporaryDir dir;
    CNalStore store(dir.path());
    const QDate day(2026, 3, 4);
    ASSERT_TRUE(store.add(alertAt(day, QTime(10, 0, 5), "ALPHA", 5)));
    ASSERT_TRUE(store.add(alertAt(day, QTime(10, 0, 3), "BETA", 3)));
    ASSERT_TRUE(store.add(alertAt(day, QTime(10, 0, 9), "ALPHA", 9)));
    // 3, then 4 in the same second but stored later, then 5 and 9: ties keep their storing order.
    ASSERT_TRUE(store.add(alertAt(day, QTime(10, 0, 3), "GAMMA", 4))); // same second: stays after
    EXPECT_EQ(numbers(alertsOf({dir.path(), day, day, {}})), QList<int>({3, 4, 5, 9}));

    QTemporaryDir wide;
    CNalStore late(wide.path());
    const NalAlert first = alertAt(day, QTime(0, 0), "ALPHA", -1);
    qint64 written = 0;
    int n = 0;
    // body plus 1 counts the newline, so this writes a little more than twice the window after the
    // late alert's time.
    while (written <= 2 * CNalCursor::kWindowBytes) {
        const NalAlert a = alertAt(day, QTime(12, 0).addSecs(n), "ALPHA", n);
        ASSERT_TRUE(late.add(a));
        written += a.body().size() + 1;
        ++n;
    }
    ASSERT_TRUE(late.add(first));
    const QList<int> got = numbers(alertsOf({wide.path(), day, day, {}}));
    ASSERT_EQ(got.size(), n + 1);
    EXPECT_EQ(got.first(), 0);
    // The late alert is neither first nor last. It is placed somewhere within the window, and none
    // of the n+1 alerts is lost.
    EXPECT_EQ(got.last(), n - 1) << "far too late to be put first: it is sent within the window";
    EXPECT_TRUE(got.contains(-1));
}

} // namespace
