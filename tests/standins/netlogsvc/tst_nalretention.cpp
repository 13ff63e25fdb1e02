// What the alert log server keeps: the size and the age of its day files, and how many
// alerts each peer may hand in.
#include "standins/netlogsvc/nalalert.h"
#include "standins/netlogsvc/nalratelimit.h"
#include "standins/netlogsvc/nalstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using netlogsvc::CNalRateLimit;
using netlogsvc::CNalStore;
using netlogsvc::NalAlert;
using netlogsvc::NalRetention;

namespace {

NalAlert alertOn(const QDate& day, int n)
{
    NalAlert a;
    a.date = day;
    a.time = QTime(0, 0).addSecs(n);
    a.system = "ALPHA";
    a.event = n;
    a.text = "Alert " + QByteArray::number(n) + ' ' + QByteArray(80, 't');
    return a;
}

qint64 bytesIn(const QString& directory)
{
    qint64 bytes = 0;
    for (const QString& name : CNalStore::dayFiles(directory))
        bytes += QFileInfo(QDir(directory).filePath(name)).size();
    return bytes;
}

// The event numbers of a day's file, in the file's order; -1 for a line that is no alert.
QList<int> eventsIn(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QList<int> events;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const auto alert = NalAlert::parse(std::string_view(line.constData(), line.size()));
        events << (alert ? alert->event : -1);
    }
    return events;
}

struct SizeCase {
    const char* name;
    int days; // the alerts are spread over this many days, oldest first
};

class StoreSize : public testing::TestWithParam<SizeCase> {};

// Past the size the oldest alerts go: whole days first, then the first lines of the
// oldest day left, cut at a line; what stays is the newest, without a broken line.
TEST_P(StoreSize, KeepsTheNewestAlertsWithinTheSize)
{
    QTemporaryDir dir;
    const NalRetention retention{20 * 1024, 0};
    QStringList removals;
    CNalStore store(dir.path(), retention, [&](const QString& line) { removals << line; });
    const QDate first(2026, 3, 1);
    const int total = 500;
    for (int n = 0; n < total; ++n) {
        ASSERT_TRUE(store.add(alertOn(first.addDays(n * GetParam().days / total), n)));
        ASSERT_LE(bytesIn(dir.path()), retention.maxBytes) << "after alert " << n;
    }
    EXPECT_FALSE(removals.isEmpty());
    QList<int> kept;
    for (const QString& name : CNalStore::dayFiles(dir.path()))
        kept << eventsIn(QDir(dir.path()).filePath(name));
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_FALSE(kept.contains(-1)) << "no line was cut in two";
    EXPECT_EQ(kept.last(), total - 1);
    for (qsizetype i = 1; i < kept.size(); ++i)
        ASSERT_EQ(kept[i], kept[i - 1] + 1) << "only the oldest went";
    EXPECT_GT(bytesIn(dir.path()), retention.maxBytes / 2) << "not more than needed went";
}

INSTANTIATE_TEST_SUITE_P(Spread, StoreSize,
                         testing::Values(SizeCase{"OneDay", 1}, SizeCase{"TenDays", 10},
                                         SizeCase{"ADayEach", 500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoreAge, RemovesTheDaysNothingCameForWithinTheAge)
{
    QTemporaryDir dir;
    QStringList removals;
    CNalStore store(dir.path(), {0, 90}, [&](const QString& line) { removals << line; });
    const QDate day(2026, 3, 4);
    for (int d = 0; d < 3; ++d)
        ASSERT_TRUE(store.add(alertOn(day.addDays(d), d)));
    const QDateTime now = QDateTime::currentDateTime();
    // The dates in the alerts do not count (an engine's clock may be anything): when
    // they came does.
    const auto arrived = [&](int d, const QDateTime& when) {
        QFile file(QDir(dir.path()).filePath(CNalStore::fileName(day.addDays(d))));
        return file.open(QIODevice::ReadWrite) &&
               file.setFileTime(when, QFileDevice::FileModificationTime);
    };
    ASSERT_TRUE(arrived(0, now.addDays(-91)));
    ASSERT_TRUE(arrived(1, now.addDays(-89)));
    QFile leftover(QDir(dir.path()).filePath(CNalStore::fileName(day) + ".Ab12Cd"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    store.prune(now);
    EXPECT_EQ(CNalStore::dayFiles(dir.path()), QStringList({CNalStore::fileName(day.addDays(1)),
                                                            CNalStore::fileName(day.addDays(2))}));
    EXPECT_EQ(removals, QStringList{"removed 20260304.nal: nothing came for 90 days"});
    EXPECT_FALSE(leftover.exists()) << "what an interrupted cut left goes too";

    CNalStore ageless(dir.path(), {0, 0});
    ageless.prune(now.addYears(50));
    EXPECT_EQ(CNalStore::dayFiles(dir.path()).size(), 2) << "0 days: no age limit";
}

TEST(PeerRate, AMinuteAtOnceThenTheRateAndEachPeerByItself)
{
    CNalRateLimit rate(2);
    int taken = 0;
    while (rate.take("10.0.0.1", 0))
        ++taken;
    EXPECT_EQ(taken, 120) << "a minute's allowance at once";
    EXPECT_FALSE(rate.take("10.0.0.1", 400));
    EXPECT_TRUE(rate.take("10.0.0.1", 500)) << "one more each half second";
    EXPECT_FALSE(rate.take("10.0.0.1", 600));
    EXPECT_TRUE(rate.take("10.0.0.2", 600)) << "another peer has its own allowance";

    const QList<CNalRateLimit::Dropped> dropped = rate.takeDropped(1000);
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped[0].peer, "10.0.0.1");
    EXPECT_EQ(dropped[0].count, 3);
    EXPECT_TRUE(rate.takeDropped(2000).isEmpty()) << "each drop is counted once";

    // An hour later both buckets are full again and forgotten: a peer starts afresh.
    EXPECT_TRUE(rate.takeDropped(3600 * 1000).isEmpty());
    taken = 0;
    while (rate.take("10.0.0.1", 3600 * 1000))
        ++taken;
    EXPECT_EQ(taken, 120);

    CNalRateLimit none(0);
    for (int i = 0; i < 100000; ++i)
        ASSERT_TRUE(none.take("10.0.0.1", 0)) << "0: no limit";
}

} // namespace
