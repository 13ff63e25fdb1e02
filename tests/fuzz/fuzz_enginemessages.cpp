// Every handler of the console's engine link, fed whatever an engine might send: no
// crash, no write outside a table, and the link stays usable.
#include "enginelink/engineconnection.h"
#include "enginelink/upsdatamodel.h"
#include "shell/consolesettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_enginemessages";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fuzz-engine-XXXXXX"));
    static ConsoleSettings settings(dir.filePath(QStringLiteral("gwclient.ini")));
    // A fresh model and link per input, so one input cannot hide another's fault.
    UpsDataModel model;
    EngineConnection link(model, settings);
    link.dispatchSharedBlock({reinterpret_cast<const char*>(data), size});
    QCoreApplication::processEvents();
    return 0;
}
