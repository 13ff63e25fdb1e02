#pragma once

#include "tests/support/listeningport.h"
#include "tests/support/terminateprocess.h"
#include "tests/support/waitfor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace gwtest {

// The engine stand-in run as a program on a free port of 127.0.0.1, with a copy of the
// installation's settings (no scenario) in a directory of the test's. Extra settings
// lines are appended to the copy; the process is killed with the object.
class StandInProcess {
public:
    StandInProcess(const QString& program, const QString& directory) : m_dir(directory)
    {
        m_program = program;
    }
    ~StandInProcess() { stop(); }

    // Starts and waits until it listens; false when it did not.
    bool start(const QStringList& arguments = {}, const QByteArray& extraSettings = {})
    {
        QFile base(QStringLiteral(GW_ROOT_DIR "/ini/gwserver.ini"));
        if (!base.open(QIODevice::ReadOnly))
            return false;
        QByteArray ini = base.readAll();
        ini.replace("Scenario=", "Scenario=;");
        QFile copy(iniPath());
        if (!m_keepSettings) {
            if (!copy.open(QIODevice::WriteOnly))
                return false;
            copy.write(ini + '\n' + extraSettings);
            copy.close();
        }
        m_keepSettings = true;
        m_process.setStandardErrorFile(logPath());
        m_process.start(m_program, QStringList{"--ini", iniPath(), "--port", "0"} + arguments);
        if (!m_process.waitForStarted(5000))
            return false;
        return waitFor([&] {
            m_port = listeningPortInFile(logPath());
            return m_port != 0;
        });
    }
    void stop() { terminateProcess(m_process); }
    quint16 port() const { return m_port; }
    QString iniPath() const { return QDir(m_dir).filePath(QStringLiteral("gwserver.ini")); }
    QString logPath() const { return QDir(m_dir).filePath(QStringLiteral("gwserver.log")); }
    QString log() const
    {
        QFile file(logPath());
        file.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(file.readAll());
    }

private:
    QString m_program;
    QString m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    bool m_keepSettings = false; // a restart keeps what the engine saved
};

} // namespace gwtest
