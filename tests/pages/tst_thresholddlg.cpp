/*
 * Checks that the threshold dialog shows and edits the zones of the variable on its meter slot.
 * The fixture loads two variable definitions into the model and puts variable 1 on slot 2. Each
 * dialog takes message 221 replies through the dispatcher. One set of cases checks each reply's
 * layout radio, boundary edits, number of visible edits and preview value. Other tests check
 * replies for another variable, the dialog's release of the dispatcher when it closes, OK's
 * refusal of boundaries that are equal as whole numbers, and read-only mode without login.
 */
#include "enginelink/messagedispatcher.h"
#include "enginelink/upsdatamodel.h"
#include "pages/controlhost.h"
#include "pages/thresholddlg.h"
#include "shell/dialogcontrols.h"

#include "tests/console/docimages.h"
#include "tests/support/qtprinters.h"
#include "tests/support/shownboxes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using MeterPageIds::Target;

class ThresholdDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any dialog is built, so class lookups during the test read the registry file
        // under the source tree's ini directory.
        qputenv("GW_CLASS_REGISTRY", QByteArray(GW_ROOT_DIR) + "/ini/classreg.ini");
        // Each test starts with no scripted answers and no recorded boxes, so shownBoxTexts holds
        // only what that test caused.
        GwMessageBox::Script::answerWith({});
        GwMessageBox::Script::clearShown();
        model.applyDefinitions("0,Input Voltage,Input,1,111,1,V,230,0,"
                               "1,Output Load,Output,0,111,0,%,40,0",
                               2);
        // Slot 2 shows variable 1, which is why every reply below starts with 1 and a reply for
        // variable 0 is refused.
        model.meters[2].variable = 1;
    }
    void TearDown() override { GwMessageBox::Script::stop(); }
    UpsDataModel model;
    MessageDispatcher dispatcher;
};

struct LayoutCase {
    const char* name;
    const char* reply;
    int layout;
    std::array<int, 4> edits; // shown edits, lowest boundary first
    const char* picture;
};

class ReplyLayouts : public ThresholdDialog, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ReplyLayouts, ReplyShowsItsLayoutEditsAndPreview)
{
    CThresholdDlg dialog(model, {Target::Slot, 2}, true, &dispatcher);
    // Reply fields are the variable, the zone count, then zone codes and boundaries in turn;
    // boundaries run 10, 20, 30, 40 in every case, which the loop below matches by position.
    dispatcher.dispatch(221, GetParam().reply);
    EXPECT_EQ(dialog.zones().layout, GetParam().layout);
    EXPECT_TRUE(controlById<QRadioButton>(&dialog, CThresholdDlg::kLayoutButtons[GetParam().layout])
                    ->isChecked());
    const QStringList bounds{"10", "20", "30", "40"};
    for (int b = 0; b < 4; ++b) {
        const int id = GetParam().edits[size_t(b)];
        // A zero id marks a boundary the layout does not show.
        if (id) {
            EXPECT_EQ(controlById<QLineEdit>(&dialog, id)->text(), bounds[b]) << id;
        }
    }
    int shown = 0;
    // All six boundary edits are counted, so a layout that leaves an unused edit visible fails the
    // count.
    for (const int id : {1145, 1147, 1148, 1150, 1149, 1151})
        shown += controlById<QLineEdit>(&dialog, id)->isVisibleTo(&dialog) ? 1 : 0;
    EXPECT_EQ(shown, ThresholdZones::boundaryCount(GetParam().layout));
    com::Variant end;
    ASSERT_TRUE(dialog.preview()->Dispatch());
    dialog.preview()->Dispatch()->Invoke(131, com::InvokeKind::PropertyGet, {}, &end, nullptr);
    // The expected value equals the reply's zone count: 1, 3, 3 and 5 for the four cases.
    EXPECT_EQ(end.r8(), GetParam().layout == 3 ? 5 : GetParam().layout == 0 ? 1 : 3);
    saveDocImage(&dialog, GetParam().picture);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyLayouts,
    ::testing::Values(
        LayoutCase{"NormalOnly", "1,1,3", 0, {}, "threshold-layout-0.png"},
        LayoutCase{"Upward", "1,3,3,10,2,20,1", 1, {1149, 1147, 0, 0}, "threshold-layout-1.png"},
        LayoutCase{"Downward", "1,3,1,10,2,20,3", 2, {1149, 1147, 0, 0}, "threshold-layout-2.png"},
        LayoutCase{"FiveZones",
                   "1,5,1,10,2,20,3,30,2,40,1",
                   3,
                   {1151, 1150, 1148, 1145},
                   "threshold-layout-3.png"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(ThresholdDialog, OtherVariablesRepliesAreIgnoredAndNoneAfterClosing)
{
    {
        CThresholdDlg dialog(model, {Target::Slot, 2}, true, &dispatcher);
        // A reply for variable 0 belongs to another dialog, so it returns false and the layout
        // stays at normal only.
        EXPECT_FALSE(dialog.ApplyThresholds("0,3,3,10,2,20,1"));
        EXPECT_EQ(dialog.zones().layout, 0);
    }
    // Continue means no handler took message 221, so the destroyed dialog no longer listens.
    EXPECT_EQ(dispatcher.dispatch(221, "1,1,3"), MessageDispatcher::Continue)
        << "the closed dialog takes nothing";
}

TEST_F(ThresholdDialog, OkRefusesFractionsOfTheSameWholeNumber)
{
    CThresholdDlg dialog(model, {Target::Slot, 2}, true, &dispatcher);
    dialog.ApplyThresholds("1,3,3,10,2,20,1");
    // 10.5 and 10.9 are the same whole number, so zone 2 is not above zone 1 and OK shows one
    // refusal box.
    controlById<QLineEdit>(&dialog, 1149)->setText("10.5");
    controlById<QLineEdit>(&dialog, 1147)->setText("10.9");
    controlById<QPushButton>(&dialog, 1)->click();
    EXPECT_EQ(gwtest::shownBoxTexts(),
              QStringList{"The value for zone 2 must be greater than the value for zone 1"});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    controlById<QLineEdit>(&dialog, 1147)->setText("11");
    controlById<QPushButton>(&dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The accepted message keeps the typed text 10.5, so only the comparison uses whole numbers;
    // the two unused boundaries go out empty with zone code 0.
    EXPECT_EQ(dialog.zones().message(1), "221,1,3,3,10.5,2,11,1,,0,,0");
}

TEST_F(ThresholdDialog, NotLoggedInOnlyShows)
{
    CThresholdDlg dialog(model, {Target::Row, 0}, false, &dispatcher);
    EXPECT_EQ(dialog.variable(), -1) << "the row shows nothing";
    // Without login, OK (id 1), the layout radios and the edits are disabled, while button 2 stays
    // usable.
    EXPECT_FALSE(controlById<QPushButton>(&dialog, 1)->isEnabled());
    EXPECT_TRUE(controlById<QPushButton>(&dialog, 2)->isEnabled());
    EXPECT_FALSE(controlById<QRadioButton>(&dialog, 1179)->isEnabled());
    EXPECT_FALSE(controlById<QLineEdit>(&dialog, 1149)->isEnabled());
}

} // namespace
