/*
 * Splits and builds the words of the UPS server's line protocol and cuts a received byte stream
 * into lines. splitLine and quoted are the two directions of one word format. CLineCutter keeps
 * bytes across calls: a caller appends what arrived, then calls take until it yields nothing.
 */
#include "standins/engine/nutprotocol.h"

namespace gwserver::nut {

std::optional<QList<QByteArray>> splitLine(const QByteArray& line)
{
    QList<QByteArray> words;
    QByteArray word;
    bool inWord = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\') {
            // A backslash as the last byte has nothing to take, so the whole line is refused
            // rather than the backslash dropped.
            if (++i == line.size())
                return std::nullopt;
            word += line[i];
            inWord = true;
        } else if (c == '"') {
            // A quote only switches quoting and marks a word as begun, so "" yields an empty word,
            // and a"b c" yields the single word ab c.
            inQuotes = !inQuotes;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (inWord)
        words.append(word);
    return words;
}

QByteArray quoted(const QByteArray& word)
{
    QByteArray text = "\"";
    for (const char c : word) {
        if (c == '\n' || c == '\r')
            continue;
        if (c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    return text + '"';
}

bool CLineCutter::append(const QByteArray& bytes)
{
    m_buffer += bytes;
    const qsizetype end = m_buffer.lastIndexOf('\n');
    // Computed before the loop. For example, 10 buffered bytes with the last \n at index 6 leave 3
    // open bytes.
    const qsizetype open = m_buffer.size() - (end + 1); // bytes of the line not yet ended
    qsizetype start = 0;
    for (qsizetype nl = m_buffer.indexOf('\n'); nl >= 0; nl = m_buffer.indexOf('\n', start)) {
        if (nl - start > m_max) {
            m_buffer.clear();
            return false;
        }
        start = nl + 1;
    }
    if (open > m_max) {
        m_buffer.clear();
        return false;
    }
    return true;
}

std::optional<QByteArray> CLineCutter::take()
{
    const qsizetype nl = m_buffer.indexOf('\n');
    if (nl < 0)
        return std::nullopt;
    QByteArray line = m_buffer.left(nl);
    m_buffer.remove(0, nl + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace gwserver::nut
