// The Event Manager, its pages and the Event Summary against a scripted engine and the
// engine stand-in.
#include "actions/actionlink.h"
#include "actions/actionpages.h"
#include "actions/eventmanagerdlg.h"
#include "actions/eventsummarydlg.h"
#include "actions/outletactionpage.h"
#include "control/delayscale.h"
#include "listctrl/listctrlext.h"
#include "tests/console/docimages.h"
#include "tests/support/controlsession.h"
#include "tests/support/listfit.h"
#include "tests/support/notificationsinks.h"
#include "tests/support/scriptedengine.h"
#include "tests/support/standinprocess.h"
#include "tests/support/waitfor.h"
#include "wire/flagstring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using gwtest::waitFor;
using namespace ActionKind;

namespace {

// Writes a kind mask in the wire's flag-string form through FlagString::write; every expected
// message below is built with it and not spelled out by hand.
QByteArray flags(quint32 bits)
{
    return QByteArray::fromStdString(FlagString::write(bits));
}

// This is the flag string of all ten kinds; replies use it both as the global mask and as the set
// of available kinds.
const QByteArray kAll = flags(0x3FF);
// The engine's answer to 1001 that makes every kind available.
const QByteArray kEveryKind = "1000," + kAll + ',' + kAll;

// This is the answer to "400": eight events, numbered 0 to 7 and named "Event n" and "Cleared n",
// each carrying flags(flagsOfEach). It is why the tests wait for events().count() == 8.
QByteArray eventTable(quint32 flagsOfEach = 0)
{
    QByteArray table = "401";
    for (int e = 0; e < 8; ++e)
        table += ',' + QByteArray::number(e) + ",Event " + QByteArray::number(e) + ",Cleared " +
                 QByteArray::number(e) + ",1,1,3,0," + flags(flagsOfEach) + ",0";
    return table;
}

class ActionSession : public ::testing::Test, public gwtest::ControlSession {
protected:
    // Every test starts logged in and not monitor-only. The take lowers any ShutdownCheckMark an
    // earlier test in the same process left raised, since the mark is reached through static
    // calls.
    void SetUp() override
    {
        session().loggedIn = 1;
        session().monitorOnly = 0;
        ShutdownCheckMark::take();
        actions = std::make_unique<ActionLink>(*link, control->outlets());
    }
    // The link is released here, before the fixture's members and bases are destroyed.
    void TearDown() override { actions.reset(); }
    // Registers with the scripted engine, which answers the requests in replies.
    void scriptedEngine()
    {
        // Any message starting with "100," is answered with registration, "400" with the event
        // table, and any exact text found in replies with its value. Anything else gets no answer,
        // so a test fills replies before calling this.
        engine.onMessage = [this](const QByteArray& m) {
            if (m.startsWith("100,"))
                engine.send(registration);
            else if (m == "400")
                engine.send(eventTable());
            else if (replies.contains(m))
                engine.send(replies.value(m));
        };
        ASSERT_TRUE(connectTo(engine.serverPort()));
        // The event table arrives only as the answer to "400", so a test continues only once the
        // link holds all eight events.
        ASSERT_TRUE(waitFor([this] { return actions->events().count() == 8; }));
    }
    std::unique_ptr<CEventManagerDlg> openManager(int event, quint32 kind)
    {
        // The tab is looked up under the session's current available kinds, so a test that changes
        // them first opens the tab that matches.
        const ActionTabs tabs(session().availableActionKinds);
        return std::make_unique<CEventManagerDlg>(*actions, event, tabs.tabOf(kind), nullptr);
    }
    // Connects to a started engine stand-in, logs in and waits for its events and kinds.
    bool joinStandIn(const gwtest::StandInProcess& gwserver)
    {
        // Both Snmp and Email must be available, not just one of them, before the engine's kinds
        // count as arrived.
        const quint32 kinds = Snmp | Email;
        return connectTo(gwserver.port()) && logIn() && waitFor([this, kinds] {
                   return actions->events().count() == 8 &&
                          (session().availableActionKinds & kinds) == kinds;
               });
    }
    bool loaded(const CEventManagerDlg& d, quint32 kind)
    {
        // page(kind) stays null until the manager has a page for that kind, so it is checked
        // before loaded() is called.
        return waitFor([&] { return d.page(kind) && d.page(kind)->loaded(); });
    }
    QList<QByteArray> sent(const QByteArray& prefix) const
    {
        // Matches keep the order in which the engine received them, so value(0) is the first one
        // sent.
        QList<QByteArray> found;
        for (const QByteArray& m : engine.messages)
            if (m.startsWith(prefix))
                found << m;
        return found;
    }

    gwtest::ScriptedEngine engine;
    // This is the reply to the console's registration. Its last field is 0 here; the monitor-only
    // test sets it to 1 before calling scriptedEngine.
    QByteArray registration = "101,11,0,0,0,0,0";
    // The map is keyed by the exact message text, so "1021,0" and "1021,1" each need their own
    // entry.
    QMap<QByteArray, QByteArray> replies;
    std::unique_ptr<ActionLink> actions;
};

QStringList tabTexts(const CEventManagerDlg& d)
{
    QStringList texts;
    for (int t = 0; t < d.tabWidget()->count(); ++t)
        texts << d.tabWidget()->tabText(t);
    return texts;
}

QStringList headings(const CListCtrlExt* grid)
{
    QStringList texts;
    for (int c = 0; c < grid->columnCount(); ++c)
        texts << grid->headerItem()->text(c);
    return texts;
}

// With every kind of action the Event Manager shows every tab whole: it is as wide as its
// row of tabs needs, with no scroll arrows and no title cut.
TEST_F(ActionSession, EveryTabShowsWhole)
{
    scriptedEngine();
    session().availableActionKinds = 0x3FF;
    auto manager = openManager(0, Broadcast);
    manager->show();
    // The bar's scroll arrows are QToolButton children. None may be visible, and each tab must end
    // inside the bar and be at least as wide as its title's advance.
    QTabBar* bar = manager->tabWidget()->tabBar();
    ASSERT_EQ(bar->count(), ActionTabs(0x3FF).count());
    for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
        EXPECT_FALSE(arrow->isVisibleTo(bar)) << "no scroll arrows";
    for (int t = 0; t < bar->count(); ++t) {
        EXPECT_LE(bar->tabRect(t).right(), bar->width()) << bar->tabText(t).toStdString();
        EXPECT_GE(bar->tabRect(t).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(t)))
            << bar->tabText(t).toStdString();
    }
}

// With every kind of action a column of its own, the Event Summary still shows every
// event's name whole: the dialog grows to the longest name.
TEST_F(ActionSession, EventSummaryShowsEveryEventNameWhole)
{
    scriptedEngine();
    // Two events with long names, in the same field layout eventTable uses; they replace the eight
    // events, as the wait for two shows.
    QByteArray table = "401,0,Communication With UPS Has Been Lost,Communication Restored,1,1,3,0,"
                       "1,0,1,Battery Cabinet Temperature Out Of Range,Back In Range,2,2,4,0,1,0";
    engine.send(table);
    ASSERT_TRUE(waitFor([this] { return actions->events().count() == 2; }));
    session().availableActionKinds = 0x3FF;
    CEventSummaryDlg summary(*actions, nullptr);
    summary.show();
    const CListCtrlExt* grid = summary.grid();
    ASSERT_EQ(grid->rowCount(), 2);
    for (int row = 0; row < grid->rowCount(); ++row)
        EXPECT_TRUE(gwtest::showsWhole(*grid, 0, grid->itemText(row, 0)))
            << grid->itemText(row, 0).toStdString() << " in " << grid->columnWidth(0) << " px";
    EXPECT_LE(grid->geometry().right(), summary.width()) << "the grid stays in its dialog";
}

TEST_F(ActionSession, DefaultAndMonitorOnlyKindsGiveTabsAndColumns)
{
    scriptedEngine();
    auto manager = openManager(0, Broadcast);
    EXPECT_EQ(tabTexts(*manager), QStringList({"Broadcasting", "Shutdown", "Execute Command"}));
    EXPECT_TRUE(manager->page(Broadcast));
    // Opening on Broadcast for event 0 sends "1021,0", the request that other tests answer through
    // the replies map.
    EXPECT_TRUE(waitFor([&] { return engine.messages.contains("1021,0"); }));
    CEventSummaryDlg summary(*actions, nullptr);
    EXPECT_EQ(headings(summary.grid()),
              QStringList({"Event", "Broadcast", "O/S", "UPS", "Remote", "Execute"}));
    EXPECT_EQ(summary.grid()->rowCount(), 8);
    // A kind column is as wide as its heading plus 12 pixels; here that is "Broadcast" in the
    // grid's font.
    EXPECT_EQ(summary.grid()->columnWidth(1),
              QFontMetrics(summary.grid()->font()).horizontalAdvance("Broadcast") + 12);
    // The summary asks the engine once per event, which makes eight "1011," messages.
    EXPECT_TRUE(waitFor([&] { return sent("1011,").size() == 8; }));
    EXPECT_TRUE(engine.messages.contains("1001"));

    session().monitorOnly = 1;
    // 0x2D lacks the UPS bit of the default 0x3D. The Shutdown tab keeps the OS and Remote pages
    // but has no UPS page, and the summary loses its UPS column.
    session().availableActionKinds = 0x2D;
    auto watcher = openManager(0, OsShutdown);
    EXPECT_TRUE(watcher->page(OsShutdown) && watcher->page(RemoteShutdown));
    EXPECT_FALSE(watcher->page(UpsShutdown));
    CEventSummaryDlg narrow(*actions, nullptr);
    EXPECT_EQ(headings(narrow.grid()),
              QStringList({"Event", "Broadcast", "O/S", "Remote", "Execute"}));
    // A click in the Execute column opens the Execute Command tab on that event.
    int openedTab = -1;
    int openedEvent = -1;
    // The runner takes the place of running the Event Manager, so the test can read which tab and
    // event it was opened on.
    narrow.setManagerRunner([&](CEventManagerDlg& d) {
        openedTab = d.currentTab();
        openedEvent = d.selectedEvent();
    });
    // Row 2 is event 2, and column 4 is "Execute" in the narrow headings. Under 0x2D the Execute
    // Command tab has index 2.
    narrow.OnCellClicked(2, 4);
    EXPECT_EQ(openedTab, 2);
    EXPECT_EQ(openedEvent, 2);
    EXPECT_FALSE(narrow.grid()->isChecked(2, 4)) << "cells never toggle";
    // When logged out, the same click runs no manager, so openedTab stays -1.
    session().loggedIn = 0;
    openedTab = -1;
    narrow.OnCellClicked(2, 4);
    EXPECT_EQ(openedTab, -1) << "no Event Manager without log-in";
}

TEST_F(ActionSession, DelaysShowOnTheScaleAndSaveItsSeconds)
{
    // Event 0 has both delays at 0. Event 1 has 100 and -5, which exercise the scale's rounding
    // and the floor at 0.
    replies["1021,0"] = "1020,0," + kAll + ',' + flags(Broadcast) + ",0,0";
    replies["1021,1"] = "1020,1," + kAll + ',' + flags(Broadcast) + ",100,-5";
    scriptedEngine();
    auto manager = openManager(0, Broadcast);
    ASSERT_TRUE(loaded(*manager, Broadcast));
    auto* page = static_cast<CDelayActionPage*>(manager->page(Broadcast));
    // A delay of 0 shows as "0 Seconds" in the first readout and as "None" in the second.
    EXPECT_EQ(page->readout(0)->text(), "0 Seconds");
    EXPECT_EQ(page->readout(1)->text(), "None");
    EXPECT_TRUE(page->EnabledBox()->isChecked());
    EXPECT_TRUE(manager->okButton()->isEnabled());
    // OK is enabled at once, but Apply stays off until something changes.
    EXPECT_FALSE(manager->applyButton()->isEnabled());

    manager->eventBox()->setCurrentIndex(1);
    // 100 seconds land on position 6, "1 Min 30 Sec", and the save below sends them as 90.
    ASSERT_TRUE(waitFor([&] { return page->readout(0)->text() == "1 Min 30 Sec"; }));
    EXPECT_EQ(page->spin(0)->value(), 6);
    EXPECT_EQ(page->readout(1)->text(), "None") << "a delay below 0 counts as 0";
    // The spin keeps to its range: -3 gives 0, and 900 gives 750, the last position, which reads
    // "12 Hours" and saves as 43200.
    page->spin(1)->setValue(-3);
    EXPECT_EQ(page->spin(1)->value(), 0);
    page->spin(1)->setValue(900);
    EXPECT_EQ(page->spin(1)->value(), 750);
    EXPECT_EQ(page->readout(1)->text(), "12 Hours");
    EXPECT_TRUE(manager->applyButton()->isEnabled());
    EXPECT_TRUE(manager->OnApply());
    EXPECT_TRUE(waitFor([&] {
        return engine.messages.contains("1022,1," + kAll + ',' + flags(Broadcast) + ",90,43200");
    }));
    // A successful apply turns Apply off again.
    EXPECT_FALSE(manager->applyButton()->isEnabled());
}

TEST_F(ActionSession, ShutdownTimingWarnsOnceUntilTheNextChange)
{
    // The replies put the OS delay at 120, UPS at 60 and Remote at 0, so the UPS shuts down first
    // and the "will" timing warning comes up.
    const QByteArray on = flags(OsShutdown | UpsShutdown);
    replies["1031,0"] = "1030,0," + kAll + ',' + on + ",120";
    replies["1041,0"] = "1040,0," + kAll + ',' + on + ",60";
    replies["1051,0"] = "1050,0," + kAll + ',' + on + ",0";
    scriptedEngine();
    auto manager = openManager(0, UpsShutdown);
    ASSERT_TRUE(loaded(*manager, OsShutdown) && loaded(*manager, UpsShutdown) &&
                loaded(*manager, RemoteShutdown));
    manager->show();
    saveDocImage(manager.get(), "event-manager.png");
    manager->page(UpsShutdown)->MarkChanged();
    // The scripted No refuses the warning, so OnApply returns false and Apply stays on.
    GwMessageBox::Script::answerWith({GwMessageBox::IdNo});
    EXPECT_FALSE(manager->OnApply());
    EXPECT_EQ(shownTexts(), QStringList({"Warning: The UPS will shut down before the operating "
                                         "system has completed its shutdown\n\nDo you still "
                                         "wish to apply these changes?"}));
    EXPECT_TRUE(manager->applyButton()->isEnabled());
    // The check mark is down after the refusal: the same values save without asking.
    EXPECT_TRUE(manager->OnApply());
    EXPECT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(waitFor([&] { return sent("1032,").size() == 1 && sent("1042,0").size() == 1; }));
    // The UPS save keeps its 60 seconds. An OS save also goes out, although only the UPS page was
    // marked changed.
    EXPECT_EQ(sent("1042,0").value(0), "1042,0," + kAll + ',' + on + ",60");
}

TEST_F(ActionSession, AnswersOfNoKeepOrDiscardAsTheyShould)
{
    // These replies cover event 0's pages and event 2's Execute page. The shutdown delays of 120
    // and 60 make the last scenario's timing check fail.
    replies["1021,0"] = "1020,0," + kAll + ',' + flags(0) + ",0,0";
    replies["1061,0"] = "1060,0," + kAll + ',' + flags(Execute) + ",0,a.sh,b.sh";
    replies["1061,2"] = "1060,2," + kAll + ',' + flags(Execute) + ",0,c.sh,d.sh";
    replies["1031,0"] = "1030,0," + kAll + ',' + flags(OsShutdown | UpsShutdown) + ",120";
    replies["1041,0"] = "1040,0," + kAll + ',' + flags(OsShutdown | UpsShutdown) + ",60";
    replies["1051,0"] = "1050,0," + kAll + ',' + flags(OsShutdown | UpsShutdown) + ",0";
    scriptedEngine();

    // No to switching broadcasting off for all events: the box comes back, nothing is sent.
    auto manager = openManager(0, Broadcast);
    ASSERT_TRUE(loaded(*manager, Broadcast));
    // Disable All for broadcasting asks before applying. No puts the box back, leaves the Enabled
    // box usable and sends no "1022,".
    manager->page(Broadcast)->DisableAllBox()->click();
    EXPECT_TRUE(manager->applyButton()->isEnabled());
    GwMessageBox::Script::answerWith({GwMessageBox::IdNo});
    EXPECT_FALSE(manager->OnApply());
    EXPECT_FALSE(manager->page(Broadcast)->DisableAllBox()->isChecked());
    EXPECT_EQ(shownTexts().value(0).section('\n', 0, 0),
              "Warning: You are about to turn off broadcasting for all events");
    EXPECT_TRUE(manager->page(Broadcast)->EnabledBox()->isEnabled());
    EXPECT_TRUE(sent("1022,").isEmpty());

    // No in the question before another event discards the change.
    manager->OnCancel();
    manager = openManager(0, Execute);
    ASSERT_TRUE(loaded(*manager, Execute));
    auto* execute = static_cast<CDelayActionPage*>(manager->page(Execute));
    execute->edit(0)->setText("other.sh");
    execute->MarkChanged();
    GwMessageBox::Script::clearShown();
    GwMessageBox::Script::answerWith({GwMessageBox::IdNo});
    // Changing the event while a change is unsaved asks whether to apply it. No discards the
    // change, moves to event 2 and loads its "c.sh".
    manager->eventBox()->setCurrentIndex(2);
    EXPECT_EQ(shownTexts(),
              QStringList({"Changes have been made.  Do you wish to apply these changes?"}));
    EXPECT_EQ(manager->selectedEvent(), 2);
    ASSERT_TRUE(waitFor([&] { return execute->edit(0)->text() == "c.sh"; }));
    EXPECT_TRUE(sent("1062,").isEmpty());

    // Yes with a page that fails its checks keeps the old event.
    manager->OnCancel();
    manager = openManager(0, OsShutdown);
    ASSERT_TRUE(loaded(*manager, UpsShutdown));
    manager->page(UpsShutdown)->MarkChanged();
    // Yes goes to the apply question and No to the box of the failed check that follows. The event
    // stays 0, the combo returns to 0, the change stays pending and no save goes out.
    GwMessageBox::Script::answerWith({GwMessageBox::IdYes, GwMessageBox::IdNo});
    manager->eventBox()->setCurrentIndex(3);
    EXPECT_EQ(manager->selectedEvent(), 0);
    EXPECT_EQ(manager->eventBox()->currentIndex(), 0);
    EXPECT_TRUE(manager->applyButton()->isEnabled());
    EXPECT_TRUE(sent("1032,").isEmpty());
}

TEST_F(ActionSession, APageOpensForChangesOnlyWithTheReplyOfItsEvent)
{
    replies["1021,0"] = "1020,0," + kAll + ',' + flags(Broadcast) + ",30,60";
    scriptedEngine();
    auto manager = openManager(0, Broadcast);
    ASSERT_TRUE(loaded(*manager, Broadcast));
    auto* page = static_cast<CDelayActionPage*>(manager->page(Broadcast));
    ASSERT_TRUE(page->spin(0)->isEnabled());

    // Event 1's reply is late; the kinds and the event's flags are refreshed meanwhile,
    // while the page still shows event 0's delays.
    manager->SelectEvent(1);
    engine.send("1000," + kAll + ',' + flags(0x3D));
    engine.send("1010,1," + flags(Broadcast));
    ASSERT_TRUE(waitFor([&] { return actions->events().at(1).actionFlags & Broadcast; }));
    // Until event 1's own reply arrives, the page counts as not loaded and its controls and Apply
    // are off. This keeps the event 0 values on show from being edited or saved as event 1's.
    EXPECT_FALSE(page->loaded());
    EXPECT_FALSE(page->EnabledBox()->isEnabled());
    EXPECT_FALSE(page->spin(0)->isEnabled());
    EXPECT_FALSE(manager->applyButton()->isEnabled());

    // With the reply the page loads, and the spin moves to the scale position of 120 seconds.
    engine.send("1020,1," + kAll + ',' + flags(Broadcast) + ",120,300");
    ASSERT_TRUE(loaded(*manager, Broadcast));
    EXPECT_TRUE(page->spin(0)->isEnabled());
    EXPECT_EQ(page->spin(0)->value(), DelayScale::positionOf(120));
}

TEST_F(ActionSession, TheSummaryFollowsSavesAndFlagsAtOnce)
{
    replies["1021,4"] = "1020,4," + kAll + ',' + flags(0) + ",0,0";
    replies["1021,5"] = "1020,5," + kAll + ',' + flags(Broadcast) + ",0,0";
    scriptedEngine();
    CEventSummaryDlg summary(*actions, nullptr);
    auto manager = openManager(4, Broadcast);
    ASSERT_TRUE(loaded(*manager, Broadcast));
    // Column 1 is Broadcast, and event 4 starts without it.
    EXPECT_FALSE(summary.grid()->isChecked(4, 1));
    manager->page(Broadcast)->EnabledBox()->click();
    EXPECT_TRUE(manager->OnApply());
    // OnApply checks the summary cell at once, without waiting for the engine to answer.
    EXPECT_TRUE(summary.grid()->isChecked(4, 1)) << "before the engine answers";

    manager->SelectEvent(5);
    ASSERT_TRUE(waitFor([&] {
        return manager->page(Broadcast)->loaded() &&
               manager->page(Broadcast)->EnabledBox()->isChecked();
    }));
    // A flags message for event 3 with Execute checks row 3 in column 5, which is Execute under
    // the default kinds; the manager's event 5 page keeps its box.
    engine.send("1010,3," + flags(Execute));
    ASSERT_TRUE(waitFor([&] { return summary.grid()->isChecked(3, 5); }));
    EXPECT_TRUE(manager->page(Broadcast)->EnabledBox()->isChecked()) << "event 5 keeps its box";
    for (int row : {2, 5, 6})
        EXPECT_FALSE(summary.grid()->isChecked(row, 5)) << row;

    // Kinds off for all events grey their columns.
    engine.send("1000," + flags(0x3FF & ~Execute) + ',' + kAll);
    // The first flag string of "1000" is the global mask. Taking Execute out of it shades column 5
    // but keeps its marks, and column 1 stays unshaded.
    ASSERT_TRUE(waitFor([&] { return !(session().globallyEnabledActionKinds & Execute); }));
    EXPECT_TRUE(summary.grid()->isShadedColumn(5));
    EXPECT_FALSE(summary.grid()->isShadedColumn(1));
    EXPECT_TRUE(summary.grid()->isChecked(3, 5)) << "a greyed column keeps its marks";
    summary.show();
    saveDocImage(&summary, "event-summary.png");
}

TEST_F(ActionSession, AnOpenManagerFollowsTheAvailableKinds)
{
    // These are event 3's Execute and shutdown replies; the cases need them whenever the shown tab
    // changes.
    replies["1061,3"] = "1060,3," + kAll + ',' + flags(Execute) + ",0,a.sh,b.sh";
    replies["1031,3"] = "1030,3," + kAll + ',' + flags(OsShutdown) + ",120";
    replies["1041,3"] = "1040,3," + kAll + ',' + flags(OsShutdown) + ",60";
    replies["1051,3"] = "1050,3," + kAll + ',' + flags(OsShutdown) + ",0";
    scriptedEngine();
    auto manager = openManager(3, Execute);
    ASSERT_TRUE(loaded(*manager, Execute));
    const CActionPage* executePage = manager->page(Execute);
    struct Case {
        quint32 available;
        QStringList tabs;
        quint32 shown; // a kind of the page shown afterwards
        bool samePage; // the Execute page stays as it was, without a new request
    };
    // Each case narrows the available kinds. While Execute stays, its page remains and sends no
    // new request. Once Execute goes, the Shutdown tab becomes current and asks again, first for
    // the OS page and then, once the UPS bit is also gone, for the Remote page.
    const Case cases[] = {
        {0x3D | Email, {"Broadcasting", "Shutdown", "Execute Command", "Email"}, Execute, true},
        {0x3C | Email, {"Shutdown", "Execute Command", "Email"}, Execute, true},
        {0x38 | Email, {"Shutdown", "Email"}, OsShutdown, false},
        {0x28 | Email, {"Shutdown", "Email"}, RemoteShutdown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabs.join(", ").toStdString());
        // The message count is taken before each case, so only messages sent after the change are
        // searched.
        const qsizetype asked = engine.messages.size();
        engine.send("1000," + kAll + ',' + flags(c.available));
        ASSERT_TRUE(waitFor([&] { return tabTexts(*manager) == c.tabs; }));
        ASSERT_TRUE(manager->page(c.shown));
        // The current tab follows its kind to its new index, and the selected event stays 3
        // throughout.
        EXPECT_EQ(manager->tabWidget()->currentIndex(), ActionTabs(c.available).tabOf(c.shown));
        EXPECT_EQ(manager->currentTab(), manager->tabWidget()->currentIndex());
        EXPECT_EQ(manager->selectedEvent(), 3);
        EXPECT_EQ(manager->eventBox()->currentIndex(), 3);
        if (c.samePage) {
            EXPECT_EQ(manager->page(Execute), executePage);
            EXPECT_FALSE(engine.messages.mid(asked).contains("1061,3"));
        } else {
            const QByteArray request = QByteArray::number(kindByBit(c.shown)->request) + ",3";
            EXPECT_TRUE(waitFor([&] { return engine.messages.mid(asked).contains(request); }));
            EXPECT_TRUE(loaded(*manager, c.shown));
        }
    }
    // Under 0x28, the last case, the Shutdown tab has no UPS page.
    EXPECT_FALSE(manager->page(UpsShutdown)) << "the shutdown tab lost the UPS page";
}

// The engine takes the Paging tab away while the page's warning is open: the page lives
// until the box has answered and the save has gone out, then the tabs follow.
TEST_F(ActionSession, ATabTakenAwayUnderItsOwnWarningGoesAfterTheBox)
{
    // The answer to "1001" makes all ten kinds available, so Paging has a tab.
    replies["1001"] = "1000," + kAll + ',' + kAll;
    replies["1101,0"] = "1100,0," + kAll + ',' + flags(Paging) + ",0,0,123,456";
    scriptedEngine();
    ASSERT_TRUE(waitFor([] { return session().availableActionKinds == 0x3FF; }));
    auto manager = openManager(0, Paging);
    ASSERT_TRUE(loaded(*manager, Paging));
    const QPointer<CActionPage> paging = manager->page(Paging);
    // Disable All on Paging makes OnApply show a warning box, and the callback below answers it.
    paging->DisableAllBox()->click();
    bool tabsFollowedUnderTheBox = true;
    // This runs while the box is up: the engine takes Paging away and events are served for 50 ms,
    // yet the tabs must still show Paging.
    GwMessageBox::Script::answerBy([&](const GwMessageBox::Shown&) {
        engine.send("1000," + kAll + ',' + flags(0x3FF & ~Paging));
        EXPECT_TRUE(waitFor([] { return !(session().availableActionKinds & Paging); }));
        gwtest::serveBriefly(50);
        tabsFollowedUnderTheBox = !tabTexts(*manager).contains("Paging");
        return int(GwMessageBox::IdYes);
    });
    EXPECT_TRUE(manager->OnApply());
    EXPECT_FALSE(tabsFollowedUnderTheBox);
    EXPECT_EQ(shownTexts().value(0).section('\n', 0, 0),
              "Warning: You are about to turn off paging for all events");
    ASSERT_TRUE(waitFor([&] { return sent("1102,").size() == 1; }));
    // The save's global mask lacks Paging because Disable All cleared it, while the event keeps
    // its own Paging flag and texts.
    EXPECT_EQ(sent("1102,0").value(0),
              "1102,0," + flags(0x3FF & ~Paging) + ',' + flags(Paging) + ",0,0,123,456");
    // Only after the save do the tabs drop Paging; the page is then deleted and the Broadcast page
    // is present.
    ASSERT_TRUE(waitFor([&] { return !tabTexts(*manager).contains("Paging"); }));
    EXPECT_TRUE(waitFor([&] { return paging.isNull(); })) << "the page is deleted in the end";
    EXPECT_TRUE(manager->page(Broadcast)) << "the first tab took the place of the one that went";
}

TEST_F(ActionSession, AnOldEngineIsAskedOnceAndSavesOne517)
{
    // One "515" reply carries the fields of all three shutdown pages.
    replies["516,1"] = "515,1," + flags(OsShutdown) + ",30,kept,15,60,45,a.sh,b.sh,120,300,30";
    scriptedEngine();
    // With engineLevel at -1 the pages make a single "516" request and do not send their own
    // requests.
    session().engineLevel = -1;
    auto manager = openManager(1, OsShutdown);
    ASSERT_TRUE(loaded(*manager, OsShutdown) && loaded(*manager, UpsShutdown) &&
                loaded(*manager, RemoteShutdown));
    EXPECT_EQ(sent("516,").size(), 1) << "one request for the three pages";
    auto* ups = static_cast<CShutdownActionPage*>(manager->page(UpsShutdown));
    EXPECT_EQ(ups->DelayPosition(), DelayScale::positionOf(300));
    // On this engine, Disable All is off.
    EXPECT_FALSE(ups->DisableAllBox()->isEnabled()) << "an old engine keeps its switches";
    ups->EnabledBox()->click();
    ups->spin(0)->setValue(DelayScale::positionOf(600));
    // Yes answers the box that OnApply shows.
    GwMessageBox::Script::answerWith({GwMessageBox::IdYes});
    EXPECT_TRUE(manager->OnApply());
    ASSERT_TRUE(waitFor([&] { return sent("517,").size() == 1; }));
    // A single 517 carries the whole set: the flag string gains UpsShutdown, 300 becomes 600, the
    // other fields are as replied and the text field is empty. No "1032," or "1042," is sent.
    EXPECT_EQ(sent("517,").value(0),
              "517,1," + flags(OsShutdown | UpsShutdown) + ",30,,15,60,45,a.sh,b.sh,120,600,30");
    EXPECT_TRUE(sent("1032,").isEmpty() && sent("1042,").isEmpty());
}

TEST_F(ActionSession, WithoutLogInOrEventsThePagesOnlyShow)
{
    // The session is logged out before the engine registers. The page loads but its controls stay
    // off, and even a marked change leaves Apply and OK off.
    session().loggedIn = 0;
    replies["1061,0"] = "1060,0," + kAll + ',' + flags(Execute) + ",0,a.sh,b.sh";
    scriptedEngine();
    auto manager = openManager(0, Execute);
    ASSERT_TRUE(loaded(*manager, Execute));
    auto* page = static_cast<CDelayActionPage*>(manager->page(Execute));
    EXPECT_FALSE(page->EnabledBox()->isEnabled());
    EXPECT_FALSE(page->edit(0)->isEnabled());
    page->MarkChanged();
    EXPECT_FALSE(manager->applyButton()->isEnabled());
    EXPECT_FALSE(manager->okButton()->isEnabled());

    // Logged in, the texts take no separators and the files at most 256 characters.
    session().loggedIn = 1;
    // LoadState(0) applies event 0's state again now that the session is logged in, which turns
    // the edits on.
    page->LoadState(0);
    page->edit(1)->clear();
    // ',' and '|' are dropped as they are typed, since they would split the saved message.
    QTest::keyClicks(page->edit(1), "a,b|c.sh");
    EXPECT_EQ(page->edit(1)->text(), "abc.sh");
    EXPECT_EQ(page->edit(0)->maxLength(), 256);
    EXPECT_EQ(page->edit(1)->maxLength(), kMaxReplyText) << "the file when cleared has no limit";

    manager.reset();
    // An empty "401" clears the events; opening a manager afterwards shows "Unable to load event
    // data" and keeps OK off.
    engine.send("401");
    ASSERT_TRUE(waitFor([this] { return actions->events().count() == 0; }));
    GwMessageBox::Script::clearShown();
    manager = openManager(0, Broadcast);
    EXPECT_EQ(shownTexts(), QStringList{"Unable to load event data"});
    EXPECT_FALSE(manager->okButton()->isEnabled());
}

// One row of the parameterized test: the kind, the reply fields after the flags, the edit to
// retype, and the exact fields expected in the save.
struct TextCase {
    const char* name;
    quint32 kind;
    QByteArray replySettings; // after the two flag strings
    int retyped;              // the edit the operator types into, -1 for none
    QByteArray saveSettings;
};

class EngineTexts : public ActionSession, public ::testing::WithParamInterface<TextCase> {};

// What the engine stored goes back as it came, however long, unless the operator changes
// it; an edit with a limit shows the start of a longer text.
TEST_P(EngineTexts, GoBackWholeUnlessTheOperatorChangesThem)
{
    const TextCase& c = GetParam();
    const ActionKindInfo* info = kindByBit(c.kind);
    // The reply code and the request it answers come from the kind's table entry, so each case
    // only has to name its kind.
    replies[QByteArray::number(info->request) + ",0"] = QByteArray::number(info->reply) + ",0," +
                                                        kAll + ',' + flags(c.kind) + ',' +
                                                        c.replySettings;
    replies["1001"] = kEveryKind;
    scriptedEngine();
    ASSERT_TRUE(waitFor([] { return session().availableActionKinds == 0x3FF; }));
    auto manager = openManager(0, c.kind);
    ASSERT_TRUE(loaded(*manager, c.kind));
    auto* page = static_cast<CDelayActionPage*>(manager->page(c.kind));
    // edit(i) is null past the last edit. Each edit shows at most maxLength characters, even when
    // the engine's text is longer.
    for (int i = 0; page->edit(i); ++i)
        EXPECT_LE(page->edit(i)->text().size(), page->edit(i)->maxLength()) << i;
    // Retyping replaces one text with "4711". Otherwise MarkChanged makes Apply send texts that
    // the operator never touched.
    if (c.retyped >= 0) {
        QLineEdit* edit = page->edit(c.retyped);
        edit->selectAll();
        QTest::keyClicks(edit, "4711");
    } else {
        page->MarkChanged();
    }
    ASSERT_TRUE(manager->applyButton()->isEnabled());
    EXPECT_TRUE(manager->OnApply());
    const QByteArray save =
        QByteArray::number(info->save) + ",0," + kAll + ',' + flags(c.kind) + ',' + c.saveSettings;
    // The save is found by the save code in the kind's table entry.
    ASSERT_TRUE(waitFor([&] { return !sent(QByteArray::number(info->save) + ',').isEmpty(); }));
    EXPECT_EQ(sent(QByteArray::number(info->save) + ',').value(0), save);
}

// A file longer than the 256 characters an Execute edit takes.
const QByteArray kFile300 = "/opt/site/" + QByteArray(286, 'f') + ".sh";
const QByteArray kText300 = QByteArray(300, 't');
// 100 digits, more than the 80 that a paging edit takes.
const QByteArray kDigits100 = QByteArray(100, '7');

// Untouched texts go back whole, and a retyped edit sends "4711" in its place while the other text
// is still sent whole.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineTexts,
    ::testing::Values(TextCase{"execute_files", Execute, "0," + kFile300 + ',' + kFile300, -1,
                               "0," + kFile300 + ',' + kFile300},
                      TextCase{"execute_file_when_set_retyped", Execute,
                               "0," + kFile300 + ',' + kFile300, 0, "0,4711," + kFile300},
                      TextCase{"email_recipient_and_messages", Email,
                               "30," + kText300 + "@example.com," + kText300 + ',' + kText300, -1,
                               "30," + kText300 + "@example.com," + kText300 + ',' + kText300},
                      TextCase{"paging_messages", Paging, "0,0," + kDigits100 + ',' + kDigits100,
                               -1, "0,0," + kDigits100 + ',' + kDigits100},
                      TextCase{"paging_clear_message_retyped", Paging,
                               "0,0," + kDigits100 + ',' + kDigits100, 1,
                               "0,0," + kDigits100 + ",4711"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionSession, PagingMessagesTakeEightyDigits)
{
    replies["1101,0"] = "1100,0," + kAll + ',' + flags(Paging) + ",0,0,123,456";
    replies["1001"] = kEveryKind;
    scriptedEngine();
    ASSERT_TRUE(waitFor([] { return session().availableActionKinds == 0x3FF; }));
    auto manager = openManager(0, Paging);
    ASSERT_TRUE(loaded(*manager, Paging));
    auto* page = static_cast<CDelayActionPage*>(manager->page(Paging));
    ASSERT_TRUE(page->EnabledBox()->isChecked());
    for (int i : {0, 1}) {
        QLineEdit* edit = page->edit(i);
        ASSERT_TRUE(edit->isEnabled());
        edit->clear();
        // Letters, separators, blanks and '-' are dropped as typed, so "55a5,5|5 5-5" leaves seven
        // 5s.
        QTest::keyClicks(edit, "55a5,5|5 5-5");
        EXPECT_EQ(edit->text(), "5555555") << "digits only, nothing a save would split";
        edit->clear();
        // Of 90 nines, the edit keeps 80.
        QTest::keyClicks(edit, QString(90, QLatin1Char('9')));
        EXPECT_EQ(edit->text(), QString(80, QLatin1Char('9')));
    }
    EXPECT_TRUE(manager->applyButton()->isEnabled());
    EXPECT_TRUE(manager->OnApply());
    ASSERT_TRUE(waitFor([&] { return !sent("1102,").isEmpty(); }));
    // Both messages are saved as the 80 nines that were kept.
    EXPECT_EQ(sent("1102,").value(0), "1102,0," + kAll + ',' + flags(Paging) + ",0,0," +
                                          QByteArray(80, '9') + ',' + QByteArray(80, '9'));
}

TEST_F(ActionSession, TheEmailRecipientComesBackFromItsPageUnchanged)
{
    gwtest::StandInProcess gwserver(GWSERVER_PATH, dir.path());
    // The engine process starts with event 0's Email settings in its ini.
    ASSERT_TRUE(gwserver.start({},
                               "[Event0]\nEmailDelay=30\nEmailRecipient=night-shift@example.com\n"
                               "EmailSetMessage=Power failed\nEmailClearMessage=Power back\n"));
    ASSERT_TRUE(joinStandIn(gwserver));
    auto manager = openManager(0, Email);
    ASSERT_TRUE(loaded(*manager, Email));
    auto* page = static_cast<CDelayActionPage*>(manager->page(Email));
    QLineEdit* recipient = page->edit(0);
    // The recipient edit is hidden but holds the recipient read from the engine, so a save sends
    // it back unchanged.
    EXPECT_EQ(recipient->property("ctrlId").toInt(), 1145);
    EXPECT_TRUE(recipient->isHidden());
    EXPECT_EQ(recipient->text(), "night-shift@example.com");
    if (!page->EnabledBox()->isChecked())
        page->EnabledBox()->click();
    QLineEdit* setMessage = page->edit(1);
    setMessage->selectAll();
    QTest::keyClicks(setMessage, "Utility power failed");
    EXPECT_TRUE(manager->OnApply());
    ASSERT_TRUE(waitFor([&] {
        return gwtest::fileBytes(gwserver.iniPath())
            .contains("EmailSetMessage=Utility power failed");
    }));
    // Only the set message changed, so the ini keeps the recipient, the clear message and the
    // delay.
    const QByteArray ini = gwtest::fileBytes(gwserver.iniPath());
    EXPECT_TRUE(ini.contains("EmailRecipient=night-shift@example.com")) << ini.constData();
    EXPECT_TRUE(ini.contains("EmailClearMessage=Power back")) << ini.constData();
    EXPECT_TRUE(ini.contains("EmailDelay=30")) << ini.constData();
}

TEST_F(ActionSession, AMonitorOnlyConsoleNeverChangesTheUpsShutdown)
{
    // Because the last registration field is 1, the engine's kinds lose UPS shutdown, even though
    // the answer to "1001" lists every kind.
    registration = "101,11,0,0,0,0,1";
    const QByteArray on = flags(OsShutdown | UpsShutdown | RemoteShutdown);
    replies["1001"] = kEveryKind;
    replies["1031,0"] = "1030,0," + kAll + ',' + on + ",300";
    replies["1041,0"] = "1040,0," + kAll + ',' + on + ",600";
    replies["1051,0"] = "1050,0," + kAll + ',' + on + ",0";
    scriptedEngine();
    ASSERT_TRUE(waitFor([] { return session().availableActionKinds == (0x3FF & ~UpsShutdown); }))
        << "the engine's list of kinds loses the UPS shutdown";
    auto manager = openManager(0, OsShutdown);
    ASSERT_TRUE(loaded(*manager, OsShutdown) && loaded(*manager, RemoteShutdown));
    EXPECT_FALSE(manager->page(UpsShutdown));
    manager.reset();

    // A page shown before the console learnt it may only watch stays read-only, also when
    // the event's flags change under it.
    session().availableActionKinds = 0x3FF;
    // Forcing 0x3FF back opens a UPS page, but it stays read-only, even after a flags message for
    // event 0 arrives.
    manager = openManager(0, UpsShutdown);
    ASSERT_TRUE(loaded(*manager, UpsShutdown));
    auto* ups = static_cast<CShutdownActionPage*>(manager->page(UpsShutdown));
    EXPECT_EQ(ups->DelayPosition(), DelayScale::positionOf(600));
    EXPECT_TRUE(ups->EnabledBox()->isChecked());
    engine.send("1010,0," + flags(UpsShutdown | Broadcast));
    ASSERT_TRUE(waitFor([&] { return actions->events().at(0).actionFlags & Broadcast; }));
    EXPECT_FALSE(ups->DisableAllBox()->isEnabled());
    EXPECT_FALSE(ups->EnabledBox()->isEnabled());
    EXPECT_FALSE(ups->spin(0)->isEnabled());
    EXPECT_TRUE(manager->page(OsShutdown)->EnabledBox()->isEnabled()) << "only the UPS page";
}

TEST_F(ActionSession, TheEventColumnMakesRoomForAScrollBar)
{
    scriptedEngine();
    CEventSummaryDlg eight(*actions, nullptr);
    // With 23 events the grid needs a scroll bar, unlike the eight events of the first summary.
    QByteArray table = "401";
    for (int e = 0; e < 23; ++e)
        table += ',' + QByteArray::number(e) + ",Set,Cleared,1,1,3,0,1,0";
    engine.send(table);
    ASSERT_TRUE(waitFor([this] { return actions->events().count() == 23; }));
    CEventSummaryDlg many(*actions, nullptr);
    // The Event column gives up 16 pixels to make room for the scroll bar.
    EXPECT_EQ(many.eventColumnWidth(), eight.eventColumnWidth() - 16);
    EXPECT_EQ(many.grid()->rowCount(), 23);
    int opened = -1;
    // The runner records event * 10 + tab, so 0 means event 0 on tab 0.
    many.setManagerRunner(
        [&](CEventManagerDlg& d) { opened = d.selectedEvent() * 10 + d.currentTab(); });
    many.OnEventManager();
    EXPECT_EQ(opened, 0);
}

class OutletActions : public ActionSession {
protected:
    // Answers the outlet configuration request "314", makes every kind available, and answers
    // event 0's set and cleared requests with the given sides. It then opens the Outlet tab and
    // waits until the cleared side has been requested and the cleared column shows something other
    // than "< EMPTY >".
    void outletEngine(const QByteArray& configuration, const QByteArray& setSide,
                      const QByteArray& clearedSide)
    {
        replies["314"] = configuration;
        replies["1001"] = kEveryKind;
        replies["1131,0"] = "1130,0," + kAll + ',' + flags(0) + ',' + setSide;
        replies["1134,0"] = "1133,0," + kAll + ',' + flags(0) + ',' + clearedSide;
        scriptedEngine();
        ASSERT_TRUE(waitFor([] { return session().availableActionKinds == 0x3FF; }));
        ASSERT_TRUE(waitFor([this] { return !control->outlets().outlets.isEmpty(); }));
        manager = openManager(0, Outlet);
        ASSERT_TRUE(waitFor([this] {
            return manager->outletPage() && manager->outletPage()->loaded() &&
                   engine.messages.contains("1134,0");
        }));
        page = manager->outletPage();
        ASSERT_TRUE(waitFor([this] { return page->grid()->itemText(0, 2) != "< EMPTY >"; }));
    }
    // The manager is reset first, then the base releases the link.
    void TearDown() override
    {
        // The dialog goes before the link it registered with.
        manager.reset();
        ActionSession::TearDown();
    }
    std::unique_ptr<CEventManagerDlg> manager;
    COutletActionPage* page = nullptr;
};

// An outlet configuration in which outlets 1 Server and 2 Storage form a group and the fourth row
// is not controllable, as the tests below show.
const QByteArray kTwoInAGroup = "315,1,2,2,1,1,Server,1,3,2,Storage,1,3,3,Switch,1,4,4,Fan,1,0";

TEST_F(OutletActions, AGroupChangesTogetherAfterTheQuestion)
{
    // The set side has four empty entries, and the cleared side sets the fourth to "+5S".
    outletEngine(kTwoInAGroup, "4,,,,", "4,,,,+5S");
    EXPECT_EQ(page->grid()->itemText(3, 1), "Outlet Not Controllable");
    EXPECT_EQ(page->grid()->itemText(3, 2), "Outlet Not Controllable");
    EXPECT_EQ(page->grid()->headerItem()->text(1), "Event 0");
    EXPECT_EQ(page->grid()->headerItem()->text(2), "Cleared 0");
    // setEditor replaces the outlet editor with a function that receives the row's title and
    // returns the chosen entry.
    page->setEditor([](const QString& title, const OutletEntry&) {
        EXPECT_EQ(title, "1 Server");
        return std::optional<OutletEntry>(OutletEntry{'+', 60, 'S'});
    });
    GwMessageBox::Script::answerWith({GwMessageBox::IdYes});
    manager->show();
    CListCtrlExt* grid = page->grid();
    // A click in row 0's event column runs the editor, and Yes to the group question carries its
    // entry over to row 1.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(0, 1).center());
    EXPECT_EQ(grid->itemText(0, 1), "Turn On in 1 Minute");
    EXPECT_EQ(shownTexts(), QStringList({"Changing the action for outlet 1 Server will also change "
                                         "the action for outlet(s) 2 Storage.  Do you wish to "
                                         "continue?"}));
    EXPECT_EQ(page->grid()->itemText(1, 1), "Turn On in 1 Minute");
    // OnButton on the uncontrollable row returns the row's text and changes nothing.
    EXPECT_EQ(page->OnButton(3, 1), "Outlet Not Controllable");
    saveDocImage(page, "outlet-action-page.png");
    GwMessageBox::Script::answerWith({GwMessageBox::IdNo});
    page->setEditor([](const QString&, const OutletEntry&) {
        return std::optional<OutletEntry>(OutletEntry{'-', 25, '%'});
    });
    // After No, row 1's cleared cell keeps its text, which OnButton returns.
    EXPECT_EQ(page->OnButton(1, 2), page->grid()->itemText(1, 2)) << "No keeps the cell";
    EXPECT_TRUE(manager->OnApply());
    EXPECT_TRUE(waitFor([&] { return sent("1135,").size() == 1; }));
    // The set side saves "+60S" for both grouped outlets and sets the Outlet flag; the cleared
    // side goes out in a "1135," save.
    EXPECT_EQ(sent("1132,0").value(0), "1132,0," + kAll + ',' + flags(Outlet) + ",+60S,+60S,,");
}

// The Outlet Control tab goes away while the outlet editor is open: the page takes the
// editor's choice and the group question, and is deleted only afterwards.
TEST_F(OutletActions, TheTabGoingAwayUnderTheEditorWaitsForIt)
{
    outletEngine(kTwoInAGroup, "4,,,,", "4,,,,");
    const QPointer<COutletActionPage> outlets = page;
    // The editor takes the Outlet tab away while it runs, yet after 50 ms of events the tab must
    // still be there.
    page->setEditor([this](const QString&, const OutletEntry&) {
        engine.send("1000," + kAll + ',' + flags(0x3FF & ~Outlet));
        EXPECT_TRUE(waitFor([] { return !(session().availableActionKinds & Outlet); }));
        gwtest::serveBriefly(50);
        EXPECT_TRUE(tabTexts(*manager).contains("Outlet Control")) << "not under the editor";
        return std::optional<OutletEntry>(OutletEntry{'+', 60, 'S'});
    });
    GwMessageBox::Script::answerWith({GwMessageBox::IdYes});
    manager->show();
    CListCtrlExt* grid = page->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(0, 1).center());
    // The page survives until the editor returns, then takes its choice and the group's Yes, and
    // only after that does it go.
    ASSERT_FALSE(outlets.isNull());
    EXPECT_EQ(grid->itemText(0, 1), "Turn On in 1 Minute");
    EXPECT_EQ(grid->itemText(1, 1), "Turn On in 1 Minute") << "the group followed";
    ASSERT_TRUE(waitFor([&] { return !tabTexts(*manager).contains("Outlet Control"); }));
    EXPECT_TRUE(waitFor([&] { return outlets.isNull(); }));
    EXPECT_FALSE(manager->outletPage());
}

TEST_F(OutletActions, TheClearedSideAloneSetsTheFlagOnlyInItsSave)
{
    // "+S" (two characters) and "x" read as no action, and the cleared side's third entry is
    // "+120S".
    outletEngine(kTwoInAGroup, "4,+S,x,,", "4,,,+120S,");
    EXPECT_EQ(page->grid()->itemText(0, 1), "No Action") << "one or two characters";
    EXPECT_EQ(page->grid()->itemText(1, 1), "No Action");
    EXPECT_EQ(page->grid()->itemText(2, 2), "Turn On in 2 Minutes");
    CEventSummaryDlg summary(*actions, nullptr);
    page->MarkChanged();
    EXPECT_TRUE(manager->OnApply());
    ASSERT_TRUE(waitFor([&] { return sent("1135,").size() == 1; }));
    // The set side, now empty, is saved without the Outlet flag while the cleared save sets it,
    // and the summary checks column 9 for event 0.
    EXPECT_EQ(sent("1132,").value(0), "1132,0," + kAll + ',' + flags(0) + ",,,,");
    EXPECT_EQ(sent("1135,").value(0), "1135,0," + kAll + ',' + flags(Outlet) + ",,,+120S,");
    EXPECT_TRUE(summary.grid()->isChecked(0, 9));
}

TEST_F(OutletActions, ChangesWaitForBothSidesOfTheEvent)
{
    // Event 1 answers its set side at once and its cleared side only when the test says.
    replies["1131,1"] = "1130,1," + kAll + ',' + flags(0) + ",4,+60S,,,";
    outletEngine(kTwoInAGroup, "4,,,,", "4,,,,+5S");
    int opened = 0;
    page->setEditor([&](const QString&, const OutletEntry&) {
        ++opened;
        return std::optional<OutletEntry>(OutletEntry{'-', 25, '%'});
    });
    manager->SelectEvent(1);
    ASSERT_TRUE(waitFor([&] { return page->grid()->itemText(0, 1) == "Turn On in 1 Minute"; }));
    // OnButton opens no editor while event 1's cleared side is missing: the cell keeps "No
    // Action", and the cleared cells still show event 0's entries.
    EXPECT_EQ(page->OnButton(2, 1), "No Action");
    EXPECT_EQ(page->OnButton(2, 2), "No Action") << "the cleared side shown is event 0's";
    EXPECT_EQ(opened, 0) << "no change before both sides of event 1 are in";
    EXPECT_FALSE(page->DisableAllBox()->isEnabled());
    EXPECT_FALSE(manager->applyButton()->isEnabled());

    // Once the cleared side arrives, Disable All and the editor work, and the saves carry "-25%"
    // for the third outlet.
    engine.send("1133,1," + kAll + ',' + flags(0) + ",4,,,+120S,");
    ASSERT_TRUE(waitFor([&] { return page->grid()->itemText(2, 2) == "Turn On in 2 Minutes"; }));
    EXPECT_TRUE(page->DisableAllBox()->isEnabled());
    EXPECT_EQ(page->OnButton(2, 1), "Turn Off When Battery < 25%");
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(manager->applyButton()->isEnabled());
    EXPECT_TRUE(manager->OnApply());
    ASSERT_TRUE(waitFor([&] { return sent("1135,").size() == 1; }));
    EXPECT_EQ(sent("1132,").value(0), "1132,1," + kAll + ',' + flags(Outlet) + ",+60S,,-25%,");
    EXPECT_EQ(sent("1135,").value(0), "1135,1," + kAll + ',' + flags(Outlet) + ",,,+120S,");
}

TEST_F(OutletActions, AHiddenOutletTakesNoRowButKeepsItsIndex)
{
    // The third outlet takes no row, so rowMap sends rows 0, 1 and 2 to outlets 0, 1 and 3, and
    // row 2 is "4 D".
    outletEngine("315,1,2,2,1,1,A,1,1,2,B,1,2,3,C,2,3,4,D,1,4", "4,,,,", "4,,,,-25%");
    EXPECT_EQ(page->grid()->rowCount(), 3);
    EXPECT_EQ(page->rowMap(), QList<int>({0, 1, 3}));
    EXPECT_EQ(page->grid()->itemText(2, 0), "4 D");
    EXPECT_EQ(page->grid()->itemText(2, 2), "Turn Off When Battery < 25%");
    page->MarkChanged();
    EXPECT_TRUE(manager->OnApply());
    ASSERT_TRUE(waitFor([&] { return sent("1135,").size() == 1; }));
    EXPECT_EQ(sent("1132,").value(0), "1132,0," + kAll + ',' + flags(0) + ",,,,");
    // Both saves still have four entries, with an empty one for the hidden outlet.
    EXPECT_EQ(sent("1135,").value(0), "1135,0," + kAll + ',' + flags(Outlet) + ",,,,-25%");
}

TEST_F(OutletActions, AHugePictureIsBounded)
{
    // A configuration that claims 100000 outlets gives only kMaxOutlets rows, and a set side with
    // a count of 2000000000 reads just the entry that is present.
    outletEngine("315,1,100000,100000,1,1,A,1,1", "2000000000,+1S", "1,");
    EXPECT_EQ(page->grid()->rowCount(), OutletConfiguration::kMaxOutlets);
    EXPECT_EQ(page->grid()->itemText(0, 1), "Turn On in 1 Second");
}

TEST_F(ActionSession, AnExecuteCommandSetHereSurvivesARestartOfTheEngine)
{
    gwtest::StandInProcess gwserver(GWSERVER_PATH, dir.path());
    ASSERT_TRUE(gwserver.start());
    ASSERT_TRUE(joinStandIn(gwserver));
    auto manager = openManager(0, Execute);
    ASSERT_TRUE(loaded(*manager, Execute));
    auto* page = static_cast<CDelayActionPage*>(manager->page(Execute));
    page->EnabledBox()->click();
    page->edit(0)->setText("notify-admins.sh");
    page->MarkChanged();
    EXPECT_TRUE(manager->OnApply());
    // The engine's ini holds the file once the save has arrived.
    ASSERT_TRUE(waitFor([&] {
        QFile ini(gwserver.iniPath());
        return ini.open(QIODevice::ReadOnly) &&
               ini.readAll().contains("ExecuteSetFile=notify-admins.sh");
    }));
    manager.reset();

    // The engine stops, and the ActionLink is released before renew(); a new one is built
    // afterwards, so what follows is read from the restarted engine.
    gwserver.stop();
    actions.reset();
    renew();
    actions = std::make_unique<ActionLink>(*link, control->outlets());
    ASSERT_TRUE(gwserver.start());
    ASSERT_TRUE(connectTo(gwserver.port()));
    ASSERT_TRUE(waitFor([this] { return actions->events().count() == 8; }));
    manager = openManager(0, Execute);
    ASSERT_TRUE(loaded(*manager, Execute));
    page = static_cast<CDelayActionPage*>(manager->page(Execute));
    // After the restart the engine reports the file, the checked Enabled box and the event's
    // Execute flag.
    EXPECT_EQ(page->edit(0)->text(), "notify-admins.sh");
    EXPECT_TRUE(page->EnabledBox()->isChecked());
    EXPECT_TRUE(actions->events().at(0).actionFlags & Execute);
}

} // namespace
