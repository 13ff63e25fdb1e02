// The Systems Overview over 500 systems served by one `gwserver --fleet 500`, each
// pushing its changed values every second: the time from opening to all rows connected,
// against the same number of plain TCP connects and registrations made by the benchmark
// itself; then, with all of them pushing, the process's CPU share, its memory, the
// stand-in's memory per UPS, and the push-to-row latency of one more engine in a thread of
// its own that stamps each value it pushes.

#include "bench/support/ratioreporter.h"
#include "overview/overviewmodel.h"
#include "tests/support/waitfor.h"
#include "wire/receivebuffer.h"
#include "wire/wiremessage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSystems = 500;
// System i listens on kFirstPort + i at kFirstAddress + i, as g_rows in main records; the last
// one, i = 499, is on port 46699.
constexpr int kFirstPort = 46200;
constexpr quint32 kFirstAddress = 0x7F000101; // 127.0.1.1, 127.0.1.2 …

// Filled by main before any benchmark runs, and shared by both model benchmarks and steadyFigures.
QList<SystemListRow> g_rows;

// A steady clock, so a stamp taken on the probe's thread can be subtracted from one taken on the
// console's thread.
qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The path is a parameter, so the same reader also serves the engine process's status; it returns
// -1 when the file cannot be read or has no line starting with key.
long statusKiB(const QString& path, const char* key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(strlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

// The baseline: every system connected and registered by hand, all at once, with poll.
void BM_PlainRegistrations(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int> fds;
        for (int i = 0; i < kSystems; ++i) {
            // Non-blocking, so all kSystems connects are started before any completes; the result
            // of connect is not checked, and poll reports a finished connect as POLLOUT.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(quint16(kFirstPort + i));
            to.sin_addr.s_addr = htonl(kFirstAddress + quint32(i));
            ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            fds.push_back(fd);
        }
        std::vector<pollfd> polls;
        for (int fd : fds)
            polls.push_back({fd, POLLOUT, 0});
        std::vector<int> stage(fds.size(), 0); // 0 connecting, 1 registering, 2 done
        std::vector<std::string> received(fds.size());
        int done = 0;
        // poll waits at most 100 ms at a time, so the 60 s deadline is checked at least that
        // often.
        const QDeadlineTimer deadline(60000);
        while (done < kSystems && !deadline.hasExpired()) {
            ::poll(polls.data(), polls.size(), 100);
            for (size_t i = 0; i < polls.size(); ++i) {
                if (!polls[i].revents)
                    continue;
                if (stage[i] == 0 && (polls[i].revents & POLLOUT)) {
                    static const char reg[] = "100,11,0,1,bench,bench,2||";
                    // sizeof reg − 1 leaves out the string's terminating NUL. Only once send takes
                    // bytes does the socket move on to waiting for input.
                    if (::send(fds[i], reg, sizeof reg - 1, MSG_NOSIGNAL) > 0) {
                        stage[i] = 1;
                        polls[i].events = POLLIN;
                    }
                } else if (stage[i] == 1 && (polls[i].revents & POLLIN)) {
                    char buffer[4096];
                    const ssize_t n = ::recv(fds[i], buffer, sizeof buffer, 0);
                    if (n > 0)
                        received[i].append(buffer, size_t(n));
                    if (received[i].find("101,") != std::string::npos) {
                        stage[i] = 2;
                        // A finished socket is no longer polled for input, so done counts it once.
                        polls[i].events = 0;
                        ++done;
                    }
                }
            }
        }
        // Every socket, finished or not, is sent "103||" and closed before the next iteration.
        for (int fd : fds) {
            ::send(fd, "103||", 5, MSG_NOSIGNAL);
            ::close(fd);
        }
        if (done < kSystems)
            state.SkipWithError("not every system registered");
    }
}
// Real time, since the work is spent waiting on the network rather than on this thread's CPU.
BENCHMARK(BM_PlainRegistrations)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_OverviewAllConnected(benchmark::State& state)
{
    for (auto _ : state) {
        // A new model for each iteration, so each run times connecting every row from none.
        overview::OverviewModel model;
        model.setSystems(g_rows);
        if (!gwtest::waitFor([&] { return model.connectedCount() == kSystems; }, 120000))
            state.SkipWithError("not every row connected");
    }
}
BENCHMARK(BM_OverviewAllConnected)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One more engine, in a thread of its own: it answers a registration and then pushes its
// Battery Capacity every 20 ms, the value being the number of the push, whose time it
// keeps.
class ProbeEngine : public QTcpServer {
public:
    // 4096 pushes at one per 20 ms would last 81.92 s, longer than the ten seconds steadyFigures
    // watches.
    static constexpr int kPushes = 4096;
    // Atomic because the probe's thread writes each stamp and the console's thread reads it in the
    // dataChanged handler.
    std::array<std::atomic<qint64>, kPushes> sentAt{};

    void begin()
    {
        listen(QHostAddress(QStringLiteral("127.0.0.250")));
        port = serverPort();
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = nextPendingConnection();
            // One buffer per connection, held by its readyRead handler, so a message split across
            // reads is put together before takeMessage yields it.
            auto buffer = std::make_shared<wire::ReceiveBuffer>();
            connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
                buffer->append(wire::view(s->readAll()));
                std::string_view m;
                while (buffer->takeMessage(&m)) {
                    const int code = wire::decode(m).code;
                    if (code == 100)
                        s->write("101,11,0,0,0,0,0||");
                    else if (code == 205)
                        s->write("204,0,Battery Capacity,Battery,0,111,0,%,0,3||");
                    else if (code == 190)
                        s->write("190||");
                    else if (code == 300)
                        s->write("301,0,0,1,NA||");
                    // The peer is taken only after the reply to 205 has been written, so pushes
                    // start once that message has arrived. The QPointer turns null when the socket
                    // is destroyed, which stops the pushes.
                    if (code == 205)
                        m_peer = s;
                }
            });
        });
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (!m_peer || m_next >= kPushes)
                return;
            // Stamped before the write, so the latency includes sending.
            sentAt[size_t(m_next)] = nowUs();
            // The value pushed is the push's own number, which the console side reads back to find
            // this stamp.
            m_peer->write("201,0," + QByteArray::number(m_next) + ",3||");
            // flush hands the bytes to the socket at once instead of leaving them for the event
            // loop.
            m_peer->flush();
            ++m_next;
        });
        m_timer.start();
    }
    // Atomic because begin() sets it on the probe's thread while the console's thread waits for it
    // to turn non-zero.
    std::atomic<quint16> port{0};

private:
    QPointer<QTcpSocket> m_peer;
    QTimer m_timer{this}; // moves to the engine's thread with it
    int m_next = 0;
};

void steadyFigures(qint64 gwserverPid)
{
    // The probe has a thread of its own, so its pushes and stamps keep time while the console's
    // thread is busy.
    auto* thread = new QThread;
    auto* probe = new ProbeEngine;
    probe->moveToThread(thread);
    // begin() runs on the started signal, in the probe's thread, so the listening socket and the
    // timer are created there.
    QObject::connect(thread, &QThread::started, probe, [probe] { probe->begin(); });
    thread->start();
    gwtest::waitFor([&] { return probe->port != 0; });

    QList<SystemListRow> rows = g_rows;
    rows.append({QStringLiteral("127.0.0.250"), QStringLiteral("probe"),
                 QString::number(probe->port.load())});
    overview::OverviewModel model;
    model.setSystems(rows);
    // All kSystems rows plus the probe: 501.
    if (!gwtest::waitFor([&] { return model.connectedCount() == kSystems + 1; }, 120000)) {
        std::printf("steady state: not every row connected\n");
        return;
    }
    const int probeRow = model.rowOf(QStringLiteral("127.0.0.250"));
    std::vector<double> latenciesMs;
    int lastSeen = -1;
    long rowChanges = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [&](const QModelIndex& first, const QModelIndex& last) {
                         // Counts rows per signal, so a change covering rows 3 to 7 adds 5.
                         rowChanges += last.row() - first.row() + 1;
                         if (probeRow < first.row() || probeRow > last.row())
                             return;
                         const int seq = int(model.factsAt(probeRow).capacity.value);
                         // Only a number newer than the last one seen, and inside the stamp array,
                         // is timed. A repeated notice of the same value is not counted twice, and
                         // a push the model passed over has no sample.
                         if (seq <= lastSeen || seq < 0 || seq >= ProbeEngine::kPushes)
                             return;
                         lastSeen = seq;
                         latenciesMs.push_back(double(nowUs() - probe->sentAt[size_t(seq)]) /
                                               1000.0);
                     });
    rusage before{};
    // The console's thread only: the probe engine's thread is not the console.
    ::getrusage(RUSAGE_THREAD, &before);
    QElapsedTimer wall;
    wall.start();
    // A condition that never holds keeps the event loop running for the full ten seconds while all
    // the rows and the probe push.
    gwtest::waitFor([] { return false; }, 10000); // ten seconds of pushes
    rusage after{};
    ::getrusage(RUSAGE_THREAD, &after);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    // User plus system time of this thread over the window; for example, 0.8 s over 10 s gives 8 %
    // of one core.
    const double cpu = seconds(after.ru_utime) + seconds(after.ru_stime) -
                       seconds(before.ru_utime) - seconds(before.ru_stime);
    const double elapsed = double(wall.elapsed()) / 1000.0;
    std::sort(latenciesMs.begin(), latenciesMs.end());
    // Picks the sorted sample at index size × q, capped at the last: with 500 samples, p50 is
    // index 250 and p99 index 495. With no samples it gives -1.
    auto at = [&](double q) {
        return latenciesMs.empty() ? -1.0
                                   : latenciesMs[std::min(latenciesMs.size() - 1,
                                                          size_t(double(latenciesMs.size()) * q))];
    };
    std::printf("steady state, %d systems pushing for %.1f s: %ld row changes (%.0f/s)\n",
                kSystems + 1, elapsed, rowChanges, double(rowChanges) / elapsed);
    std::printf("  console CPU share: %.1f %% of one core (aim: under 10 %%)\n",
                100.0 * cpu / elapsed);
    std::printf("  console memory: %ld KiB resident, peak %ld KiB (aim: under 150 MB)\n",
                statusKiB(QStringLiteral("/proc/self/status"), "VmRSS:"),
                statusKiB(QStringLiteral("/proc/self/status"), "VmHWM:"));
    std::printf("  push-to-row latency over %zu pushes: p50 %.2f ms, p99 %.2f ms (aim: p99 under "
                "50 ms)\n",
                latenciesMs.size(), at(0.5), at(0.99));
    // The engine's resident size is spread evenly over its kSystems UPS, so 80 000 KiB gives 160
    // KiB per UPS.
    const long engineKiB = statusKiB(QStringLiteral("/proc/%1/status").arg(gwserverPid), "VmRSS:");
    std::printf("  gwserver --fleet %d: %ld KiB resident, %.0f KiB per UPS (aim: under 200 "
                "KiB)\n",
                kSystems, engineKiB, double(engineKiB) / kSystems);
    // The deletion is queued in the probe's own thread before that thread is told to quit, and the
    // wait ensures the thread has finished before it is deleted.
    QMetaObject::invokeMethod(probe, [probe] { probe->deleteLater(); });
    thread->quit();
    thread->wait();
    delete thread;
}

} // namespace

int main(int argc, char** argv)
{
    // A core application is enough, since nothing here draws.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // GW_TEST_TMP, when set, chooses where the temporary directory goes; otherwise the system's
    // temporary path is used.
    const QString base = qEnvironmentVariable("GW_TEST_TMP", QDir::tempPath());
    QTemporaryDir dir(base + QStringLiteral("/bench-overview-XXXXXX"));
    QFile ini(dir.filePath(QStringLiteral("gwserver.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    // The port and bind address are those of the first system, kFirstPort and kFirstAddress, from
    // which g_rows derives every other system's.
    ini.write("[Application]\nPort=" + QByteArray::number(kFirstPort) +
              "\nBindAddress=127.0.1.1\n[Simulation]\nClockSpeed=1\n");
    ini.close();
    QProcess engine;
    // The engine's standard error goes to a file that the loop below reads to learn when the fleet
    // is up.
    engine.setStandardErrorFile(dir.filePath(QStringLiteral("gwserver.log")));
    engine.start(QStringLiteral(GWSERVER_PATH),
                 {QStringLiteral("--ini"), ini.fileName(), QStringLiteral("--fleet"),
                  QString::number(kSystems)});
    engine.waitForStarted(5000);
    auto log = [&] {
        QFile f(dir.filePath(QStringLiteral("gwserver.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    };
    // Polls the log until it holds "fleet of". It gives up after 60 s, or when gwserver exits, and
    // then prints what the engine logged.
    for (QDeadlineTimer deadline(60000); !log().contains(QLatin1String("fleet of"));) {
        if (deadline.hasExpired() || engine.state() == QProcess::NotRunning) {
            std::printf("gwserver --fleet %d did not start:\n%s\n", kSystems, qPrintable(log()));
            return 1;
        }
        // Waits up to 50 ms between reads and returns at once if the process ends.
        engine.waitForFinished(50);
    }
    for (int i = 0; i < kSystems; ++i)
        g_rows.append({QHostAddress(kFirstAddress + quint32(i)).toString(),
                       QStringLiteral("UPS-%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                       QString::number(kFirstPort + i)});
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys carry the suffixes that the Iterations(3) and UseRealTime registrations add to the
    // names.
    const auto plain = reporter.wall.find("BM_PlainRegistrations/iterations:3/real_time");
    const auto overview = reporter.wall.find("BM_OverviewAllConnected/iterations:3/real_time");
    if (plain != reporter.wall.end() && overview != reporter.wall.end())
        std::printf("open to all %d rows connected: %.3f s, plain connects and registrations "
                    "%.3f s, ratio %.2f (aim: under 5 s)\n",
                    kSystems, overview->second, plain->second, overview->second / plain->second);
    // Runs after the benchmarks, while the engine's fleet is still running, and reads the engine's
    // memory by its process id.
    steadyFigures(engine.processId());
    engine.terminate();
    engine.waitForFinished(30000);
    benchmark::Shutdown();
    return 0;
}
