#pragma once

#include "console/consolecommandline.h"
#include "console/linksupervisor.h"
#include "console/menucommands.h"
#include "shell/consolesettings.h"
#include "shell/consolesettingsplace.h"

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>

class ActionLink;
class CGWController;
class CLogService;
class ControlLink;
class CMainDlg;
class CSystemsOverviewDlg;
class QDialog;
class EngineConnection;
class LoginGate;
class SplashWindow;
class SummaryLayoutStore;

namespace platform {
class NamedMutex;
} // namespace platform

Q_DECLARE_LOGGING_CATEGORY(lcConsole)

// The command that asks the status monitor to let go of the local engine.
constexpr quint64 kStatusMonitorRelease = 32776;

// The console's application object: start-up, the single instance and its hand-over,
// the communication mode, and the state the whole console shares.
class ConsoleApp : public QObject, public ConsoleCommandHandler, private LinkSupervisor::Host {
    Q_OBJECT
public:
    static constexpr int kVersionMajor = 11;
    static constexpr int kVersionMinor = 0;
    static constexpr const char* kMutexName = "GWMaxAppMutex";
    static constexpr const char* kControllerTitle = "Gridwarden Controller";
    static constexpr const char* kStatusMonitorTitle = "Gridwarden Status";

    ConsoleApp();
    ~ConsoleApp() override;

    // Runs the console as the command line says; returns the process's exit code.
    int run(const ConsoleCommandLine& commandLine);

    // The version line, "Gridwarden Version 11.0." in English.
    static QString versionText();

    // Steps of the main window's initialisation that belong to the application.
    void readConsoleSettings();
    void readDriver();
    void createSplash(int milliseconds);
    void armSplash(int milliseconds) override;
    void destroySplash() override;
    void onSplashTimer();

    // Tool dialogs register while they are open so a switch of systems can close them.
    void registerToolDialog(QDialog* dialog);
    // Every tool dialog and an open Log In dialog end with result 5.
    void closeAllToolDialogs() override;

    // The engine's default layout arrived: the stored one of the same driver replaces
    // it, the Summary tab is shown afresh and the meters' ranges are asked for.
    void takeDefaultLayout();
    // Keeps the summary layout of the current system in the settings file.
    void saveSummaryLayout();
    // A save of the console's settings failed: the operator is told from a queued call (the
    // save may come from an engine message's handler), one box of a text at a time.
    void tellNotSaved(const QString& englishText, QWidget* parent);

    // Offers the log-in with a text first when the operator is not logged in; whether
    // the tool goes on.
    bool passLoginGate(const QString& englishText) const;

    // Runs a menu command, behind the log-in gate where the command has one.
    void runCommand(int id);

    // ConsoleCommandHandler
    void showTab(int tab) override;
    void selectSystem() override;
    void logIn() override;
    void logOut() override;
    void showHelp() override;
    void showAbout() override;
    void exit() override;
    bool networkAlertServerKnown() const override;
    void networkAlertLog() override;
    void executeCommand() override;
    void shutdownClients() override;
    void scheduleCommand() override;
    void eventManager() override;
    void eventSummary() override;
    void configureSystemList() override;
    void webUpdateSettings() override;
    void emailSettings() override;
    void snmpSettings() override;
    void loggingSettings() override;
    void displayOptions() override;
    void pagingSettings() override;
    void graphs() override;
    void dataLog() override;
    void eventLog() override;
    void eventCalendar() override;
    void systemsOverview() override;
    QWidget* messageParent() const override;

    // What other processes ask through the controller window. Nothing here waits: a
    // switch starts the connection, and what follows is the supervisor's.
    void switchSystem(QString pendingSystemName, int port);
    void closeConsole();
    void activateConsole();

    ConsoleSettings& settings() { return *m_settings; }
    CMainDlg* mainWindow() const { return m_mainWindow.get(); }
    SplashWindow* splash() const { return m_splash.get(); }
    // The engine link and its supervisor exist while the console runs.
    EngineConnection* connection() const { return m_connection.get(); }
    LinkSupervisor* supervisor() const { return m_supervisor.get(); }
    ControlLink* control() const { return m_control.get(); }
    // The event actions' shared state and the registry of the open Event Manager and
    // Event Summary.
    ActionLink* actions() const { return m_actions.get(); }
    CLogService* logs() const { return m_logs.get(); }

    int showVersion = 0;

private:
    // LinkSupervisor::Host
    QWidget* dialogParent() override;
    void bringToFront() override { activateConsole(); }
    void exitConsole() override { closeConsole(); }
    void endMainWindow(int result) override;

    int showVersionAndExit();
    bool handOverToRunningConsole();
    void releaseStatusMonitor();
    void restartStatusMonitor();
    // Configure System List; with a name, the system chosen in it is handed back.
    QString editSystemList(QWidget* parent, const std::optional<QString>& name);
    // Runs a log viewer modally, registered as a tool dialog.
    void runLogDialog(QDialog& dialog);
    // Opens a log viewer of a system of the overview: at once for the current system,
    // otherwise after a switch, once that system's engine has taken the registration.
    void openLogOf(const QString& system, int port, void (ConsoleApp::*viewer)());

    ConsoleSettingsPlace m_settingsPlace;
    std::unique_ptr<ConsoleSettings> m_settings;
    std::unique_ptr<platform::NamedMutex> m_mutex;
    std::unique_ptr<CGWController> m_controller;
    std::unique_ptr<CMainDlg> m_mainWindow;
    std::unique_ptr<SplashWindow> m_splash;
    std::unique_ptr<EngineConnection> m_connection;
    std::unique_ptr<LinkSupervisor> m_supervisor;
    std::unique_ptr<ControlLink> m_control;
    std::unique_ptr<ActionLink> m_actions;
    std::unique_ptr<CLogService> m_logs;
    std::unique_ptr<LoginGate> m_loginGate;
    std::unique_ptr<SummaryLayoutStore> m_layoutStore;
    QTimer m_splashTimer;
    QList<QPointer<QDialog>> m_toolDialogs;
    // Stays open across switches of systems.
    QPointer<CSystemsOverviewDlg> m_overview;
    QSet<QString> m_notSavedTold; // texts of boxes asked for and not yet answered
    bool m_restartStatusMonitor = false;
};

// The one application object of the process.
ConsoleApp& theApp();
