#include "alertlog/nalrecordtable.h"

void NalRecordTable::startLoad(const QStringList& filterEntries)
{
    m_entries = filterEntries;
    m_lastSystem.clear();
    m_rows.clear();
    m_newSystems.clear();
    m_rowsTaken = 0;
}

int NalRecordTable::take(std::string_view body)
{
    if (m_rowsTaken >= m_maxRows)
        return 0;
    const nal::RecordReading reading = nal::readRecord(body);
    if (reading.outcome == nal::RecordReading::Stop)
        return 0;
    const nal::NalRecord& record = reading.record;
    if (record.hasSystem && record.system != m_lastSystem) {
        m_lastSystem = record.system;
        if (!m_entries.contains(record.system, Qt::CaseInsensitive)) {
            m_entries.append(record.system);
            m_newSystems.append(record.system);
        }
    }
    if (reading.outcome == nal::RecordReading::Dropped)
        return 1;
    m_rows.append(record);
    ++m_rowsTaken;
    return 1;
}

QList<nal::NalRecord> NalRecordTable::takeRows()
{
    return std::exchange(m_rows, {});
}

QStringList NalRecordTable::takeNewSystems()
{
    return std::exchange(m_newSystems, {});
}
