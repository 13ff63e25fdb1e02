// portdesk: the port manager stand-in. Options:
//   --settings <file>   settings file (also the PORTDESK_INI environment variable);
//                       by default ini/portdesk.ini of the installation tree (the
//                       shared settings folder of an installed layout).
// Port 0 in the settings file listens on a free port, which the log names.
#include "platform/system/installlayout.h"
#include "platform/system/servicenotify.h"
#include "platform/system/systeminfo.h"
#include "platform/system/terminationsignals.h"
#include "standins/portdesk/portdeskserver.h"

#include <QCoreApplication>

namespace {

QString defaultSettingsFile()
{
    return platform::InstallLayout::around(platform::programPath())
        .filePath(platform::InstallLayout::SharedSettings, QStringLiteral("portdesk.ini"));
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

    platform::TerminationSignals termination;
    if (!termination.install([&app] {
            portdeskLog(QStringLiteral("stopping"));
            platform::notifyServiceManager("STOPPING=1");
            app.quit();
        }))
        return 1;

    PortDeskServer server(PortDeskServer::readSettings(settingsFile));
    if (!server.listen())
        return 1;
    platform::notifyServiceManager("READY=1");
    const int result = app.exec();
    portdeskLog(QStringLiteral("stopped"));
    return result;
}
