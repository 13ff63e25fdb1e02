#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One alarm: an event that was set or cleared, or a threshold crossing.
struct Alarm {
    qint32 colour = 0;
    QDateTime time; // when the console received it, local time
    QString text;   // the event's message or the variable's name, untranslated
    qint32 category = 0;
    QString valueText;     // threshold crossings: the value as text
    float value = 0;       // threshold crossings: the value; shown with two decimals
    bool noNumber = false; // threshold crossings of a list-kind variable show no number
    quint64 serial = 0;    // given by the list: later alarms have higher numbers
};

// What the console received during the connection, oldest first, at most 256 alarms.
class AlarmList {
public:
    static constexpr int kMaxAlarms = 256;
    // Texts beyond this length are cut, so a flood of long crossings stays bounded.
    static constexpr int kMaxTextLength = 1024;

    // Appends with the next serial number; true when the oldest alarm made room and was
    // dropped.
    bool append(Alarm alarm);
    void clear() { m_alarms.clear(); }

    int count() const { return int(m_alarms.size()); }
    const Alarm& at(int n) const { return m_alarms[n]; }
    const Alarm& newest() const { return m_alarms.last(); }

private:
    QList<Alarm> m_alarms;
    quint64 m_nextSerial = 1;
};
