#pragma once

#include "tests/support/listeningport.h"
#include "tests/support/terminateprocess.h"
#include "tests/support/waitfor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace gwtest {

// The network alert log server stand-in of the build on a free port of 127.0.0.1, with
// a settings file and a data directory of its own. A restart keeps both.
class NetlogsvcProcess {
public:
    static QString program() { return QStringLiteral(GW_ROOT_DIR "/engine/netlogsvc"); }

    // Extra lines for the settings file, e.g. {"[Test]", "Answer=Old"}.
    explicit NetlogsvcProcess(const QStringList& extraLines = {})
    {
        QFile ini(settingsFile());
        ini.open(QIODevice::WriteOnly);
        QByteArray text = "[Application]\nPort=0\nBindAddress=127.0.0.1\nDataDirectory=" +
                          dataDirectory().toLocal8Bit() + "\n";
        for (const QString& line : extraLines)
            text += line.toLatin1() + "\n";
        ini.write(text);
    }
    ~NetlogsvcProcess() { stop(); }

    QString settingsFile() const { return m_dir.filePath("netlogsvc.ini"); }
    QString dataDirectory() const { return m_dir.filePath("alerts"); }

    bool start(const QStringList& arguments = {})
    {
        m_log.clear();
        m_process.setProgram(program());
        m_process.setArguments(QStringList{"--ini", settingsFile()} + arguments);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        return waitFor([&] {
                   m_port = listeningPort(log());
                   return m_port != 0 || m_process.state() == QProcess::NotRunning;
               }) &&
               m_port != 0;
    }
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }

    QString log()
    {
        m_log += QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_log;
    }

    // SIGTERM and the exit code; -1 when it did not stop in time or crashed.
    int stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_exitCode;
        m_exitCode = gwtest::terminateProcess(m_process);
        log();
        return m_exitCode;
    }

private:
    QTemporaryDir m_dir{
        QDir(qEnvironmentVariable("GW_TEST_TMP", QDir::tempPath())).filePath("netlogsvc-XXXXXX")};
    QProcess m_process;
    QString m_log;
    quint16 m_port = 0;
    int m_exitCode = -1;
};

} // namespace gwtest
