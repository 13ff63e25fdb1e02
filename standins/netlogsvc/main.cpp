// netlogsvc: the network alert log server stand-in. Options:
//   --ini <file>   settings file; by default ini/netlogsvc.ini of the installation tree
//   --port <n>     TCP port, overriding the settings (0: a free one, named in the log)
//   -v             log every message received and sent
#include "standins/netlogsvc/nalserver.h"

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

QString rootPath(const QString& relative)
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    return QFileInfo(programDir.filePath(QStringLiteral("../") + relative)).absoluteFilePath();
}

} // namespace

int main(int argc, char** argv)
{
    using netlogsvc::nalLog;
    QCoreApplication app(argc, argv);
    QString settingsFile = rootPath(QStringLiteral("ini/netlogsvc.ini"));
    int port = -1;
    bool verbose = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == "--ini" && i + 1 < args.size())
            settingsFile = args[++i];
        else if (args[i] == "--port" && i + 1 < args.size())
            port = args[++i].toInt(&ok);
        else if (args[i] == "-v" || args[i] == "--verbose")
            verbose = true;
        else
            ok = false;
        if (!ok || port > 65535) {
            nalLog(QStringLiteral("usage: netlogsvc [--ini PATH] [--port N] [-v]"));
            return 2;
        }
    }
    nalLog(QStringLiteral("settings %1").arg(settingsFile));
    netlogsvc::CNalServer::Settings settings =
        netlogsvc::CNalServer::readSettings(settingsFile, rootPath(QStringLiteral("log/netalert")));
    if (port >= 0)
        settings.port = quint16(port);
    settings.verbose = verbose;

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
        nalLog(QStringLiteral("stopping"));
        app.quit();
    });

    netlogsvc::CNalServer server(settings);
    if (!server.listen())
        return 1;
    nalLog(QStringLiteral("alerts in %1, blocks of %2 bytes")
               .arg(settings.dataDirectory)
               .arg(settings.blockBytes));
    nalLog(QStringLiteral("listening on %1:%2")
               .arg(settings.address.toString())
               .arg(server.serverPort()));
    const int result = app.exec();
    nalLog(QStringLiteral("stopped"));
    return result;
}
