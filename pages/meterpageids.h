#pragma once

#include <optional>

// The controls of the three meter pages, and which meter or text row a control belongs
// to.
namespace MeterPageIds {

// The meter types, as the "Display"/"Summary" setting numbers them.
enum class Kind { Vertical = 1, Horizontal = 2, Analog = 3 };

constexpr int kRowCount = 7;
constexpr int kSlotCount = 4;

// What the settings menu works on: one of the meters or one of the text rows.
struct Target {
    enum Type { Slot = 0, Row = 1 };
    Type type = Slot;
    int index = 0;
    bool operator==(const Target&) const = default;
};

struct RowIds {
    int label, light, value, frame;
};

// A meter's controls; 0 where the page has none.
struct SlotIds {
    int gauge, caption, valueText;
};

RowIds rowIds(int row);
// The meters the page shows: 3 on the vertical page, 4 on the others.
int slotCount(Kind kind);
SlotIds slotIds(Kind kind, int slot);
// The "Meter Type" radio button of a type.
int radioId(Kind kind);

// The meter or row a control belongs to; none for every other control.
std::optional<Target> targetOf(Kind kind, int ctrlId);

} // namespace MeterPageIds
