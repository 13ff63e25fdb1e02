#pragma once

#include "enginelink/upsdatamodel.h"

#include <QString>

// What the About box tells about the console and the UPS it watches.
struct AboutFacts {
    int upsType = 0; // 0 a smart UPS
    QString driverName;
    QString driverVersion;
    QString driverDate;
    bool socketMode = true;
};

AboutFacts aboutFacts(const UpsIdentity& identity, bool socketMode);

namespace AboutText {
constexpr const char* kProductName = "Gridwarden";
constexpr const char* kVersion = "Version 11.03";

QString caption();     // "About Gridwarden", translated
QString versionText(); // translated
// Five lines of "label :  value", each ending in a line break; labels and the fixed
// values are translated, the driver's texts are shown as the engine gave them.
QString details(const AboutFacts& facts);
} // namespace AboutText
