// 20 000 alerts of one day from a local alert log server stand-in into the Network Alert
// Log viewer (offscreen), against the same conversation with the records only decoded
// (no list) and against decoding the record bodies in memory. Besides, a hostile server
// that names a new system in every record, forever: how long the viewer's load runs, how
// long its filter list grows and how much memory it takes.
#include "alertlog/nalclient.h"
#include "alertlog/nalrecord.h"
#include "alertlog/networkalertlogdlg.h"
#include "bench/support/ratioreporter.h"
#include "listctrl/listctrlext.h"
#include "standins/netlogsvc/nalstore.h"
#include "tests/alertlog/nalpeer.h"
#include "tests/enginelink/portdeskprocess.h"
#include "tests/support/netlogsvcprocess.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kAlerts = 20000;
const QDate kDay(2026, 3, 4);

struct Servers {
    gwtest::NetlogsvcProcess server;
    std::unique_ptr<PortDeskProcess> portdesk;
    QList<QByteArray> bodies;

    // Stores kAlerts alerts four seconds apart, from midnight to 22:13:16 (19999 × 4 = 79996 s).
    // Every third alert, starting with the first, comes from BETA and the rest from ALPHA. The
    // function returns false at the first alert the store refuses, or when either process fails to
    // start.
    bool start()
    {
        netlogsvc::CNalStore store(server.dataDirectory());
        for (int i = 0; i < kAlerts; ++i) {
            netlogsvc::NalAlert a;
            a.date = kDay;
            a.time = QTime(0, 0).addSecs(i * 4);
            a.system = i % 3 ? "ALPHA" : "BETA";
            a.event = i % 8;
            a.picture = i % 6;
            a.text = "Utility Power Failure " + QByteArray::number(i);
            // The same records, in the viewer's fields, stay in memory for BM_DecodeRecords.
            bodies << a.record(nal::kViewerFields);
            if (!store.add(a))
                return false;
        }
        if (!server.start())
            return false;
        // The port manager is given the alert server's port in its configuration text, and the
        // clients below are given the port manager's port.
        portdesk = std::make_unique<PortDeskProcess>(
            "127.0.0.1", 0, QStringList{}, "5=" + QByteArray::number(server.port()) + "\n");
        return portdesk->start();
    }
};

// Set by main once both processes run and cleared after the benchmarks; every benchmark
// dereferences it.
Servers* g_servers = nullptr;

void BM_DecodeRecords(benchmark::State& state)
{
    for (auto _ : state) {
        NalRecordTable table;
        // Each iteration fills a new, empty table, starting the load before the first take.
        table.startLoad({});
        for (const QByteArray& body : g_servers->bodies)
            table.take(std::string_view(body.constData(), size_t(body.size())));
        // Taking the rows keeps the decoding from being optimised away.
        benchmark::DoNotOptimize(table.takeRows());
    }
}
BENCHMARK(BM_DecodeRecords)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_QueryWithoutList(benchmark::State& state)
{
    NalClient::Options options;
    options.portManagerPort = g_servers->portdesk->port();
    NalClient client(options);
    for (auto _ : state) {
        NalRecordTable table;
        table.startLoad({});
        // The same conversation the viewer has, with each body passed straight to the table
        // instead of to a list.
        client.query("127.0.0.1", 0, nal::queryText(kDay, kDay),
                     [&](std::string_view body) { return table.take(body); });
        // A short answer is reported as an error rather than timed as a fast one.
        if (table.rowsTaken() != kAlerts)
            state.SkipWithError("not every alert came");
    }
}
BENCHMARK(BM_QueryWithoutList)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ViewerLoad(benchmark::State& state)
{
    CNetworkAlertLogDlg::Setup setup;
    setup.server = [] { return QStringLiteral("127.0.0.1"); };
    setup.client.portManagerPort = g_servers->portdesk->port();
    setup.today = kDay;
    setup.dateFormat = 0;
    CNetworkAlertLogDlg dialog(setup);
    dialog.show();
    // The first load starts on show and is waited for outside the timed loop, so each iteration
    // times one reload.
    gwtest::waitFor([&] { return dialog.loadCount() > 0 && !dialog.isLoading(); }, 60000);
    for (auto _ : state) {
        const int loads = dialog.loadCount();
        dialog.reload();
        // A loadCount higher than before, together with isLoading false, marks the end of this
        // reload and not of an earlier one.
        gwtest::waitFor([&] { return dialog.loadCount() > loads && !dialog.isLoading(); }, 60000);
        if (dialog.list()->rowCount() != kAlerts)
            state.SkipWithError(
                ("not every alert was listed: " + std::to_string(dialog.list()->rowCount()))
                    .c_str());
    }
}
BENCHMARK(BM_ViewerLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Resident memory in MB.
long residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    return -1;
}

struct EndlessFigures {
    double seconds = 0;
    bool ended = false;
    int entries = 0;
    int rows = 0;
    long growthMb = 0;
};
// Keyed "shown" and "left out"; std::map orders them, so main prints "left out" first.
std::map<std::string, EndlessFigures> g_endless;
constexpr int kEndlessLimitMs = 30000;

// Records of new systems, 50 a block, shown (a whole record) or left out (a record
// without the "," after its real value); the viewer is given up on after kEndlessLimitMs.
void BM_EndlessSystemNames(benchmark::State& state)
{
    // Arg(1) sends whole records and Arg(0) cut ones; both name a new system in every record.
    const bool shown = state.range(0) == 1;
    const QByteArray tail = shown ? ",0,0,1,Alert" : ",0,0";
    for (auto _ : state) {
        NalPeer peer;
        peer.endless = [&tail](int block) {
            QByteArray bytes;
            for (int i = 0; i < 50; ++i)
                bytes += "151,3859,2026,3,4,10,0,0,SYSTEM-" + QByteArray::number(block * 50 + i) +
                         tail + "||";
            return bytes;
        };
        // A port manager for each run, pointing at this peer instead of the alert server.
        PortDeskProcess portdesk("127.0.0.1", 0, QStringList{},
                                 "5=" + QByteArray::number(peer.port()) + "\n");
        if (!portdesk.start()) {
            state.SkipWithError("the port manager did not start");
            return;
        }
        CNetworkAlertLogDlg::Setup setup;
        setup.server = [] { return QStringLiteral("127.0.0.1"); };
        setup.client.portManagerPort = portdesk.port();
        setup.today = kDay;
        setup.dateFormat = 0;
        CNetworkAlertLogDlg dialog(setup);
        // Taken before the dialog is shown, so the growth covers the load.
        const long before = residentMb();
        QElapsedTimer clock;
        clock.start();
        // The load runs inside the wait below: only a timer can give up on it.
        bool givenUp = false;
        QTimer::singleShot(kEndlessLimitMs, &dialog, [&] {
            // givenUp is set before done(0), so a load that ends only through this timer is
            // recorded as not ended.
            givenUp = true;
            dialog.done(0);
        });
        dialog.show();
        gwtest::waitFor([&] { return dialog.loadCount() > 0 && !dialog.isLoading(); },
                        2 * kEndlessLimitMs);
        EndlessFigures figures;
        figures.ended = !givenUp;
        figures.seconds = double(clock.elapsed()) / 1000;
        figures.entries = dialog.systemFilter()->count();
        figures.rows = dialog.list()->rowCount();
        figures.growthMb = residentMb() - before;
        g_endless[shown ? "shown" : "left out"] = figures;
    }
}
// One iteration for each argument, since a single run can last kEndlessLimitMs.
BENCHMARK(BM_EndlessSystemNames)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Offscreen is set here whatever the environment holds.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Servers servers;
    // The alerts are stored and the processes started before Initialize, outside every timing.
    if (!servers.start()) {
        std::printf("the stand-ins did not start\n");
        return 1;
    }
    g_servers = &servers;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys carry the suffix that the MinTime(1.0) registrations add to the names; the summary
    // is printed only when all three keys are present.
    const auto decode = reporter.wall.find("BM_DecodeRecords/min_time:1.000");
    const auto query = reporter.wall.find("BM_QueryWithoutList/min_time:1.000");
    const auto viewer = reporter.wall.find("BM_ViewerLoad/min_time:1.000");
    if (decode != reporter.wall.end() && query != reporter.wall.end() &&
        viewer != reporter.wall.end()) {
        std::printf("20000 alerts: viewer %.3f s (aim: under 2 s), query without the list "
                    "%.3f s, decoding alone %.4f s; viewer/query %.2f, viewer/decoding %.1f\n",
                    viewer->second, query->second, decode->second, viewer->second / query->second,
                    viewer->second / decode->second);
    }
    // One line for each endless run that took place.
    for (const auto& [kind, f] : g_endless)
        std::printf("endless new systems (%s records): load %s after %.1f s, %d filter "
                    "entries, %d rows, %ld MB more memory\n",
                    kind.c_str(), f.ended ? "ended" : "still running", f.seconds, f.entries, f.rows,
                    f.growthMb);
    benchmark::Shutdown();
    g_servers = nullptr;
    return 0;
}
