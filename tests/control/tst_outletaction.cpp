// The outlet action editor's rules.
#include "control/outletaction.h"

#include <gtest/gtest.h>

namespace {

using S = OutletActionState;

TEST(OutletAction, OpensAsGiven)
{
    // Seventy-five seconds of kind S open as a time delay. The readout and position come from the
    // delay scale, where position 5 is 75 seconds.
    const S on("+", 75, "S");
    EXPECT_EQ(on.choice(), S::TurnOn);
    EXPECT_EQ(on.sign(), ">");
    EXPECT_TRUE(on.timeChecked());
    EXPECT_TRUE(on.timeControlsEnabled());
    EXPECT_FALSE(on.capacityControlsEnabled());
    EXPECT_EQ(on.readout(), "1 Min 15 Sec");
    EXPECT_EQ(on.position(), 5);

    // With kind %, the 40 goes to the percent edit. The time readout stays at the scale's zero
    // text, 0 Seconds.
    const S off("-", 40, "%");
    EXPECT_EQ(off.sign(), "<");
    EXPECT_TRUE(off.capacityControlsEnabled());
    EXPECT_EQ(off.percentText(), "40");
    EXPECT_EQ(off.readout(), "0 Seconds");

    // An action text such as x opens as NoAction. Both delay radios are disabled and unchecked,
    // the percent edit shows 0, the readout sits at its 1 Second floor and action() is empty.
    const S none("x", 0, "?");
    EXPECT_EQ(none.choice(), S::NoAction);
    EXPECT_FALSE(none.delayRadiosEnabled());
    EXPECT_FALSE(none.timeChecked() || none.capacityChecked());
    EXPECT_EQ(none.percentText(), "0");
    EXPECT_EQ(none.readout(), "1 Second");
    EXPECT_EQ(none.action(), "");
}

TEST(OutletAction, ChoosingAnActionChecksTheTimeDelay)
{
    S state("", 0, "");
    // Choosing an action while no delay radio is checked checks the time radio. kind() then turns
    // to S and action() gives the sign of the choice.
    state.chooseAction(S::TurnOff);
    EXPECT_EQ(state.sign(), "<");
    EXPECT_TRUE(state.timeChecked());
    EXPECT_EQ(state.kind(), "S");
    EXPECT_EQ(state.action(), "-");
    // Back at NoAction the time controls are disabled again, and the sign returns to the > that
    // TurnOn shows.
    state.chooseAction(S::NoAction);
    EXPECT_FALSE(state.timeControlsEnabled());
    EXPECT_EQ(state.sign(), ">");
}

struct ClampCase {
    S::Choice choice;
    const char* typed;
    int stored;
};

// Each case starts from 50% under the given action and then types a text. TurnOn keeps 0..99 and
// TurnOff keeps 1..100. Unreadable text falls to TurnOff's lowest value, 1.
TEST(OutletAction, PercentagesClampByTheAction)
{
    for (const ClampCase c : {ClampCase{S::TurnOn, "100", 99}, ClampCase{S::TurnOn, "0", 0},
                              ClampCase{S::TurnOff, "0", 1}, ClampCase{S::TurnOff, "100", 100},
                              ClampCase{S::TurnOff, "abc", 1}}) {
        S state(c.choice == S::TurnOn ? "+" : "-", 50, "%");
        state.percentEdited(QString::fromLatin1(c.typed));
        EXPECT_EQ(state.delay(), c.stored) << c.typed;
    }
    S state("+", 100, "%");
    EXPECT_EQ(state.delay(), 100) << "as given until the operator changes something";
    // Choosing the same action again re-clamps the stored 100 to TurnOn's top of 99. Switching to
    // TurnOff and stepping up 5 from 99 stops at 100.
    state.chooseAction(S::TurnOn);
    EXPECT_EQ(state.percentText(), "99");
    state.chooseAction(S::TurnOff);
    state.stepPercent(5);
    EXPECT_EQ(state.percentText(), "100");
    state.stepPercent(-101);
    EXPECT_EQ(state.percentText(), "0");
}

TEST(OutletAction, CapacityRadioFillsAnEmptyEdit)
{
    // The time delay of 30 seconds has to survive a round trip through the capacity radio.
    S state("+", 30, "S");
    state.percentEdited("");
    // Choosing capacity with an empty edit writes 0 into it, sets kind to % and disables the time
    // controls.
    state.chooseCapacityDelay();
    EXPECT_EQ(state.percentText(), "0");
    EXPECT_EQ(state.kind(), "%");
    EXPECT_FALSE(state.timeControlsEnabled());
    // Back on time, the delay is read from the kept scale position again, not from the percent
    // edit.
    state.chooseTimeDelay();
    EXPECT_EQ(state.delay(), 30);
}

TEST(OutletAction, DelaySpinWalksTheScale)
{
    // 15 seconds is position 1, so three steps reach position 4, one minute.
    S state("+", 15, "S");
    state.stepDelay(3);
    EXPECT_EQ(state.readout(), "1 Minute");
    EXPECT_EQ(state.delay(), 60);
    // Ten steps down from position 4 stop at the bottom, which the editor shows and stores as 1
    // second.
    state.stepDelay(-10);
    EXPECT_EQ(state.readout(), "1 Second");
    EXPECT_EQ(state.delay(), 1);
    // A step of 1000 stops at the top position, 750, which is twelve hours or 43200 seconds.
    state.stepDelay(1000);
    EXPECT_EQ(state.position(), 750);
    EXPECT_EQ(state.delay(), 43200);
    EXPECT_EQ(state.readout(), "12 Hours");
}

} // namespace
