// The outlet action editor's controls follow its state.
#include "control/outletactiondlg.h"

#include "shell/dialogcontrols.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// Shortens the lookup of a dialog child by its numeric control id, cast to T.
template <typename T> T* control(QWidget* dialog, int id)
{
    return controlById<T>(dialog, id);
}

TEST(OutletActionDlg, ControlsFollowTheChoices)
{
    // An empty action and kind open with no action chosen. Radio 1291 is checked, radio 1294 is
    // disabled and the readout shows 1 Second.
    COutletActionDlg dialog("Outlet 3 - Router", "", 0, "");
    EXPECT_EQ(control<QLabel>(&dialog, 1290)->text(), "Outlet 3 - Router");
    EXPECT_TRUE(control<QRadioButton>(&dialog, 1291)->isChecked());
    EXPECT_FALSE(control<QRadioButton>(&dialog, 1294)->isEnabled());
    EXPECT_EQ(control<QLabel>(&dialog, 1198)->text(), "1 Second");

    // Clicking radio 1293 picks turn off, as the < sign shows. It also checks radio 1294, which
    // enables the scroll bar and disables the percent edit.
    control<QRadioButton>(&dialog, 1293)->click();
    EXPECT_EQ(control<QLabel>(&dialog, 1296)->text(), "<");
    EXPECT_TRUE(control<QRadioButton>(&dialog, 1294)->isChecked());
    EXPECT_TRUE(control<QScrollBar>(&dialog, 1297)->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(&dialog, 1145)->isEnabled());

    // A single-step-sub action on the bar raises the scale position by one, from the bottom to 15
    // seconds.
    control<QScrollBar>(&dialog, 1297)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(control<QLabel>(&dialog, 1198)->text(), "15 Seconds") << "up one position";

    control<QRadioButton>(&dialog, 1295)->click();
    EXPECT_FALSE(control<QScrollBar>(&dialog, 1297)->isEnabled());
    EXPECT_EQ(control<QLineEdit>(&dialog, 1145)->text(), "1") << "turning off clamps to 1..100";
    // state() exposes the dialog's OutletActionState, so the result can be read without going
    // through the controls.
    EXPECT_EQ(dialog.state().action(), "-");
    EXPECT_EQ(dialog.state().kind(), "%");
    EXPECT_EQ(dialog.state().delay(), 1);
}

} // namespace
