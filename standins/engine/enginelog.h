#pragma once

#include <QHash>
#include <QString>

#include <functional>

namespace gwserver {

// The engine's log is text on standard error, one "gwserver: <text>" line each. Texts
// carry bytes of peers (consoles, the UPS server, mail servers), so what a terminal could
// take for control (C0 and C1 controls, DEL) is written as "\xNN".
QString printableLogText(const QString& text);
void writeLogLine(const QString& text);

// Lines a peer can make the engine write as often as it likes (connections opened,
// refused, dropped): of each kind, a line after a quiet second is written as it is; the
// others are only counted, and once a second one line says how many there were and the
// last of them ("<kind>: <n> more in 1 s, the last: <line>"). A flood thus costs one line
// a second of each kind.
class CLogSummary {
public:
    using Write = std::function<void(const QString& line)>;
    using Clock = std::function<qint64()>; // milliseconds, never going back

    CLogSummary(Write write, Clock clock);

    // kind: a fixed text of the caller's (never a peer's), which names the summary.
    void line(const QString& kind, const QString& text);
    // Says the counts of the seconds that are over; call it often (the engine's tick).
    void flushDue();

private:
    struct Window {
        qint64 since = 0;
        int more = 0;
        QString last;
    };
    void close(const QString& kind, Window& window, qint64 now);

    Write m_write;
    Clock m_clock;
    QHash<QString, Window> m_windows; // kinds with a line in the current second
};

} // namespace gwserver
