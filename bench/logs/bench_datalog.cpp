// A month of the data log: reading the files (the baseline), loading them into the
// graph's four series, and loading and drawing the graph; besides, filling the Data Log
// list with the month's rows.
#include "bench/support/ratioreporter.h"
#include "listctrl/listctrlext.h"
#include "logs/chart2d.h"
#include "logs/graphmodel.h"
#include "logs/logfilerules.h"
#include "logs/loglines.h"
#include "logs/logreaders.h"
#include "standins/engine/loghistory.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

const QDate kFirst(2026, 2, 1);
// kLast is inclusive: loadMonth and the Data Log list pass both kFirst and kLast as day keys, and
// the range between them spans kDays calendar days.
const QDate kLast(2026, 3, 2); // thirty days
constexpr int kDays = 30;

// Built once through fixture(): the log history is generated into a temporary directory that lives
// as long as the static. The data file names are listed once, sorted by name, so every benchmark
// reads the same files in the same order.
struct Fixture {
    QTemporaryDir dir;
    QStringList names;
    QString folder;

    Fixture()
    {
        gwserver::CEngineSettings settings;
        settings.logging.interval = 60;
        gwserver::fillLogHistory(settings, dir.filePath("log"),
                                 QDateTime(kLast.addDays(1), QTime(0, 0)), kDays);
        folder = dir.filePath("log/data/");
        names = QDir(folder).entryList(QDir::Files, QDir::Name);
    }
};

Fixture& fixture()
{
    // A function-local static, so main's call to fixture() builds it before any benchmark runs and
    // the generation stays out of every timing.
    static Fixture f;
    return f;
}

// The stand-in's logged variables as the console defines them.
QList<UpsVariable> loggedVariables()
{
    QList<UpsVariable> result;
    int graphNumber = 0;
    for (const auto& d : gwserver::CUpsSimulation::definitions()) {
        UpsVariable v;
        v.name = QString::fromLatin1(d.name);
        v.kind = d.kind;
        // Choice lists get ',' between their entries in place of '|', which the next step then
        // splits on.
        v.unitsOrChoices = QString::fromLatin1(d.units).replace('|', ',');
        if (v.kind == UpsVariable::Choice)
            v.choices = v.unitsOrChoices.split(',');
        // Variables whose flags begin with '0' get -1; the rest are numbered from 1 in definition
        // order, so flags "1…", "0…", "1…" give 1, -1, 2.
        v.graphNumber = d.flags.startsWith('0') ? -1 : ++graphNumber;
        result.append(v);
    }
    return result;
}

int firstDay()
{
    return logfiles::dayKey(kFirst);
}

int lastDay()
{
    return logfiles::dayKey(kLast);
}

void loadMonth(GraphModel& model)
{
    const Fixture& f = fixture();
    // Both lists are built on the first call only; later calls, one per benchmark iteration, reuse
    // them.
    static const QList<GraphVariable> graphable = graphVariables(loggedVariables());
    static const QStringList plotted = {"Input Voltage", "Battery Capacity", "Output Load",
                                        "UPS Temperature"};
    // reset() drops the previous iteration's series before the plotted variables are added again,
    // in the order of graphable, not of plotted.
    model.reset();
    for (const GraphVariable& v : graphable)
        if (plotted.contains(v.name))
            model.add(v.name, v.logColumn);
    model.beginLoad(kFirst);
    for (const QString& name : f.names) {
        // A whole file is skipped when the first eight characters of its name fall outside the day
        // range; readGraphLine then applies the same bounds line by line.
        if (!logfiles::acceptFile(QStringView(name).left(8), firstDay(), lastDay()))
            continue;
        forEachFileLine(f.folder + name, [&](QStringView line) {
            readGraphLine(line, firstDay(), lastDay(), model);
        });
    }
}

void BM_ReadMonthFiles(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        qint64 lines = 0;
        for (const QString& name : f.names) {
            QFile file(f.folder + name);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            // memchr jumps from one '\n' to the next and ++p steps past it; the loop ends when no
            // newline is left, so "a\nb\n" counts 2 and a last line without '\n' is not counted.
            for (const char *p = bytes.constData(), *end = p + bytes.size();
                 (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))); ++p)
                ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_ReadMonthFiles)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_LoadMonth(benchmark::State& state)
{
    GraphModel model;
    for (auto _ : state) {
        loadMonth(model);
        // Touching the first series' point count keeps the load's result from being optimised
        // away.
        benchmark::DoNotOptimize(model.series()[0].pointCount);
    }
}
BENCHMARK(BM_LoadMonth)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_LoadAndDrawMonth(benchmark::State& state)
{
    GraphModel model;
    CChart2D chart;
    for (auto _ : state) {
        loadMonth(model);
        for (int slot = 0; slot < GraphModel::kSlots; ++slot)
            chart.setSeries(slot, model.series()[slot].name, model.series()[slot].points);
        // The axis runs in seconds from the start of kFirst to the last second of the thirtieth
        // day: 30 × 86400 − 1 = 2 591 999.
        chart.setXAxis(kFirst, 0, kDays * 86400.0 - 1);
        const QImage image = chart.renderImage(QSize(1200, 700));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_LoadAndDrawMonth)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_FillDataLogList(benchmark::State& state)
{
    const Fixture& f = fixture();
    const DataLogLayout layout(loggedVariables(), LogPresentation());
    for (auto _ : state) {
        CListCtrlExt list;
        // Three columns more than the layout has are created; column 0 holds the empty item text,
        // so value c of a row goes to column c + 1.
        for (int c = 0; c < layout.columns().size() + 3; ++c)
            list.insertColumn(c, QString::number(c));
        int rows = 0;
        // Unlike loadMonth, every file is read; the day bounds are applied only per line by
        // layout.row, and a line it yields no row for is not listed.
        for (const QString& name : f.names)
            forEachFileLine(f.folder + name, [&](QStringView line) {
                if (const auto row = layout.row(line, firstDay(), lastDay())) {
                    const int r = list.insertItem(rows++, QString());
                    for (int c = 0; c < row->size(); ++c)
                        list.setItemText(r, c + 1, (*row)[c]);
                }
            });
        benchmark::DoNotOptimize(rows);
        state.counters["rows"] = rows;
    }
}
// A single iteration, since each one builds a new list of the whole month.
BENCHMARK(BM_FillDataLogList)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // An offscreen platform unless one is already set, so the widgets and the chart render without
    // a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Builds the fixture before any benchmark is timed.
    fixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double baseline = reporter.wallOf("BM_ReadMonthFiles");
    for (const char* name :
         {"BM_ReadMonthFiles", "BM_LoadMonth", "BM_LoadAndDrawMonth", "BM_FillDataLogList"}) {
        const double seconds = reporter.wallOf(name);
        // A name with a negative time is skipped, and nothing is printed without a positive
        // baseline, which also keeps the division defined.
        if (seconds >= 0 && baseline > 0)
            std::printf("%-22s %9.4f s   ratio to reading the files %7.1f%s\n", name, seconds,
                        seconds / baseline,
                        std::strcmp(name, "BM_LoadAndDrawMonth") == 0 ? "   (aim: under 1 s)" : "");
    }
    benchmark::Shutdown();
    return 0;
}
