#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class LoginGate;
class QWidget;
class SessionState;

// Command identifiers of the main window's menu and of the commands without an item.
namespace MenuCommand {
constexpr int kExit = 57665;
constexpr int kHelpKey = 57670; // F1
constexpr int kSummary = 32772;
constexpr int kVariables = 32774;
constexpr int kEvents = 32775;
constexpr int kAlarms = 32776;
constexpr int kAttachedDevices = 32906;
constexpr int kContacts = 32907;
constexpr int kDisplayOptions = 32789;
constexpr int kSelectSystem = 32788;
constexpr int kConfigureSystemList = 32790;
constexpr int kEmail = 32908;
constexpr int kLogging = 32785;
constexpr int kPaging = 32905;
constexpr int kSnmp = 32909;
constexpr int kLogIn = 32796;
constexpr int kLogOut = 32797;
constexpr int kGraphs = 32777;
constexpr int kDataLog = 32779;
constexpr int kEventLog = 32780;
constexpr int kNetworkAlertLog = 32781;
constexpr int kEventCalendar = 32778;
constexpr int kShutdownClients = 32903;
constexpr int kExecuteCommand = 32782;
constexpr int kScheduleCommand = 32783;
constexpr int kEventManager = 32784;
constexpr int kEventSummary = 32794;
constexpr int kHelp = 32791;
constexpr int kAbout = 32792;
constexpr int kWebUpdateSettings = 32910;
// Beyond the numbers of the original menu.
constexpr int kSystemsOverview = 33010;
} // namespace MenuCommand

// One line of the menu's definition, read top to bottom like a menu script: a pop-up
// opens a level that its End closes.
struct MenuRow {
    enum Kind { Popup, Item, Separator, End };
    Kind kind;
    int id = 0;
    const char* text = nullptr; // English; the translation key
    int minimumEngineLevel = -1;
};

const QList<MenuRow>& menuRows();

// The menu as it is built: pop-ups, items and separators with their English texts.
struct MenuNode {
    enum Kind { Popup, Item, Separator };
    Kind kind = Item;
    int id = 0;
    QString text;
    QList<MenuNode> children;
    bool operator==(const MenuNode&) const = default;
};

// The menu bar's pop-ups for an engine of this level.
QList<MenuNode> menuTree(int engineLevel);

// What the item states depend on.
struct MenuStateFacts {
    bool socketMode = true;
    bool loginEnabled = true;
    bool loggedIn = false;
    int upsType = 0;
    quint32 availableActionKinds = 0;
};

// The facts as the console holds them; the UPS type comes from the UPS identity.
MenuStateFacts menuStateFacts(const SessionState& session, int upsType);

// Enabled (true) or greyed for each item whose state follows the facts; the other
// items stay enabled.
QMap<int, bool> menuItemStates(const MenuStateFacts& facts);

// Display items and tabs go together.
int commandForTab(int tab); // 0 for a tab without an item
int tabForCommand(int id);  // -1 for other commands

// What a command does.
enum class CommandAction {
    ShowTab,
    DisplayOptions,
    SelectSystem,
    ConfigureSystemList,
    EmailSettings,
    LoggingSettings,
    PagingSettings,
    SnmpSettings,
    WebUpdateSettings,
    LogIn,
    LogOut,
    Graphs,
    DataLog,
    EventLog,
    NetworkAlertLog,
    EventCalendar,
    ShutdownClients,
    SystemsOverview,
    ExecuteCommand,
    ScheduleCommand,
    EventManager,
    EventSummary,
    Help,
    About,
    Exit,
};

struct CommandRow {
    int id;
    CommandAction action;
    int tab = -1;                    // ShowTab only
    const char* loginText = nullptr; // English; offered by the log-in gate first
};

const QList<CommandRow>& commandRows();
std::optional<CommandRow> commandRow(int id);

// The message shown in place of the Network Alert Log when no server is known.
extern const char* const kNoNetworkAlertServerText;

// The handlers of the commands. The application implements them; the dialogs that
// arrive later keep the do-nothing defaults until then.
class ConsoleCommandHandler {
public:
    virtual ~ConsoleCommandHandler() = default;

    virtual void showTab(int tab) = 0;
    virtual void selectSystem() = 0;
    virtual void logIn() = 0;
    virtual void logOut() = 0;
    virtual void showHelp() = 0;
    virtual void showAbout() = 0;
    virtual void exit() = 0;

    virtual void displayOptions() {}
    virtual void configureSystemList() {}
    virtual void emailSettings() {}
    virtual void loggingSettings() {}
    virtual void pagingSettings() {}
    virtual void snmpSettings() {}
    virtual void webUpdateSettings() {}
    virtual void graphs() {}
    virtual void dataLog() {}
    virtual void eventLog() {}
    // Known once the engine has named its network alert log server.
    virtual bool networkAlertServerKnown() const { return false; }
    // The window that messages of the commands belong to.
    virtual QWidget* messageParent() const { return nullptr; }
    virtual void networkAlertLog() {}
    virtual void eventCalendar() {}
    virtual void shutdownClients() {}
    virtual void systemsOverview() {}
    virtual void executeCommand() {}
    virtual void scheduleCommand() {}
    virtual void eventManager() {}
    virtual void eventSummary() {}
};

// Runs a command: the log-in gate first where the command offers one, then its
// handler. Returns false for an id that is no command.
bool dispatchCommand(int id, ConsoleCommandHandler& handler, LoginGate& gate);
