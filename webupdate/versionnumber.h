#pragma once

#include <QString>

#include <compare>

// A "%d.%d" version compared as a number: major first, then minor, so 11.10 is newer
// than 11.9. A text that is not a number counts as 0.0.
struct VersionNumber {
    int major = 0;
    int minor = 0;

    static VersionNumber parse(const QString& text);
    auto operator<=>(const VersionNumber&) const = default;
};
