/*
 * Drives the min/max dialog for meter 1 of a UpsDataModel through its line edits and buttons, and
 * checks which ranges Ok keeps and which it refuses. SetUp scripts the message box to answer with
 * nothing and clears the record of shown boxes, so a refused case can be matched against exactly
 * one box text. TearDown stops that script. A RangeCase table gives each typed pair and its
 * expected outcome, and a separate test checks the Default button and how a meter with equal
 * bounds opens.
 */
#include "enginelink/upsdatamodel.h"
#include "pages/minmaxdlg.h"
#include "shell/dialogcontrols.h"

#include "tests/support/qtprinters.h"
#include "tests/support/shownboxes.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// One row of the range table: name becomes the test's suffix, minimum and maximum are typed as
// text, and accepted says whether Ok should close the dialog as Accepted.
struct RangeCase {
    const char* name;
    const char* minimum;
    const char* maximum;
    bool accepted;
    const char* message; // the box shown when refused
};

class MinMax : public ::testing::TestWithParam<RangeCase> {
protected:
    void SetUp() override
    {
        GwMessageBox::Script::answerWith({});
        GwMessageBox::Script::clearShown();
        // Gives meter 1 a minimum of 10, which the dialog shows on opening and which the refused
        // cases expect to stay unchanged.
        model.meters[1] = {4, true, true, 10, 90, {}};
    }
    void TearDown() override { GwMessageBox::Script::stop(); }
    UpsDataModel model;
};

TEST_P(MinMax, OkKeepsOnlyARisingRangeOfSixteenBitNumbers)
{
    CMinMaxDlg dialog(model, 1);
    EXPECT_EQ(controlById<QLineEdit>(&dialog, CMinMaxDlg::kMinimumId)->text(), "10");
    controlById<QLineEdit>(&dialog, CMinMaxDlg::kMinimumId)->setText(GetParam().minimum);
    controlById<QLineEdit>(&dialog, CMinMaxDlg::kMaximumId)->setText(GetParam().maximum);
    // result() is read right after the click, so the checks and the closing must all happen within
    // the click.
    controlById<QPushButton>(&dialog, CMinMaxDlg::kOkId)->click();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, GetParam().accepted);
    if (GetParam().accepted) {
        // When accepted, the typed text converted with toInt (for example "-40" to -40) must be
        // what the meter now holds, and no box was shown.
        EXPECT_EQ(model.meters[1].minimum, QString(GetParam().minimum).toInt());
        EXPECT_EQ(model.meters[1].maximum, QString(GetParam().maximum).toInt());
        EXPECT_TRUE(gwtest::shownBoxTexts().isEmpty());
    } else {
        // When refused, the meter keeps its SetUp minimum of 10 and exactly one box with the
        // case's message was shown.
        EXPECT_EQ(model.meters[1].minimum, 10) << "nothing kept";
        EXPECT_EQ(gwtest::shownBoxTexts(), QStringList{GetParam().message});
    }
}

const char* kNotRising = "The maximum value must be greater than the minimum value";
// The out-of-range text also covers an empty field, as the Empty case expects.
const char* kOutOfRange = "Please enter an integer between -32768 and 32767.";

// Widest accepts both ends of the signed 16-bit range, while 40000 in TooHigh is above 32767.
// Equal and Falling show that the maximum must be strictly greater than the minimum.
INSTANTIATE_TEST_SUITE_P(Ranges, MinMax,
                         ::testing::Values(RangeCase{"Rising", "-40", "60", true, ""},
                                           RangeCase{"Widest", "-32768", "32767", true, ""},
                                           RangeCase{"Equal", "50", "50", false, kNotRising},
                                           RangeCase{"Falling", "60", "50", false, kNotRising},
                                           RangeCase{"Empty", "", "50", false, kOutOfRange},
                                           RangeCase{"TooHigh", "0", "40000", false, kOutOfRange}),
                         [](const ::testing::TestParamInfo<RangeCase>& info) {
                             // The case name becomes the test name suffix, so every name must be
                             // unique and a valid identifier.
                             return std::string(info.param.name);
                         });

TEST_F(MinMax, DefaultForgetsTheRangeAndEqualBoundsOpenAsZeroToHundred)
{
    // With the maximum made equal to the minimum of 10, the dialog opens with 0 and 100 instead of
    // the stored bounds.
    model.meters[1].maximum = 10;
    CMinMaxDlg dialog(model, 1);
    EXPECT_EQ(controlById<QLineEdit>(&dialog, CMinMaxDlg::kMinimumId)->text(), "0");
    EXPECT_EQ(controlById<QLineEdit>(&dialog, CMinMaxDlg::kMaximumId)->text(), "100");
    // Default closes the dialog as Accepted and clears both received flags of the meter.
    controlById<QPushButton>(&dialog, CMinMaxDlg::kDefaultId)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(model.meters[1].minimumReceived || model.meters[1].maximumReceived);
}

} // namespace
