/*
 * Escapes control characters in log text, writes each line to standard error, and thins out lines
 * a peer can repeat. CLogSummary::line writes the first line of a kind, opens a one-second window
 * for it and counts the lines that follow within it. close() turns that count into one summary
 * line. flushDue() closes the windows whose second is over: it keeps those that had lines, so
 * counting goes on, and forgets the quiet ones, so the next line of that kind is written at once.
 */
#include "standins/engine/enginelog.h"

#include <cstdio>

namespace gwserver {

namespace {

constexpr qint64 kWindowMs = 1000;

bool isControl(char16_t c)
{
    // Newline and tab are below 0x20 as well, so a peer's text cannot start a new log line.
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

} // namespace

QString printableLogText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (isControl(c.unicode()))
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

void writeLogLine(const QString& text)
{
    std::fprintf(stderr, "gwserver: %s\n", printableLogText(text).toLocal8Bit().constData());
    std::fflush(stderr);
}

CLogSummary::CLogSummary(Write write, Clock clock)
    : m_write(std::move(write)), m_clock(std::move(clock))
{}

void CLogSummary::line(const QString& kind, const QString& text)
{
    const qint64 now = m_clock();
    const auto it = m_windows.find(kind);
    if (it != m_windows.end()) {
        // A line is counted when its window is still open or already holds counted lines. In the
        // second case a late line first closes the old window. Take lines at 0, 300 and 1200 ms:
        // the first is written and the second counted. The third writes the summary of one, opens
        // a new window at 1200 and is counted there.
        const bool flooding = now - it->since < kWindowMs || it->more > 0;
        if (now - it->since >= kWindowMs)
            close(kind, *it, now);
        if (flooding) {
            ++it->more;
            it->last = text;
            return;
        }
    }
    m_windows.insert(kind, Window{now, 0, {}});
    m_write(text);
}

void CLogSummary::flushDue()
{
    const qint64 now = m_clock();
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        if (now - it->since < kWindowMs) {
            ++it;
            continue;
        }
        // A second with more lines opens the next one, so a steady flood is said once a
        // second; a quiet second ends the summary.
        const bool flooding = it->more > 0;
        close(it.key(), *it, now);
        it = flooding ? std::next(it) : m_windows.erase(it);
    }
}

void CLogSummary::close(const QString& kind, Window& window, qint64 now)
{
    if (window.more > 0)
        m_write(QStringLiteral("%1: %2 more in %3 s, the last: %4")
                    .arg(kind)
                    .arg(window.more)
                    .arg(qMax<qint64>(1, (now - window.since + kWindowMs / 2) / kWindowMs))
                    .arg(window.last));
    window = Window{now, 0, {}};
}

} // namespace gwserver
