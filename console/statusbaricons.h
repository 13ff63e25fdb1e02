#pragma once

#include "enginelink/upsdatamodel.h"

#include <QList>
#include <QString>

#include <functional>

// What the status bar needs to know to choose its icons.
struct StatusBarFacts {
    bool communicationLost = true;
    bool registered = false;
    bool loginEnabled = true;
    bool loggedIn = false;
    bool upsCommunicationLost = false;
    bool onBattery = false;
    int batteryState = UpsStatus::kBatteryOk; // or the capacity in percent
    BatteryRanges batteryRanges;
    bool newAlarms = false;
    QString shutdownText = QStringLiteral("NA");
    QString systemName;
};

StatusBarFacts statusBarFacts(bool communicationLost, int registered, int loginEnabled,
                              int loggedIn, const UpsStatus& status, const BatteryRanges& ranges,
                              const QString& systemName);

// The status bar's icons by image index.
namespace StatusIcon {
constexpr int kServerLost = 0;
constexpr int kLoggedOut = 1;
constexpr int kLoggedIn = 2;
constexpr int kUpsLost = 3;
constexpr int kOnBattery = 4;
constexpr int kOnUtility = 5;
constexpr int kFirstBattery = 6; // 6..17: charge level * 3 + range offset
constexpr int kLastBattery = 17;
constexpr int kNewAlarms = 18;
constexpr int kShutdown = 19;
constexpr int kShutdownText = 20; // no image: the text beside the bar
constexpr int kImageCount = 20;

// Range offsets within a charge level.
constexpr int kOkRange = 0;
constexpr int kWeakRange = 1;
constexpr int kLowRange = 2;

// The icon resource each image was drawn for, by image index.
constexpr int kResourceIds[kImageCount] = {279, 277, 276, 278, 281, 280, 262, 264, 263, 265,
                                           267, 266, 268, 270, 269, 271, 273, 272, 274, 275};
} // namespace StatusIcon

// The battery image for a battery state; -1 for a capacity that lies in none of the
// ranges, which has no picture.
int batteryIcon(int batteryState, const BatteryRanges& ranges);

// The range offset of a capacity, or -1 when it lies in none of the ranges.
int batteryRangeOffset(double capacity, const BatteryRanges& ranges);

struct StatusBarView {
    QList<int> icons;           // image indexes, left to right
    bool shutdownShown = false; // the text control beside the bar
    QString shutdownText;
    bool operator==(const StatusBarView&) const = default;
};

StatusBarView statusBarView(const StatusBarFacts& facts);

// Tooltips never grow past what the bar's tooltip buffer took.
constexpr int kStatusTooltipMaxChars = 159;

// The translated tooltip of an item (0..20), cut to the limit; empty for unknown items.
QString statusTooltip(int index, const StatusBarFacts& facts);

// The shutdown text as the control beside the bar shows it within `width` pixels, texts
// measured by `measure`: a long system name gives way, cut with "…", so that the time
// left always shows whole; the name is left out when even its first letter has no room.
QString fittedShutdownText(const StatusBarFacts& facts, int width,
                           const std::function<int(const QString&)>& measure);
