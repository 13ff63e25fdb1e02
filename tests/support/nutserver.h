#pragma once

#include "tests/support/terminateprocess.h"
#include "tests/support/waitfor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <unistd.h>

namespace gwtest {

// A real UPS server (upsd) on a free port of 127.0.0.1 with one UPS "dummy" (and any
// others named at the start) played by the dummy-ups driver from a text file of
// "name: value" lines, configuration and state in a temporary directory. The dummy driver
// offers one instant command, load.off, and lets every variable of its file be written.
// The user "admin" (password "secret") may run every instant command and set variables;
// "watcher" (password "look") may do neither. Rewriting a file changes what the server
// reports. With offerTls() before start(), the server offers TLS (STARTTLS) with a
// certificate of its own.
class NutServer {
public:
    static constexpr const char* kDriver = "/lib/nut/dummy-ups";
    static constexpr const char* kServer = "/lib/nut/upsd";
    // Empty when both programs are installed, else why tests cannot use them.
    static QString missing()
    {
        for (const char* program : {kDriver, kServer})
            if (!QFileInfo(QString::fromLatin1(program)).isExecutable())
                return QStringLiteral("%1 is not installed (nut-server)").arg(program);
        return {};
    }
    // Empty when the tools that make a certificate for the server are installed.
    static QString tlsMissing()
    {
        for (const char* tool : {"openssl", "certutil", "pk12util"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("%1 is not installed (openssl, libnss3-tools)").arg(tool);
        return {};
    }
    // A new self-signed certificate for 127.0.0.1 and its key, as PEM files in folder
    // ("name.pem", "name.key"); the certificate's path, or empty when openssl failed.
    static QString makeCertificate(const QString& folder, const QString& name)
    {
        const QString cert = QDir(folder).filePath(name + QStringLiteral(".pem"));
        const QString key = QDir(folder).filePath(name + QStringLiteral(".key"));
        const bool made = tool(QStringLiteral("openssl"),
                               {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                                "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                                "-keyout", key, "-out", cert});
        return made ? cert : QString();
    }

    NutServer()
    {
        QDir(m_dir.path()).mkdir(QStringLiteral("state"));
        QTcpServer probe; // a free port, given back at once
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
    }
    ~NutServer()
    {
        stop(m_server);
        for (auto& driver : m_drivers)
            stop(*driver);
    }

    // Writes the configuration and each UPS's file, starts the drivers and the server, and
    // waits until the server answers for the UPS "dummy". others: more UPSes, by name.
    bool start(const QByteArray& values,
               const QList<std::pair<QByteArray, QByteArray>>& others = {})
    {
        const QList<std::pair<QByteArray, QByteArray>> upses =
            QList<std::pair<QByteArray, QByteArray>>{{"dummy", values}} + others;
        writeFile(QStringLiteral("nut.conf"), "MODE=standalone\n");
        QByteArray conf;
        for (const auto& [name, text] : upses)
            conf += '[' + name + "]\n    driver = dummy-ups\n    port = " + name +
                    ".dev\n    desc = \"test\"\n";
        writeFile(QStringLiteral("ups.conf"), conf);
        writeFile(QStringLiteral("upsd.conf"),
                  "LISTEN 127.0.0.1 " + QByteArray::number(m_port) + '\n' + m_tlsLines);
        writeFile(QStringLiteral("upsd.users"),
                  "[admin]\n    password = secret\n    instcmds = ALL\n    actions = SET\n"
                  "[watcher]\n    password = look\n");
        QFile::setPermissions(path(QStringLiteral("upsd.users")),
                              QFile::ReadOwner | QFile::WriteOwner);
        for (const auto& [name, text] : upses) {
            setValuesOf(name, text);
            auto& driver = m_drivers.emplace_back(std::make_unique<QProcess>());
            const QString state = QStringLiteral("state/dummy-ups-") + QString::fromLatin1(name);
            if (!run(*driver, QString::fromLatin1(kDriver),
                     QStringList{"-a", QString::fromLatin1(name), "-D"} + asUser(),
                     QStringLiteral("driver.log")) ||
                !waitFor([&] { return QFile::exists(path(state)); }))
                return false;
        }
        return startServer();
    }
    bool startServer()
    {
        return run(m_server, QString::fromLatin1(kServer), QStringList{"-D"} + asUser(),
                   QStringLiteral("upsd.log")) &&
               waitFor([&] { return answers(); });
    }
    void stopServer() { stop(m_server); }

    // Debian builds upsd with NSS: it takes its certificate and key from an NSS database
    // (CERTPATH) by the certificate's name (CERTIDENT), not from a PEM file. The test's
    // certificate goes into such a database; certificateFile() is the one clients trust.
    bool offerTls()
    {
        m_certificate = makeCertificate(m_dir.path(), QStringLiteral("upsd"));
        const QString db = path(QStringLiteral("certdb"));
        const QString bundle = path(QStringLiteral("upsd.p12"));
        const bool made =
            !m_certificate.isEmpty() && QDir().mkpath(db) &&
            tool(QStringLiteral("openssl"), {"pkcs12", "-export", "-in", m_certificate, "-inkey",
                                             path(QStringLiteral("upsd.key")), "-name", "upsd",
                                             "-passout", "pass:x", "-out", bundle}) &&
            tool(QStringLiteral("certutil"), {"-N", "-d", "sql:" + db, "--empty-password"}) &&
            tool(QStringLiteral("pk12util"),
                 {"-i", bundle, "-d", "sql:" + db, "-W", "x", "-K", ""});
        m_tlsLines = "CERTPATH " + db.toLocal8Bit() + "\nCERTIDENT \"upsd\" \"\"\n";
        return made;
    }
    QString certificateFile() const { return m_certificate; }

    // A new file for the driver; its modification time makes the driver read it again.
    void setValues(const QByteArray& values) { setValuesOf("dummy", values); }
    void setValuesOf(const QByteArray& ups, const QByteArray& values)
    {
        writeFile(QString::fromLatin1(ups + ".dev"), values);
    }
    quint16 port() const { return m_port; }
    QString address() const { return QStringLiteral("dummy@127.0.0.1:%1").arg(m_port); }
    QString serverLog() const { return readFile(QStringLiteral("upsd.log")); }
    QString driverLog() const { return readFile(QStringLiteral("driver.log")); }

private:
    static bool tool(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }
    // Run by root, the programs would switch to their own user, who cannot read the
    // temporary directory; they stay root then.
    static QStringList asUser()
    {
        return ::geteuid() == 0 ? QStringList{"-u", "root"} : QStringList{};
    }
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    void writeFile(const QString& name, const QByteArray& text) const
    {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    }
    QString readFile(const QString& name) const
    {
        QFile file(path(name));
        file.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(file.readAll());
    }
    bool run(QProcess& process, const QString& program, const QStringList& arguments,
             const QString& log)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NUT_CONFPATH"), m_dir.path());
        env.insert(QStringLiteral("NUT_STATEPATH"), path(QStringLiteral("state")));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_dir.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardOutputFile(path(log), QIODevice::Append);
        process.start(program, arguments);
        return process.waitForStarted(5000);
    }
    static void stop(QProcess& process) { terminateProcess(process); }
    // The server is up and has the UPS's data from the driver.
    bool answers() const
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        if (!socket.waitForConnected(1000))
            return false;
        socket.write("GET VAR dummy ups.status\n");
        if (!socket.waitForReadyRead(1000))
            return false;
        const QByteArray line = socket.readLine();
        return line.startsWith("VAR dummy") && !line.contains("WAIT");
    }

    QTemporaryDir m_dir;
    QByteArray m_tlsLines;
    QString m_certificate;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<QProcess>> m_drivers;
    QProcess m_server;
};

} // namespace gwtest
