#pragma once

#include "shell/consolesettings.h"

#include <QObject>
#include <QString>

// The state the whole console shares about the system it watches and how it reaches
// it. Start-up, the engine link and the windows read and write these fields directly;
// the communication lost flag goes through its setter so the status bar follows it.
// Whoever changes fields that windows show says which aspects changed (notify), and
// the windows follow.
class SessionState : public QObject {
    Q_OBJECT
public:
    enum Aspect : unsigned {
        Caption = 0x1,   // connection, registration, monitor-only
        StatusBar = 0x2, // registration, log-in state
        Menu = 0x4,      // the states of the menu's items (log-in state)
        Tabs = 0x8,      // the engine level: the tabs and the menu are made again
    };
    void notify(unsigned aspects) { emit changed(aspects); }

    // The host name (or address) of the engine's machine.
    const QString& currentSystemName() const { return m_currentSystemName; }
    void setCurrentSystemName(const QString& name) { m_currentSystemName = name; }
    // The system as questions and messages name it: the system name, or the translation
    // of "(Local System)" in shared-memory mode, as the captions name it.
    QString shownSystemName() const;

    // Set when the last send failed or there is no link; every set refreshes whatever
    // shows it (the status bar).
    bool communicationLost() const { return m_communicationLost; }
    void setCommunicationLost(bool lost)
    {
        m_communicationLost = lost;
        emit communicationLostSet(lost);
    }

    int socketMode = 1;  // 1 = TCP to the engine, 0 = shared memory with the local engine
    int localMode = 0;   // the engine's settings file asks for shared memory
    int systemGiven = 0; // the system came from the command line or another instance
    int portGiven = 0;   // so did the port
    int connectPort = 0; // 0 = ask the port manager
    int loggedIn = 0;
    int loginEnabled = 1; // the engine uses log-in security
    int engineLevel = 2;  // 2 for current engines, -1 for old ones
    int registered = 0;
    int registrationRetries = 0; // 31 = stop retrying
    int monitorOnly = 0;
    quint32 globallyEnabledActionKinds = 1;
    quint32 availableActionKinds = 1;
    QString alertLogServerName; // the network alert log server the engine reports
    QString driverName;
    QString driverVersion;
    DisplaySettings display;

signals:
    void communicationLostSet(bool lost);
    void changed(unsigned aspects);

private:
    QString m_currentSystemName;
    bool m_communicationLost = true;
};

SessionState& session();
