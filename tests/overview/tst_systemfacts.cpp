// What the overview decides without a window or a link: a row's colour, the texts of
// its link, the notices the desktop is told about, the reconnect waits and the limit of
// connects in flight.

#include "overview/reconnectpolicy.h"
#include "overview/systemfacts.h"

#include <gtest/gtest.h>

namespace {

using namespace overview;

// A fixed clock for every timing case, so each lostSince below is an offset from it and the notice
// checks do not depend on when the test runs.
const QDateTime kNow(QDate(2026, 12, 13), QTime(18, 30, 0));

// Builds facts with a connected link and the given UPS condition, leaving every other field at its
// default.
SystemFacts up(UpsCondition condition)
{
    SystemFacts f;
    f.link = LinkState::Connected;
    f.condition = condition;
    return f;
}

TEST(SystemFacts, SeverityAndNoticeOfEachState)
{
    struct Case {
        const char* name;
        SystemFacts facts;
        Severity severity;
        Notice notice;
    };
    // The two readings differ in all three fields; the table expects Warning for the first and
    // Danger for the second, with no notice for either.
    SystemFacts warm = up(UpsCondition::OnLine);
    warm.temperature = {QStringLiteral("47.0 C"), 2, 47};
    SystemFacts hot = up(UpsCondition::OnLine);
    hot.temperature = {QStringLiteral("55.0 C"), 1, 55};
    SystemFacts lostLately;
    lostLately.link = LinkState::Unreachable;
    // One second short of kLostNoticeSeconds, so the table expects Lost severity but still no
    // LinkLost notice.
    lostLately.lostSince = kNow.addSecs(-(kLostNoticeSeconds - 1));
    SystemFacts lostLong = lostLately;
    // Exactly kLostNoticeSeconds ago, and the table expects LinkLost, so the boundary counts as
    // reached.
    lostLong.lostSince = kNow.addSecs(-kLostNoticeSeconds);
    // Unreachable with no lostSince is expected to raise no notice, even though the row is Lost.
    SystemFacts neverUp;
    neverUp.link = LinkState::Unreachable;
    SystemFacts refused;
    refused.link = LinkState::Refused;
    SystemFacts reconnecting;
    // The link stays at its default and only a past loss is set; the table expects both Lost
    // severity and a LinkLost notice here.
    reconnecting.lostSince = kNow.addSecs(-100);
    SystemFacts monitorOnBattery = up(UpsCondition::OnBattery);
    // A monitor-only link still reports OnBattery as Danger with the OnBattery notice, so the UPS
    // condition is judged even without a full link.
    monitorOnBattery.link = LinkState::MonitorOnly;
    const Case cases[] = {
        {"connecting the first time", SystemFacts{}, Severity::Normal, Notice::Normal},
        {"on line", up(UpsCondition::OnLine), Severity::Normal, Notice::Normal},
        {"status not yet known", up(UpsCondition::Unknown), Severity::Normal, Notice::Normal},
        {"on battery", up(UpsCondition::OnBattery), Severity::Danger, Notice::OnBattery},
        {"monitor only on battery", monitorOnBattery, Severity::Danger, Notice::OnBattery},
        {"low battery", up(UpsCondition::LowBattery), Severity::Danger, Notice::LowBattery},
        {"shutdown pending", up(UpsCondition::ShutdownPending), Severity::Danger,
         Notice::ShutdownPending},
        {"engine lost the UPS", up(UpsCondition::UpsUnreachable), Severity::Warning,
         Notice::Normal},
        {"a reading in its warning zone", warm, Severity::Warning, Notice::Normal},
        {"a reading in its danger zone", hot, Severity::Danger, Notice::Normal},
        {"lost for less than the notice time", lostLately, Severity::Lost, Notice::Normal},
        {"lost for the notice time", lostLong, Severity::Lost, Notice::LinkLost},
        {"never reached", neverUp, Severity::Lost, Notice::Normal},
        {"refused", refused, Severity::Lost, Notice::Normal},
        {"trying again after a loss", reconnecting, Severity::Lost, Notice::LinkLost},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE puts the case name on any failure inside the loop, since all cases share
        // the same two assertions.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(severityOf(c.facts), c.severity);
        EXPECT_EQ(noticeOf(c.facts, kNow), c.notice);
    }
}

TEST(SystemFacts, TextsSayWhyAndWhen)
{
    SystemFacts f;
    f.link = LinkState::Unreachable;
    f.linkDetail = QStringLiteral("socket error 10061");
    f.lastTry = kNow;
    // linkText puts the detail and the last try time (hours:minutes:seconds) in brackets after the
    // state name.
    EXPECT_EQ(linkText(f), QStringLiteral("Unreachable (socket error 10061, 18:30:00)"));
    // conditionText is checked empty while the link is not connected.
    EXPECT_TRUE(conditionText(f).isEmpty()) << "no UPS state without a link";
    f.link = LinkState::Refused;
    f.linkDetail = QStringLiteral("engine version 10.1");
    // For Refused only the detail is expected, with no time, though lastTry is still set from the
    // case above.
    EXPECT_EQ(linkText(f), QStringLiteral("Refused (engine version 10.1)"));
    SystemFacts pending = up(UpsCondition::ShutdownPending);
    pending.shutdownCountdown = QStringLiteral("1:55");
    // The countdown follows the condition text after one space.
    EXPECT_EQ(conditionText(pending), QStringLiteral("Shutdown Pending 1:55"));
    EXPECT_EQ(conditionText(up(UpsCondition::OnLine)), QStringLiteral("On Line"));
}

TEST(ReconnectDelay, DoublesFromOneSecondToAMinuteWithJitter)
{
    struct Case {
        int failures;
        int shortest, longest;
    };
    // Shortest and longest delays for jitter 0 and 1. From 2 failures the longest is
    // 1000·2^(failures−1) and the shortest is three quarters of it (3 failures: 4000 and 3000). At
    // 7 failures 64000 is capped to 60000, with 45000 as the low end. At 0 and 1 failures both
    // ends are 1000.
    const Case cases[] = {{0, 1000, 1000},   {1, 1000, 1000},   {2, 1500, 2000},   {3, 3000, 4000},
                          {6, 24000, 32000}, {7, 45000, 60000}, {50, 45000, 60000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        EXPECT_EQ(reconnectDelayMs(c.failures, 0.0), c.shortest);
        EXPECT_EQ(reconnectDelayMs(c.failures, 1.0), c.longest);
        // Jitter 0.5 is only required to land inside the range, not at its middle.
        const int middle = reconnectDelayMs(c.failures, 0.5);
        EXPECT_GE(middle, c.shortest);
        EXPECT_LE(middle, c.longest);
    }
}

TEST(ConnectGate, HoldsTheConnectsInFlightToItsLimit)
{
    // At most three connects may be in flight. Each request is keyed by the address of its ticket.
    ConnectGate gate(3);
    int tickets[10];
    QList<int> started;
    // Each callback appends its index when the gate starts it, so the order of starts can be
    // checked.
    for (int i = 0; i < 10; ++i)
        gate.request(&tickets[i], [&started, i] { started.append(i); });
    // The first three requests start at once inside request; the other seven wait.
    EXPECT_EQ(started, QList<int>({0, 1, 2}));
    EXPECT_EQ(gate.waiting(), 7);
    // A second request for a ticket that is already waiting is ignored, so the count stays at 7
    // and the -1 callback never runs.
    gate.request(&tickets[5], [&started] { started.append(-1); }); // asked twice
    EXPECT_EQ(gate.waiting(), 7);
    // Finishing one in-flight ticket starts the oldest waiting one, here 3.
    gate.finished(&tickets[1]);
    EXPECT_EQ(started, QList<int>({0, 1, 2, 3}));
    // Withdrawing waiting ticket 4 drops it, so the next free slot goes to 5.
    gate.withdraw(&tickets[4]); // waiting: gone without a start
    gate.finished(&tickets[0]);
    EXPECT_EQ(started, QList<int>({0, 1, 2, 3, 5}));
    // Ticket 9 is still waiting, so finishing it frees no slot and in-flight stays at 3.
    gate.finished(&tickets[9]); // not in flight: nothing
    EXPECT_EQ(gate.inFlight(), 3);
    // A start that finishes at once lets the next one go without recursion trouble.
    ConnectGate quick(1);
    int n = 0;
    int more[5];
    for (int& t : more)
        quick.request(&t, [&quick, &t, &n] {
            ++n;
            quick.finished(&t);
        });
    EXPECT_EQ(n, 5);
    EXPECT_EQ(quick.peakInFlight(), 1);
}

} // namespace
