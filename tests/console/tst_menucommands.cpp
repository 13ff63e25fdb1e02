/*
 * Checks the console's menu command table from four sides: the menu tree that menuTree builds for
 * an engine level, the two-way map between display items and tab indexes, the enabled states that
 * menuItemStates derives from MenuStateFacts, and how dispatchCommand routes an id through a
 * LoginGate to a ConsoleCommandHandler. The menu tests flatten one level at a time with outline(),
 * so a whole menu compares as a single string list. The dispatch tests pair a handler that records
 * each call by name with a gate whose log-in prompt is a lambda. The lambda stores the offered
 * text and returns a chosen answer, so each case checks which handler method ran and which prompt,
 * if any, came before it.
 */
#include "console/logingate.h"
#include "console/menucommands.h"
#include "shell/gwmessagebox.h"
#include "shell/sessionstate.h"
#include "tests/console/testlanguage.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>

namespace {

using namespace MenuCommand;

// A menu level written as "text" for items, "-" for separators and "text>" for pop-ups.
QStringList outline(const QList<MenuNode>& nodes)
{
    QStringList lines;
    for (const MenuNode& node : nodes) {
        // Only this level is written out. A pop-up's children are checked by a second outline call
        // on what popupNamed returns.
        if (node.kind == MenuNode::Separator)
            lines << QStringLiteral("-");
        else if (node.kind == MenuNode::Popup)
            lines << node.text + QLatin1Char('>');
        else
            lines << node.text;
    }
    return lines;
}

// Returns the first pop-up whose text matches exactly, including its '&', or nullptr when there is
// none. The pointer points into the list it was given, so callers keep the tree in a named local
// for as long as they use the pointer.
const MenuNode* popupNamed(const QList<MenuNode>& nodes, const QString& text)
{
    for (const MenuNode& node : nodes) {
        if (node.kind == MenuNode::Popup && node.text == text)
            return &node;
    }
    return nullptr;
}

TEST(MenuTree, PopupsInOrder)
{
    // The '&' marks are part of the expected texts, so the mnemonic letters are checked along with
    // the words.
    EXPECT_EQ(outline(menuTree(2)), QStringList({"&File>", "&Display>", "&System>", "&View>",
                                                 "&Control>", "&Events>", "&Help>"}));
}

TEST(MenuTree, DisplayItemsFollowTheEngineLevel)
{
    const QList<MenuNode> current = menuTree(2);
    // Checked before the dereference below, so a missing pop-up fails here instead of crashing.
    ASSERT_NE(popupNamed(current, "&Display"), nullptr);
    EXPECT_EQ(outline(popupNamed(current, "&Display")->children),
              QStringList({"&Summary", "&Variables", "&Events", "&Alarms", "Attached &Devices",
                           "&Contacts", "-", "&Options..."}));
    // At engine level -1, "Attached &Devices" and "&Contacts" drop out, while the separator and
    // "&Options..." stay at the end.
    const QList<MenuNode> old = menuTree(-1);
    EXPECT_EQ(outline(popupNamed(old, "&Display")->children),
              QStringList({"&Summary", "&Variables", "&Events", "&Alarms", "-", "&Options..."}));
}

TEST(MenuTree, SubMenusSitAfterTheirItems)
{
    const QList<MenuNode> tree = menuTree(2);
    const MenuNode* system = popupNamed(tree, "&System");
    ASSERT_NE(system, nullptr);
    // A pop-up such as "&Setup>" keeps its position among the items, ahead of the separator and
    // the log-in pair.
    EXPECT_EQ(outline(system->children),
              QStringList({"&Select System...", "&Configure System List...", "&Setup>", "-",
                           "Log &In...", "Log &Out"}));
    EXPECT_EQ(
        outline(popupNamed(system->children, "&Setup")->children),
        QStringList({"&Email...", "&Logging...", "&Paging...", "&SNMP...", "&Web Update..."}));
    const MenuNode* view = popupNamed(tree, "&View");
    EXPECT_EQ(outline(view->children),
              QStringList({"&Graphs...", "&Logs>", "Event &Calendar...", "&Shutdown Clients...",
                           "Systems &Overview..."}));
    EXPECT_EQ(outline(popupNamed(view->children, "&Logs")->children),
              QStringList({"&Data Log...", "&Event Log...", "&Network Alert Log..."}));
    EXPECT_EQ(outline(popupNamed(tree, "&File")->children), QStringList({"E&xit"}));
    EXPECT_EQ(outline(popupNamed(tree, "&Control")->children),
              QStringList({"&Execute Command...", "&Schedule Command..."}));
    EXPECT_EQ(outline(popupNamed(tree, "&Events")->children),
              QStringList({"Event &Manager...", "Event &Summary..."}));
    EXPECT_EQ(outline(popupNamed(tree, "&Help")->children),
              QStringList({"&Gridwarden Help", "&About Gridwarden..."}));
}

// Walks depth first and appends ids only for Item nodes. Separators and pop-ups add nothing
// themselves, but their children are still visited, so items inside nested pop-ups such as Setup
// and Logs are collected too.
void collectIds(const QList<MenuNode>& nodes, QList<int>& ids)
{
    for (const MenuNode& node : nodes) {
        if (node.kind == MenuNode::Item)
            ids << node.id;
        collectIds(node.children, ids);
    }
}

TEST(MenuTree, EveryItemIsACommandAndEveryCommandHasAnItem)
{
    QList<int> ids;
    collectIds(menuTree(2), ids);
    // A set drops duplicates, so the two sizes are equal only when no id appears twice anywhere in
    // the tree.
    EXPECT_EQ(ids.size(), QSet<int>(ids.begin(), ids.end()).size()) << "ids are unique";
    for (int id : ids)
        EXPECT_TRUE(commandRow(id).has_value()) << id;
    for (const CommandRow& row : commandRows()) {
        // kHelpKey is the one command row with no menu item; it is still dispatched, to showHelp,
        // as the dispatch table shows.
        if (row.id != kHelpKey) {
            EXPECT_TRUE(ids.contains(row.id)) << row.id;
        }
    }
    EXPECT_FALSE(ids.contains(kHelpKey));
}

TEST(MenuTabs, DisplayItemsAndTabs)
{
    const int expected[] = {kSummary, kVariables, kEvents, kAlarms, kAttachedDevices, kContacts};
    // For each of the six tabs, the mapping must hold in both directions and agree with the tab
    // stored in the command row.
    for (int tab = 0; tab < 6; ++tab) {
        EXPECT_EQ(commandForTab(tab), expected[tab]);
        EXPECT_EQ(tabForCommand(expected[tab]), tab);
        EXPECT_EQ(commandRow(expected[tab])->tab, tab);
    }
    // An out-of-range tab gives 0, the same id that dispatchCommand rejects as unknown.
    EXPECT_EQ(commandForTab(-1), 0);
    EXPECT_EQ(commandForTab(6), 0);
    // Commands that are not tabs answer -1.
    EXPECT_EQ(tabForCommand(kDisplayOptions), -1);
}

struct StateCase {
    const char* name;
    MenuStateFacts facts;
    // For example, {{kLogOut, false}} means every returned item is expected enabled except Log
    // Out.
    QMap<int, bool> expected; // only the items that differ from "enabled"
};

class MenuStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(MenuStates, FollowTheFacts)
{
    // Every returned state is compared against the expectation, with true as the default. The
    // second loop then makes sure that each listed exception is actually present in the result, so
    // a dropped id cannot pass unnoticed.
    const QMap<int, bool> states = menuItemStates(GetParam().facts);
    for (auto it = states.cbegin(); it != states.cend(); ++it)
        EXPECT_EQ(it.value(), GetParam().expected.value(it.key(), true)) << "item " << it.key();
    for (int id : GetParam().expected.keys())
        EXPECT_TRUE(states.contains(id)) << "item " << id;
}

// Sets the ten lowest bits. With this mask, no case disables any of the action settings items.
constexpr quint32 kAllActionKinds = 0x3FF;

INSTANTIATE_TEST_SUITE_P(
    Table, MenuStates,
    ::testing::Values(
        StateCase{"SocketLoggedOut", {true, true, false, 0, kAllActionKinds}, {{kLogOut, false}}},
        StateCase{"SocketLoggedIn", {true, true, true, 0, kAllActionKinds}, {{kLogIn, false}}},
        StateCase{"SharedMemory",
                  {false, true, false, 0, kAllActionKinds},
                  {{kSelectSystem, false},
                   {kConfigureSystemList, false},
                   {kNetworkAlertLog, false},
                   {kShutdownClients, false},
                   {kLogOut, false}}},
        StateCase{"NoLoginSecurity",
                  {true, false, true, 0, kAllActionKinds},
                  {{kLogIn, false}, {kLogOut, false}}},
        StateCase{"SimpleUpsHasNoGraphs",
                  {true, true, false, 1, kAllActionKinds},
                  {{kGraphs, false}, {kLogOut, false}}},
        StateCase{"ActionKindsBeforeRegistration",
                  {true, true, false, 0, 0x01},
                  {{kPaging, false}, {kEmail, false}, {kSnmp, false}, {kLogOut, false}}},
        StateCase{"ActionKindsAfterRegistration",
                  {true, true, false, 0, 0x3D},
                  {{kPaging, false}, {kEmail, false}, {kSnmp, false}, {kLogOut, false}}},
        StateCase{"PagingOnly",
                  {true, true, false, 0, 0x02},
                  {{kEmail, false}, {kSnmp, false}, {kLogOut, false}}},
        StateCase{
            "EmailAndSnmp", {true, true, false, 0, 0xC0}, {{kPaging, false}, {kLogOut, false}}}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST(MenuStates, TakenFromTheSession)
{
    // Traced through the table above: socket mode 0 disables Select System, as in the SharedMemory
    // case, and being logged in disables Log In. The 1 passed to menuStateFacts disables Graphs,
    // and mask 0x80 enables Email but not Paging.
    SessionState state;
    state.socketMode = 0;
    state.loginEnabled = 1;
    state.loggedIn = 1;
    state.availableActionKinds = 0x80;
    const QMap<int, bool> states = menuItemStates(menuStateFacts(state, 1));
    EXPECT_FALSE(states[kSelectSystem]);
    EXPECT_FALSE(states[kLogIn]);
    EXPECT_TRUE(states[kLogOut]);
    EXPECT_FALSE(states[kGraphs]);
    EXPECT_TRUE(states[kEmail]);
    EXPECT_FALSE(states[kPaging]);
}

// Records what the commands did.
class RecordingHandler : public ConsoleCommandHandler {
public:
    // Calls are noted in order, so a test can check that exactly one method ran and which one it
    // was.
    QStringList calls;
    // The answer given to networkAlertServerKnown. While it is false, the network alert log is
    // refused before the handler is called.
    bool serverKnown = false;

    void showTab(int tab) override { calls << QStringLiteral("tab %1").arg(tab); }
    void selectSystem() override { calls << "selectSystem"; }
    void logIn() override { calls << "logIn"; }
    void logOut() override { calls << "logOut"; }
    void showHelp() override { calls << "help"; }
    void showAbout() override { calls << "about"; }
    void exit() override { calls << "exit"; }
    void displayOptions() override { calls << "displayOptions"; }
    void configureSystemList() override { calls << "configureSystemList"; }
    void emailSettings() override { calls << "email"; }
    void loggingSettings() override { calls << "logging"; }
    void pagingSettings() override { calls << "paging"; }
    void snmpSettings() override { calls << "snmp"; }
    void webUpdateSettings() override { calls << "webUpdate"; }
    void graphs() override { calls << "graphs"; }
    void dataLog() override { calls << "dataLog"; }
    void eventLog() override { calls << "eventLog"; }
    bool networkAlertServerKnown() const override { return serverKnown; }
    void networkAlertLog() override { calls << "networkAlertLog"; }
    void eventCalendar() override { calls << "eventCalendar"; }
    void shutdownClients() override { calls << "shutdownClients"; }
    void systemsOverview() override { calls << "systemsOverview"; }
    void executeCommand() override { calls << "executeCommand"; }
    void scheduleCommand() override { calls << "scheduleCommand"; }
    void eventManager() override { calls << "eventManager"; }
    void eventSummary() override { calls << "eventSummary"; }
};

// A session and a gate whose log-in dialog answers as told and notes its texts.
class DispatchTest : public ::testing::Test {
protected:
    // The lambda captures this, so changing answer inside a test changes what the next prompt
    // returns. Every prompt text also lands in offered.
    DispatchTest()
        : gate(state, [this](const QString& text) {
              offered << text;
              return answer;
          })
    {
        // Starts each test logged out with log-in security on, which is the case in which the gate
        // offers a log-in.
        state.loggedIn = 0;
        state.loginEnabled = 1;
    }

    // Declared before gate, so it is constructed before the gate's initializer receives it.
    SessionState state;
    QStringList offered;
    // By default the prompt is cancelled. The dispatch table expects the tool to open anyway.
    int answer = GwMessageBox::IdCancel;
    LoginGate gate;
    RecordingHandler handler;
};

struct DispatchCase {
    const char* name;
    int id;
    QString call;
    QString gateText; // empty: no log-in offered
};

class DispatchTable : public DispatchTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchTable, GateThenHandler)
{
    const DispatchCase& c = GetParam();
    // Known ids return true whether or not a log-in was offered.
    EXPECT_TRUE(dispatchCommand(c.id, handler, gate));
    EXPECT_EQ(handler.calls, QStringList{c.call}) << "a cancelled log-in still opens the tool";
    // An empty gateText stands for "no prompt", so the expected list is empty in that case.
    EXPECT_EQ(offered, c.gateText.isEmpty() ? QStringList() : QStringList{c.gateText});
}

// Shared by Event Manager and Event Summary. Texts are compared character for character, so the
// trailing period, present in some prompts and absent in others, is part of what is checked.
const QString kActions = "You must first log in before configuring actions.  Until you have "
                         "successfully logged in, you will only be able to view the current "
                         "configuration";

INSTANTIATE_TEST_SUITE_P(
    Table, DispatchTable,
    ::testing::Values(
        DispatchCase{"Summary", kSummary, "tab 0", ""},
        DispatchCase{"Variables", kVariables, "tab 1", ""},
        DispatchCase{"Events", kEvents, "tab 2", ""}, DispatchCase{"Alarms", kAlarms, "tab 3", ""},
        DispatchCase{"AttachedDevices", kAttachedDevices, "tab 4", ""},
        DispatchCase{"Contacts", kContacts, "tab 5", ""},
        DispatchCase{"Options", kDisplayOptions, "displayOptions", ""},
        DispatchCase{"SelectSystem", kSelectSystem, "selectSystem", ""},
        DispatchCase{"SystemList", kConfigureSystemList, "configureSystemList", ""},
        DispatchCase{"Email", kEmail, "email",
                     "You must first log in before changing the email settings.  Until you have "
                     "successfully logged in, you will only be able to view the settings."},
        DispatchCase{"Logging", kLogging, "logging",
                     "You must first log in before changing the logging settings.  Until you "
                     "have successfully logged in, you will only be able to view the settings"},
        DispatchCase{"Paging", kPaging, "paging",
                     "You must first log in before changing the paging settings.  Until you have "
                     "successfully logged in, you will only be able to view the settings."},
        DispatchCase{"Snmp", kSnmp, "snmp",
                     "You must first log in before changing the SNMP settings.  Until you have "
                     "successfully logged in, you will only be able to view the settings."},
        DispatchCase{"WebUpdate", kWebUpdateSettings, "webUpdate",
                     "You must first log in before changing the web update settings.  Until you "
                     "have successfully logged in, you will only be able to view the settings."},
        DispatchCase{"LogIn", kLogIn, "logIn", ""}, DispatchCase{"LogOut", kLogOut, "logOut", ""},
        DispatchCase{"Graphs", kGraphs, "graphs", ""},
        DispatchCase{"DataLog", kDataLog, "dataLog", ""},
        DispatchCase{"EventLog", kEventLog, "eventLog", ""},
        DispatchCase{"EventCalendar", kEventCalendar, "eventCalendar", ""},
        DispatchCase{"ShutdownClients", kShutdownClients, "shutdownClients", ""},
        DispatchCase{"SystemsOverview", kSystemsOverview, "systemsOverview", ""},
        DispatchCase{"Execute", kExecuteCommand, "executeCommand",
                     "You must first log in before executing a command.  Until you have "
                     "successfully logged in, you will only be able to view the commands"},
        DispatchCase{"Schedule", kScheduleCommand, "scheduleCommand",
                     "You must first log in before scheduling a command.  Until you have "
                     "successfully logged in, you will only be able to view the current schedule"},
        DispatchCase{"EventManager", kEventManager, "eventManager", kActions},
        DispatchCase{"EventSummary", kEventSummary, "eventSummary", kActions},
        DispatchCase{"Help", kHelp, "help", ""}, DispatchCase{"HelpKey", kHelpKey, "help", ""},
        DispatchCase{"About", kAbout, "about", ""}, DispatchCase{"Exit", kExit, "exit", ""}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) {
        return std::string(info.param.name);
    });

// Unlike a cancel, this answer stops the command after the single prompt. dispatchCommand still
// reports the id as handled.
TEST_F(DispatchTest, LogInClosedByTheConsoleStopsTheCommand)
{
    answer = LoginGate::kClosedByConsole;
    EXPECT_TRUE(dispatchCommand(kExecuteCommand, handler, gate));
    EXPECT_EQ(offered.size(), 1);
    EXPECT_TRUE(handler.calls.isEmpty());
}

TEST_F(DispatchTest, SuccessfulLogInOpensTheTool)
{
    answer = GwMessageBox::IdOk;
    EXPECT_TRUE(dispatchCommand(kEventManager, handler, gate));
    EXPECT_EQ(handler.calls, QStringList{"eventManager"});
}

TEST_F(DispatchTest, NoLogInOfferedWhenLoggedInOrWithoutSecurity)
{
    // Logged in: no prompt is offered.
    state.loggedIn = 1;
    EXPECT_TRUE(dispatchCommand(kScheduleCommand, handler, gate));
    // The engine answered the log-in with "0": no security, and the console logged out
    // since (a new system was chosen).
    state.loggedIn = 0;
    // Logged out but with no security: still no prompt.
    state.loginEnabled = 0;
    EXPECT_TRUE(dispatchCommand(kEmail, handler, gate));
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(handler.calls, QStringList({"scheduleCommand", "email"}));
}

TEST_F(DispatchTest, LogInTextIsTranslated)
{
    // The language text is a bracketed source line followed by its translation. The gate must
    // offer the translated text instead of the English one.
    ScopedLanguage german("[You must first log in before configuring actions.  Until you have "
                          "successfully logged in, you will only be able to view the current "
                          "configuration]\nErst anmelden.\n");
    ASSERT_TRUE(german.loaded());
    dispatchCommand(kEventSummary, handler, gate);
    EXPECT_EQ(offered, QStringList{"Erst anmelden."});
}

TEST_F(DispatchTest, NetworkAlertLogNeedsAKnownServer)
{
    // Scripts the message box to answer OK and records each box it shows.
    GwMessageBox::Script::answerWith({GwMessageBox::IdOk});
    EXPECT_TRUE(dispatchCommand(kNetworkAlertLog, handler, gate));
    EXPECT_TRUE(handler.calls.isEmpty());
    ASSERT_EQ(GwMessageBox::Script::shown().size(), 1);
    EXPECT_EQ(GwMessageBox::Script::shown()[0].text,
              "The Network Alert Server has not been set for this server.  To specify a Network "
              "Alert Server, please choose the 'Setup Logging' menu option in the 'System' menu");
    // The refusal is shown system modal.
    EXPECT_TRUE(GwMessageBox::Script::shown()[0].flags & GwMessageBox::SystemModal);

    handler.serverKnown = true;
    EXPECT_TRUE(dispatchCommand(kNetworkAlertLog, handler, gate));
    EXPECT_EQ(handler.calls, QStringList{"networkAlertLog"});
    // The second dispatch adds no box, because a known server goes straight to the handler.
    EXPECT_EQ(GwMessageBox::Script::shown().size(), 1);
    // Stops the script and clears the record so neither carries over into later tests.
    GwMessageBox::Script::stop();
    GwMessageBox::Script::clearShown();
}

TEST_F(DispatchTest, UnknownIdsAreNoCommands)
{
    EXPECT_FALSE(dispatchCommand(0, handler, gate));
    // 32773 has no row in the command table, so it is rejected like 0 and nothing reaches the
    // handler.
    EXPECT_FALSE(dispatchCommand(32773, handler, gate));
    EXPECT_TRUE(handler.calls.isEmpty());
}

} // namespace
