#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>

namespace gwtest {

// The port a stand-in says it listens on ("listening on ADDRESS:PORT"), found in what it
// logged; 0 while it has not said so.
inline quint16 listeningPort(const QString& log,
                             const QString& address = QStringLiteral("127.0.0.1"))
{
    const QRegularExpression listening(
        QStringLiteral("listening on %1:(\\d+)").arg(QRegularExpression::escape(address)));
    const QRegularExpressionMatch match = listening.match(log);
    return match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
}

// The same, from a log file.
inline quint16 listeningPortInFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return listeningPort(QString::fromLocal8Bit(file.readAll()));
}

} // namespace gwtest
