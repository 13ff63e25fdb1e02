#pragma once

#include "alertlog/nalrecord.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <string_view>

// What the Network Alert Log viewer makes of the records of one load, apart from its
// window: the rows to show (gathered per block, so the list takes them in one go), the
// system names of the rows new to the filter list, and the bound on records taken (shown
// or left out), after which no more are asked for.
class NalRecordTable {
public:
    static constexpr qsizetype kMaxRows = 100000;
    // The filter list holds at most this many entries: a server that names new systems
    // forever must not grow it without end.
    static constexpr int kMaxSystems = 1024;

    explicit NalRecordTable(qsizetype maxRecords = kMaxRows) : m_maxRecords(maxRecords) {}

    // A new load: the filter list's entries as they are, no rows.
    void startLoad(const QStringList& filterEntries);
    // The record callback: a NalConversation::RecordAnswer.
    int take(std::string_view body);

    // Rows taken since the last call, in the order the server sent them.
    QList<nal::NalRecord> takeRows();
    // System names that the filter list lacks (without regard to case), in order.
    QStringList takeNewSystems();
    qsizetype rowsTaken() const { return m_rowsTaken; }

private:
    void noteSystem(const QString& system);

    qsizetype m_maxRecords;
    qsizetype m_recordsTaken = 0;
    qsizetype m_rowsTaken = 0;
    QString m_lastSystem;
    QSet<QString> m_listed; // the filter list's entries, case-folded
    QList<nal::NalRecord> m_rows;
    QStringList m_newSystems;
};
