#pragma once

// The real gwserver program serving metrics on a free port of 127.0.0.1, with a UPS whose
// name carries what label values must be escaped for.

#include "tests/support/terminateprocess.h"
#include "tests/support/waitfor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace gwtest {

// What label values must be escaped for: quotes and a backslash, and a letter the engine
// holds in Latin-1, its own encoding (the settings file is UTF-8), so not as UTF-8.
inline const QByteArray kHostileName = "Rack \"7\" \\ caf\xc3\xa9";

class MetricsEngine {
public:
    bool start(const QStringList& extra = {})
    {
        const QString base = qEnvironmentVariable("GW_TEST_TMP", QDir::tempPath());
        QDir().mkpath(base);
        m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/gwmetrics-XXXXXX"));
        QFile ini(m_dir->filePath(QStringLiteral("gwserver.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write("[UPS]\nName=" + kHostileName + "\n[Simulation]\nStartCapacity=73\n");
        ini.close();
        m_process.setStandardErrorFile(m_dir->filePath(QStringLiteral("gwserver.log")));
        m_process.start(QStringLiteral(GWSERVER_PATH),
                        QStringList{QStringLiteral("--ini"), ini.fileName(),
                                    QStringLiteral("--port"), QStringLiteral("0"),
                                    QStringLiteral("--metrics"), QStringLiteral("127.0.0.1:0")} +
                            extra);
        if (!m_process.waitForStarted(10000))
            return false;
        static const QRegularExpression listening(
            QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        static const QRegularExpression metrics(
            QStringLiteral("metrics on http://127\\.0\\.0\\.1:(\\d+)/metrics"));
        enginePort = metricsPort = 0;
        gwtest::waitFor([&] {
            const QString text = log();
            const auto l = listening.match(text);
            const auto m = metrics.match(text);
            if (l.hasMatch() && m.hasMatch()) {
                enginePort = quint16(l.captured(1).toUInt());
                metricsPort = quint16(m.captured(1).toUInt());
            }
            return metricsPort != 0 || m_process.state() != QProcess::Running;
        });
        return metricsPort != 0;
    }
    ~MetricsEngine() { gwtest::terminateProcess(m_process); }

    QString log() const
    {
        QFile file(m_dir->filePath(QStringLiteral("gwserver.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }
    bool running() const { return m_process.state() == QProcess::Running; }

    quint16 enginePort = 0;
    quint16 metricsPort = 0;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
};

} // namespace gwtest
