#pragma once

#include "tests/support/listeningport.h"
#include "tests/support/terminateprocess.h"
#include "tests/support/waitfor.h"

// Starts the port manager stand-in of the build on a free port of 127.0.0.1 with a
// settings file of the test's own, and reads its log.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class PortDeskProcess {
public:
    static QString program() { return QStringLiteral(GW_ROOT_DIR "/engine/portdesk"); }

    // applicationKeys: further "key=value" lines of [Application].
    explicit PortDeskProcess(const QStringList& applicationKeys = {})
        : PortDeskProcess(QStringLiteral("127.0.0.1"), 0, applicationKeys, "0=4444\n5=5555\n")
    {}
    // On one address and port (0: a free one), with the given "[Services]" lines.
    PortDeskProcess(const QString& address, quint16 port, const QStringList& applicationKeys,
                    const QByteArray& services)
        : m_address(address)
    {
        QFile ini(settingsFile());
        ini.open(QIODevice::WriteOnly);
        QByteArray text = "[Application]\nPort=" + QByteArray::number(port) +
                          "\nAddress=" + address.toLatin1() + "\n";
        for (const QString& line : applicationKeys)
            text += line.toLatin1() + "\n";
        text += "[Services]\n" + services;
        ini.write(text);
    }

    ~PortDeskProcess() { stop(); }

    QString settingsFile() const { return m_dir.filePath("portdesk.ini"); }
    QString directory() const { return m_dir.path(); }

    // A command that runs the stand-in for it, such as one that enters a namespace.
    void setLauncher(const QStringList& launcher) { m_launcher = launcher; }

    bool start()
    {
        QStringList command = m_launcher;
        command << program() << QStringLiteral("--settings") << settingsFile();
        m_process.setProgram(command.takeFirst());
        m_process.setArguments(command);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            m_port = gwtest::listeningPort(log(), m_address);
            if (m_port != 0)
                return true;
            m_process.waitForReadyRead(100);
        }
        return false;
    }

    quint16 port() const { return m_port; }

    // Everything the stand-in logged so far.
    QString log()
    {
        m_log += QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_log;
    }

    // Serves the event loop meanwhile, so conversations of this process go on.
    bool waitForLog(const QString& text, int timeoutMs = 5000)
    {
        return gwtest::waitFor([&] { return log().contains(text); }, timeoutMs);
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
        QDir(qEnvironmentVariable("GW_TEST_TMP", QDir::tempPath())).filePath("portdesk-XXXXXX")};
    QString m_address;
    QStringList m_launcher;
    QProcess m_process;
    QString m_log;
    quint16 m_port = 0;
    int m_exitCode = -1;
};
