// netlogsvc: the network alert log server stand-in. Options:
//   --ini <file>   settings file; by default ini/netlogsvc.ini of the installation tree
//                  (the shared settings folder of an installed layout)
//   --port <n>     TCP port, overriding the settings (0: a free one, named in the log)
//   -v             log every message received and sent
#include "platform/system/installlayout.h"
#include "platform/system/servicenotify.h"
#include "platform/system/systeminfo.h"
#include "platform/system/terminationsignals.h"
#include "standins/netlogsvc/nalserver.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    using netlogsvc::nalLog;
    QCoreApplication app(argc, argv);
    using platform::InstallLayout;
    // The settings file defaults to netlogsvc.ini in the shared settings folder of the
    // installation around the running program; --ini replaces it.
    const InstallLayout layout = InstallLayout::around(platform::programPath());
    QString settingsFile =
        layout.filePath(InstallLayout::SharedSettings, QStringLiteral("netlogsvc.ini"));
    // -1 means no --port was given, so the port from the settings stays; 0 is passed on as a port.
    int port = -1;
    bool verbose = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        // ok starts true because -v and --ini have nothing to check; toInt clears it for a port
        // that is not a number, and an unknown argument or an option without its value sets it
        // false.
        bool ok = true;
        if (args[i] == "--ini" && i + 1 < args.size())
            settingsFile = args[++i];
        else if (args[i] == "--port" && i + 1 < args.size())
            port = args[++i].toInt(&ok);
        else if (args[i] == "-v" || args[i] == "--verbose")
            verbose = true;
        else
            ok = false;
        // Checked after each argument: a bad one, or a port above 65535, prints the usage line and
        // ends the program with exit code 2.
        if (!ok || port > 65535) {
            nalLog(QStringLiteral("usage: netlogsvc [--ini PATH] [--port N] [-v]"));
            return 2;
        }
    }
    nalLog(QStringLiteral("settings %1").arg(settingsFile));
    // readSettings gets the settings file and the netalert folder under the installation's logs
    // folder.
    netlogsvc::CNalServer::Settings settings = netlogsvc::CNalServer::readSettings(
        settingsFile, layout.filePath(InstallLayout::Logs, QStringLiteral("netalert")));
    if (port >= 0)
        settings.port = quint16(port);
    settings.verbose = verbose;

    // The handler is installed before the server listens; on a signal it tells the service manager
    // STOPPING=1 and quits the event loop, so exec returns. An install failure ends with 1.
    platform::TerminationSignals termination;
    if (!termination.install([&app] {
            nalLog(QStringLiteral("stopping"));
            platform::notifyServiceManager("STOPPING=1");
            app.quit();
        }))
        return 1;

    netlogsvc::CNalServer server(settings);
    if (!server.listen())
        return 1;
    // maxBytes is shown in whole megabytes, so 52428800 shows as 50.
    nalLog(QStringLiteral("alerts in %1 (at most %2 MB, %3 days), blocks of %4 bytes")
               .arg(settings.dataDirectory)
               .arg(settings.retention.maxBytes / (1024 * 1024))
               .arg(settings.retention.maxDays)
               .arg(settings.blockBytes));
    // serverPort gives the port actually bound, so with --port 0 the free port that was picked
    // appears here.
    const QString listening = QStringLiteral("listening on %1:%2")
                                  .arg(settings.address.toString())
                                  .arg(server.serverPort());
    nalLog(listening);
    // READY=1 goes out only once listening has succeeded, together with the same status line.
    platform::notifyServiceManager("READY=1\nSTATUS=" + listening.toUtf8());
    const int result = app.exec();
    nalLog(QStringLiteral("stopped"));
    return result;
}
