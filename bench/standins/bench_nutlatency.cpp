// Detection latency of a utility failure with the engine's UPS behind a real UPS server:
// the dummy UPS's file is rewritten (on battery, then on utility again) and each change is
// timed to the moment the console's engine link has the new status (what the status bar
// shows). A plain UPS server client that asks for the status every 10 ms times the same
// change as the server sees it, so the delay splits into the server's part (the driver
// reading its file) and ours (the engine's poll of the server, its tick and the push to
// the console), which is set against the engine's poll period measured in the same run.
// The engine runs twice: reading every variable once a second only, then also watching
// the status and the values consoles show every NutFastPollMs between readings.

#include "enginelink/engineconnection.h"
#include "enginelink/upsdatamodel.h"
#include "shell/consolesettings.h"
#include "shell/sessionstate.h"
#include "tests/support/nutserver.h"
#include "tests/support/standinengine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int kPollSeconds = 1;
constexpr int kWatchMs = 200; // the engine's default

struct Figures {
    double p50, p99;
};

struct Run {
    Figures total, server, ours;
};

Figures percentiles(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

// Asks the server for the UPS's status line; empty when it does not answer.
QByteArray serverStatus(QTcpSocket& socket)
{
    socket.write("GET VAR dummy ups.status\n");
    if (!socket.waitForReadyRead(1000))
        return {};
    return socket.readLine().trimmed();
}

// The engine with the given watch period (0: none) and a console on it; the delays of
// `samples` changes of the UPS's file, or nothing when a part did not come up or a change
// was not seen.
std::optional<Run> measure(gwtest::NutServer& nut, QTcpSocket& watcher, int watchMs, int samples)
{
    const QByteArray online = "ups.status: OL\nbattery.charge: 100\ninput.voltage: 230.0\n";
    const QByteArray onBattery = "ups.status: OB DISCHRG\nbattery.charge: 90\ninput.voltage: 0\n";
    nut.setValues(online);
    QTemporaryDir dir;
    const QString ini = dir.filePath("gwserver.ini");
    QFile file(ini);
    file.open(QIODevice::WriteOnly);
    file.write("[UPS]\nSource=nut\nNutPoll=" + QByteArray::number(kPollSeconds) +
               "\nNutFastPollMs=" + QByteArray::number(watchMs) +
               "\nNut=" + nut.address().toLatin1() + '\n');
    file.close();
    QProcess engine;
    const quint16 port =
        gwtest::startStandInEngine(engine, GWSERVER_PATH, ini, dir.filePath("gwserver.log"));
    QFile log(dir.filePath("gwserver.log"));
    log.open(QIODevice::ReadOnly);
    QByteArray said;
    // Until the first reading the engine refuses consoles (no UPS yet).
    gwtest::waitFor([&] { return (said += log.readAll()).contains("reading"); });

    session().registered = 0;
    session().socketMode = 1;
    session().engineLevel = 2;
    ConsoleSettings settings(dir.filePath("gwclient.ini"));
    UpsDataModel model;
    EngineConnection::Timing timing;
    timing.keepAlivePeriodMs = 3600 * 1000;
    EngineConnection link(model, settings, timing);
    if (port == 0 || !gwtest::waitFor([&] { return engine.state() == QProcess::Running; }) ||
        !gwtest::waitFor(
            [&] { return link.connectTo("127.0.0.1", port) || session().registered == 1; }) ||
        !gwtest::waitFor([&] { return session().registered == 1; }) ||
        !gwtest::waitFor([&] { return model.status.onBattery == 0; })) {
        std::fprintf(stderr, "the console did not register\n");
        return std::nullopt;
    }

    std::vector<double> server, ours, total;
    QElapsedTimer clock;
    for (int i = 0; i < samples; ++i) {
        const bool toBattery = i % 2 == 0;
        gwtest::serveBriefly(200); // the previous change settles
        nut.setValues(toBattery ? onBattery : online);
        clock.start();
        const QByteArray wanted = toBattery ? "OB DISCHRG" : "OL";
        double seen = -1;
        const bool arrived = gwtest::waitFor(
            [&] {
                if (seen < 0 && serverStatus(watcher).endsWith('"' + wanted + '"'))
                    seen = double(clock.nsecsElapsed()) / 1e6;
                return model.status.onBattery == (toBattery ? 1 : 0);
            },
            20000);
        if (!arrived || seen < 0) {
            std::fprintf(stderr, "change %d was not seen\n", i);
            return std::nullopt;
        }
        const double console = double(clock.nsecsElapsed()) / 1e6;
        server.push_back(seen);
        ours.push_back(std::max(0.0, console - seen));
        total.push_back(console);
    }
    link.disconnect(true);
    engine.terminate();
    engine.waitForFinished(5000);
    return Run{percentiles(total), percentiles(server), percentiles(ours)};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString missing = gwtest::NutServer::missing();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return 0;
    }
    const int samples = qEnvironmentVariableIntValue("GW_BENCH_SAMPLES") > 0
                            ? qEnvironmentVariableIntValue("GW_BENCH_SAMPLES")
                            : 20;
    gwtest::NutServer nut;
    if (!nut.start("ups.status: OL\n")) {
        std::fprintf(stderr, "the UPS server did not start\n%s", qPrintable(nut.serverLog()));
        return 1;
    }
    QTcpSocket watcher;
    watcher.connectToHost(QStringLiteral("127.0.0.1"), nut.port());
    watcher.waitForConnected(5000);
    watcher.write("GET VAR dummy driver.parameter.pollinterval\n");
    watcher.waitForReadyRead(1000);
    const QList<QByteArray> pollLine = watcher.readLine().trimmed().split('"');
    const double driverPoll = pollLine.value(1).toDouble() * 1000.0;
    const double poll = kPollSeconds * 1000.0;
    std::printf("driver poll period (server's):  %.0f ms\n", driverPoll);
    std::printf("engine poll period (ours):      %.0f ms\n", poll);

    for (const int watchMs : {0, kWatchMs}) {
        const std::optional<Run> run = measure(nut, watcher, watchMs, samples);
        if (!run)
            return 1;
        const Figures& t = run->total;
        const Figures& s = run->server;
        const Figures& o = run->ours;
        if (watchMs == 0)
            std::printf("\nreading every variable each poll period only:\n");
        else
            std::printf("\nwith the status and shown values watched every %d ms:\n", watchMs);
        std::printf("file change to console status: p50 %.0f ms, p99 %.0f ms over %d changes\n",
                    t.p50, t.p99, samples);
        std::printf("  the server's part (driver):   p50 %.0f ms, p99 %.0f ms\n", s.p50, s.p99);
        std::printf("  ours (poll, tick, push):      p50 %.0f ms, p99 %.0f ms\n", o.p50, o.p99);
        std::printf("ratio server's part/its period: p50 %.2f, p99 %.2f\n", s.p50 / driverPoll,
                    s.p99 / driverPoll);
        const double period = watchMs > 0 ? watchMs : poll;
        std::printf("ratio ours/%s:  p50 %.2f, p99 %.2f\n",
                    watchMs > 0 ? "watch period" : "poll period ", o.p50 / period, o.p99 / period);
    }
    return 0;
}
