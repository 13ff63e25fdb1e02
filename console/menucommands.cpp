#include "console/menucommands.h"

#include "console/logingate.h"
#include "shell/gwmessagebox.h"
#include "shell/sessionstate.h"

using namespace MenuCommand;

namespace {

constexpr quint32 kPagingKind = 0x02;
constexpr quint32 kSnmpKind = 0x40;
constexpr quint32 kEmailKind = 0x80;

const char* const kSettingsLoginText[] = {
    "You must first log in before changing the email settings.  Until you have successfully "
    "logged in, you will only be able to view the settings.",
    "You must first log in before changing the logging settings.  Until you have successfully "
    "logged in, you will only be able to view the settings",
    "You must first log in before changing the paging settings.  Until you have successfully "
    "logged in, you will only be able to view the settings.",
    "You must first log in before changing the SNMP settings.  Until you have successfully "
    "logged in, you will only be able to view the settings.",
    "You must first log in before changing the web update settings.  Until you have "
    "successfully logged in, you will only be able to view the settings.",
};
const char* const kExecuteLoginText =
    "You must first log in before executing a command.  Until you have successfully logged in, "
    "you will only be able to view the commands";
const char* const kScheduleLoginText =
    "You must first log in before scheduling a command.  Until you have successfully logged in, "
    "you will only be able to view the current schedule";
const char* const kActionsLoginText =
    "You must first log in before configuring actions.  Until you have successfully logged in, "
    "you will only be able to view the current configuration";

constexpr int kTabCommands[] = {kSummary, kVariables,       kEvents,
                                kAlarms,  kAttachedDevices, kContacts};

} // namespace

const char* const kNoNetworkAlertServerText =
    "The Network Alert Server has not been set for this server.  To specify a Network Alert "
    "Server, please choose the 'Setup Logging' menu option in the 'System' menu";

const QList<MenuRow>& menuRows()
{
    using R = MenuRow;
    static const QList<MenuRow> rows = {
        {R::Popup, 0, "&File"},
        {R::Item, kExit, "E&xit"},
        {R::End},
        {R::Popup, 0, "&Display"},
        {R::Item, kSummary, "&Summary"},
        {R::Item, kVariables, "&Variables"},
        {R::Item, kEvents, "&Events"},
        {R::Item, kAlarms, "&Alarms"},
        {R::Item, kAttachedDevices, "Attached &Devices", 2},
        {R::Item, kContacts, "&Contacts", 2},
        {R::Separator},
        {R::Item, kDisplayOptions, "&Options..."},
        {R::End},
        {R::Popup, 0, "&System"},
        {R::Item, kSelectSystem, "&Select System..."},
        {R::Item, kConfigureSystemList, "&Configure System List..."},
        {R::Popup, 0, "&Setup"},
        {R::Item, kEmail, "&Email..."},
        {R::Item, kLogging, "&Logging..."},
        {R::Item, kPaging, "&Paging..."},
        {R::Item, kSnmp, "&SNMP..."},
        // Nothing else sends the web update command here, so it has an item.
        {R::Item, kWebUpdateSettings, "&Web Update..."},
        {R::End},
        {R::Separator},
        {R::Item, kLogIn, "Log &In..."},
        {R::Item, kLogOut, "Log &Out"},
        {R::End},
        {R::Popup, 0, "&View"},
        {R::Item, kGraphs, "&Graphs..."},
        {R::Popup, 0, "&Logs"},
        {R::Item, kDataLog, "&Data Log..."},
        {R::Item, kEventLog, "&Event Log..."},
        {R::Item, kNetworkAlertLog, "&Network Alert Log..."},
        {R::End},
        {R::Item, kEventCalendar, "Event &Calendar..."},
        {R::Item, kShutdownClients, "&Shutdown Clients..."},
        {R::Item, kSystemsOverview, "Systems &Overview..."},
        {R::End},
        {R::Popup, 0, "&Control"},
        {R::Item, kExecuteCommand, "&Execute Command..."},
        {R::Item, kScheduleCommand, "&Schedule Command..."},
        {R::End},
        {R::Popup, 0, "&Events"},
        {R::Item, kEventManager, "Event &Manager..."},
        {R::Item, kEventSummary, "Event &Summary..."},
        {R::End},
        {R::Popup, 0, "&Help"},
        {R::Item, kHelp, "&Gridwarden Help"},
        {R::Item, kAbout, "&About Gridwarden..."},
        {R::End},
    };
    return rows;
}

QList<MenuNode> menuTree(int engineLevel)
{
    QList<MenuNode> top;
    QList<MenuNode> open; // pop-ups being filled, innermost last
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
            if (!open.isEmpty())
                append(open.takeLast());
            break;
        case MenuRow::Separator:
            append({MenuNode::Separator, 0, {}, {}});
            break;
        case MenuRow::Item:
            if (engineLevel >= row.minimumEngineLevel)
                append({MenuNode::Item, row.id, QString::fromUtf8(row.text), {}});
            break;
        }
    }
    return top;
}

MenuStateFacts menuStateFacts(const SessionState& session, int upsType)
{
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
    states[kLogIn] = facts.loginEnabled && !facts.loggedIn;
    states[kLogOut] = facts.loginEnabled && facts.loggedIn;
    states[kGraphs] = facts.upsType == 0;
    states[kPaging] = (facts.availableActionKinds & kPagingKind) != 0;
    states[kEmail] = (facts.availableActionKinds & kEmailKind) != 0;
    states[kSnmp] = (facts.availableActionKinds & kSnmpKind) != 0;
    return states;
}

int commandForTab(int tab)
{
    if (tab < 0 || tab >= int(std::size(kTabCommands)))
        return 0;
    return kTabCommands[tab];
}

int tabForCommand(int id)
{
    for (int tab = 0; tab < int(std::size(kTabCommands)); ++tab) {
        if (kTabCommands[tab] == id)
            return tab;
    }
    return -1;
}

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
