#pragma once

#include <QString>

// The delay scale of outlet and event actions: positions 0 to 750 stand for steps of
// 15 seconds up to 10 minutes (position 40), then steps of a minute up to 12 hours.
namespace DelayScale {

constexpr int kMaxPosition = 750;

int secondsOf(int position);
int positionOf(int seconds);
// The position as the operator reads it: "1 Minute", "1 Min 15 Sec", "10 Minutes" ...;
// position 0 reads "None" when asked for, else "0 Seconds".
QString positionText(int position, bool zeroIsNone = false);
// A delay in seconds as hours, minutes and seconds: "1 Hr 1 Min", "2 Hours", "1 Second".
QString secondsText(int seconds);

} // namespace DelayScale
