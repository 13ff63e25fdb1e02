/*
 * Defines the main window's menu as a flat script of rows, turns it into a tree for an engine
 * level, decides which items are enabled from session facts, ties the Display items to the tabs,
 * and dispatches command ids. menuRows feeds menuTree, and menuStateFacts feeds menuItemStates.
 * dispatchCommand looks an id up in commandRows, passes the login gate when the row carries a
 * login text, and then calls the matching ConsoleCommandHandler method. The row tables are
 * function-local statics, built once on first use and returned by reference.
 */
#include "console/menucommands.h"

#include "console/logingate.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"

using namespace MenuCommand;

namespace {

// Bits of SessionState::availableActionKinds, tested in menuItemStates to enable the Paging, SNMP
// and Email items; a kind whose bit is clear leaves its item greyed.
constexpr quint32 kPagingKind = 0x02;
constexpr quint32 kSnmpKind = 0x40;
constexpr quint32 kEmailKind = 0x80;

// Indexed by position in commandRows: 0 email, 1 logging, 2 paging, 3 SNMP, 4 web update.
// Reordering this array changes which text each settings command offers at the login gate.
const char* const kSettingsLoginText[] = {
    GW_TEXT(
        "You must first log in before changing the email settings.  Until you have successfully "
        "logged in, you will only be able to view the settings."),
    GW_TEXT(
        "You must first log in before changing the logging settings.  Until you have successfully "
        "logged in, you will only be able to view the settings"),
    GW_TEXT(
        "You must first log in before changing the paging settings.  Until you have successfully "
        "logged in, you will only be able to view the settings."),
    GW_TEXT("You must first log in before changing the SNMP settings.  Until you have successfully "
            "logged in, you will only be able to view the settings."),
    GW_TEXT("You must first log in before changing the web update settings.  Until you have "
            "successfully logged in, you will only be able to view the settings."),
};
const char* const kExecuteLoginText = GW_TEXT(
    "You must first log in before executing a command.  Until you have successfully logged in, "
    "you will only be able to view the commands");
const char* const kScheduleLoginText = GW_TEXT(
    "You must first log in before scheduling a command.  Until you have successfully logged in, "
    "you will only be able to view the current schedule");
const char* const kActionsLoginText = GW_TEXT(
    "You must first log in before configuring actions.  Until you have successfully logged in, "
    "you will only be able to view the current configuration");

// The command of each tab by index, in the same order as the tab numbers of the ShowTab rows in
// commandRows. commandForTab and tabForCommand both read it, so a tab added here also needs its
// ShowTab row.
constexpr int kTabCommands[] = {kSummary, kVariables,       kEvents,
                                kAlarms,  kAttachedDevices, kContacts};

} // namespace

// Defined outside the anonymous namespace because menucommands.h declares it extern.
const char* const kNoNetworkAlertServerText = GW_TEXT(
    "The Network Alert Server has not been set for this server.  To specify a Network Alert "
    "Server, please choose the 'Setup Logging' menu option in the 'System' menu");

// Rows are read in order: each Popup must be matched by a later End, which closes the innermost
// open pop-up. An Item's fourth value is its minimum engine level; when it is left out, the level
// stays -1.
const QList<MenuRow>& menuRows()
{
    using R = MenuRow;
    static const QList<MenuRow> rows = {
        {R::Popup, 0, GW_TEXT("&File")},
        {R::Item, kExit, GW_TEXT("E&xit")},
        {R::End},
        {R::Popup, 0, GW_TEXT("&Display")},
        {R::Item, kSummary, GW_TEXT("&Summary")},
        {R::Item, kVariables, GW_TEXT("&Variables")},
        {R::Item, kEvents, GW_TEXT("&Events")},
        {R::Item, kAlarms, GW_TEXT("&Alarms")},
        {R::Item, kAttachedDevices, GW_TEXT("Attached &Devices"), 2},
        {R::Item, kContacts, GW_TEXT("&Contacts"), 2},
        {R::Separator},
        {R::Item, kDisplayOptions, GW_TEXT("&Options...")},
        {R::End},
        {R::Popup, 0, GW_TEXT("&System")},
        {R::Item, kSelectSystem, GW_TEXT("&Select System...")},
        {R::Item, kConfigureSystemList, GW_TEXT("&Configure System List...")},
        {R::Popup, 0, GW_TEXT("&Setup")},
        {R::Item, kEmail, GW_TEXT("&Email...")},
        {R::Item, kLogging, GW_TEXT("&Logging...")},
        {R::Item, kPaging, GW_TEXT("&Paging...")},
        {R::Item, kSnmp, GW_TEXT("&SNMP...")},
        // Nothing else sends the web update command here, so it has an item.
        {R::Item, kWebUpdateSettings, GW_TEXT("&Web Update...")},
        {R::End},
        {R::Separator},
        {R::Item, kLogIn, GW_TEXT("Log &In...")},
        {R::Item, kLogOut, GW_TEXT("Log &Out")},
        {R::End},
        {R::Popup, 0, GW_TEXT("&View")},
        {R::Item, kGraphs, GW_TEXT("&Graphs...")},
        {R::Popup, 0, GW_TEXT("&Logs")},
        {R::Item, kDataLog, GW_TEXT("&Data Log...")},
        {R::Item, kEventLog, GW_TEXT("&Event Log...")},
        {R::Item, kNetworkAlertLog, GW_TEXT("&Network Alert Log...")},
        {R::End},
        {R::Item, kEventCalendar, GW_TEXT("Event &Calendar...")},
        {R::Item, kShutdownClients, GW_TEXT("&Shutdown Clients...")},
        {R::Item, kSystemsOverview, GW_TEXT("Systems &Overview...")},
        {R::End},
        {R::Popup, 0, GW_TEXT("&Control")},
        {R::Item, kExecuteCommand, GW_TEXT("&Execute Command...")},
        {R::Item, kScheduleCommand, GW_TEXT("&Schedule Command...")},
        {R::End},
        {R::Popup, 0, GW_TEXT("&Events")},
        {R::Item, kEventManager, GW_TEXT("Event &Manager...")},
        {R::Item, kEventSummary, GW_TEXT("Event &Summary...")},
        {R::End},
        {R::Popup, 0, GW_TEXT("&Help")},
        {R::Item, kHelp, GW_TEXT("&Gridwarden Help")},
        {R::Item, kAbout, GW_TEXT("&About Gridwarden...")},
        {R::End},
    };
    return rows;
}

// Keeps a stack of pop-ups being filled. A Popup pushes an empty node; its End pops that node and
// appends it to the next outer pop-up, or to the top level when none is open. A pop-up still open
// when the rows run out is never appended. Empty pop-ups and separators are kept whatever the
// level.
QList<MenuNode> menuTree(int engineLevel)
{
    QList<MenuNode> top;
    QList<MenuNode> open; // pop-ups being filled, innermost last
    // Where the next node goes: the innermost open pop-up, or the top level when no pop-up is
    // open.
    auto append = [&](MenuNode node) {
        if (open.isEmpty())
            top.append(std::move(node));
        else
            open.last().children.append(std::move(node));
    };
    for (const MenuRow& row : menuRows()) {
        switch (row.kind) {
        case MenuRow::Popup:
            open.append({MenuNode::Popup, 0, QString::fromUtf8(row.text), {}});
            break;
        case MenuRow::End:
            // An End with no open pop-up is ignored.
            if (!open.isEmpty())
                append(open.takeLast());
            break;
        case MenuRow::Separator:
            append({MenuNode::Separator, 0, {}, {}});
            break;
        case MenuRow::Item:
            // Items whose minimum level exceeds the engine level are left out. With engine level
            // 1, Attached Devices and Contacts (level 2) are dropped, while rows without a level
            // (-1) appear for every level of -1 and above.
            if (engineLevel >= row.minimumEngineLevel)
                append({MenuNode::Item, row.id, QString::fromUtf8(row.text), {}});
            break;
        }
    }
    return top;
}

MenuStateFacts menuStateFacts(const SessionState& session, int upsType)
{
    // Each nonzero session flag becomes true; the action kinds are copied unchanged.
    return {session.socketMode != 0, session.loginEnabled != 0, session.loggedIn != 0, upsType,
            session.availableActionKinds};
}

QMap<int, bool> menuItemStates(const MenuStateFacts& facts)
{
    QMap<int, bool> states;
    states[kSelectSystem] = facts.socketMode;
    // The system list only serves connections over the network.
    states[kConfigureSystemList] = facts.socketMode;
    states[kNetworkAlertLog] = facts.socketMode;
    states[kShutdownClients] = facts.socketMode;
    // With login disabled, both Log In and Log Out are greyed; otherwise exactly one of them is
    // enabled, chosen by the logged-in flag.
    states[kLogIn] = facts.loginEnabled && !facts.loggedIn;
    states[kLogOut] = facts.loginEnabled && facts.loggedIn;
    // Graphs are enabled only for UPS type 0.
    states[kGraphs] = facts.upsType == 0;
    // Each settings item is enabled when its kind's bit is set in the mask; for example, a mask of
    // kPagingKind | kEmailKind (0x82) enables Paging and Email and greys SNMP.
    states[kPaging] = (facts.availableActionKinds & kPagingKind) != 0;
    states[kEmail] = (facts.availableActionKinds & kEmailKind) != 0;
    states[kSnmp] = (facts.availableActionKinds & kSnmpKind) != 0;
    return states;
}

int commandForTab(int tab)
{
    // Out-of-range tabs, negative ones included, give 0, which no command uses; for example, tab 4
    // gives kAttachedDevices and tab 6 gives 0.
    if (tab < 0 || tab >= int(std::size(kTabCommands)))
        return 0;
    return kTabCommands[tab];
}

int tabForCommand(int id)
{
    // Linear search over the tab table; the first matching index wins.
    for (int tab = 0; tab < int(std::size(kTabCommands)); ++tab) {
        if (kTabCommands[tab] == id)
            return tab;
    }
    return -1;
}

// The tab numbers of the ShowTab rows match the positions in kTabCommands. Rows with a login text
// are gated before their handler runs. kHelpKey has no menu item but shares the Help action with
// kHelp.
const QList<CommandRow>& commandRows()
{
    using A = CommandAction;
    static const QList<CommandRow> rows = {
        {kSummary, A::ShowTab, 0},
        {kVariables, A::ShowTab, 1},
        {kEvents, A::ShowTab, 2},
        {kAlarms, A::ShowTab, 3},
        {kAttachedDevices, A::ShowTab, 4},
        {kContacts, A::ShowTab, 5},
        {kDisplayOptions, A::DisplayOptions},
        {kSelectSystem, A::SelectSystem},
        {kConfigureSystemList, A::ConfigureSystemList},
        {kEmail, A::EmailSettings, -1, kSettingsLoginText[0]},
        {kLogging, A::LoggingSettings, -1, kSettingsLoginText[1]},
        {kPaging, A::PagingSettings, -1, kSettingsLoginText[2]},
        {kSnmp, A::SnmpSettings, -1, kSettingsLoginText[3]},
        {kWebUpdateSettings, A::WebUpdateSettings, -1, kSettingsLoginText[4]},
        {kLogIn, A::LogIn},
        {kLogOut, A::LogOut},
        {kGraphs, A::Graphs},
        {kDataLog, A::DataLog},
        {kEventLog, A::EventLog},
        {kNetworkAlertLog, A::NetworkAlertLog},
        {kEventCalendar, A::EventCalendar},
        {kShutdownClients, A::ShutdownClients},
        {kSystemsOverview, A::SystemsOverview},
        {kExecuteCommand, A::ExecuteCommand, -1, kExecuteLoginText},
        {kScheduleCommand, A::ScheduleCommand, -1, kScheduleLoginText},
        {kEventManager, A::EventManager, -1, kActionsLoginText},
        {kEventSummary, A::EventSummary, -1, kActionsLoginText},
        {kHelp, A::Help},
        {kHelpKey, A::Help},
        {kAbout, A::About},
        {kExit, A::Exit},
    };
    return rows;
}

std::optional<CommandRow> commandRow(int id)
{
    // Linear search that returns a copy of the first row with this id, or nullopt when none
    // matches.
    for (const CommandRow& row : commandRows()) {
        if (row.id == id)
            return row;
    }
    return std::nullopt;
}

bool dispatchCommand(int id, ConsoleCommandHandler& handler, LoginGate& gate)
{
    const std::optional<CommandRow> row = commandRow(id);
    if (!row)
        return false;
    // A refused login still returns true: the id was a command and counts as handled, even though
    // its handler is not called.
    if (row->loginText && !gate.pass(QString::fromUtf8(row->loginText)))
        return true;
    ConsoleCommandHandler& h = handler;
    switch (row->action) {
    case CommandAction::ShowTab:
        h.showTab(row->tab);
        break;
    case CommandAction::DisplayOptions:
        h.displayOptions();
        break;
    case CommandAction::SelectSystem:
        h.selectSystem();
        break;
    case CommandAction::ConfigureSystemList:
        h.configureSystemList();
        break;
    case CommandAction::EmailSettings:
        h.emailSettings();
        break;
    case CommandAction::LoggingSettings:
        h.loggingSettings();
        break;
    case CommandAction::PagingSettings:
        h.pagingSettings();
        break;
    case CommandAction::SnmpSettings:
        h.snmpSettings();
        break;
    case CommandAction::WebUpdateSettings:
        h.webUpdateSettings();
        break;
    case CommandAction::LogIn:
        h.logIn();
        break;
    case CommandAction::LogOut:
        h.logOut();
        break;
    case CommandAction::Graphs:
        h.graphs();
        break;
    case CommandAction::DataLog:
        h.dataLog();
        break;
    case CommandAction::EventLog:
        h.eventLog();
        break;
    case CommandAction::NetworkAlertLog:
        // With the default handler, networkAlertServerKnown returns false, so this message appears
        // in place of the log. The message is shown with h.messageParent() as its parent.
        if (h.networkAlertServerKnown())
            h.networkAlertLog();
        else
            GwMessageBox::show(QString::fromUtf8(kNoNetworkAlertServerText), h.messageParent(), {},
                               GwMessageBox::Ok | GwMessageBox::SystemModal);
        break;
    case CommandAction::EventCalendar:
        h.eventCalendar();
        break;
    case CommandAction::ShutdownClients:
        h.shutdownClients();
        break;
    case CommandAction::SystemsOverview:
        h.systemsOverview();
        break;
    case CommandAction::ExecuteCommand:
        h.executeCommand();
        break;
    case CommandAction::ScheduleCommand:
        h.scheduleCommand();
        break;
    case CommandAction::EventManager:
        h.eventManager();
        break;
    case CommandAction::EventSummary:
        h.eventSummary();
        break;
    case CommandAction::Help:
        h.showHelp();
        break;
    case CommandAction::About:
        h.showAbout();
        break;
    case CommandAction::Exit:
        h.exit();
        break;
    }
    return true;
}
