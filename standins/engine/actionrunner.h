#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

namespace gwserver {

class CEngineCore;

// Where the engine's event actions go; read from the settings file's [Actions] section.
// The mail server, trap receivers and paging recipients are the engine's notification
// settings, read as they are at each action, so what a console sets applies at once.
struct CActionSinks {
    QString actionLog;        // every action carried out, refused or failed
    QString osEventLog;       // the operating system event log's stand-in file
    bool syslog = true;       // the OS event log also goes to syslog
    QString pagingLog;        // pages "sent"
    QString commandDirectory; // the only place commands run from
    int commandTimeoutMs = 60000;
    int mailTimeoutMs = 15000;

    // The default paths: the three logs in logDir, commands from commandDir.
    static CActionSinks load(const QString& iniPath, const QString& logDir,
                             const QString& commandDir);
};

// Carries out the actions of events on the simulation's clock: each kind enabled for the
// event and for all events, after its delay when the event is set (the clearing cancels
// what still waits), at once when it clears; broadcasts and pages repeat at their
// interval while the event stays set.
class CActionRunner : public QObject {
    Q_OBJECT
public:
    CActionRunner(CEngineCore& core, CActionSinks sinks, QObject* parent = nullptr);
    ~CActionRunner() override;

    // An event changed at simulated second now.
    void eventChanged(int event, bool set, double now);
    // The clock reached simulated second now.
    void tick(double now);

    // Running commands and mails, for tests that wait for them.
    int busy() const { return m_busy; }

private:
    struct Pending {
        double at;
        int event;
        quint32 kind;
        int outlet = -1;    // outlet entries: the outlet's index
        int capacity = -1;  // outlet entries by battery capacity: the percentage
        bool below = false; // ... reached going down (turn off) or up (turn on)
        bool turnOn = false;
    };
    void schedule(int event, bool set, double now);
    void carryOut(int event, quint32 kind, bool set);
    void carryOutOutlet(const Pending& p);
    void record(const QString& what, int event, bool set, const QString& outcome);
    void runCommand(int event, bool set, const QByteArray& file);
    void sendMail(int event, bool set, const QByteArray& recipient, const QByteArray& body);
    void sendTraps(int event, bool set);
    void sendTrap(int event, bool set, const QHostAddress& address, quint16 port,
                  const QByteArray& packet, const QString& to);
    void writeOsLog(int event, bool set);
    void page(int event, bool set, const QByteArray& message);
    QByteArray messageOf(int event, bool set) const;
    int delayOf(int event, quint32 kind) const;
    int intervalOf(int event, quint32 kind) const;
    void endOne();

    CEngineCore& m_core;
    CActionSinks m_sinks;
    QList<Pending> m_pending;
    double m_now = 0;
    int m_busy = 0;
    quint32 m_trapRequest = 1;
};

} // namespace gwserver
