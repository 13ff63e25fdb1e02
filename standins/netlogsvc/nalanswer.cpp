/*
 * Builds one console's answer to a query. The constructor opens a cursor over the day files only
 * when the query was readable. nextBlock pulls alerts from that cursor, formats each as a "151"
 * record with the query's field mask, and packs the records into blocks. When the cursor returns
 * Later, the block built so far stays in m_block and the next call goes on filling it. Once every
 * record is out, any last block goes, and after it every call returns "154" with the count.
 */
#include "standins/netlogsvc/nalanswer.h"

#include <utility>

namespace netlogsvc {

CNalAnswer::CNalAnswer(const QString& directory, const std::optional<NalQuery>& query,
                       int blockBytes)
    : m_fieldMask(query ? query->fieldMask : 0), m_blockBytes(blockBytes)
{
    if (query)
        m_cursor =
            std::make_unique<CNalCursor>(directory, query->first, query->last, query->system);
}

std::optional<QByteArray> CNalAnswer::nextBlock(qint64& budget)
{
    // Reaching kMaxAlerts ends the answer just as the end of the files would.
    while (m_cursor && m_count < kMaxAlerts) {
        NalAlert alert;
        const CNalCursor::Step step = m_cursor->next(&alert, budget);
        if (step == CNalCursor::Step::Later)
            return std::nullopt;
        if (step == CNalCursor::Step::End)
            break;
        ++m_count;
        const QByteArray message = "151," + alert.record(m_fieldMask) + "||";
        // A record that would push a non-empty block past blockBytes starts the next block. For
        // example, with blockBytes 1000, a block of 950 bytes and an 80-byte message, the 950
        // bytes are returned and the 80 are kept. An empty block always takes the message, which
        // is how a longer record goes alone.
        if (!m_block.isEmpty() && m_block.size() + message.size() > m_blockBytes)
            return std::exchange(m_block, message);
        m_block += message;
    }
    // Every record is read: the window and the file are let go at once.
    m_cursor.reset();
    if (!m_block.isEmpty())
        return std::exchange(m_block, QByteArray());
    return "154," + QByteArray::number(m_count) + "||";
}

} // namespace netlogsvc
