#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The threshold zones of one variable as the threshold dialog edits them: one of four
// layouts and up to four boundaries, lowest first, kept as the operator typed them.
struct ThresholdZones {
    // 0 normal only; 1 normal, warning, danger upward; 2 danger, warning, normal upward;
    // 3 danger, warning, normal, warning, danger.
    int layout = 0;
    std::array<QString, 4> boundaries;

    static constexpr int kMaxBoundaryLength = 6;

    // How many boundaries a layout has: 0, 2, 2 or 4.
    static int boundaryCount(int layout);

    // The engine's thresholds (the rest of a 221) for a variable; none when they are
    // another variable's. Zone codes that match no layout give layout 0.
    static std::optional<ThresholdZones> fromReply(std::string_view rest, int variable);

    // Why the boundaries cannot be sent, in English, and the boundary (0 to 3) at fault;
    // an empty text when they can. A boundary must be there, hold no ",", and each must
    // be above the one below it as whole numbers.
    struct Refusal {
        QString text;
        int boundary = -1;
    };
    Refusal check() const;

    // The threshold message that stores these zones, all eleven fields written.
    std::string message(int variable) const;
};
