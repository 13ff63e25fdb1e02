#pragma once

#include "standins/netlogsvc/nalalert.h"
#include "standins/netlogsvc/nalcursor.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace netlogsvc {

// One console's answer to a query, read from the day files as the console asks for it:
// blocks of whole "151,…||" messages of at most blockBytes each (a longer record goes
// alone), then "154,<count>||", which every later request gets again.
class CNalAnswer {
public:
    // Alerts one answer holds at most.
    static constexpr qsizetype kMaxAlerts = 1000000;

    // No query (an unreadable one) answers nothing.
    CNalAnswer(const QString& directory, const std::optional<NalQuery>& query, int blockBytes);

    // The next block; nothing when `budget` bytes of the day files were read before it
    // was whole (ask again).
    std::optional<QByteArray> nextBlock(qint64& budget);
    qsizetype count() const { return m_count; }
    // Whether every record went out in the blocks so far.
    bool atEnd() const { return !m_cursor && m_block.isEmpty(); }

private:
    std::unique_ptr<CNalCursor> m_cursor; // gone once the records are all out
    int m_fieldMask = 0;
    int m_blockBytes = 0;
    QByteArray m_block;
    qsizetype m_count = 0;
};

} // namespace netlogsvc
