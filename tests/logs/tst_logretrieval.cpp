// The log retrieval against a scripted engine over loopback: the list request, the
// transfers on the console's port, the statuses with their messages and the temp files.
#include "logs/graphdlg.h"
#include "logs/logretrieval.h"
#include "logs/progressdlg.h"
#include "tests/logs/logsession.h"
#include "tests/support/brokenfiles.h"

#include <QFile>
#include <QLineEdit>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

using gwtest::waitFor;

namespace {

// Keeps what it was given to parse; fails on a file that holds "bad".
class RecordingRetrieval : public CLogRetrieval {
public:
    using CLogRetrieval::CLogRetrieval;
    // The file's whole content is stored before it is judged, so parsed lists every file handed
    // over, including a failing one. A file that cannot be opened fails without being recorded.
    bool parseFile(const QString& path) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray content = file.readAll();
        parsed.append(content);
        return !content.contains("bad");
    }
    // Contents in the order parseFile was called, which the tests compare against the order of the
    // accepted names.
    QList<QByteArray> parsed;
};

// The fields of a message body.
QList<QByteArray> fields(const QByteArray& message)
{
    // Splits on every comma. The tests read only fields 1 to 3 of the 801 and 803 messages, so
    // commas inside later text do not matter.
    return message.split(',');
}

class LogRetrievalTest : public ::testing::Test, public gwtest::LogSession {
protected:
    // A failed connection stops the test here, before any retrieval is built on a dead service.
    void SetUp() override { ASSERT_TRUE(connectToScripted(engine)); }

    // The engine lists names and, for each 801, runs send(port, number, name).
    void serve(const QByteArray& list,
               std::function<void(quint16 port, int number, const QByteArray& name)> send)
    {
        // The list and callback are copied into the handler, and assigning onMessage replaces any
        // earlier handler. This lets a test call serve again on each pass of a loop. A "380,"
        // message is answered with the list, and an "801," message is read as
        // 801,port,number,name.
        engine.onMessage = [this, list, send](const QByteArray& m) {
            if (m.startsWith("380,"))
                engine.send(list);
            else if (m.startsWith("801,") && send) {
                const auto f = fields(m);
                // f.value gives an empty default for a missing field, so a short 801 yields port 0
                // instead of going out of range.
                send(quint16(f.value(1).toUInt()), f.value(2).toInt(), f.value(3));
            }
        };
    }
    // Connects from `from` to the console's port and sends content.
    void connectAndSend(quint16 port, const QByteArray& content,
                        const QHostAddress& from = QHostAddress::LocalHost)
    {
        // The socket is parented to the engine and deleted with it. Binding first lets a test
        // choose the source address. disconnectFromHost waits for pending writes, so the whole
        // content is sent before the close.
        auto* socket = new QTcpSocket(&engine);
        socket->bind(from);
        QObject::connect(socket, &QTcpSocket::connected, socket, [socket, content] {
            socket->write(content);
            socket->disconnectFromHost();
        });
        socket->connectToHost(QHostAddress::LocalHost, port);
    }
    RecordingRetrieval& retrieval(int first = 20260301, int last = 20260331)
    {
        // Each call replaces the previous retrieval. The fixture's unique_ptr keeps the current
        // one alive until the next call or the end of the test, so the returned reference stays
        // valid.
        m_retrieval = std::make_unique<RecordingRetrieval>(*service, nullptr, 0);
        m_retrieval->setDays(first, last);
        return *m_retrieval;
    }

    gwtest::ScriptedEngine engine;
    std::unique_ptr<RecordingRetrieval> m_retrieval;
};

TEST_F(LogRetrievalTest, FetchesAcceptedFilesParsesAndDeletesThem)
{
    // Each file's data is its own name plus "-data", so parsed shows exactly which files were
    // fetched and in what order.
    serve("381,20260301.log,20260201.log,20260310.log",
          [this](quint16 port, int, const QByteArray& name) {
              connectAndSend(port, name + "-data");
          });
    // With only March 10th asked, 20260301 is kept as March's monthly file, 20260201 is refused,
    // and the daily 20260310 is kept.
    RecordingRetrieval& r = retrieval(20260310, 20260310);
    EXPECT_TRUE(r.retrieve());
    EXPECT_EQ(r.status(), CLogRetrieval::Success);
    EXPECT_EQ(r.parsed, (QList<QByteArray>{"20260301.log-data", "20260310.log-data"}))
        << "the February file cannot hold the day";
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty());
    // Each transfer is ended by the console with its file name, numbers counting up.
    ASSERT_TRUE(waitFor([&] { return engine.count(803) == 2; }));
    QList<QByteArray> ends;
    QList<int> numbers;
    for (const QByteArray& m : engine.messages)
        if (m.startsWith("801,"))
            numbers << fields(m).value(2).toInt();
        else if (m.startsWith("803,"))
            ends << m;
    ASSERT_EQ(numbers.size(), 2);
    // Transfer numbers are consecutive, in the order the files were requested.
    EXPECT_EQ(numbers[1], numbers[0] + 1);
    EXPECT_EQ(ends,
              (QList<QByteArray>{"803," + QByteArray::number(numbers[0]) + ",1,20260301.log",
                                 "803," + QByteArray::number(numbers[1]) + ",1,20260310.log"}));
    // The console's own 803 does not end a transfer. Its listener stays registered until the
    // engine sends the matching 803.
    EXPECT_EQ(service->transfers().size(), 2) << "listening until the engine ends them";
    engine.send("803," + QByteArray::number(numbers[0]) + ",1,20260301.log");
    // The engine's 803 for the first number removes that transfer. The 803 for the unknown number
    // 99999 changes nothing, leaving one transfer.
    engine.send("803,99999,1,unknown");
    EXPECT_TRUE(waitFor([&] { return service->transfers().size() == 1; }));
}

struct StatusCase {
    const char* name;
    QByteArray list;
    // Compared with r.status(). Zero means success, and only then does retrieve return true.
    int status;
    QStringList shown;
};

class Statuses : public LogRetrievalTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(Statuses, EndWithTheirMessage)
{
    const StatusCase& c = GetParam();
    // Only 20260302.log carries "bad", so it alone fails to parse. Every other file gets "good".
    serve(c.list, [this](quint16 port, int, const QByteArray& name) {
        connectAndSend(port, name == "20260302.log" ? "bad" : "good");
    });
    RecordingRetrieval& r = retrieval();
    EXPECT_EQ(r.retrieve(), c.status == 0);
    EXPECT_EQ(r.status(), c.status);
    EXPECT_EQ(shownTexts(), c.shown);
    EXPECT_TRUE(tempFiles().isEmpty());
}

// An empty list gives status 3. A file that fails to parse gives 4. A listed name without a dot,
// or with an extension like "/..", gives 5. A seven-digit stem is passed over without a status
// while 20260303.log is still fetched, so that case ends in success with nothing shown.
INSTANTIATE_TEST_SUITE_P(
    Engine, Statuses,
    ::testing::Values(
        StatusCase{"NoData",
                   "381,",
                   3,
                   {"There is no data available on the server in the specified range."}},
        StatusCase{"ParseFailure",
                   "381,20260301.log,20260302.log,20260303.log",
                   4,
                   {"Invalid data format encountered in data files"}},
        StatusCase{"NameWithoutDot",
                   "381,20260301.log,20260302",
                   5,
                   {"Invalid data format encountered in data files"}},
        StatusCase{"ExtensionClimbsOut",
                   "381,20260301./..",
                   5,
                   {"Invalid data format encountered in data files"}},
        StatusCase{"SevenDigitsAreSkipped", "381,2026030.log,20260303.log", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogRetrievalTest, SilentEngineIsNotResponding)
{
    // The tests trace the three timing values: the first bounds the wait for the list answer (300
    // ms here), the second bounds the wait for the engine to connect, and the third is the largest
    // file size accepted. No serve is set, so the 380 request gets no reply.
    service->setTiming({300, 3000, 1 << 20});
    RecordingRetrieval& r = retrieval();
    EXPECT_FALSE(r.retrieve());
    EXPECT_EQ(r.status(), CLogRetrieval::NoAnswer);
    EXPECT_EQ(shownTexts(), QStringList{"The server is not responding...."});
}

TEST_F(LogRetrievalTest, CancelInTheFirstWaitShowsNothing)
{
    CProgressDlg progress(nullptr);
    // The cancel fires 50 ms in, while the list answer is still awaited because nothing is served.
    // A cancel shows no message.
    QTimer::singleShot(50, &progress, &CProgressDlg::cancel);
    RecordingRetrieval& r = retrieval();
    EXPECT_FALSE(r.retrieve(&progress));
    EXPECT_EQ(r.status(), CLogRetrieval::Cancelled);
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(LogRetrievalTest, RefusedTransferFails)
{
    // The engine refuses the transfer with status 0 in its 803. The console drops the listener and
    // leaves no temp file behind.
    serve("381,20260301.log", [this](quint16, int number, const QByteArray&) {
        engine.send("803," + QByteArray::number(number) + ",0,File not found");
    });
    RecordingRetrieval& r = retrieval();
    EXPECT_FALSE(r.retrieve());
    EXPECT_EQ(r.status(), CLogRetrieval::TransferFailure);
    EXPECT_EQ(shownTexts(), QStringList{"The server has failed to retrieve the specified data."});
    EXPECT_EQ(service->transfers().size(), 0);
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(LogRetrievalTest, StrangersAreSentAwayWhileTheEngineIsAwaited)
{
    // Starting from "unset" lets the test tell an empty read apart from a disconnect handler that
    // never ran.
    QByteArray strangerGot = "unset";
    serve("381,20260301.log", [&](quint16 port, int, const QByteArray&) {
        // Someone else knocks first, from another address of the machine.
        auto* stranger = new QTcpSocket(&engine);
        stranger->bind(QHostAddress(QStringLiteral("127.0.0.2")));
        QObject::connect(stranger, &QTcpSocket::connected, stranger,
                         [stranger] { stranger->write("stranger"); });
        // The engine's real connection is made only after the stranger has been cut off. The empty
        // strangerGot shows the console sent the stranger nothing and still accepted the later
        // connection.
        QObject::connect(stranger, &QTcpSocket::disconnected, stranger, [&, stranger, port] {
            strangerGot = stranger->readAll();
            connectAndSend(port, "from the engine");
        });
        stranger->connectToHost(QHostAddress::LocalHost, port);
    });
    RecordingRetrieval& r = retrieval();
    EXPECT_TRUE(r.retrieve());
    EXPECT_EQ(r.parsed, QList<QByteArray>{"from the engine"});
    EXPECT_EQ(strangerGot, "");
}

TEST_F(LogRetrievalTest, OversizedFileIsDroppedAndTheEngineTold)
{
    // A 1000-byte ceiling, which the 100000-byte file exceeds.
    service->setTiming({3000, 3000, 1000});
    serve("381,20260301.log", [this](quint16 port, int, const QByteArray&) {
        connectAndSend(port, QByteArray(100000, 'x'));
    });
    RecordingRetrieval& r = retrieval();
    EXPECT_FALSE(r.retrieve());
    EXPECT_EQ(r.status(), CLogRetrieval::TransferFailure);
    EXPECT_TRUE(r.parsed.isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty());
    ASSERT_TRUE(waitFor([&] { return engine.count(803) == 1; }));
    // The engine learns the reason through an 803 with status 0, and the ceiling is named in the
    // text.
    EXPECT_TRUE(engine.messages.last().contains(",0,Log file larger than 1000 bytes"));
}

// The disk fills while a file arrives, on the way (a block cannot be written) or at the
// end (what the file still buffers cannot be written when it is closed): the transfer
// fails, the engine hears why, the operator is told and no part of the file stays.
TEST_F(LogRetrievalTest, AFullDiskFailsTheTransferWhereverItShows)
{
    // The shown texts and engine.messages build up across both passes. Clearing the one and
    // counting the other before each pass keeps each pass's checks to its own messages.
    const std::pair<const char*, int> cases[] = {{"at the end", 12000}, {"on the way", 100000}};
    for (const auto& [name, size] : cases) {
        SCOPED_TRACE(name);
        GwMessageBox::Script::clearShown();
        const int before = engine.count(803);
        serve("381,20260301.log", [this, size = size](quint16 port, int, const QByteArray&) {
            connectAndSend(port, QByteArray(size, 'x'));
        });
        RecordingRetrieval& r = retrieval();
        {
            // The limit is scoped to retrieve alone and lifted before the checks run, so the
            // checks themselves can write freely.
            const brokenfiles::FileSizeLimit fullDisk(4000);
            EXPECT_FALSE(r.retrieve());
        }
        EXPECT_EQ(r.status(), CLogRetrieval::TransferFailure);
        EXPECT_TRUE(r.parsed.isEmpty());
        EXPECT_EQ(shownTexts(),
                  QStringList{"The server has failed to retrieve the specified data."});
        EXPECT_TRUE(tempFiles().isEmpty());
        ASSERT_TRUE(waitFor([&] { return engine.count(803) == before + 1; }));
        EXPECT_TRUE(engine.messages.last().contains(",0,Error writing "))
            << engine.messages.last().toStdString();
    }
}

TEST_F(LogRetrievalTest, EngineThatNeverConnectsTimesOut)
{
    service->setTiming({3000, 200, 1 << 20});
    // An empty send function skips the 801 branch in serve, so the engine never connects. The
    // transfer times out after 200 ms and its listener is dropped.
    serve("381,20260301.log", {});
    RecordingRetrieval& r = retrieval();
    EXPECT_FALSE(r.retrieve());
    EXPECT_EQ(r.status(), CLogRetrieval::TransferFailure);
    EXPECT_EQ(service->transfers().size(), 0);
}

TEST_F(LogRetrievalTest, CancelDuringTransferStopsAndCleansUp)
{
    CProgressDlg progress(nullptr);
    serve("381,20260301.log", [&](quint16 port, int, const QByteArray&) {
        // A transfer that never ends: connected, some bytes, never closed.
        auto* socket = new QTcpSocket(&engine);
        QObject::connect(socket, &QTcpSocket::connected, socket, [socket, &progress] {
            socket->write("partial");
            QTimer::singleShot(100, &progress, &CProgressDlg::cancel);
        });
        socket->connectToHost(QHostAddress::LocalHost, port);
    });
    RecordingRetrieval& r = retrieval();
    EXPECT_FALSE(r.retrieve(&progress));
    EXPECT_EQ(r.status(), CLogRetrieval::Cancelled);
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty());
}

// Reads its files as the viewers do, counting the lines.
class LineCountingRetrieval : public CLogRetrieval {
public:
    using CLogRetrieval::CLogRetrieval;
    // Each line the viewers' reader yields adds to lines and calls the optional onLine hook.
    bool parseFile(const QString& path) override
    {
        return readLines(path, [this](QStringView) {
            ++lines;
            if (onLine)
                onLine();
        });
    }
    int lines = 0;
    std::function<void()> onLine;
};

// A long file: the console goes on answering while it is read (a timer started as the
// reading begins fires long before its end), and Cancel then stops the reading.
TEST_F(LogRetrievalTest, ReadingALongFileServesTheConsoleAndCancelStopsIt)
{
    QByteArray content;
    // 100000 lines of 31 bytes each, about 3.1 MB.
    for (int i = 0; i < 100000; ++i)
        content += "2026,03,01,00:00:00,0,0,0,Line\n";
    serve("381,20260301.log",
          [&](quint16 port, int, const QByteArray&) { connectAndSend(port, content); });
    CProgressDlg progress(nullptr);
    LineCountingRetrieval r(*service, nullptr, 1);
    r.setDays(20260301, 20260331);
    int linesWhenServed = -1;
    // Only the first line queues a zero-time timer. That timer can fire only if events are served
    // while reading goes on. When it fires, it records how far reading had got and cancels.
    // linesWhenServed > 0 proves events were served, and lines < 100000 proves the cancel stopped
    // the reading.
    r.onLine = [&] {
        if (r.lines != 1)
            return;
        QTimer::singleShot(0, &progress, [&] {
            linesWhenServed = r.lines;
            progress.cancel();
        });
    };
    EXPECT_FALSE(r.retrieve(&progress));
    EXPECT_EQ(r.status(), CLogRetrieval::Cancelled);
    EXPECT_GT(linesWhenServed, 0);
    EXPECT_LT(r.lines, 100000) << "the reading stopped";
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty());
}

// Two weeks of one-minute samples: the graph draws one week of them and says so.
TEST_F(LogRetrievalTest, GraphOfTwoWeeksDrawsOneAndSaysSo)
{
    QByteArray fortnight;
    // 14 days × 1440 minutes = 20160 samples, with voltages cycling from 230.0 to 230.9.
    for (int day = 1; day <= 14; ++day)
        for (int minute = 0; minute < 1440; ++minute)
            fortnight += QString::asprintf("2026,03,%02d,%02d:%02d:00,230.%d\n", day, minute / 60,
                                           minute % 60, minute % 10)
                             .toLatin1();
    serve("381,20260301.log",
          [&](quint16 port, int, const QByteArray&) { connectAndSend(port, fortnight); });
    model.applyDefinitions("0,Input Voltage,Input,1,111,1,V,230.0,3", 2);
    CGraphDlg graph(*service, model.variables(), "UPSHOST");
    // The graph's range fields take MM/DD/YYYY here.
    graph.beginningEdit()->setText("03/01/2026");
    graph.endingEdit()->setText("03/14/2026");
    ASSERT_TRUE(graph.apply());
    // Cleared after apply, so only the message raised by add is checked.
    GwMessageBox::Script::clearShown();
    graph.add();
    EXPECT_EQ(graph.model().series()[0].pointCount, GraphModel::kMaxPoints);
    EXPECT_EQ(shownTexts(),
              QStringList{"Maximum data points exceeded.\nSelect smaller date range."});
    // The capped-points message uses the information icon, not a warning or error icon.
    EXPECT_EQ(GwMessageBox::Script::shown().value(0).flags & GwMessageBox::kIconMask,
              unsigned(GwMessageBox::IconInformation));
}

} // namespace
