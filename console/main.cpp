#include "console/consoleapp.h"
#include "console/consolecommandline.h"
#include "platform/system/systeminfo.h"
#include "shell/gwmessagebox.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ConsoleCommandLine commandLine = ConsoleCommandLine::parse(arguments);

    const bool haveDisplay = !qEnvironmentVariableIsEmpty("DISPLAY") ||
                             !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                             !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (!haveDisplay) {
        if (!commandLine.showVersion) {
            std::fprintf(stderr, "gwclient: no display; set DISPLAY, or QT_QPA_PLATFORM=offscreen "
                                 "to run without one\n");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen"); // the version line still reaches standard output
    }

    // Peers of the controller window and the engine link each hold a descriptor.
    platform::raiseOpenFileLimit();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gridwarden"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Unattended runs (tests, demos) may shorten how long a message box waits for an answer.
    if (const int timeout = qEnvironmentVariableIntValue("GW_MESSAGEBOX_TIMEOUT_MS"); timeout > 0)
        GwMessageBox::setTimeoutMs(timeout);
    ConsoleApp console;
    return console.run(commandLine);
}
