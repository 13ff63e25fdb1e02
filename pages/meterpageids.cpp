/*
 * Holds the control ids of the three meter page layouts. rowIds, slotIds and radioId map a text
 * row, a meter slot or a meter type to its controls. targetOf goes the other way, from a clicked
 * control's id to its row or slot. Out-of-range rows and slots get all-zero ids.
 */
#include "pages/meterpageids.h"

#include <array>

namespace MeterPageIds {

namespace {

constexpr std::array<int, kRowCount> kLabels{1021, 1028, 1029, 1030, 1033, 1034, 1035};
constexpr std::array<int, kRowCount> kFrames{1077, 1070, 1071, 1072, 1073, 1074, 1075};
// Lights and values are numbered consecutively by row: row 2 has light 1062 and value 1038.
constexpr int kFirstLight = 1060;
constexpr int kFirstValue = 1036;

constexpr std::array<SlotIds, kSlotCount> kVertical{
    {{1020, 1019, 1052}, {1010, 1031, 1053}, {1011, 1032, 1054}, {0, 0, 0}}};
constexpr std::array<SlotIds, kSlotCount> kHorizontal{
    {{1050, 0, 0}, {1051, 0, 0}, {1052, 0, 0}, {1053, 0, 0}}};
constexpr std::array<SlotIds, kSlotCount> kAnalog{
    {{1051, 0, 1055}, {1052, 0, 1057}, {1053, 0, 1058}, {1054, 0, 1059}}};

} // namespace

RowIds rowIds(int row)
{
    if (row < 0 || row >= kRowCount)
        return {0, 0, 0, 0};
    return {kLabels[size_t(row)], kFirstLight + row, kFirstValue + row, kFrames[size_t(row)]};
}

int slotCount(Kind kind)
{
    // The vertical page shows 3 slots, and every other kind shows kSlotCount, which is 4.
    return kind == Kind::Vertical ? 3 : kSlotCount;
}

SlotIds slotIds(Kind kind, int slot)
{
    if (slot < 0 || slot >= slotCount(kind))
        return {0, 0, 0};
    const auto& table = kind == Kind::Vertical     ? kVertical
                        : kind == Kind::Horizontal ? kHorizontal
                                                   : kAnalog;
    return table[size_t(slot)];
}

int radioId(Kind kind)
{
    switch (kind) {
    case Kind::Vertical:
        return 1044;
    case Kind::Horizontal:
        return 1056;
    case Kind::Analog:
        return 1046;
    }
    return 0;
}

std::optional<Target> targetOf(Kind kind, int ctrlId)
{
    // Slot tables use 0 for a control the page lacks, so rejecting 0 here keeps it from matching
    // an absent caption or value.
    if (ctrlId <= 0)
        return std::nullopt;
    // Rows are searched before slots, so an id found in both would resolve to a row.
    for (int row = 0; row < kRowCount; ++row) {
        const RowIds ids = rowIds(row);
        if (ctrlId == ids.label || ctrlId == ids.light || ctrlId == ids.value ||
            ctrlId == ids.frame)
            return Target{Target::Row, row};
    }
    for (int slot = 0; slot < slotCount(kind); ++slot) {
        const SlotIds ids = slotIds(kind, slot);
        // Only the vertical page's caption and value texts open a meter's menu.
        const bool texts =
            kind == Kind::Vertical && (ctrlId == ids.caption || ctrlId == ids.valueText);
        // On the horizontal and analog pages only the gauge itself opens a meter's menu.
        if (ctrlId == ids.gauge || texts)
            return Target{Target::Slot, slot};
    }
    return std::nullopt;
}

} // namespace MeterPageIds
