// The log viewers loading large logs from an engine over loopback: an event log of 55 MB
// (1.2 million lines) and a data log of 40 variables of the same size. For each: how long
// the load takes against reading the file (the baseline), how much memory the console
// takes at its peak meanwhile, and the longest time the interface does not answer (the
// longest gap between the ticks of a 1 ms timer).
#include "bench/support/ratioreporter.h"
#include "listctrl/listctrlext.h"
#include "logs/datalogdlg.h"
#include "logs/eventlogdlg.h"
#include "logs/loglines.h"
#include "tests/logs/logsession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <map>

namespace {

// Caps the event log at this many lines; the data log has only the byte cap kDataBytes.
constexpr int kEventLines = 1200000;
constexpr int kDataColumns = 40;
// Both files are written until they reach this size; the check comes before each write, so a file
// can end up to one line over it.
constexpr qint64 kDataBytes = 55500000;
const QString kEventFile = QStringLiteral("20260301.log");
const QString kDataFile = QStringLiteral("20260301.dat");

// Resident memory in kB: now (VmRSS) or the peak since the last reset (VmHWM).
long memoryKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing this value to clear_refs restarts the VmHWM peak from the current resident
    // size, so the peak read after a load covers that load only. If the file cannot be opened,
    // nothing happens and VmHWM stays the peak since the process started.
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Forty integer variables, "Variable 1" to "Variable 40", each with its own graph number from 1 to
// 40, one for each of the kDataColumns values on a data line.
QList<UpsVariable> dataVariables()
{
    QList<UpsVariable> variables;
    for (int v = 0; v < kDataColumns; ++v) {
        UpsVariable variable;
        variable.name = QStringLiteral("Variable %1").arg(v + 1);
        variable.kind = UpsVariable::Integer;
        variable.unitsOrChoices = QStringLiteral("V");
        variable.graphNumber = v + 1;
        variables.append(variable);
    }
    return variables;
}

// An engine that lists one file of each log and sends it when asked.
struct Fixture : gwtest::LogSession {
    std::map<QString, QString> paths; // by the engine's name

    Fixture()
    {
        static const char* const kTexts[] = {"Utility Power Failure", "Utility Power Restored",
                                             "UPS On Battery", "Battery Capacity Low"};
        write(kEventFile, [](int i) {
            const int second = i % 86400;
            return QString::asprintf("2026,03,01,%02d:%02d:%02d,%d,0,%d,%s\n", second / 3600,
                                     second / 60 % 60, second % 60, i % 3, i % 4, kTexts[i % 4]);
        });
        write(kDataFile, [](int i) {
            const int second = i % 86400;
            QString line = QString::asprintf("2026,03,01,%02d:%02d:%02d", second / 3600,
                                             second / 60 % 60, second % 60);
            for (int v = 0; v < kDataColumns; ++v)
                line += QStringLiteral(",%1").arg(200 + (i + v) % 50);
            return line + QLatin1Char('\n');
        });
        // Replies by the code at the start of each message; this handler sends nothing for any
        // other message.
        engine.onMessage = [this](const QByteArray& m) {
            const QList<QByteArray> f = m.split(',');
            if (m.startsWith("100,"))
                engine.send("101,11,0,0,0,0,0");
            else if (m.startsWith("380,"))
                engine.send("381," + (f.value(1) == "1" ? kEventFile : kDataFile).toLatin1());
            else if (m.startsWith("801,"))
                sendFile(quint16(f.value(1).toUInt()), paths[QString::fromLatin1(f.value(3))]);
        };
        connectTo(engine.serverPort());
    }

    void write(const QString& name, const std::function<QString(int line)>& line)
    {
        // The path is recorded under the same name the 381 reply gives, so a later 801 request
        // finds the file.
        paths[name] = dir.filePath(name);
        QFile file(paths[name]);
        file.open(QIODevice::WriteOnly);
        for (int i = 0; file.size() < kDataBytes && (name != kEventFile || i < kEventLines); ++i)
            file.write(line(i).toLatin1());
    }

    // The engine's side of a transfer: the file a block at a time, as the socket takes it.
    void sendFile(quint16 port, const QString& path)
    {
        // The socket is a child of the engine and the file a child of the socket, so deleteLater
        // on disconnect frees both.
        auto* socket = new QTcpSocket(&engine);
        auto* source = new QFile(path, socket);
        source->open(QIODevice::ReadOnly);
        const auto next = [socket, source] {
            // A new block is read only once the previous one has left the socket's buffer, so at
            // most 1 MiB (1 << 20 bytes) is queued at a time. A 55.5 MB file goes out in about 53
            // blocks.
            if (socket->bytesToWrite() > 0)
                return;
            if (source->atEnd())
                socket->disconnectFromHost();
            else
                socket->write(source->read(1 << 20));
        };
        // The first block goes out on connect, and each bytesWritten tries the next. The call
        // after the last block disconnects.
        QObject::connect(socket, &QTcpSocket::connected, socket, next);
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, next);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->connectToHost(QHostAddress::LocalHost, port);
    }

    gwtest::ScriptedEngine engine;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Figures of one viewer load: load() fills them and main prints them.
struct LoadFigures {
    qint64 bytes = 0;
    long beforeKb = 0;
    long peakKb = 0;
    qint64 longestGapMs = 0;
    int rows = 0;
};
// Keyed by the viewer names that main looks up, "event log" and "data log".
std::map<std::string, LoadFigures> g_figures;

void BM_ReadTheFile(benchmark::State& state)
{
    for (auto _ : state) {
        qint64 lines = 0;
        // The baseline counts the event log's lines only; main divides both viewers' times by it.
        forEachFileLine(fixture().paths[kEventFile], [&](QStringView) { ++lines; });
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_ReadTheFile)->Unit(benchmark::kMillisecond)->Iterations(1);

// Loads 03/01/2026 into the viewer and keeps the figures under the viewer's name.
void load(CLogRangeDlg& dialog, const std::string& name, const QString& file)
{
    GwMessageBox::Script::answerWith({});
    dialog.beginningEdit()->setText(QStringLiteral("03/01/2026"));
    dialog.endingEdit()->setText(QStringLiteral("03/01/2026"));
    // operator[] creates the entry on first use, so a later run overwrites the viewer's earlier
    // figures.
    LoadFigures& figures = g_figures[name];
    figures.bytes = QFile(fixture().paths[file]).size();
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    // Each tick records the gap since the previous one. Ticks fire only while apply() lets the
    // event loop run, so a 150 ms stall inside it shows up as a 150 ms gap.
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    figures.beforeKb = memoryKb("VmRSS:");
    // The reset comes after the current size is read and just before the clock starts, so the peak
    // covers the load alone.
    resetPeakMemory();
    clock.start();
    tick.start(1);
    dialog.apply();
    tick.stop();
    figures.peakKb = memoryKb("VmHWM:");
    // The gap from the last tick to the end of apply() counts too; if no tick fired at all, it is
    // the whole load.
    figures.longestGapMs = std::max(longest, clock.elapsed() - last);
    figures.rows = dialog.list()->rowCount();
}

void BM_EventLogViewer(benchmark::State& state)
{
    for (auto _ : state) {
        // The dialog is built inside the loop, so each iteration starts from an empty viewer, and
        // its construction falls inside the benchmark's time along with the load.
        CEventLogDlg dialog(*fixture().service, {});
        load(dialog, "event log", kEventFile);
    }
}
BENCHMARK(BM_EventLogViewer)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DataLogViewer(benchmark::State& state)
{
    for (auto _ : state) {
        // Takes the forty variables that describe the columns of the data lines.
        CDataLogDlg dialog(*fixture().service, dataVariables());
        load(dialog, "data log", kDataFile);
    }
}
BENCHMARK(BM_DataLogViewer)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // An offscreen platform unless one is already set, so the dialogs need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Writes both files and connects the session before any benchmark is timed.
    fixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double baseline = reporter.wallOf("BM_ReadTheFile");
    for (const auto& [name, benchmark] :
         {std::pair{"event log", "BM_EventLogViewer"}, std::pair{"data log", "BM_DataLogViewer"}}) {
        const double seconds = reporter.wallOf(benchmark);
        // A viewer with a negative time is skipped, and so is every viewer without a positive
        // baseline.
        if (baseline <= 0 || seconds < 0)
            continue;
        const LoadFigures& f = g_figures[name];
        // kB become MB by whole division, so 1500 kB prints as 1 MB.
        std::printf("%s of %lld bytes: %d rows listed, load %.2f s (ratio to reading the event "
                    "log %.1f), memory %ld MB before and %ld MB at the peak (aim: under 300 MB), "
                    "longest gap of the interface %lld ms (aim: under 100 ms)\n",
                    name, static_cast<long long>(f.bytes), f.rows, seconds, seconds / baseline,
                    f.beforeKb / 1024, f.peakKb / 1024, static_cast<long long>(f.longestGapMs));
    }
    benchmark::Shutdown();
    return 0;
}
