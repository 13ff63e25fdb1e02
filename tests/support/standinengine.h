#pragma once

#include "tests/support/waitfor.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace gwtest {

// Starts the engine stand-in at path with the settings file ini on a free port, its log
// in logPath; the port it listens on, or 0 when it did not come up.
inline quint16 startStandInEngine(QProcess& process, const QString& path, const QString& ini,
                                  const QString& logPath)
{
    process.setStandardErrorFile(logPath);
    process.start(path,
                  {QStringLiteral("--ini"), ini, QStringLiteral("--port"), QStringLiteral("0")});
    if (!process.waitForStarted(5000))
        return 0;
    static const QRegularExpression listening(
        QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    quint16 port = 0;
    waitFor([&] {
        QFile log(logPath);
        log.open(QIODevice::ReadOnly);
        const auto match = listening.match(QString::fromLocal8Bit(log.readAll()));
        port = match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
        return port != 0;
    });
    return port;
}

} // namespace gwtest
