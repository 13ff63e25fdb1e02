/*
 * Runs the updatehttpd server as a child process on a port it picks itself, reads that port back
 * from the server's standard error log, and kills the process in stop or on destruction; baseUrl
 * gives a usable address only after start has returned true.
 */
#pragma once

#include "tests/support/listeningport.h"
#include "tests/support/waitfor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace gwtest {

// The update server stand-in serving a folder on a free port of 127.0.0.1, with fault
// switches; the process is killed with the object.
class UpdateServerProcess {
public:
    explicit UpdateServerProcess(QString logPath) : m_log(std::move(logPath)) {}
    ~UpdateServerProcess() { stop(); }

    bool start(const QString& directory, const QStringList& faults = {})
    {
        QStringList args{"--dir", directory, "--port", "0"};
        for (const QString& fault : faults)
            args << "--fault" << fault;
        // Removing the old log first keeps a port line from an earlier run from being read as this
        // one's.
        QFile::remove(m_log);
        m_process.setStandardErrorFile(m_log);
        m_process.start(QStringLiteral(GW_ROOT_DIR "/engine/updatehttpd"), args);
        if (!m_process.waitForStarted(5000))
            return false;
        return waitFor([&] {
                   m_port = gwtest::listeningPortInFile(m_log);
                   // The wait ends when a port appears or the process exits; the m_port check
                   // after the wait turns an early exit into false.
                   return m_port != 0 || m_process.state() == QProcess::NotRunning;
               }) &&
               m_port != 0;
    }
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

private:
    QString m_log;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace gwtest
