/*
 * Collects the rows of one load from the record callback, up to a bound on records, and notes
 * system names not yet in the filter list. The dialog drains both with takeRows and
 * takeNewSystems, and startLoad has to come before each load.
 */
#include "alertlog/nalrecordtable.h"

#include "alertlog/nalconversation.h"

void NalRecordTable::startLoad(const QStringList& filterEntries)
{
    m_listed.clear();
    for (const QString& entry : filterEntries)
        m_listed.insert(entry.toCaseFolded());
    m_lastSystem.clear();
    m_rows.clear();
    m_newSystems.clear();
    m_recordsTaken = 0;
    m_rowsTaken = 0;
}

int NalRecordTable::take(std::string_view body)
{
    // Dropped records count toward the bound as well as rows, so a bound of 100000 is reached
    // after 100000 records of either kind.
    if (m_recordsTaken >= m_maxRecords)
        return NalConversation::Stop;
    const nal::RecordReading reading = nal::readRecord(body);
    if (reading.outcome == nal::RecordReading::Stop)
        return NalConversation::Stop;
    ++m_recordsTaken;
    if (reading.outcome == nal::RecordReading::Dropped)
        return NalConversation::LeftOut;
    const nal::NalRecord& record = reading.record;
    if (record.hasSystem)
        noteSystem(record.system);
    m_rows.append(record);
    ++m_rowsTaken;
    return NalConversation::Shown;
}

void NalRecordTable::noteSystem(const QString& system)
{
    // A run of records from the same system is checked only once. m_listed also holds the filter
    // entries, so they count toward kMaxSystems.
    if (system == m_lastSystem)
        return;
    m_lastSystem = system;
    if (m_listed.size() >= kMaxSystems)
        return;
    const QString folded = system.toCaseFolded();
    if (m_listed.contains(folded))
        return;
    m_listed.insert(folded);
    m_newSystems.append(system);
}

QList<nal::NalRecord> NalRecordTable::takeRows()
{
    return std::exchange(m_rows, {});
}

QStringList NalRecordTable::takeNewSystems()
{
    return std::exchange(m_newSystems, {});
}
