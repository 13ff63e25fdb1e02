#pragma once

#include <QObject>
#include <QString>

// What the whole console shares about the system it watches: its name, and whether
// the link to its engine is down (the last send failed or there is no link).
class SessionState : public QObject {
    Q_OBJECT
public:
    const QString& currentSystemName() const { return m_currentSystemName; }
    void setCurrentSystemName(const QString& name) { m_currentSystemName = name; }

    bool communicationLost() const { return m_communicationLost; }
    // Every set refreshes whatever shows the flag (the status bar).
    void setCommunicationLost(bool lost)
    {
        m_communicationLost = lost;
        emit communicationLostSet(lost);
    }

signals:
    void communicationLostSet(bool lost);

private:
    QString m_currentSystemName;
    bool m_communicationLost = true;
};

SessionState& session();
