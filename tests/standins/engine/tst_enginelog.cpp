// The engine's log: peers' bytes made printable, and lines a peer can repeat at will
// summarised once a second.
#include "standins/engine/enginelog.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace gwserver;

namespace {

// Control characters, DEL and C1 codes become \x with two lowercase hex digits. This keeps a peer
// from clearing a terminal or starting a forged log line. Latin-1 letters pass unchanged.
TEST(EngineLog, ControlCharactersOfPeersAreWrittenAsEscapes)
{
    const struct {
        const char* name;
        QString text;
        QString written;
    } cases[] = {
        {"plain", QStringLiteral("UPS server: OK"), QStringLiteral("UPS server: OK")},
        {"terminal escape", QStringLiteral("model \x1b[2J"), QStringLiteral("model \\x1b[2J")},
        {"line end", QStringLiteral("a\r\nforged: line"),
         QStringLiteral("a\\x0d\\x0aforged: line")},
        {"delete and C1", QString::fromLatin1("x\x7f\x9b"), QStringLiteral("x\\x7f\\x9b")},
        {"latin letters stay", QString::fromLatin1("caf\xe9"), QString::fromLatin1("caf\xe9")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printableLogText(c.text), c.written) << c.name;
}

// The writer appends to written, and the clock is now, in milliseconds, set by each test.
class LogSummary : public ::testing::Test {
protected:
    QStringList written;
    qint64 now = 0;
    CLogSummary summary{[this](const QString& line) { written.append(line); },
                        [this] { return now; }};
};

TEST_F(LogSummary, AFloodIsOneCountASecond)
{
    const QString kind = QStringLiteral("connection refused");
    for (int i = 0; i < 500; ++i) {
        now = i * 4; // 250 a second for two seconds
        summary.line(kind, QStringLiteral("refused %1").arg(i));
        summary.flushDue();
    }
    now = 2000;
    summary.flushDue();
    EXPECT_EQ(written,
              QStringList(
                  {QStringLiteral("refused 0"),
                   QStringLiteral("connection refused: 249 more in 1 s, the last: refused 249"),
                   QStringLiteral("connection refused: 250 more in 1 s, the last: refused 499")}));
    // A quiet second ends it: the next line is written as it is.
    now = 3000;
    summary.flushDue();
    EXPECT_EQ(written.size(), 3);
    now = 3500;
    summary.line(kind, QStringLiteral("refused again"));
    EXPECT_EQ(written.last(), QStringLiteral("refused again"));
}

// Each kind keeps its own count. The "dropped" kind had only one line, so it produces no summary.
TEST_F(LogSummary, KindsAreCountedApartAndAStalledTickCountsItsSeconds)
{
    summary.line(QStringLiteral("connected"), QStringLiteral("connected 1"));
    summary.line(QStringLiteral("dropped"), QStringLiteral("dropped 1"));
    summary.line(QStringLiteral("connected"), QStringLiteral("connected 2"));
    summary.line(QStringLiteral("connected"), QStringLiteral("connected 3"));
    // No tick for three seconds: the next line of the kind says the count first.
    now = 3000;
    summary.line(QStringLiteral("connected"), QStringLiteral("connected 4"));
    // "connected 4" opens a new window, so this tick, at the window's start, reports nothing yet.
    // It is reported at 4000.
    summary.flushDue();
    EXPECT_EQ(written,
              QStringList({QStringLiteral("connected 1"), QStringLiteral("dropped 1"),
                           QStringLiteral("connected: 2 more in 3 s, the last: connected 3")}))
        << "the dropped kind had nothing more to say";
    now = 4000;
    summary.flushDue();
    EXPECT_EQ(written.last(), QStringLiteral("connected: 1 more in 1 s, the last: connected 4"));
}

} // namespace
