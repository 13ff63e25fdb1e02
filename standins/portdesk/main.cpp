// portdesk: the port manager stand-in. Options:
//   --settings <file>   settings file (also the PORTDESK_INI environment variable);
//                       by default ini/portdesk.ini of the installation tree.
// Port 0 in the settings file listens on a free port, which the log names.
#include "standins/portdesk/portdeskserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

QString defaultSettingsFile()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    return QFileInfo(programDir.filePath("../ini/portdesk.ini")).absoluteFilePath();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString settingsFile = qEnvironmentVariable("PORTDESK_INI");
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if ((args[i] == "--settings" || args[i] == "-s") && i + 1 < args.size()) {
            settingsFile = args[++i];
        } else {
            portdeskLog(QStringLiteral("usage: portdesk [--settings <file>]"));
            return 2;
        }
    }
    if (settingsFile.isEmpty())
        settingsFile = defaultSettingsFile();
    portdeskLog(QStringLiteral("settings %1").arg(settingsFile));

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return 1;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&app] {
        portdeskLog(QStringLiteral("stopping"));
        app.quit();
    });

    PortDeskServer server(PortDeskServer::readSettings(settingsFile));
    if (!server.listen())
        return 1;
    const int result = app.exec();
    portdeskLog(QStringLiteral("stopped"));
    return result;
}
