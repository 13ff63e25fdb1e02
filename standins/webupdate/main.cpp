// updatehttpd: serves the update content of the web update over HTTP/1.1 on 127.0.0.1.
//   --dir <folder>        what to serve (default: updatesite beside the program)
//   --port <n>            0 picks a free port; the log names it (default 53380)
//   --fault <kind[:path]> 404, html, truncate, stall, corrupt or endless, for every path
//                         or one;
//                         may be given more than once
// It keeps no state, so SIGTERM simply ends it.
#include "standins/webupdate/updatehttpserver.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::signal(SIGPIPE, SIG_IGN);
    QString directory = QDir(QCoreApplication::applicationDirPath()).filePath("updatesite");
    quint16 port = 53380;
    QStringList faults;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--dir" && hasValue) {
            directory = args[++i];
        } else if (args[i] == "--port" && hasValue) {
            bool ok = false;
            const uint value = args[++i].toUInt(&ok);
            if (!ok || value > 65535) {
                updatehttpdLog(QStringLiteral("bad port %1").arg(args[i]));
                return 2;
            }
            port = quint16(value);
        } else if (args[i] == "--fault" && hasValue) {
            faults << args[++i];
        } else {
            updatehttpdLog(QStringLiteral(
                "usage: updatehttpd [--dir <folder>] [--port <n>] [--fault <kind[:path]>]..."));
            return 2;
        }
    }
    UpdateHttpServer server(directory);
    for (const QString& fault : faults) {
        if (!server.addFault(fault)) {
            updatehttpdLog(QStringLiteral("unknown fault %1").arg(fault));
            return 2;
        }
    }
    if (!server.listen(port))
        return 1;
    return app.exec();
}
