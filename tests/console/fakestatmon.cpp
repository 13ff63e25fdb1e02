// Stands in for the status monitor: answers under its window title, notes each start
// and each command in the file named by FAKESTATMON_LOG, and ends on the release
// command.
#include "platform/ipc/windowchannel.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

namespace {
void note(const QByteArray& line)
{
    QFile log(qEnvironmentVariable("FAKESTATMON_LOG"));
    if (log.open(QIODevice::Append))
        log.write(line + '\n');
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::WindowChannel channel([](const platform::WindowMessage& m) {
        if (m.message == platform::kWmCommand) {
            note("command " + QByteArray::number(m.wParam));
            if (m.wParam == 32776)
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return qint64(0);
    });
    if (!channel.open(QStringLiteral("Gridwarden Status")))
        return 1;
    note("started");
    return QCoreApplication::exec();
}
