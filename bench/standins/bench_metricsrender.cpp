// Scrape cost: the time to render the engine's metrics for one UPS and for a fleet of
// 500, set against a plain snprintf loop writing the same lines (the same families,
// label sets and values, taken from the rendered text beforehand) in the same run.

#include "bench/support/ratioreporter.h"
#include "standins/engine/enginecore.h"
#include "standins/engine/metricscollector.h"
#include "standins/engine/metricsrenderer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using gwserver::CMetricsSnapshot;

// A fleet of UPSes as the engine sees them, each one taken from a core that ran a while.
CMetricsSnapshot fleet(int count)
{
    gwserver::CEngineSettings settings;
    gwserver::CEngineCore core(settings, "HOST");
    core.advance(30);
    const gwserver::CUpsMetrics one = gwserver::CMetricsCollector::upsMetricsOf(core);
    CMetricsSnapshot snapshot;
    for (int i = 0; i < count; ++i) {
        gwserver::CUpsMetrics ups = one;
        ups.name = "UPS-" + QByteArray::number(i + 1).rightJustified(3, '0');
        for (auto& v : ups.variables)
            v.value += i * 0.1;
        snapshot.ups.append(ups);
    }
    snapshot.engine = {4, 12345, 67890, 1765000000.25, "11.0"};
    return snapshot;
}

const CMetricsSnapshot& snapshotOf(int count)
{
    static const CMetricsSnapshot one = fleet(1);
    static const CMetricsSnapshot many = fleet(500);
    return count == 1 ? one : many;
}

// The rendered lines cut into what a printf loop needs: series (name and labels) and
// value, or a comment line.
struct Line {
    std::string series;
    double value = 0;
    bool comment = false;
};

std::vector<Line> linesOf(int count)
{
    std::vector<Line> lines;
    for (const QByteArray& text :
         gwserver::CMetricsRenderer::render(snapshotOf(count)).split('\n')) {
        if (text.isEmpty())
            continue;
        if (text.startsWith('#')) {
            lines.push_back({text.toStdString(), 0, true});
            continue;
        }
        const qsizetype space = text.lastIndexOf(' ');
        lines.push_back({text.left(space).toStdString(), text.mid(space + 1).toDouble(), false});
    }
    return lines;
}

void BM_Render(benchmark::State& state)
{
    const CMetricsSnapshot& snapshot = snapshotOf(int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray text = gwserver::CMetricsRenderer::render(snapshot);
        bytes = size_t(text.size());
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_Render)->Arg(1)->Arg(500);

void BM_SnprintfLines(benchmark::State& state)
{
    const std::vector<Line> lines = linesOf(int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        char buffer[1024];
        for (const Line& line : lines) {
            const int n = line.comment
                              ? std::snprintf(buffer, sizeof buffer, "%s\n", line.series.c_str())
                              : std::snprintf(buffer, sizeof buffer, "%s %.17g\n",
                                              line.series.c_str(), line.value);
            out.append(buffer, size_t(n));
        }
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_SnprintfLines)->Arg(1)->Arg(500);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const int count : {1, 500}) {
        const std::string arg = "/" + std::to_string(count);
        const double render = reporter.wallOf("BM_Render" + arg);
        const double plain = reporter.wallOf("BM_SnprintfLines" + arg);
        if (render < 0 || plain < 0)
            continue;
        std::printf("%d UPS: %zu lines, render %.1f us, snprintf loop %.1f us, ratio %.2f "
                    "(target: at most 3)\n",
                    count, linesOf(count).size(), render * 1e6, plain * 1e6, render / plain);
    }
    benchmark::Shutdown();
    return 0;
}
