/*
 * Converts between delay scale positions and seconds, clamping out-of-range input, and turns both
 * into translated text built from counts and unit words.
 */
#include "control/delayscale.h"

#include "shell/languagetable.h"

#include <QStringList>

#include <algorithm>

namespace DelayScale {

namespace {

QString count(int n, const char* unit)
{
    return QStringLiteral("%1 %2").arg(n).arg(Translate(unit));
}

QString one(const char* unit)
{
    return QStringLiteral("1 %1").arg(Translate(unit));
}

} // namespace

// Example: position 39 gives 585 seconds, 40 gives 60 * 40 - 1800 = 600, and 750 gives 43200,
// twelve hours.
int secondsOf(int position)
{
    position = std::clamp(position, 0, kMaxPosition);
    return position < 40 ? position * 15 : 60 * position - 1800;
}

// Seconds off the scale round down to the step below: 70 gives position 4, and 660 gives (660 -
// 600) / 60 + 40 = 41.
int positionOf(int seconds)
{
    seconds = std::max(0, seconds);
    return std::min(kMaxPosition, seconds < 600 ? seconds / 15 : (seconds - 600) / 60 + 40);
}

QString positionText(int position, bool zeroIsNone)
{
    position = std::clamp(position, 0, kMaxPosition);
    if (position == 0)
        return zeroIsNone ? Translate("None") : count(0, GW_TEXT("Seconds"));
    // Positions 1 to 3 read 15, 30 and 45 seconds; from 5 to 39 a remainder is shown in seconds,
    // so 5 reads "1 Min 15 Sec" and 8 reads "2 Minutes".
    if (position < 4)
        return count(position * 15, GW_TEXT("Seconds"));
    if (position == 4)
        return one(GW_TEXT("Minute"));
    if (position < 40) {
        if (position % 4 == 0)
            return count(position / 4, GW_TEXT("Minutes"));
        return count(position / 4, GW_TEXT("Min")) + QLatin1Char(' ') +
               count(position % 4 * 15, GW_TEXT("Sec"));
    }
    // From 40 on the scale is whole minutes: 89 is 3540 seconds, "59 Minutes"; 91 is 3660 seconds,
    // "1 Hr 1 Min"; 150 is "2 Hours".
    const int seconds = secondsOf(position);
    if (position < 90)
        return count(seconds / 60, GW_TEXT("Minutes"));
    if (position == 90)
        return one(GW_TEXT("Hour"));
    const int hours = seconds / 3600;
    const int minutes = seconds % 3600 / 60;
    if (minutes == 0)
        return count(hours, GW_TEXT("Hours"));
    return count(hours, GW_TEXT("Hr")) + QLatin1Char(' ') + count(minutes, GW_TEXT("Min"));
}

// The long unit word is used only when it is the sole part, so 3600 reads "1 Hour" but 3660 reads
// "1 Hr 1 Min"; zero seconds give an empty string.
QString secondsText(int seconds)
{
    seconds = std::max(0, seconds);
    const int h = seconds / 3600;
    const int m = seconds % 3600 / 60;
    const int s = seconds % 60;
    QStringList parts;
    if (h != 0)
        parts << count(h, m == 0 && s == 0 ? (h == 1 ? GW_TEXT("Hour") : GW_TEXT("Hours"))
                                           : GW_TEXT("Hr"));
    if (m != 0)
        parts << count(m, h == 0 && s == 0 ? (m == 1 ? GW_TEXT("Minute") : GW_TEXT("Minutes"))
                                           : GW_TEXT("Min"));
    if (s != 0)
        parts << count(s, h == 0 && m == 0 ? (s == 1 ? GW_TEXT("Second") : GW_TEXT("Seconds"))
                                           : GW_TEXT("Sec"));
    return parts.join(QLatin1Char(' '));
}

} // namespace DelayScale
