#pragma once

#include "alertlog/nalrecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <string_view>

// What the Network Alert Log viewer makes of the records of one load, apart from its
// window: the rows to show (gathered per block, so the list takes them in one go), the
// system names new to the filter list, and the bound on rows, after which no more are
// asked for.
class NalRecordTable {
public:
    static constexpr qsizetype kMaxRows = 100000;

    explicit NalRecordTable(qsizetype maxRows = kMaxRows) : m_maxRows(maxRows) {}

    // A new load: the filter list's entries as they are, no rows.
    void startLoad(const QStringList& filterEntries);
    // The record callback: 1 to go on, 0 to stop.
    int take(std::string_view body);

    // Rows taken since the last call, in the order the server sent them.
    QList<nal::NalRecord> takeRows();
    // System names that the filter list lacks (without regard to case), in order.
    QStringList takeNewSystems();
    qsizetype rowsTaken() const { return m_rowsTaken; }

private:
    qsizetype m_maxRows;
    qsizetype m_rowsTaken = 0;
    QString m_lastSystem;
    QStringList m_entries;
    QList<nal::NalRecord> m_rows;
    QStringList m_newSystems;
};
