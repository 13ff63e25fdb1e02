/*
 * Tests CConsoleMenu, the menu bar built into a dialog. build takes an engine level and
 * MenuStateFacts and makes the pop-ups and their actions; each action is found by its MenuCommand
 * value and reports that value through commandTriggered. updateStates and setItemEnabled change
 * enabled states afterwards. setCheckedTab marks the item of the shown tab and the mark survives
 * rebuilds, and a rebuild picks up the current language. The fixture gives every test a fresh
 * dialog with the menu as its child.
 */
#include "console/consolemenu.h"
#include "tests/console/testlanguage.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace MenuCommand;

// The facts every test starts from; StatesFollowModeAndLogIn clears socketMode and later
// loginEnabled to see the items change.
MenuStateFacts socketFacts()
{
    return {true, true, false, 0, 0x3FF};
}

class ConsoleMenuTest : public ::testing::Test {
protected:
    // The menu gets the dialog as its parent, so each test's menu lives inside that test's own
    // window.
    ConsoleMenuTest() : menu(new CConsoleMenu(&window)) {}

    QStringList titles() const
    {
        QStringList list;
        for (QMenu* popup : menu->popups())
            list << popup->title();
        return list;
    }

    QDialog window;
    CConsoleMenu* menu;
};

TEST_F(ConsoleMenuTest, EngineLevelDecidesTheDeviceAndContactItems)
{
    menu->build(2, socketFacts());
    EXPECT_EQ(titles(), QStringList({"&File", "&Display", "&System", "&View", "&Control", "&Events",
                                     "&Help"}));
    EXPECT_NE(menu->action(kAttachedDevices), nullptr);
    EXPECT_NE(menu->action(kContacts), nullptr);
    // Level -1 drops the attached-devices and contacts items but keeps the alarms item.
    menu->build(-1, socketFacts());
    EXPECT_EQ(menu->action(kAttachedDevices), nullptr);
    EXPECT_EQ(menu->action(kContacts), nullptr);
    EXPECT_NE(menu->action(kAlarms), nullptr);
    // Still seven bar entries after the second build shows the first build's pop-ups were
    // replaced, not added to.
    EXPECT_EQ(menu->menuBar()->actions().size(), 7) << "the old pop-ups are gone";
}

TEST_F(ConsoleMenuTest, ItemsSendTheirCommands)
{
    menu->build(2, socketFacts());
    QSignalSpy spy(menu, &CConsoleMenu::commandTriggered);
    menu->action(kExecuteCommand)->trigger();
    menu->action(kDataLog)->trigger();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].toInt(), kExecuteCommand);
    EXPECT_EQ(spy[1][0].toInt(), kDataLog);
}

TEST_F(ConsoleMenuTest, StatesFollowModeAndLogIn)
{
    MenuStateFacts facts = socketFacts();
    facts.socketMode = false;
    menu->build(2, facts);
    // Without socket mode, selecting a system, the network alert log and shutting down clients are
    // disabled, while Log In is enabled and Log Out is not.
    EXPECT_FALSE(menu->action(kSelectSystem)->isEnabled());
    EXPECT_FALSE(menu->action(kNetworkAlertLog)->isEnabled());
    EXPECT_FALSE(menu->action(kShutdownClients)->isEnabled());
    EXPECT_TRUE(menu->action(kLogIn)->isEnabled());
    EXPECT_FALSE(menu->action(kLogOut)->isEnabled());
    EXPECT_TRUE(menu->action(kExecuteCommand)->isEnabled());

    // A log-in reply sets the two items directly.
    menu->setItemEnabled(kLogIn, false);
    menu->setItemEnabled(kLogOut, true);
    EXPECT_FALSE(menu->action(kLogIn)->isEnabled());
    EXPECT_TRUE(menu->action(kLogOut)->isEnabled());

    facts.loginEnabled = false;
    // With log-in turned off, updateStates disables both items, overriding what setItemEnabled set
    // before.
    menu->updateStates(facts);
    EXPECT_FALSE(menu->action(kLogIn)->isEnabled());
    EXPECT_FALSE(menu->action(kLogOut)->isEnabled());
}

TEST_F(ConsoleMenuTest, CheckMarkFollowsTheTabAcrossRebuilds)
{
    menu->build(2, socketFacts());
    // Tab 3 is the tab whose item is kAlarms.
    menu->setCheckedTab(3);
    EXPECT_TRUE(menu->action(kAlarms)->isChecked());
    EXPECT_FALSE(menu->action(kSummary)->isChecked());
    menu->build(2, socketFacts());
    EXPECT_TRUE(menu->action(kAlarms)->isChecked());
    // Choosing the shown tab again does not take its mark away.
    menu->action(kAlarms)->trigger();
    EXPECT_TRUE(menu->action(kAlarms)->isChecked());
    // Choosing another one does not move the mark until the tab is shown.
    menu->action(kSummary)->trigger();
    EXPECT_FALSE(menu->action(kSummary)->isChecked());
    // -1 clears the mark. kDisplayOptions is not a tab item and is never checkable.
    menu->setCheckedTab(-1);
    EXPECT_FALSE(menu->action(kAlarms)->isChecked());
    EXPECT_FALSE(menu->action(kDisplayOptions)->isCheckable());
}

TEST_F(ConsoleMenuTest, RebuildShowsTheNewLanguage)
{
    menu->build(2, socketFacts());
    {
        ScopedLanguage german("[&File]\n&Datei\n[E&xit]\n&Beenden\n[&Setup]\n&Einrichtung\n"
                              "[&Email...]\n&E-Mail...\n");
        ASSERT_TRUE(german.loaded());
        menu->build(2, socketFacts());
        EXPECT_EQ(menu->popups()[0]->title(), "&Datei");
        EXPECT_EQ(menu->action(kExit)->text(), "&Beenden");
        EXPECT_EQ(menu->action(kEmail)->text(), "&E-Mail...");
        EXPECT_EQ(menu->action(kEmail)->parent()->property("title").toString(), "&Einrichtung");
        EXPECT_EQ(menu->action(kLogIn)->text(), "Log &In...") << "untranslated stays English";
    }
    // After the ScopedLanguage has ended, English is current again and a rebuild shows it.
    menu->build(2, socketFacts());
    EXPECT_EQ(menu->popups()[0]->title(), "&File");
}

TEST_F(ConsoleMenuTest, HelpKeyAsksForHelp)
{
    menu->build(2, socketFacts());
    window.show();
    window.activateWindow();
    // The window has to be active for the key click to reach its shortcuts; F1 must then give
    // exactly one kHelpKey.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy spy(menu, &CConsoleMenu::commandTriggered);
    QTest::keyClick(&window, Qt::Key_F1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), kHelpKey);
}

} // namespace
