#pragma once

#include "tests/support/terminateprocess.h"
#include "tests/support/waitfor.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace gwtest {

inline quint16 freeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

inline quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A program of the machine, run for the test with its output in a file, and stopped
// with the object.
class HelperProgram {
public:
    explicit HelperProgram(const QString& output) { m_process.setStandardOutputFile(output); }
    ~HelperProgram() { terminateProcess(m_process); }
    bool start(const QString& program, const QStringList& arguments)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, arguments);
        return m_process.waitForStarted(5000);
    }

private:
    QProcess m_process;
};

// The receivers of the engine's notices on free ports of 127.0.0.1: an SMTP server that
// prints every mail (python3-aiosmtpd) and an SNMP trap receiver (snmptrapd), their
// output in files of the given directory. With a community, the trap receiver takes
// only the traps that carry it.
class NotificationSinks {
public:
    explicit NotificationSinks(const QString& directory, QByteArray community = {})
        : m_community(std::move(community)), m_dir(directory),
          m_smtp(m_dir.filePath(QStringLiteral("smtp.out"))),
          m_traps(m_dir.filePath(QStringLiteral("traps.out")))
    {}

    // Starts both and waits until the mail server accepts; the reason when one did not.
    QString start()
    {
        if (!m_smtp.start(QStringLiteral("/usr/bin/python3"),
                          {"-m", "aiosmtpd", "-n", "-l",
                           QStringLiteral("127.0.0.1:%1").arg(smtpPort), "-c",
                           "aiosmtpd.handlers.Debugging"}))
            return QStringLiteral("python3-aiosmtpd is needed");
        QFile conf(m_dir.filePath(QStringLiteral("snmptrapd.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return conf.errorString();
        conf.write(m_community.isEmpty() ? QByteArray("disableAuthorization yes\n")
                                         : "authCommunity log " + m_community + '\n');
        conf.close();
        if (!m_traps.start(QStringLiteral("/usr/sbin/snmptrapd"),
                           {"-f", "-Lo", "-n", "-C", "-c", conf.fileName(), "-m", "", "-M",
                            m_dir.path(), QStringLiteral("udp:127.0.0.1:%1").arg(trapPort)}))
            return QStringLiteral("snmptrapd is needed");
        const bool accepting = waitFor([this] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, smtpPort);
            return probe.waitForConnected(200);
        });
        return accepting ? QString() : QStringLiteral("the SMTP server does not accept");
    }

    QByteArray mails() const { return fileBytes(m_dir.filePath(QStringLiteral("smtp.out"))); }
    QByteArray traps() const { return fileBytes(m_dir.filePath(QStringLiteral("traps.out"))); }

    // Waits for a mail about an event (its message is the subject), to `to` when given;
    // a failure shows the mails that came.
    ::testing::AssertionResult mailArrives(const QByteArray& message,
                                           const QByteArray& to = {}) const
    {
        const bool arrived = waitFor(
            [&] {
                const QByteArray all = mails();
                return all.contains("Subject: " + message) &&
                       (to.isEmpty() || all.contains("To: <" + to + ">"));
            },
            20000);
        return arrived ? ::testing::AssertionSuccess()
                       : ::testing::AssertionFailure() << mails().constData();
    }
    // Waits for a trap that carries an event's message; a failure shows the traps.
    ::testing::AssertionResult trapArrives(const QByteArray& message) const
    {
        const bool arrived =
            waitFor([&] { return traps().contains("32473.1.1.3 = STRING: \"" + message + "\""); });
        return arrived ? ::testing::AssertionSuccess()
                       : ::testing::AssertionFailure() << traps().constData();
    }

    const quint16 smtpPort = freeTcpPort();
    const quint16 trapPort = freeUdpPort();

private:
    QByteArray m_community;
    QDir m_dir;
    HelperProgram m_smtp;
    HelperProgram m_traps;
};

} // namespace gwtest
