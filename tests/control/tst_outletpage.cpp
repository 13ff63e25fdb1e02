// The Attached Devices page against the engine stand-in.
#include "control/controllink.h"
#include "control/outletpage.h"
#include "enginelink/engineconnection.h"
#include "enginelink/upsdatamodel.h"
#include "listctrl/listctrlext.h"
#include "shell/consolesettings.h"
#include "shell/gwmessagebox.h"
#include "shell/sessionstate.h"
#include "tests/console/docimages.h"
#include "tests/support/controlsession.h"
#include "tests/support/standinprocess.h"
#include "tests/support/waitfor.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using gwtest::waitFor;
using OutletControl::Button;

namespace {

// Each test runs its own engine process in the session's directory and connects the control link
// to it. The page is built only after the outlet configuration and states have arrived.
class OutletPage : public ::testing::Test, public gwtest::ControlSession {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gwserver.start());
        ASSERT_TRUE(connectTo(gwserver.port()));
        // Waiting for eight outlets with the first one on keeps the page from being built from a
        // configuration or state list that is still in flight.
        ASSERT_TRUE(waitFor([&] {
            return control->outlets().outlets.size() == 8 &&
                   control->outlets().outlets[0].state == 1;
        }));
        page = std::make_unique<COutletPage>(*control);
        // The page is sized and shown so that its list has laid-out cells for click() to hit.
        page->resize(640, 300);
        page->show();
    }
    // The page is destroyed here, while the connection and the engine process still exist.
    void TearDown() override { page.reset(); }
    void click(int row)
    {
        CListCtrlExt* list = page->outletList();
        // A real mouse click on column 2 runs the page's own selection rules instead of setting
        // the selection directly.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cellRect(row, 2).center());
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (int row = 0; row < page->outletList()->rowCount(); ++row)
            if (page->outletList()->topLevelItem(row)->isSelected())
                rows << row;
        return rows;
    }
    // The On button's enabled state is taken to stand for the whole button set.
    bool buttonsEnabled() const { return page->button(Button::On)->isEnabled(); }
    // Indexes the configuration's outlets, not list rows. Row 0 is the UPS output, so in these
    // tests row 3 shows outlets[2] and row 5 shows outlets[4].
    int stateOf(int outlet) const { return control->outlets().outlets[outlet].state; }

    // The engine runs from GWSERVER_PATH in dir, the session directory that comes from
    // ControlSession.
    gwtest::StandInProcess gwserver{GWSERVER_PATH, dir.path()};
    std::unique_ptr<COutletPage> page;
};

TEST_F(OutletPage, ListsTheShownOutlets)
{
    CListCtrlExt* list = page->outletList();
    ASSERT_EQ(list->rowCount(), 8) << "the output and seven shown outlets";
    EXPECT_EQ(list->itemText(0, 2), "UPS Output");
    EXPECT_EQ(list->itemText(0, 3), "Yes");
    EXPECT_EQ(list->itemText(3, 1), "3");
    EXPECT_EQ(list->itemText(3, 3), "Group 2");
    EXPECT_EQ(list->itemText(5, 3), "Yes") << "a group of its own";
    EXPECT_EQ(list->itemText(7, 3), "No");
    EXPECT_EQ(list->itemText(6, 4), "No") << "not battery protected";
    // Every label in the picture frame is checked, so the single hidden cell has to account for
    // exactly two hidden labels.
    const auto labels = page->pictureFrame()->findChildren<QLabel*>();
    int hidden = 0;
    for (const QLabel* label : labels)
        hidden += label->isHidden() ? 1 : 0;
    EXPECT_EQ(hidden, 2) << "the hidden outlet's cell";
}

TEST_F(OutletPage, SelectionFollowsTheRules)
{
    // Row 3 shows a Group 2 outlet, so its partner in row 4 is selected with it.
    click(3);
    EXPECT_EQ(selectedRows(), QList<int>({3, 4}));
    EXPECT_TRUE(buttonsEnabled());
    // Row 7 reads No in the controllable column. Clicking it leaves nothing selected and disables
    // the buttons.
    click(7);
    EXPECT_TRUE(selectedRows().isEmpty()) << "an outlet that cannot be switched";
    EXPECT_FALSE(buttonsEnabled());
    // Row 0, the UPS output, is selected alone.
    click(0);
    EXPECT_EQ(selectedRows(), QList<int>{0});
    EXPECT_TRUE(buttonsEnabled());
}

TEST_F(OutletPage, ButtonsNeedALogIn)
{
    click(3);
    // Without a log-in, Off stops at the log-in message. Script::shown() lists the boxes the page
    // raised.
    page->press(Button::Off);
    ASSERT_EQ(GwMessageBox::Script::shown().size(), 1);
    EXPECT_EQ(GwMessageBox::Script::shown()[0].text,
              "You must first log in before performing this action.");
}

TEST_F(OutletPage, AGroupSwitchesOffAndOn)
{
    ASSERT_TRUE(logIn());
    click(3);
    saveDocImage(page.get(), "outlet-page.png");
    // answerWith queues the reply to the page's next question, so this Off is confirmed with Yes.
    GwMessageBox::Script::answerWith({GwMessageBox::IdYes});
    page->press(Button::Off);
    ASSERT_TRUE(waitFor([&] { return stateOf(2) == 0 && stateOf(3) == 0; }));
    // outlets[0] is shown in row 1, outside the group, and stays on.
    EXPECT_EQ(stateOf(0), 1);
    // With two rows highlighted, the question speaks of all highlighted outlets and names the
    // system.
    EXPECT_EQ(GwMessageBox::Script::shown()[0].text,
              "This will turn off all highlighted outlets of " + session().currentSystemName() +
                  ".  Do you wish to continue?");
    EXPECT_TRUE(GwMessageBox::Script::shown()[0].flags & GwMessageBox::DefaultButton2)
        << "No is the default";
    // On for a group also asks, so another Yes is queued.
    GwMessageBox::Script::answerWith({GwMessageBox::IdYes});
    page->press(Button::On);
    EXPECT_TRUE(waitFor([&] { return stateOf(2) == 1 && stateOf(3) == 1; }));
}

// One click on Off can cut a server's power: the page asks first, naming the outlet and
// the system with No as the default, and sends nothing on No. The list's images follow
// the engine's states after each change.
TEST_F(OutletPage, OffAsksFirstAndTheRowImageFollows)
{
    ASSERT_TRUE(logIn());
    click(5); // outlet 5, "Monitor", a group of its own
    // The first answer is No, to show that nothing reaches the engine.
    GwMessageBox::Script::answerWith({GwMessageBox::IdNo});
    page->press(Button::Off);
    ASSERT_EQ(GwMessageBox::Script::shown().size(), 1);
    const GwMessageBox::Shown asked = GwMessageBox::Script::shown()[0];
    EXPECT_EQ(asked.text, "This will turn off outlet 5 (Monitor) of " +
                              session().currentSystemName() + ".  Do you wish to continue?");
    EXPECT_TRUE(asked.flags & GwMessageBox::DefaultButton2) << "No is the default";
    EXPECT_EQ(stateOf(4), 1) << "No sends nothing";

    GwMessageBox::Script::answerWith({GwMessageBox::IdYes});
    page->press(Button::Off);
    ASSERT_TRUE(waitFor([&] { return stateOf(4) == 0; }));
    // Image 2 is what outletStateImage gives for state 0. The list changes it only once the
    // engine's new state is back.
    EXPECT_TRUE(waitFor([&] { return page->outletList()->contents().rows[5].image == 2; }))
        << "the off image";
    // Clearing the record means the next check sees only what the On press raised.
    GwMessageBox::Script::clearShown();
    page->press(Button::On);
    EXPECT_TRUE(GwMessageBox::Script::shown().isEmpty()) << "On needs no question";
    // Image 0 is what outletStateImage gives for state 1.
    EXPECT_TRUE(waitFor([&] { return page->outletList()->contents().rows[5].image == 0; }))
        << "the on image";
}

} // namespace
