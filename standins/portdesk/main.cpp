// portdesk: the port manager stand-in. Options:
//   --settings <file>   settings file (also the PORTDESK_INI environment variable);
//                       by default ini/portdesk.ini of the installation tree.
// Port 0 in the settings file listens on a free port, which the log names.
#include "platform/system/terminationsignals.h"
#include "standins/portdesk/portdeskserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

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

    platform::TerminationSignals termination;
    if (!termination.install([&app] {
            portdeskLog(QStringLiteral("stopping"));
            app.quit();
        }))
        return 1;

    PortDeskServer server(PortDeskServer::readSettings(settingsFile));
    if (!server.listen())
        return 1;
    const int result = app.exec();
    portdeskLog(QStringLiteral("stopped"));
    return result;
}
