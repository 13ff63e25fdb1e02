/*
 * Turns a SystemFacts into the overview's link and UPS texts, a row severity and a desktop notice.
 * Each is a pure function of the facts, and the notice also of the time given.
 */
#include "overview/systemfacts.h"

#include "shell/languagetable.h"

namespace overview {

QString linkText(const SystemFacts& facts)
{
    switch (facts.link) {
    case LinkState::Connecting:
        return Translate(QStringLiteral("Connecting"));
    case LinkState::Connected:
        return Translate(QStringLiteral("Connected"));
    case LinkState::MonitorOnly:
        return Translate(QStringLiteral("Monitor only"));
    case LinkState::Refused:
        // Refused shows its reason; Unreachable also adds the time of the last failed try after
        // the detail.
        return Translate(QStringLiteral("Refused")) + QStringLiteral(" (") + facts.linkDetail +
               QLatin1Char(')');
    case LinkState::Unreachable:
        return Translate(QStringLiteral("Unreachable")) + QStringLiteral(" (") + facts.linkDetail +
               QStringLiteral(", ") + facts.lastTry.toString(QStringLiteral("HH:mm:ss")) +
               QLatin1Char(')');
    }
    return {};
}

QString conditionText(const SystemFacts& facts)
{
    // The UPS column stays empty unless the link is up.
    if (facts.link != LinkState::Connected && facts.link != LinkState::MonitorOnly)
        return {};
    switch (facts.condition) {
    case UpsCondition::Unknown:
        return {};
    case UpsCondition::OnLine:
        return Translate(QStringLiteral("On Line"));
    case UpsCondition::UpsUnreachable:
        return Translate(QStringLiteral("Communication Lost with UPS"));
    case UpsCondition::OnBattery:
        return Translate(QStringLiteral("On Battery"));
    case UpsCondition::LowBattery:
        return Translate(QStringLiteral("Low Battery"));
    case UpsCondition::ShutdownPending:
        return Translate(QStringLiteral("Shutdown Pending")) + QLatin1Char(' ') +
               facts.shutdownCountdown;
    }
    return {};
}

Severity severityOf(const SystemFacts& facts)
{
    switch (facts.link) {
    case LinkState::Connecting:
        // A link connecting again after having been up counts as lost; the very first connect is
        // Normal.
        return facts.lostSince.isValid() ? Severity::Lost : Severity::Normal;
    case LinkState::Refused:
    case LinkState::Unreachable:
        return Severity::Lost;
    case LinkState::Connected:
    case LinkState::MonitorOnly:
        break;
    }
    // Relies on enum order: OnBattery, LowBattery and ShutdownPending are all Danger.
    if (facts.condition >= UpsCondition::OnBattery)
        return Severity::Danger;
    // Zone 0 means none and is skipped, and the lowest of zones 1 and 2 wins. For example,
    // capacity in 2 and load in 1 give Danger.
    int worstZone = 3;
    for (const Reading* r :
         {&facts.capacity, &facts.load, &facts.runtime, &facts.inputVoltage, &facts.temperature})
        if (r->zone == 1 || r->zone == 2)
            worstZone = std::min(worstZone, r->zone);
    if (worstZone == 1)
        return Severity::Danger;
    // A UPS the engine cannot reach is a Warning, unless a reading already made the row Danger.
    if (worstZone == 2 || facts.condition == UpsCondition::UpsUnreachable)
        return Severity::Warning;
    return Severity::Normal;
}

Notice noticeOf(const SystemFacts& facts, const QDateTime& now)
{
    const bool up = facts.link == LinkState::Connected || facts.link == LinkState::MonitorOnly;
    if (!up)
        return facts.lostSince.isValid() && facts.lostSince.secsTo(now) >= kLostNoticeSeconds
                   ? Notice::LinkLost
                   : Notice::Normal;
    switch (facts.condition) {
    case UpsCondition::OnBattery:
        return Notice::OnBattery;
    case UpsCondition::LowBattery:
        return Notice::LowBattery;
    case UpsCondition::ShutdownPending:
        return Notice::ShutdownPending;
    // Up, with the UPS on line, unreachable or unknown, gives no notice.
    default:
        return Notice::Normal;
    }
}

QString noticeText(Notice notice)
{
    switch (notice) {
    case Notice::Normal:
        // Normal is only announced as a change from another notice, hence "Back to normal".
        return Translate(QStringLiteral("Back to normal"));
    case Notice::OnBattery:
        return Translate(QStringLiteral("On Battery"));
    case Notice::LowBattery:
        return Translate(QStringLiteral("Low Battery"));
    case Notice::ShutdownPending:
        return Translate(QStringLiteral("Shutdown Pending"));
    case Notice::LinkLost:
        return Translate(QStringLiteral("Link lost"));
    }
    return {};
}

} // namespace overview
