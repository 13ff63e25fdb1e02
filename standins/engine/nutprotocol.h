#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace gwserver::nut {

// The words of one line of the UPS server's protocol: separated by blanks, a word in
// double quotes may hold blanks, and a backslash takes the next character as it is.
// Nothing for a line whose quote or escape is not closed.
std::optional<QList<QByteArray>> splitLine(const QByteArray& line);

// A word as a request carries it: in double quotes, with quotes and backslashes escaped
// and line ends left out, so an operator's value can never start a second request.
QByteArray quoted(const QByteArray& word);

// Cuts received bytes into lines ended by "\n" (a "\r" before it is dropped). A line
// longer than the limit is never kept: the cutter reports the overflow and holds nothing.
class CLineCutter {
public:
    explicit CLineCutter(qsizetype maxLine = 8192) : m_max(maxLine) {}

    // False when a line grew past the limit; the peer is then not to be trusted.
    bool append(const QByteArray& bytes);
    std::optional<QByteArray> take();
    void clear() { m_buffer.clear(); }

private:
    QByteArray m_buffer;
    qsizetype m_max;
};

} // namespace gwserver::nut
