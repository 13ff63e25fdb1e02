// The alert log server's records: what an engine's alert body must hold, the records of
// a field mask, answer blocks and the day files.
#include "standins/netlogsvc/nalalert.h"
#include "standins/netlogsvc/nalserver.h"
#include "standins/netlogsvc/nalstore.h"
#include "wire/wiremessage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using netlogsvc::CNalServer;
using netlogsvc::CNalStore;
using netlogsvc::NalAlert;

namespace {

NalAlert alertAt(const QDate& day, const QTime& time, const QByteArray& system, int n = 0)
{
    return *NalAlert::parse(wire::view(
        QByteArray::number(day.year()) + ',' + QByteArray::number(day.month()) + ',' +
        QByteArray::number(day.day()) + ',' + QByteArray::number(time.hour()) + ',' +
        QByteArray::number(time.minute()) + ',' + QByteArray::number(time.second()) + ',' + system +
        ',' + QByteArray::number(n) + ",0,1,Alert " + QByteArray::number(n)));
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
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(AlertBody, TextIsBoundedAndKeptOnOneLine)
{
    const QByteArray body = "2026,3,4,10,5,9,ALPHA,0,0,2,line\nbreak|" + QByteArray(5000, 'x');
    const std::optional<NalAlert> alert = NalAlert::parse(wire::view(body));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text.size(), NalAlert::kMaxText);
    EXPECT_TRUE(alert->text.startsWith("line break "));
    EXPECT_EQ(NalAlert::parse(wire::view(alert->body()))->body(), alert->body());
}

TEST(AlertRecord, HoldsOnlyTheAskedFieldsInOrder)
{
    const NalAlert a = alertAt(QDate(2026, 3, 4), QTime(10, 5, 9), "ALPHA", 7);
    EXPECT_EQ(a.record(3859), "3859,2026,03,04,10,05,09,ALPHA,7,0,1,Alert 7");
    EXPECT_EQ(a.record(0x1 | 0x800), "2049,2026,03,04,Alert 7");
    EXPECT_EQ(a.record(0x10 | 0x400), "1040,ALPHA,1");
    EXPECT_EQ(a.record(0x4000 | 0x2), "2,10,05,09"); // unknown bits are not echoed
}

TEST(AnswerBlocks, HoldWholeRecordsUpToTheBlockSize)
{
    QList<NalAlert> alerts;
    for (int i = 0; i < 50; ++i)
        alerts << alertAt(QDate(2026, 3, 4), QTime(10, 0, i), "ALPHA", i);
    const QList<QByteArray> blocks = CNalServer::blocks(alerts, 3859, 200);
    QByteArray joined;
    for (const QByteArray& block : blocks) {
        EXPECT_LE(block.size(), 200);
        EXPECT_TRUE(block.startsWith("151,") && block.endsWith("||"));
        joined += block;
    }
    EXPECT_EQ(joined.count("||"), 50);
    EXPECT_GT(blocks.size(), 10);

    // A record longer than a block goes alone.
    NalAlert big = alerts[0];
    big.text = QByteArray(500, 'y');
    EXPECT_EQ(CNalServer::blocks({alerts[1], big, alerts[2]}, 3859, 200).size(), 3);
    EXPECT_TRUE(CNalServer::blocks({}, 3859, 200).isEmpty());
}

TEST(Query, ReadsTheRangeAndTheSystemOrNothing)
{
    const auto q = netlogsvc::NalQuery::parse("17,3859,2026,3,4,2026,3,5,ALPHA,B");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->fieldMask, 3859);
    EXPECT_EQ(q->first, QDate(2026, 3, 4));
    EXPECT_EQ(q->last, QDate(2026, 3, 5));
    EXPECT_EQ(q->system, "ALPHA,B");
    const auto all = netlogsvc::NalQuery::parse("0,3,0,0,0,0,0,0");
    ASSERT_TRUE(all) << "no date selection: every day";
    EXPECT_TRUE(all->system.isEmpty());
    EXPECT_LT(all->first, QDate(2000, 1, 1));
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
    ASSERT_TRUE(store.add(alertAt(day.addDays(1), QTime(9, 0), "alpha", 3)));
    ASSERT_TRUE(store.add(alertAt(day.addDays(-1), QTime(9, 0), "alpha", 0)));
    QFile file(QDir(store.directory()).filePath(CNalStore::fileName(day)));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("not an alert\n" + QByteArray(10000, 'z') + "\n2026,3,4,13,0,0,ALPHA,4,0,1,");
    file.close();

    auto numbers = [](const QList<NalAlert>& alerts) {
        QList<int> n;
        for (const NalAlert& a : alerts)
            n << a.event;
        return n;
    };
    EXPECT_EQ(numbers(store.find(day, day, {}, 100)), QList<int>({1, 2, 4}));
    EXPECT_EQ(numbers(store.find(day, day.addDays(1), "Alpha", 100)), QList<int>({1, 4, 3}));
    EXPECT_EQ(store.find(day.addDays(-5), day.addDays(5), {}, 2).size(), 2);
    EXPECT_TRUE(store.find(day.addDays(2), day.addDays(9), {}, 100).isEmpty());
}

} // namespace
