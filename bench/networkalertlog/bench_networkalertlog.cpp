// 20 000 alerts of one day from a local alert log server stand-in into the Network Alert
// Log viewer (offscreen), against the same conversation with the records only decoded
// (no list) and against decoding the record bodies in memory.
#include "alertlog/nalclient.h"
#include "alertlog/nalrecord.h"
#include "alertlog/networkalertlogdlg.h"
#include "bench/support/ratioreporter.h"
#include "listctrl/listctrlext.h"
#include "standins/netlogsvc/nalstore.h"
#include "tests/enginelink/portdeskprocess.h"
#include "tests/support/netlogsvcprocess.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr int kAlerts = 20000;
const QDate kDay(2026, 3, 4);

struct Servers {
    gwtest::NetlogsvcProcess server;
    std::unique_ptr<PortDeskProcess> portdesk;
    QList<QByteArray> bodies;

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
            bodies << a.record(nal::kViewerFields);
            if (!store.add(a))
                return false;
        }
        if (!server.start())
            return false;
        portdesk = std::make_unique<PortDeskProcess>(
            "127.0.0.1", 0, QStringList{}, "5=" + QByteArray::number(server.port()) + "\n");
        return portdesk->start();
    }
};

Servers* g_servers = nullptr;

void BM_DecodeRecords(benchmark::State& state)
{
    for (auto _ : state) {
        NalRecordTable table;
        table.startLoad({});
        for (const QByteArray& body : g_servers->bodies)
            table.take(std::string_view(body.constData(), size_t(body.size())));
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
        client.query("127.0.0.1", 0, nal::queryText(kDay, kDay),
                     [&](std::string_view body) { return table.take(body); });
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
    gwtest::waitFor([&] { return dialog.loadCount() > 0 && !dialog.isLoading(); }, 60000);
    for (auto _ : state) {
        const int loads = dialog.loadCount();
        dialog.reload();
        gwtest::waitFor([&] { return dialog.loadCount() > loads && !dialog.isLoading(); }, 60000);
        if (dialog.list()->rowCount() != kAlerts)
            state.SkipWithError(
                ("not every alert was listed: " + std::to_string(dialog.list()->rowCount()))
                    .c_str());
    }
}
BENCHMARK(BM_ViewerLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Servers servers;
    if (!servers.start()) {
        std::printf("the stand-ins did not start\n");
        return 1;
    }
    g_servers = &servers;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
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
    benchmark::Shutdown();
    g_servers = nullptr;
    return 0;
}
