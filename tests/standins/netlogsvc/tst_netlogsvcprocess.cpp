// The alert log server stand-in as a program: consoles' queries, engines' alerts, its
// test answers, bad input, hostile peers, a restart and SIGTERM.
#include "standins/netlogsvc/nalalert.h"
#include "standins/netlogsvc/nalstore.h"
#include "tests/support/netlogsvcprocess.h"
#include "wire/wiremessage.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpSocket>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

using gwtest::NetlogsvcProcess;
using gwtest::waitFor;

namespace {

// A peer of the server over loopback that collects the messages it is sent.
class Peer {
public:
    // From a loopback address of its own when one is given, as a peer on another host.
    explicit Peer(quint16 port, const QHostAddress& from = QHostAddress::Any)
    {
        // Binding to the given address before connecting makes the server see a different peer
        // address.
        if (from != QHostAddress::Any)
            m_socket.bind(from);
        m_socket.connectToHost("127.0.0.1", port);
    }
    bool connected() { return m_socket.waitForConnected(5000); }
    void send(const QByteArray& message) { sendRaw(message + "||"); }
    void sendRaw(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        // flush hands the bytes to the socket now, without waiting for the event loop.
        m_socket.flush();
    }
    // The next message (without its terminator); empty when none came in time.
    QByteArray next(int timeoutMs = 5000)
    {
        // waitFor polls messages(), which reads the socket as it checks. On timeout nothing is
        // taken and an empty array comes back.
        waitFor([&] { return messages().size() > m_taken; }, timeoutMs);
        return m_taken < m_messages.size() ? m_messages[m_taken++] : QByteArray();
    }
    // The bytes of the next read, for the block checks.
    QByteArray nextBlock()
    {
        // Bytes that messages() has already read but not split come first, so no bytes are lost
        // when next and nextBlock are mixed.
        waitFor([&] { return !m_pending.isEmpty() || m_socket.bytesAvailable() > 0; });
        QByteArray block = m_pending + m_socket.readAll();
        m_pending.clear();
        return block;
    }
    bool closedByServer()
    {
        // Reading while waiting lets the socket notice the close, and keeps any last messages.
        return waitFor([&] {
            messages();
            return m_socket.state() == QAbstractSocket::UnconnectedState;
        });
    }
    // Every message that came so far, taken.
    QList<QByteArray> takeAll()
    {
        // m_taken moves past all of them, so next only sees later messages.
        const QList<QByteArray> all = messages().mid(m_taken);
        m_taken = m_messages.size();
        return all;
    }
    // Hello as a console (kind -1) or an engine (1); the answer.
    QByteArray hello(int kind)
    {
        // Hello is "100,11,0,kind,TESTER". The answer checked throughout for an accepted peer is
        // "101,11,0,0,5".
        send("100,11,0," + QByteArray::number(kind) + ",TESTER");
        return next();
    }

private:
    // Adds newly read bytes to m_pending and cuts off each complete message at "||". A
    // part-message waits in m_pending for the next read.
    const QList<QByteArray>& messages()
    {
        m_pending += m_socket.readAll();
        qsizetype end;
        while ((end = m_pending.indexOf("||")) >= 0) {
            m_messages << m_pending.left(end);
            m_pending.remove(0, end + 2);
        }
        return m_messages;
    }
    QTcpSocket m_socket;
    QByteArray m_pending;
    QList<QByteArray> m_messages;
    // Index of the first message in m_messages that next has not yet returned.
    qsizetype m_taken = 0;
};

TEST(NetlogsvcProcess, KeepsEngineAlertsAndAnswersQueriesInBlocksAcrossARestart)
{
    // Blocks of at most 300 bytes.
    NetlogsvcProcess server({"BlockBytes=300"});
    ASSERT_TRUE(server.start());
    {
        Peer engine(server.port());
        ASSERT_TRUE(engine.connected());
        EXPECT_EQ(engine.hello(1), "101,11,0,0,5");
        engine.send("160,2026,3,4,10,0,0,ALPHA,0,0,2,Utility Power Failure");
        EXPECT_EQ(engine.next(), "161");
        engine.send("160,2026,3,4,10,0,20,ALPHA,0,0,3,Utility Power Restored");
        EXPECT_EQ(engine.next(), "161");
        // A body that stops after the system is refused with 162.
        engine.send("160,2026,3,4,10,0,30,ALPHA");
        EXPECT_EQ(engine.next(), "162");
        engine.send("160,2026,3,4,10,0,40,beta,9,1.5,1," + QByteArray(3000, 'x'));
        EXPECT_EQ(engine.next(), "161") << "a long text is cut";
        engine.send("150,1,3859,2026,3,4,2026,3,4");
        EXPECT_EQ(engine.next(1000), QByteArray()) << "engines do not query";
        // 5000 bytes of text makes the request longer than 4 KiB, so the server closes the
        // connection.
        engine.send("160,2026,3,4,10,0,50,beta,9,1.5,1," + QByteArray(5000, 'x'));
        EXPECT_TRUE(engine.closedByServer()) << "no request is longer than 4 KiB";
    }
    EXPECT_EQ(server.stop(), 0);
    // The second start reads the same data directory, so the alerts must have been kept on disk.
    ASSERT_TRUE(server.start());

    Peer console(server.port());
    ASSERT_TRUE(console.connected());
    // Because the query comes before the hello, the next message can be the hello answer only if
    // the query was dropped.
    console.send("150,1,3859,2026,3,4,2026,3,4");
    EXPECT_EQ(console.hello(-1), "101,11,0,0,5") << "nothing is answered before the hello";
    // Selector 17 with system "alpha" matches ALPHA, so both ALPHA alerts come in one block and
    // beta is left out.
    console.send("150,17,3859,2026,3,4,2026,3,4,alpha");
    EXPECT_EQ(console.nextBlock(),
              "151,3859,2026,03,04,10,00,00,ALPHA,0,0,2,Utility Power Failure||"
              "151,3859,2026,03,04,10,00,20,ALPHA,0,0,3,Utility Power Restored||");
    console.send("155");
    EXPECT_EQ(console.nextBlock(), "154,2||");
    console.send("155");
    EXPECT_EQ(console.nextBlock(), "154,2||") << "every further 155 gets the end again";

    // Mask 3 asks for date and time only. The 10:00:40 beta alert is there; the refused 10:00:30
    // alert and the oversized one are not.
    console.send("150,1,3,2026,3,4,2026,3,4");
    EXPECT_EQ(console.nextBlock(),
              "151,3,2026,03,04,10,00,00||151,3,2026,03,04,10,00,20||151,3,2026,03,04,10,00,40||");
    console.send("150,1,3859,2026,13,4,2026,13,4");
    EXPECT_EQ(console.nextBlock(), "154,0||");
    // A 103 closes the connection.
    console.send("103");
    EXPECT_TRUE(console.closedByServer());
    EXPECT_EQ(server.stop(), 0);
    EXPECT_TRUE(server.log().contains("stopped"));
}

TEST(NetlogsvcProcess, ThirtyDaysOfAlertsComeInBlocksOfAtMostBlockBytesWithTheirCount)
{
    NetlogsvcProcess server;
    netlogsvc::CNalStore store(server.dataDirectory());
    const QDate first(2026, 2, 1);
    for (int day = 0; day < 30; ++day) {
        for (int i = 0; i < 300; ++i) {
            netlogsvc::NalAlert alert;
            alert.date = first.addDays(day);
            alert.time = QTime(0, 0).addSecs(i * 60);
            alert.system = i % 2 ? "ALPHA" : "BETA";
            alert.event = i;
            alert.picture = i % 6;
            alert.text = "Alert " + QByteArray::number(day * 300 + i);
            ASSERT_TRUE(store.add(alert));
        }
    }
    ASSERT_TRUE(server.start());
    Peer console(server.port());
    ASSERT_TRUE(console.connected());
    ASSERT_EQ(console.hello(-1), "101,11,0,0,5");
    // 1 February plus 29 days is 2 March 2026, so all 30 days and all 9000 alerts are asked for.
    console.send("150,1,3859,2026,2,1,2026,3,2");
    int records = 0;
    int blocks = 0;
    QByteArray last;
    for (;;) {
        const QByteArray block = console.nextBlock();
        ASSERT_FALSE(block.isEmpty());
        if (block.startsWith("154,")) {
            last = block;
            break;
        }
        ++blocks;
        EXPECT_LE(block.size(), 1000);
        EXPECT_TRUE(block.endsWith("||"));
        records += int(block.count("||"));
        // Each further block is sent only after a 155 asks for it.
        console.send("155");
    }
    EXPECT_EQ(records, 9000);
    // 9000 records in blocks of at most 1000 bytes each means at least 450 blocks.
    EXPECT_GE(blocks, 9000 * 50 / 1000);
    EXPECT_EQ(last, "154,9000||");
}

netlogsvc::NalAlert alertAt(const QDate& day, int n, int textBytes)
{
    netlogsvc::NalAlert alert;
    alert.date = day;
    // Times wrap at 86400 seconds so they stay within the day.
    alert.time = QTime(0, 0).addSecs(n % 86400);
    alert.system = "ALPHA";
    alert.event = n;
    alert.text = "Alert " + QByteArray::number(n) + ' ' + QByteArray(textBytes, 't');
    return alert;
}

qint64 storedBytes(const QString& directory)
{
    qint64 bytes = 0;
    for (const QString& name : netlogsvc::CNalStore::dayFiles(directory))
        bytes += QFileInfo(QDir(directory).filePath(name)).size();
    return bytes;
}

// An engine that hands in alerts without waiting for the answers gets only its share
// stored; the rest is refused, and the log counts it instead of a line for each.
TEST(NetlogsvcHostilePeer, AlertsOverAPeersRateAreRefusedAndCountedInTheLog)
{
    // One alert a second per peer, with dropped-alert reports every 100 ms.
    NetlogsvcProcess server({"MaxAlertsPerSecond=1", "[Test]", "ReportMs=100"});
    ASSERT_TRUE(server.start());
    Peer flood(server.port());
    ASSERT_TRUE(flood.connected());
    ASSERT_EQ(flood.hello(1), "101,11,0,0,5");
    constexpr int kSent = 200;
    QByteArray burst;
    for (int i = 0; i < kSent; ++i)
        burst += "160,2026,3,4,10,0,0,FLOOD,0,0,2,Alert " + QByteArray::number(i) + "||";
    // All 200 are sent at once, without waiting for any answer.
    flood.sendRaw(burst);
    QList<QByteArray> answers;
    ASSERT_TRUE(waitFor([&] {
        answers += flood.takeAll();
        return answers.size() >= kSent;
    }));
    const qsizetype kept = answers.count("161");
    EXPECT_EQ(kept + answers.count("162"), kSent);
    // A minute's allowance at a rate of 1 is 60, plus whatever the rate adds while the burst is
    // handled.
    EXPECT_GE(kept, 60) << "a minute's allowance goes through at once";
    EXPECT_LT(kept, 100) << "then one a second";

    // Another host has its own allowance.
    Peer other(server.port(), QHostAddress("127.0.0.2"));
    ASSERT_TRUE(other.connected());
    ASSERT_EQ(other.hello(1), "101,11,0,0,5");
    other.send("160,2026,3,4,10,0,1,OTHER,0,0,2,Mine");
    EXPECT_EQ(other.next(), "161");

    QFile day(QDir(server.dataDirectory()).filePath("20260304.nal"));
    ASSERT_TRUE(day.open(QIODevice::ReadOnly));
    // The kept flood alerts plus OTHER's alert, all on the same day.
    EXPECT_EQ(day.readAll().count('\n'), kept + 1);
    static const QRegularExpression report(
        "dropped (\\d+) alerts of 127.0.0.1 over the rate of 1 a second");
    qint64 reported = 0;
    EXPECT_TRUE(waitFor([&] {
        reported = 0;
        // The drops may be reported over several lines, so their counts are added up until they
        // match the refused alerts.
        for (auto it = report.globalMatch(server.log()); it.hasNext();)
            reported += it.next().captured(1).toLongLong();
        return reported == kSent - kept;
    })) << reported;
    EXPECT_LT(server.log().count("FLOOD"), 100) << "no line for each refused alert";
}

// The day files are kept within the size and the age of the settings: on start, and
// as engines add to them.
TEST(NetlogsvcHostilePeer, KeepsItsFilesWithinTheSizeAndTheAge)
{
    NetlogsvcProcess server({"MaxMegabytes=1", "MaxDays=5", "MaxAlertsPerSecond=0"});
    const QDate first(2026, 2, 1);
    {
        // Retention {0, 0} sets no limits, so the whole preload stays on disk.
        netlogsvc::CNalStore store(server.dataDirectory(), {0, 0});
        for (int n = 0; n < 3000; ++n)
            ASSERT_TRUE(store.add(alertAt(first.addDays(n / 100), n, 900)));
        ASSERT_TRUE(store.add(alertAt(QDate(2025, 1, 1), 0, 10)));
    }
    QFile stale(QDir(server.dataDirectory()).filePath("20250101.nal"));
    ASSERT_TRUE(stale.open(QIODevice::ReadWrite));
    // Age is judged by the file's modification time, which is set 6 days back, beyond MaxDays=5.
    ASSERT_TRUE(stale.setFileTime(QDateTime::currentDateTime().addDays(-6),
                                  QFileDevice::FileModificationTime));
    stale.close();
    ASSERT_GT(storedBytes(server.dataDirectory()), 2 * 1024 * 1024);

    ASSERT_TRUE(server.start());
    EXPECT_FALSE(stale.exists()) << "nothing came to it for more than 5 days";
    EXPECT_LE(storedBytes(server.dataDirectory()), 1024 * 1024);
    EXPECT_TRUE(server.log().contains("removed 20250101.nal: nothing came for 5 days"));
    EXPECT_TRUE(server.log().contains("removed 20260201.nal to keep within 1048576 bytes"));

    Peer engine(server.port());
    ASSERT_TRUE(engine.connected());
    ASSERT_EQ(engine.hello(1), "101,11,0,0,5");
    const QDate last = first.addDays(29);
    // n from 80000 to 80499 seconds puts the alerts at 22:13:20 to 22:21:39 on 2 March, the newest
    // day.
    for (int n = 0; n < 500; ++n) {
        engine.send("160," + alertAt(last, 80000 + n, 900).body());
        ASSERT_EQ(engine.next(), "161");
    }
    EXPECT_LE(storedBytes(server.dataDirectory()), 1024 * 1024);

    Peer console(server.port());
    ASSERT_TRUE(console.connected());
    ASSERT_EQ(console.hello(-1), "101,11,0,0,5");
    console.send("150,1,3,2026,2,1,2026,3,31");
    QByteArray lastRecord;
    for (QByteArray block = console.nextBlock(); !block.startsWith("154,");
         block = console.nextBlock()) {
        ASSERT_FALSE(block.isEmpty());
        // A block ends "...||", so splitting on '|' leaves two empty pieces at the end, and the
        // piece before them is the last record.
        lastRecord = block.split('|').value(block.split('|').size() - 3);
        console.send("155");
    }
    EXPECT_EQ(lastRecord, "151,3,2026,03,02,22,21,39") << "the newest alert is kept";
}

// Under the address sanitizer freed memory waits in its quarantine and is never given
// back, so the server's resident memory tells nothing there.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kPlainAllocator = false;
#else
// Memory is checked only when the build is not under the address sanitizer.
constexpr bool kPlainAllocator = true;
#endif

// The resident memory of a process, from its status.
qint64 residentBytes(qint64 pid)
{
    // Linux process status, where VmRSS is given in kB. Gives -1 when the file or the line is
    // missing.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Consoles that ask for everything and never take more than the first block hold no
// answer in the server's memory, and what they used is given back once they are gone.
TEST(NetlogsvcHostilePeer, QueriesThatAreNeverTakenHoldNoAnswerInMemory)
{
    NetlogsvcProcess server({"MaxMegabytes=0"});
    {
        netlogsvc::CNalStore store(server.dataDirectory(), {0, 0});
        // 90000 alerts, 20000 a day over five days, each with a 160-byte text: more than 16 MiB on
        // disk.
        for (int n = 0; n < 90000; ++n)
            ASSERT_TRUE(store.add(alertAt(QDate(2026, 3, 4).addDays(n / 20000), n, 160)));
    }
    const qint64 stored = storedBytes(server.dataDirectory());
    ASSERT_GT(stored, 16 * 1024 * 1024);
    ASSERT_TRUE(server.start());
    {
        // One console connects and leaves, so the idle figure is taken after a connection has been
        // served.
        Peer first(server.port());
        ASSERT_TRUE(first.connected());
        ASSERT_EQ(first.hello(-1), "101,11,0,0,5");
    }
    const qint64 idle = residentBytes(server.pid());
    ASSERT_GT(idle, 0);

    std::vector<std::unique_ptr<Peer>> hogs;
    for (int i = 0; i < 6; ++i) {
        hogs.push_back(std::make_unique<Peer>(server.port()));
        ASSERT_TRUE(hogs.back()->connected());
        ASSERT_EQ(hogs.back()->hello(-1), "101,11,0,0,5");
        // The range 1990 to 2099 covers every stored alert.
        hogs.back()->send("150,1,3859,1990,1,1,2099,12,31");
    }
    for (auto& hog : hogs)
        ASSERT_TRUE(hog->next(30000).startsWith("151,3859,2026,03,04,00,00,00,ALPHA"));
    const qint64 asking = residentBytes(server.pid());
    if (kPlainAllocator) {
        // With six whole answers open, memory grows by less than half of what is stored.
        EXPECT_LT(asking - idle, stored / 2)
            << "idle " << idle << " bytes, with six answers open " << asking;
    }

    hogs.clear();
    // Seven closes: the first console and the six hogs.
    ASSERT_TRUE(waitFor([&] { return server.log().count("closed") == 7; }));
    const qint64 after = residentBytes(server.pid());
    if (kPlainAllocator) {
        EXPECT_LT(after - idle, 4 * 1024 * 1024) << "idle " << idle << " bytes, after " << after;
    }
}

struct AnswerCase {
    const char* mode;
    const char* answer;
};

class NetlogsvcAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(NetlogsvcAnswer, ConsolesGetTheTestAnswerAndEnginesAreStillAccepted)
{
    // The [Test] Answer setting picks how a console's hello is answered.
    NetlogsvcProcess server({"[Test]", QStringLiteral("Answer=") + GetParam().mode});
    ASSERT_TRUE(server.start());
    Peer console(server.port());
    ASSERT_TRUE(console.connected());
    console.send("100,11,0,-1,TESTER");
    // Silent expects nothing within one second.
    EXPECT_EQ(console.next(1000), GetParam().answer);
    Peer engine(server.port());
    ASSERT_TRUE(engine.connected());
    // Engines get the normal hello answer whatever the test mode.
    EXPECT_EQ(engine.hello(1), "101,11,0,0,5");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, NetlogsvcAnswer,
    testing::Values(AnswerCase{"Accept", "101,11,0,0,5"}, AnswerCase{"Old", "101,10,2,0,5"},
                    AnswerCase{"Kind", "101,11,0,0,4"}, AnswerCase{"Refuse", "102"},
                    AnswerCase{"Silent", ""}, AnswerCase{"Split", "101,11,0,0,5"}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.mode); });

TEST(NetlogsvcProcess, SurvivesGarbageLongRequestsAndClientsThatNeverRead)
{
    NetlogsvcProcess server;
    ASSERT_TRUE(server.start());
    {
        Peer garbage(server.port());
        ASSERT_TRUE(garbage.connected());
        // 14 bytes, including a NUL and an embedded "||||", so the server also sees empty
        // messages.
        garbage.send(QByteArray("\x00\xff,,||||abc,def", 14));
        garbage.send("155");
        garbage.send("160,1,2,3");
        EXPECT_EQ(garbage.next(1000), QByteArray()) << "nothing is answered before the hello";
    }
    Peer longRequest(server.port());
    ASSERT_TRUE(longRequest.connected());
    // 5000 bytes with no terminator are more than a request may hold, so the server closes the
    // connection.
    longRequest.sendRaw(QByteArray(5000, 'a'));
    EXPECT_TRUE(longRequest.closedByServer());

    // Many queries, never read: the server drops the client rather than keep the answers.
    netlogsvc::CNalStore store(server.dataDirectory());
    for (int i = 0; i < 200; ++i) {
        netlogsvc::NalAlert alert;
        alert.date = QDate(2026, 3, 4);
        alert.time = QTime(1, 0).addSecs(i);
        alert.system = "ALPHA";
        alert.text = QByteArray(900, 't');
        ASSERT_TRUE(store.add(alert));
    }
    QTcpSocket reader;
    reader.connectToHost("127.0.0.1", server.port());
    ASSERT_TRUE(reader.waitForConnected(5000));
    // A 1-byte read buffer keeps the client from taking in the answers.
    reader.setReadBufferSize(1);
    reader.write("100,11,0,-1,SLOW||");
    // 6000 pairs of a query and a request for its next block, each answer about 200 records of 900
    // bytes.
    for (int i = 0; i < 6000; ++i)
        reader.write("150,1,3859,2026,3,4,2026,3,4||155||");
    // Either a log line about the unread answers or a disconnect within 20 s passes the test.
    EXPECT_TRUE(waitFor(
        [&] {
            return server.log().contains("does not read its answers") ||
                   reader.state() == QAbstractSocket::UnconnectedState;
        },
        20000));

    Peer console(server.port());
    ASSERT_TRUE(console.connected());
    EXPECT_EQ(console.hello(-1), "101,11,0,0,5") << "the server still serves";
    // The server stops with exit code 0 after all this.
    EXPECT_EQ(server.stop(), 0);
}

} // namespace
