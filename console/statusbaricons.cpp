/*
 * Turns the engine's session and UPS status into the status bar's content. statusBarFacts gathers
 * the raw flags into StatusBarFacts, statusBarView picks the icon indexes from left to right along
 * with the shutdown text, and statusTooltip gives each item's translated tooltip. batteryIcon and
 * batteryRangeOffset map a battery state or a capacity to one of the twelve battery images.
 * fittedShutdownText shortens the system name so the shutdown text fits a width. Throughout, a
 * shutdown text of "NA" means no shutdown is pending.
 */
#include "console/statusbaricons.h"

#include "shell/languagetable.h"

namespace {

// Both bounds are inclusive, so a capacity on an edge shared by two ranges goes to the range
// tested first.
bool within(double value, double low, double high)
{
    return value >= low && value <= high;
}

// Keeps at most kStatusTooltipMaxChars UTF-16 units. When unit 159 would be a high surrogate, the
// cut is made one unit earlier, leaving 158.
QString cutToLimit(QString text)
{
    if (text.size() <= kStatusTooltipMaxChars)
        return text;
    qsizetype length = kStatusTooltipMaxChars;
    // Never leave half of a surrogate pair at the end.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    text.truncate(length);
    return text;
}

} // namespace

StatusBarFacts statusBarFacts(bool communicationLost, int registered, int loginEnabled,
                              int loggedIn, const UpsStatus& status, const BatteryRanges& ranges,
                              const QString& systemName)
{
    StatusBarFacts facts;
    facts.communicationLost = communicationLost;
    // The engine's integer flags become booleans: any nonzero value counts as set.
    facts.registered = registered != 0;
    facts.loginEnabled = loginEnabled != 0;
    facts.loggedIn = loggedIn != 0;
    facts.upsCommunicationLost = status.upsCommunicationLost != 0;
    facts.onBattery = status.onBattery != 0;
    facts.batteryState = status.batteryState;
    facts.batteryRanges = ranges;
    facts.newAlarms = status.newAlarmIndicator != 0;
    facts.shutdownText = status.shutdownText;
    facts.systemName = systemName;
    return facts;
}

int batteryRangeOffset(double capacity, const BatteryRanges& ranges)
{
    // Ranges are tried in the order ok, low, weak, so a capacity in overlapping ranges takes the
    // first match.
    if (within(capacity, ranges.okLow, ranges.okHigh))
        return StatusIcon::kOkRange;
    if (within(capacity, ranges.lowLow, ranges.lowHigh))
        return StatusIcon::kLowRange;
    if (within(capacity, ranges.weakLow, ranges.weakHigh))
        return StatusIcon::kWeakRange;
    return -1;
}

int batteryIcon(int batteryState, const BatteryRanges& ranges)
{
    // The three named states have fixed images and skip the range lookup; any other value is taken
    // as a capacity in percent.
    switch (batteryState) {
    case UpsStatus::kBatteryWeak:
        return 16;
    case UpsStatus::kBatteryLow:
        return 17;
    case UpsStatus::kBatteryOk:
        return 6;
    default:
        break;
    }
    const int offset = batteryRangeOffset(batteryState, ranges);
    if (offset < 0)
        return -1;
    // Each charge level holds three images, one per range offset. For example, capacity 80 in the
    // ok range gives 0 + 6 = 6, and 30 in the low range gives 2 + 12 = 14. A capacity of exactly
    // 75 falls to the level for 51..75.
    if (batteryState > 75)
        return offset + 6;
    if (batteryState > 50)
        return offset + 9;
    if (batteryState > 25)
        return offset + 12;
    return offset + 15;
}

StatusBarView statusBarView(const StatusBarFacts& facts)
{
    StatusBarView view;
    const bool shutdownPending = facts.shutdownText != QLatin1String("NA");
    // When the link is down or the console is not registered, the lost-server icon stands alone
    // and no UPS icons show.
    if (facts.communicationLost || !facts.registered) {
        view.icons = {StatusIcon::kServerLost};
    } else {
        if (facts.loginEnabled)
            view.icons.append(facts.loggedIn ? StatusIcon::kLoggedIn : StatusIcon::kLoggedOut);
        // A lost UPS link hides the power, battery and alarm icons, but the login and shutdown
        // icons still show.
        if (facts.upsCommunicationLost) {
            view.icons.append(StatusIcon::kUpsLost);
        } else {
            view.icons.append(facts.onBattery ? StatusIcon::kOnBattery : StatusIcon::kOnUtility);
            const int battery = batteryIcon(facts.batteryState, facts.batteryRanges);
            // A capacity outside every range has no picture and adds no icon.
            if (battery >= 0)
                view.icons.append(battery);
            if (facts.newAlarms)
                view.icons.append(StatusIcon::kNewAlarms);
        }
        if (shutdownPending)
            view.icons.append(StatusIcon::kShutdown);
    }
    // The text beside the bar follows the shutdown text alone, as the engine last told it.
    view.shutdownShown = shutdownPending;
    if (shutdownPending)
        view.shutdownText = statusTooltip(StatusIcon::kShutdownText, facts);
    return view;
}

QString statusTooltip(int index, const StatusBarFacts& facts)
{
    QString text;
    switch (index) {
    case StatusIcon::kServerLost:
        text = Translate("Server communication lost");
        break;
    case StatusIcon::kLoggedOut:
        text = Translate("Logged out");
        break;
    case StatusIcon::kLoggedIn:
        text = Translate("Logged in");
        break;
    case StatusIcon::kUpsLost:
        text = Translate("UPS communication lost");
        break;
    case StatusIcon::kOnBattery:
        text = Translate("UPS is on battery");
        break;
    case StatusIcon::kOnUtility:
        text = Translate("UPS is on utility power");
        break;
    case StatusIcon::kNewAlarms:
        text = Translate("There are new alarms");
        break;
    case StatusIcon::kShutdown:
    // The shutdown icon and the text beside the bar share one text; with "NA" it stays empty.
    case StatusIcon::kShutdownText:
        if (facts.shutdownText != QLatin1String("NA"))
            text = QStringLiteral("%1 %2 %3")
                       .arg(facts.systemName, Translate("shutdown in: "), facts.shutdownText);
        break;
    default:
        // Indexes outside the battery images return empty at once, without going through the
        // length cut.
        if (index < StatusIcon::kFirstBattery || index > StatusIcon::kLastBattery)
            return {};
        if (facts.batteryState == UpsStatus::kBatteryLow)
            text = Translate("Battery is low");
        else if (facts.batteryState == UpsStatus::kBatteryWeak)
            text = Translate("Battery is weak");
        else if (facts.batteryState == UpsStatus::kBatteryOk)
            text = Translate("Battery is OK");
        else
            text = Translate("%d%%")
                       .replace(QLatin1String("%d"), QString::number(facts.batteryState))
                       .replace(QLatin1String("%%"), QLatin1String("%"));
        break;
    }
    return cutToLimit(text);
}

QString fittedShutdownText(const StatusBarFacts& facts, int width,
                           const std::function<int(const QString&)>& measure)
{
    // With no shutdown pending the control shows nothing.
    if (facts.shutdownText == QLatin1String("NA"))
        return {};
    const QString rest =
        QStringLiteral("%1 %2").arg(Translate("shutdown in: "), facts.shutdownText);
    const auto withName = [&](const QString& name) { return name + QLatin1Char(' ') + rest; };
    if (measure(withName(facts.systemName)) <= width)
        return withName(facts.systemName);
    // The longest start of the name that fits with its ellipsis.
    qsizetype low = 0;
    qsizetype high = facts.systemName.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (measure(withName(facts.systemName.left(mid) + QChar(0x2026))) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    // When not even one letter with its ellipsis fits, the name is dropped and only the shutdown
    // part is returned, whatever its own width.
    return low > 0 ? withName(facts.systemName.left(low) + QChar(0x2026)) : rest;
}
