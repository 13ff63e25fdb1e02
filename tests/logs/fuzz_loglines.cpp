// libFuzzer target of what the logs read from the engine: data and event log lines,
// the graph's values, file names, and the answers 381 and 803 as engine messages to a
// link whose retrieval waits. Every input is read without a crash; rows keep their shape.
#include "enginelink/engineconnection.h"
#include "logs/graphmodel.h"
#include "logs/logfilerules.h"
#include "logs/loglines.h"
#include "logs/logreaders.h"
#include "logs/logservice.h"
#include "shell/consolesettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// Four variables, one of each kind the readers handle, with graph numbers 1 to 4. Only the Choice
// variable gets a choice list.
QList<UpsVariable> variables()
{
    QList<UpsVariable> result(4);
    const char* names[] = {"Input Voltage", "Battery Status", "Battery Condition",
                           "Last Self Test"};
    const int kinds[] = {UpsVariable::Real, UpsVariable::Choice, UpsVariable::Integer,
                         UpsVariable::Date};
    for (int i = 0; i < 4; ++i) {
        result[i].name = QString::fromLatin1(names[i]);
        result[i].kind = kinds[i];
        result[i].graphNumber = i + 1;
    }
    result[1].choices = {"Fully Charged", "Charging"};
    return result;
}

// A retrieval whose file parsing reports success. Registering it leaves the service with a
// retrieval waiting when the engine's messages arrive.
class WaitingRetrieval : public CLogRetrieval {
public:
    using CLogRetrieval::CLogRetrieval;
    bool parseFile(const QString&) override { return true; }
};

// The engine's messages reach a link whose log service has a retrieval waiting.
void dispatchAsEngine(const std::uint8_t* data, std::size_t size)
{
    // The application, temp folder and settings are static: a process may hold only one
    // QCoreApplication, and all are reused for every input. The model, link and service are made
    // fresh for each call.
    static int argc = 1;
    static char name[] = "fuzz_loglines";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fuzz-loglines-XXXXXX"));
    static ConsoleSettings settings(dir.filePath(QStringLiteral("gwclient.ini")));
    UpsDataModel model;
    EngineConnection link(model, settings);
    CLogService service(link, dir.path());
    WaitingRetrieval retrieval(service, nullptr, CLogRetrieval::DataLog);
    service.registerRetrieval(&retrieval);
    // The raw input reaches the link as one shared block. Pending events are then run so queued
    // handling happens before the local objects go away.
    link.dispatchSharedBlock({reinterpret_cast<const char*>(data), size});
    QCoreApplication::processEvents();
}

} // namespace

// Latin-1 maps every byte to one character, so any input becomes text, which is split into lines
// for each reader.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    static const DataLogLayout layout(variables(), LogPresentation());
    static const EventLogReader reader{LogPresentation()};
    GraphModel graph;
    graph.add("Input Voltage", 0);
    graph.add("Last Self Test", 3);
    graph.beginLoad(QDate(2026, 3, 1));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // A data row must have 2 + 4 = 6 cells, two besides the four variables; any other width
        // aborts.
        if (const auto row = layout.row(line, 0, 99999999); row && row->size() != 2 + 4)
            std::abort();
        reader.row(line, 0, 99999999, kAllCategories);
        readGraphLine(line, 0, 99999999, graph);
        thresholdValueText(line);
        // A name judged safe must contain neither a slash nor "..", otherwise the run aborts.
        if (logfiles::isSafeFileName(line) &&
            (line.contains(QLatin1Char('/')) || line.contains(QLatin1String(".."))))
            std::abort();
        logfiles::acceptFile(line, 20260301, 20260331);
    }
    // However many lines arrive, no series may hold more points than the cap.
    for (const GraphSeries& s : graph.series())
        if (s.points.size() > GraphModel::kMaxPoints)
            std::abort();
    dispatchAsEngine(data, size);
    return 0;
}
