// The engine stand-in's request handling, whatever a console sends: every reply is a
// well-formed message, and the engine's state stays consistent for the next console.
#include "standins/engine/enginecore.h"
#include "standins/engine/enginesession.h"
#include "wire/receivebuffer.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_standinrequests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    gwserver::CEngineSettings settings;
    // With one user registered, an input that names it can get past the user lookup and reach the
    // handling behind it.
    settings.users.insert(QStringLiteral("admin"), "gridwarden");
    gwserver::CEngineCore core(settings, "FUZZHOST");
    // Broadcasts face the same check as direct replies: a "||" anywhere in one aborts the run.
    core.setBroadcast([](const QByteArray& m) {
        if (m.contains("||"))
            std::abort();
    });
    gwserver::CEngineSession session(core);
    wire::ReceiveBuffer buffer;
    buffer.append(reinterpret_cast<const char*>(data), size);
    std::string_view message;
    while (buffer.takeMessage(&message)) {
        const QList<QByteArray> replies =
            session.handle(QByteArray(message.data(), qsizetype(message.size())));
        for (const QByteArray& reply : replies)
            if (reply.isEmpty() || reply.contains("||"))
                std::abort();
        // Once the session asks to close, the remaining messages are not handled, as they would
        // not arrive on a closed connection.
        if (session.closeRequested())
            break;
    }
    // One advance of the core after the input lets whatever state the requests left behind pass
    // through the core's own processing too.
    core.advance(1);
    return 0;
}
