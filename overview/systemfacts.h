#pragma once

#include <QDateTime>
#include <QString>

namespace overview {

// What the overview knows of one system: its link and the UPS behind it, as plain values
// that the row colour, the sort order and the notifications are decided from.
enum class LinkState { Connecting, Connected, MonitorOnly, Refused, Unreachable };

// The UPS's condition from the status message, from better to worse.
enum class UpsCondition { Unknown, OnLine, UpsUnreachable, OnBattery, LowBattery, ShutdownPending };

// A row's colour, ordered so that a larger value needs attention first.
enum class Severity { Normal = 0, Warning = 1, Lost = 2, Danger = 3 };

// One shown measurement: its text with units, and its zone (1 danger, 2 warning, 3
// normal, 0 none). Empty when the engine has no such variable.
struct Reading {
    QString text;
    int zone = 0;
    double value = 0; // for sorting
    bool operator==(const Reading&) const = default;
};

struct SystemFacts {
    LinkState link = LinkState::Connecting;
    QString linkDetail;  // the refusal's reason, or the socket error
    QDateTime lastTry;   // of the last connect that failed
    QDateTime lostSince; // the link went down after having been up; invalid while up
    UpsCondition condition = UpsCondition::Unknown;
    QString shutdownCountdown; // "1:55" while a shutdown is pending
    Reading capacity, load, runtime, inputVoltage, temperature;
    QString lastEvent;
    QDateTime lastEventTime;
};

// The texts of the link and UPS columns.
QString linkText(const SystemFacts& facts);
QString conditionText(const SystemFacts& facts);
Severity severityOf(const SystemFacts& facts);

// What the desktop is told about: the UPS's condition, or the link lost for longer than
// kLostNoticeSeconds; "Normal" otherwise. A link that never came up is not a change.
enum class Notice { Normal, OnBattery, LowBattery, ShutdownPending, LinkLost };
constexpr int kLostNoticeSeconds = 30;
Notice noticeOf(const SystemFacts& facts, const QDateTime& now);
QString noticeText(Notice notice);

} // namespace overview
