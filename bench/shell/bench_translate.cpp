// Translate on a small and on a large language table, measured in the same run; prints
// look-ups per second and the ratio large/small, which stays near 1 when a look-up does
// not depend on the size of the table.

#include "bench/support/ratioreporter.h"
#include "shell/languagetable.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

constexpr int kSmall = 100;
constexpr int kLarge = 100000;
constexpr int kLookups = 1000;

QString keyText(int i)
{
    return QStringLiteral("Battery Test Result Text %1").arg(i);
}

// A table of `entries` texts, and keys to look up: half of them present (in another
// case, spread over the table), half missing.
struct Table {
    LanguageTable table;
    QStringList keys;
};

const Table& tableOf(int entries)
{
    static std::map<int, Table> tables;
    auto [at, added] = tables.try_emplace(entries);
    if (!added)
        return at->second;
    static QTemporaryDir dir;
    Table& t = at->second;
    QByteArray file;
    for (int i = 0; i < entries; ++i)
        file += '[' + keyText(i).toUtf8() + "]\nText " + QByteArray::number(i) + '\n';
    const QString code = entries == kSmall ? QStringLiteral("SM") : QStringLiteral("LG");
    QFile out(dir.filePath(code + ".lng"));
    out.open(QIODevice::WriteOnly);
    out.write(file);
    out.close();
    t.table.setDirectory(dir.path() + '/');
    t.table.load(code);
    for (int i = 0; i < kLookups; ++i) {
        const int n = int(qint64(i) * entries / kLookups);
        t.keys << (i % 2 ? keyText(n).toUpper() : QStringLiteral("Missing text %1").arg(i));
    }
    return t;
}

void BM_Translate(benchmark::State& state)
{
    const Table& t = tableOf(int(state.range(0)));
    qsizetype length = 0;
    for (auto _ : state) {
        for (const QString& key : t.keys)
            length += t.table.translate(key).size();
    }
    benchmark::DoNotOptimize(length);
    state.SetItemsProcessed(int64_t(state.iterations()) * kLookups);
}

BENCHMARK(BM_Translate)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [clock, times] :
         {std::pair{"cpu", &reporter.cpu}, std::pair{"wall", &reporter.wall}}) {
        const auto small = times->find("BM_Translate/100/min_time:0.500");
        const auto large = times->find("BM_Translate/100000/min_time:0.500");
        if (small == times->end() || large == times->end())
            continue;
        std::printf("%s time: %.2f million look-ups/s with %d entries, %.2f million with %d, "
                    "ratio large/small %.2f (target: at most 2)\n",
                    clock, kLookups / small->second / 1e6, kSmall, kLookups / large->second / 1e6,
                    kLarge, large->second / small->second);
    }
    benchmark::Shutdown();
    return 0;
}
