/*
 * Appends alarms to a bounded history and drops the oldest past 256.
 */
#include "enginelink/alarmlist.h"

bool AlarmList::append(Alarm alarm)
{
    alarm.text.truncate(kMaxTextLength);
    alarm.valueText.truncate(kMaxTextLength);
    alarm.serial = m_nextSerial++;
    m_alarms.append(std::move(alarm));
    if (m_alarms.size() <= kMaxAlarms)
        return false;
    // One removal is enough, because each append adds a single alarm.
    m_alarms.removeFirst();
    return true;
}
