#pragma once

// A small LAN of network namespaces: the console's namespace holds a bridge with the
// subnet's first address, and each host is a namespace of its own joined to the bridge
// by a veth pair. Addresses of the subnet without a host behind them get no answer at
// all (nobody answers the neighbour look-up), unlike closed loopback ports, which answer
// with a reset. Making namespaces needs root and the ip tool; where that fails the LAN
// says why and tests skip.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <vector>

class NamespaceLan {
public:
    // subnet: the third number of 10.213.<subnet>.0/24.
    explicit NamespaceLan(int subnet) : m_subnet(subnet)
    {
        m_prefix = QStringLiteral("gw%1n%2").arg(QCoreApplication::applicationPid()).arg(subnet);
        m_console = m_prefix + QStringLiteral("c");
        if (::geteuid() != 0) {
            m_why = QStringLiteral("network namespaces need root");
            return;
        }
        if (!ip({"netns", "add", m_console}))
            return;
        m_namespaces.push_back(m_console);
        ip({"-n", m_console, "link", "add", "br0", "type", "bridge"}) &&
            ip({"-n", m_console, "addr", "add", address(1) + "/24", "dev", "br0"}) &&
            ip({"-n", m_console, "link", "set", "br0", "up"}) &&
            ip({"-n", m_console, "link", "set", "lo", "up"});
    }

    ~NamespaceLan()
    {
        leave();
        for (const QString& name : m_namespaces)
            QProcess::execute(QStringLiteral("ip"), {"netns", "del", name});
    }

    NamespaceLan(const NamespaceLan&) = delete;
    NamespaceLan& operator=(const NamespaceLan&) = delete;

    bool ok() const { return m_why.isEmpty(); }
    QString why() const { return m_why; }
    QString address(int host) const
    {
        return QStringLiteral("10.213.%1.%2").arg(m_subnet).arg(host);
    }

    // Adds host number `host` (2..254) in a namespace of its own; returns that namespace,
    // empty when it could not be made.
    QString addHost(int host)
    {
        const QString name = m_prefix + QStringLiteral("h%1").arg(host);
        const QString hostEnd = QStringLiteral("v%1").arg(host);
        const QString bridgeEnd = m_prefix.right(8) + QStringLiteral("p%1").arg(host);
        if (!ok() || !ip({"netns", "add", name}))
            return {};
        m_namespaces.push_back(name);
        const bool made = ip({"link", "add", hostEnd, "netns", name, "type", "veth", "peer", "name",
                              bridgeEnd, "netns", m_console}) &&
                          ip({"-n", m_console, "link", "set", bridgeEnd, "master", "br0", "up"}) &&
                          ip({"-n", name, "addr", "add", address(host) + "/24", "dev", hostEnd}) &&
                          ip({"-n", name, "link", "set", hostEnd, "up"}) &&
                          ip({"-n", name, "link", "set", "lo", "up"});
        return made ? name : QString();
    }

    // The command that runs a program inside a host's namespace.
    static QStringList launcherFor(const QString& name)
    {
        return {QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), name};
    }

    // From here on the calling thread's sockets belong to the console's namespace, until
    // leave() or the end of the LAN.
    bool enter()
    {
        if (!ok() || m_home >= 0)
            return false;
        m_home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        const int lan = ::open(QFile::encodeName("/var/run/netns/" + m_console).constData(),
                               O_RDONLY | O_CLOEXEC);
        const bool entered = m_home >= 0 && lan >= 0 && ::setns(lan, CLONE_NEWNET) == 0;
        if (lan >= 0)
            ::close(lan);
        if (!entered) {
            m_why = QStringLiteral("could not enter the namespace");
            leave();
        }
        return entered;
    }

    void leave()
    {
        if (m_home < 0)
            return;
        ::setns(m_home, CLONE_NEWNET);
        ::close(m_home);
        m_home = -1;
    }

private:
    bool ip(const QStringList& arguments)
    {
        if (!ok())
            return false;
        QProcess process;
        process.start(QStringLiteral("ip"), arguments);
        if (process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
            process.exitCode() == 0)
            return true;
        m_why = QStringLiteral("ip %1: %2")
                    .arg(arguments.join(QLatin1Char(' ')),
                         process.errorString() + QLatin1Char(' ') +
                             QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return false;
    }

    int m_subnet;
    QString m_prefix;
    QString m_console;
    QString m_why;
    std::vector<QString> m_namespaces;
    int m_home = -1;
};
