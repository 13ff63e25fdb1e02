#pragma once

#include <QString>

// What the console asks of its link to an engine when it switches systems: the engine
// connection answers these once it exists.
class SystemConnector {
public:
    virtual ~SystemConnector() = default;

    // Connects to the system on the port (0 = ask the port manager). On success the
    // current system name is the system.
    virtual bool connectTo(const QString& system, int port) = 0;
    virtual void logOut() = 0;
    // Lets the operator choose another system; true when the dialog ended with OK.
    virtual bool selectSystem() = 0;
};

// Until the engine connection is built, a switch only records where the console
// should be connected, as a successful connect would.
class PendingSystemConnector : public SystemConnector {
public:
    bool connectTo(const QString& system, int port) override;
    void logOut() override {}
    bool selectSystem() override { return true; }

    const QString& pendingSystem() const { return m_system; }
    int pendingPort() const { return m_port; }

private:
    QString m_system;
    int m_port = 0;
};
