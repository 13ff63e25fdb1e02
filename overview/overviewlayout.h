#pragma once

#include <QByteArray>
#include <QList>

class ConsoleSettings;

namespace overview {

// The Systems Overview window as it was last closed: section "Systems Overview" of the
// console's settings file.
struct OverviewLayout {
    static constexpr int kMaxColumns = 64;
    QByteArray geometry;     // as the window saves it
    QList<int> columnWidths; // in column order
    bool notifications = true;
};

// Unreadable widths end the list there; a missing section gives the defaults.
OverviewLayout readOverviewLayout(const ConsoleSettings& settings);
// All keys in one write of the file (none when the settings are read-only).
bool saveOverviewLayout(const ConsoleSettings& settings, const OverviewLayout& layout);

} // namespace overview
