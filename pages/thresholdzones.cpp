/*
 * Converts one variable's threshold zones between the engine's wire fields and the dialog's four
 * layouts. fromReply parses a reply into a layout and boundaries, check validates the typed
 * boundaries, and message writes them back out.
 */
#include "pages/thresholdzones.h"

#include "platform/system/decimal.h"
#include "shell/languagetable.h"
#include "wire/fieldreader.h"
#include "wire/wiremessage.h"

#include <QStringList>

namespace {

constexpr int kDanger = 1;
constexpr int kWarning = 2;
constexpr int kNormal = 3;
constexpr int kMaxZones = 5;

} // namespace

int ThresholdZones::boundaryCount(int layout)
{
    switch (layout) {
    case 1:
    case 2:
        return 2;
    case 3:
        return 4;
    default:
        return 0;
    }
}

std::optional<ThresholdZones> ThresholdZones::fromReply(std::string_view rest, int variable)
{
    // The reply holds the variable, the zone count, then zone codes with a boundary between each
    // pair. For "7,5,1,10,2,20,3,30,2,40,1" that gives variable 7, codes 1,2,3,2,1 and boundaries
    // 10, 20, 30 and 40, which makes layout 3.
    wire::FieldReader reader(rest);
    const std::optional<int> number = reader.number(wire::FieldReader::LastMayEnd);
    if (!number || *number != variable)
        return std::nullopt;
    // Missing fields read as 0 or as empty, and at most five zones are taken, whatever the count
    // says.
    const int zones = reader.number(wire::FieldReader::LastMayEnd).value_or(0);
    std::array<int, kMaxZones> codes{};
    std::array<QString, kMaxZones - 1> bounds;
    for (int k = 0; k < kMaxZones && k < zones; ++k) {
        codes[size_t(k)] = reader.number(wire::FieldReader::LastMayEnd).value_or(0);
        if (k + 1 < zones && k < kMaxZones - 1) {
            const std::string_view bound =
                reader.field(wire::FieldReader::LastMayEnd).value_or(std::string_view());
            // At most kMaxBoundaryLength bytes of each boundary field are kept.
            bounds[size_t(k)] = wire::text(bound.substr(0, kMaxBoundaryLength));
        }
    }
    ThresholdZones result;
    if (codes[0] == kNormal && codes[1] == kWarning && codes[2] == kDanger) {
        result.layout = 1;
    } else if (codes[0] == kDanger && codes[1] == kWarning && codes[2] == kNormal) {
        // With only three zones the last two codes stay 0, so danger, warning, normal without a
        // trailing warning and danger gives layout 2.
        result.layout = codes[3] == kWarning && codes[4] == kDanger ? 3 : 2;
    }
    // Boundaries beyond the layout's count are dropped, so layout 0 carries none.
    for (int b = 0; b < boundaryCount(result.layout); ++b)
        result.boundaries[size_t(b)] = bounds[size_t(b)];
    return result;
}

ThresholdZones::Refusal ThresholdZones::check() const
{
    for (int b = 0; b < boundaryCount(layout); ++b) {
        // Boundaries are checked lowest first, so the first failure is the one reported. For "20"
        // followed by "15" that is boundary 1, and the message says zone 2 must be greater than
        // zone 1.
        const QString& text = boundaries[size_t(b)];
        // A "," would end the boundary on the wire and shift every field after it.
        if (text.isEmpty() || text.contains(QLatin1Char(',')))
            return {Translate("Please enter a value for threshold zone %1").arg(b + 1), b};
        // Whole numbers decide: 10.5 and 10.9 are the same boundary.
        if (b > 0 && platform::leadingInt(text.toStdString()) <=
                         platform::leadingInt(boundaries[size_t(b - 1)].toStdString()))
            return {Translate("The value for zone %1 must be greater than the value for zone %2")
                        .arg(b + 1)
                        .arg(b),
                    b};
    }
    return {};
}

std::string ThresholdZones::message(int variable) const
{
    const std::string head = "221," + std::to_string(variable) + ',';
    auto bound = [this](int b) { return boundaries[size_t(b)].toStdString(); };
    switch (layout) {
    case 1:
    case 2: {
        // Layout 1 runs normal, warning, danger upward, and layout 2 runs the reverse. For
        // variable 7 with 10 and 20, layout 1 sends "221,7,3,3,10,2,20,1,,0,,0", where the tail
        // fills the two unused zones.
        const bool upward = layout == 1;
        const int low = upward ? kNormal : kDanger;
        const int high = upward ? kDanger : kNormal;
        return head + "3," + std::to_string(low) + ',' + bound(0) + ',' + std::to_string(kWarning) +
               ',' + bound(1) + ',' + std::to_string(high) + ",,0,,0";
    }
    case 3:
        // Five zones with their codes written out: 1 danger, 2 warning, 3 normal, then back down.
        return head + "5,1," + bound(0) + ",2," + bound(1) + ",3," + bound(2) + ",2," + bound(3) +
               ",1";
    default:
        // Layout 0 sends a single normal zone and leaves the remaining fields empty.
        return head + "1,3,,,,,,,,";
    }
}
