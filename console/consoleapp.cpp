/*
 * Holds the single console application object, which theApp() hands out, and drives one console
 * session from start to end. run() reads the command line, takes the named mutex so only one
 * console works (a second one passes its system and port to the first and leaves), and then builds
 * the engine connection and everything built on it before it runs the main window. When the window
 * ends, run() tears those objects down in reverse order. The remaining methods are the menu
 * commands. Most of them open a modal tool dialog and register it, so that switching systems or
 * closing the console can end every open dialog through closeAllToolDialogs().
 */
#include "console/consoleapp.h"

#include "actions/actionlink.h"
#include "actions/eventmanagerdlg.h"
#include "actions/eventsummarydlg.h"
#include "alertlog/nalrecord.h"
#include "alertlog/networkalertlogdlg.h"
#include "console/aboutdlg.h"
#include "console/abouttext.h"
#include "console/gwcontroller.h"
#include "console/helpwindow.h"
#include "console/logindlg.h"
#include "console/logingate.h"
#include "console/maindlg.h"
#include "console/selectsystemdlg.h"
#include "console/splashwindow.h"
#include "console/summarylayoutstore.h"
#include "control/controllink.h"
#include "enginelink/engineconnection.h"
#include "enginelink/engineio.h"
#include "enginelink/upsdatamodel.h"
#include "logs/datalogdlg.h"
#include "logs/eventcalendardlg.h"
#include "logs/eventlogdlg.h"
#include "logs/graphdlg.h"
#include "logs/logservice.h"
#include "overview/systemsoverviewdlg.h"
#include "pages/stateicons.h"
#include "platform/ipc/namedmutex.h"
#include "platform/ipc/windowchannel.h"
#include "platform/profile/profilefile.h"
#include "platform/system/systeminfo.h"
#include "settings/displayoptionsdlg.h"
#include "settings/emailsetupdlg.h"
#include "settings/loggingsetupdlg.h"
#include "settings/pagingsetupdlg.h"
#include "settings/snmpsetupdlg.h"
#include "shell/captionwidth.h"
#include "shell/gwmessagebox.h"
#include "shell/installpaths.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"
#include "shell/windowrun.h"
#include "systems/systemlistdlg.h"
#include "webupdate/updatechecker.h"
#include "webupdate/webupdatesettingsdlg.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

// Only warnings and worse are logged from this category unless logging rules enable more.
Q_LOGGING_CATEGORY(lcConsole, "gw.console", QtWarningMsg)

namespace {
ConsoleApp* g_app = nullptr;
// The English text serves two purposes: tellNotSaved translates it when shown, and uses it as the
// key that stops the same message from stacking up.
const QString kLayoutNotSaved = QStringLiteral(GW_TEXT("Error: Summary Layout update failed"));
} // namespace

// Valid only while a ConsoleApp exists, from its constructor until its destructor clears g_app;
// debug builds assert this.
ConsoleApp& theApp()
{
    Q_ASSERT(g_app);
    return *g_app;
}

// The initializers build on each other: m_settings opens the path that m_settingsPlace chose, and
// the layout store reads m_settings.
ConsoleApp::ConsoleApp()
    : m_settingsPlace(ConsoleSettingsPlace::prepare(installPaths())),
      m_settings(std::make_unique<ConsoleSettings>(m_settingsPlace.path)),
      m_layoutStore(std::make_unique<SummaryLayoutStore>(*m_settings, upsData()))
{
    // Set first, so that anything below that calls theApp() already finds this object.
    g_app = this;
    m_settings->setReadOnly(m_settingsPlace.readOnly);
    if (m_settingsPlace.readOnly)
        qCWarning(lcConsole).noquote() << "your settings cannot be kept:" << m_settingsPlace.problem
                                       << "- the console reads the shipped settings"
                                       << m_settingsPlace.path << "and keeps none of your changes";
    // Every window of the console carries the application's icon, and is as wide as its
    // caption needs.
    QApplication::setWindowIcon(CAboutDlg::applicationIcon());
    installCaptionWidthGuard();
    connect(&m_splashTimer, &QTimer::timeout, this, &ConsoleApp::onSplashTimer);
}

// m_connection goes last because the supervisor, control, action and log objects were all built on
// a reference to it.
ConsoleApp::~ConsoleApp()
{
    // The exit step: the controller window goes first.
    m_controller.reset();
    m_actions.reset();
    m_logs.reset();
    m_control.reset();
    m_supervisor.reset();
    m_connection.reset();
    g_app = nullptr;
}

QString ConsoleApp::versionText()
{
    // Gives the translated label, then major and minor, then a trailing full stop.
    return QString::asprintf("%s %d.%d.", qUtf8Printable(Translate("Gridwarden Version")),
                             kVersionMajor, kVersionMinor);
}

int ConsoleApp::run(const ConsoleCommandLine& commandLine)
{
    const InstallPaths& paths = installPaths();
    // The language folder and the missing-text marker are set before anything is translated, so
    // even the version text comes out in the chosen language.
    languageTable().setDirectory(paths.componentDirectory(InstallPaths::LanguageDir));
    languageTable().setMissingMarker(commandLine.missingTextMarker);

    // Returns before the mutex is taken, so showing the version works while another console is
    // running.
    if (commandLine.showVersion) {
        showVersion = 1;
        return showVersionAndExit();
    }
    SessionState& state = session();
    // The given flags make readConsoleSettings keep these command-line values instead of the
    // stored ones.
    if (commandLine.portFlag) {
        state.connectPort = commandLine.port();
        state.portGiven = 1;
    }
    if (commandLine.systemFlag) {
        state.setCurrentSystemName(commandLine.systemName);
        state.systemGiven = 1;
    }

    // The named mutex is the single-instance guard. If it is not free within 2 s, another console
    // is taken to hold it: the command-line choices are handed to that console and this one exits
    // with 0.
    m_mutex = std::make_unique<platform::NamedMutex>(QString::fromLatin1(kMutexName));
    if (!m_mutex->wait(2000)) {
        handOverToRunningConsole();
        m_mutex.reset();
        return 0;
    }
    // Shown only once the mutex is held, so a console that hands over never shows it.
    if (m_settingsPlace.readOnly)
        GwMessageBox::show(
            Translate("Your settings cannot be kept: %1.").arg(m_settingsPlace.problem) +
            QLatin1Char('\n') +
            Translate(
                "The console runs with the shipped settings and keeps none of your changes."));

    const platform::ProfileFile engineSettings(paths.engineSettingsFile());
    // A CommMode of 0 or less means local mode. A missing key reads as 1, which means socket mode;
    // for example, CommMode=0 gives localMode true and socketMode 0.
    state.localMode =
        engineSettings.readInt(QStringLiteral("Application"), QStringLiteral("CommMode"), 1) <= 0;
    if (state.localMode)
        releaseStatusMonitor();
    state.socketMode = state.localMode ? 0 : 1;

    // Built in dependency order: the connection first, then the objects that take it by reference,
    // then the main window, the login gate and finally the controller window.
    m_connection = std::make_unique<EngineConnection>(upsData(), *m_settings);
    m_supervisor = std::make_unique<LinkSupervisor>(*m_connection, *m_settings,
                                                    static_cast<LinkSupervisor::Host&>(*this));
    m_control = std::make_unique<ControlLink>(
        *m_connection, [this](QDialog* dialog) { registerToolDialog(dialog); });
    m_actions = std::make_unique<ActionLink>(*m_connection, m_control->outlets());
    m_logs = std::make_unique<CLogService>(*m_connection, paths.tempDirectory());
    m_mainWindow = std::make_unique<CMainDlg>(*this);
    CSelectSystemDlg::setSystemListEditor(
        [this](QWidget* parent, const QString& name) { return editSystemList(parent, name); });
    m_loginGate = std::make_unique<LoginGate>(state, [this](const QString& text) {
        return CLogInDlg::offer(*m_connection, text, m_mainWindow.get());
    });
    m_controller = std::make_unique<CGWController>(*this);
    // A failure is only logged; the console still runs.
    if (!m_controller->create())
        qCWarning(lcConsole) << "controller window could not be created";

    if (!QDir().mkpath(paths.tempDirectory()))
        qCWarning(lcConsole) << "the temp folder" << paths.tempDirectory() << "cannot be created";

    // Returns only when the main window has ended.
    runWindow(*m_mainWindow);

    // However the window ended, the engine hears the goodbye rather than a dropped link.
    if (m_connection->isConnected())
        m_connection->disconnect(true);
    // The mutex is released before the status monitor is restarted and before the objects are torn
    // down, so a new console can start at once. m_controller is left for the destructor.
    destroySplash();
    m_mutex->release();
    if (m_restartStatusMonitor)
        restartStatusMonitor();
    m_mainWindow.reset();
    m_actions.reset();
    m_logs.reset();
    m_control.reset();
    m_supervisor.reset();
    m_connection.reset();
    return 0;
}

int ConsoleApp::showVersionAndExit()
{
    // The text goes to stdout and into a box that stays at most 3 s, when the timer quits the
    // event loop.
    const QString text = versionText();
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Gridwarden"), text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QTimer::singleShot(3000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    return 0;
}

bool ConsoleApp::handOverToRunningConsole()
{
    const QString controller = QString::fromLatin1(kControllerTitle);
    // Returns false when no controller window exists; run() still exits without opening a console.
    if (!platform::windowExists(controller)) {
        qCInfo(lcConsole) << "another console runs, but its controller window was not found";
        return false;
    }
    // With a system or a port given, the running console first receives the system name as
    // NUL-terminated UTF-8 (copy-data kind 1), then a switch message whose wParam carries the
    // port. With neither given, it is only asked to come to the front.
    if (session().systemGiven || session().portGiven) {
        platform::WindowMessage copy;
        copy.message = platform::kWmCopyData;
        copy.hasCopyData = true;
        copy.copyDataKind = 1;
        copy.copyData = session().currentSystemName().toUtf8() + '\0';
        platform::sendWindowMessage(controller, copy);
        platform::WindowMessage switchSystem;
        switchSystem.message = UM_SWITCH_SYSTEM;
        switchSystem.wParam = quint64(quint32(session().connectPort));
        platform::sendWindowMessage(controller, switchSystem);
    } else {
        platform::WindowMessage activate;
        activate.message = UM_ACTIVATE_CONSOLE;
        platform::sendWindowMessage(controller, activate);
    }
    return true;
}

void ConsoleApp::releaseStatusMonitor()
{
    const QString monitor = QString::fromLatin1(kStatusMonitorTitle);
    if (!platform::windowExists(monitor))
        return;
    platform::WindowMessage command;
    command.message = platform::kWmCommand;
    command.wParam = kStatusMonitorRelease;
    // The monitor is given up to 3 s to take the release command, then 3 s more before the console
    // goes on. The flag makes run() start the monitor again at exit.
    platform::sendWindowMessage(monitor, command, 3000);
    QThread::msleep(3000);
    m_restartStatusMonitor = true;
}

void ConsoleApp::restartStatusMonitor()
{
    const InstallPaths& paths = installPaths();
    // The copy in the console folder is tried first, then a search of the path by base name. An
    // empty result or a failed start is only logged.
    QString program = paths.filePath(InstallPaths::ConsoleDir, InstallPaths::StatusMonitorProgram);
    if (!QFileInfo(program).isExecutable())
        program = QStandardPaths::findExecutable(
            InstallPaths::programBaseName(InstallPaths::StatusMonitorProgram));
    if (program.isEmpty() || !QProcess::startDetached(program, {}))
        qCInfo(lcConsole) << "the status monitor could not be started again";
}

void ConsoleApp::readConsoleSettings()
{
    SessionState& state = session();
    ApplicationSettings read;
    m_settings->readApplicationSettings(read, languageTable(), platform::computerName());
    state.display = read.display;
    // The language in use comes from the language table, not from the stored display settings.
    state.display.language = languageTable().code();
    if (!state.systemGiven)
        state.setCurrentSystemName(read.systemName);
    // Command-line values win. A system given without a port takes that system's stored port; with
    // neither given, both come from the application settings.
    if (!state.portGiven)
        state.connectPort = state.systemGiven ? m_settings->connectPortOf(state.currentSystemName())
                                              : read.connectPort;
}

void ConsoleApp::readDriver()
{
    const DriverInfo driver = m_settings->driverOf(session().currentSystemName());
    session().driverName = driver.name;
    session().driverVersion = driver.version;
}

void ConsoleApp::takeDefaultLayout()
{
    // On a failed save the user is told, the summary is redrawn anyway, and each variable the
    // layout wants is asked for as "202,<variable>"; for example, variable 7 sends "202,7".
    const SummaryLayoutStore::Taken taken =
        m_layoutStore->takeDefaultLayout(session().currentSystemName());
    if (!taken.saved)
        tellNotSaved(kLayoutNotSaved, dialogParent());
    if (m_mainWindow)
        m_mainWindow->showSummaryAfresh();
    for (const int variable : taken.wanted)
        enginelink::sendRequest("202," + std::to_string(variable));
}

bool ConsoleApp::passLoginGate(const QString& englishText) const
{
    // False until run() has built the gate.
    return m_loginGate && m_loginGate->pass(englishText);
}

void ConsoleApp::saveSummaryLayout()
{
    if (!m_layoutStore->save(session().currentSystemName()))
        tellNotSaved(kLayoutNotSaved, dialogParent());
}

void ConsoleApp::tellNotSaved(const QString& englishText, QWidget* parent)
{
    // While a message with this text is queued or on screen, further calls are dropped. Removing
    // the text after the box closes lets the same failure be reported again later.
    if (m_notSavedTold.contains(englishText))
        return;
    m_notSavedTold.insert(englishText);
    // Queued, so the box opens from the event loop rather than inside the caller. The QPointer
    // turns null if the parent is destroyed first, and the box then opens without a parent.
    QMetaObject::invokeMethod(
        this,
        [this, englishText, parent = QPointer<QWidget>(parent)] {
            GwMessageBox::show(Translate(englishText), parent, QStringLiteral("Gridwarden"),
                               GwMessageBox::Ok | GwMessageBox::SystemModal);
            m_notSavedTold.remove(englishText);
        },
        Qt::QueuedConnection);
}

void ConsoleApp::createSplash(int milliseconds)
{
    m_splash = SplashWindow::create(installPaths().componentDirectory(InstallPaths::ConsoleDir),
                                    session().driverName);
    // No splash means no timer either.
    if (!m_splash)
        return;
    m_splash->show();
    armSplash(milliseconds);
}

void ConsoleApp::armSplash(int milliseconds)
{
    m_splashTimer.stop();
    // Restarting the timer replaces any earlier deadline. The minimum is 100 ms, so armSplash(0)
    // waits 100 ms.
    if (m_splash)
        m_splashTimer.start(std::max(milliseconds, 100));
}

void ConsoleApp::onSplashTimer()
{
    // The first expiry also watches the registration; it keeps the splash when it
    // counted as the registration's time-out.
    if (m_connection && m_connection->registrationTimerExpired())
        return;
    destroySplash();
}

void ConsoleApp::destroySplash()
{
    m_splashTimer.stop();
    m_splash.reset();
}

void ConsoleApp::registerToolDialog(QDialog* dialog)
{
    // Tool dialogs live on the stack while they run; their QPointers turn null once they are
    // destroyed and are dropped here.
    m_toolDialogs.removeAll(nullptr);
    m_toolDialogs.append(dialog);
}

void ConsoleApp::closeAllToolDialogs()
{
    CLogInDlg::closeOpen(LoginGate::kClosedByConsole);
    // The loop walks a copy and the list is cleared first, so dialogs that end and register others
    // cannot change the list being walked. Destroyed dialogs are skipped, and each live one ends
    // with result 5.
    const QList<QPointer<QDialog>> open = m_toolDialogs;
    m_toolDialogs.clear();
    for (const QPointer<QDialog>& dialog : open) {
        if (dialog)
            dialog->done(5);
    }
}

void ConsoleApp::switchSystem(QString pendingSystemName, int port)
{
    SessionState& state = session();
    if (pendingSystemName.isEmpty())
        pendingSystemName = state.currentSystemName();
    // The same system, compared case-insensitively, with port 0 or the current port only raises
    // the console; for example, "ups1" against "UPS1" with port 0.
    if (pendingSystemName.compare(state.currentSystemName(), Qt::CaseInsensitive) == 0 &&
        (port == 0 || port == state.connectPort)) {
        qCInfo(lcConsole) << "switch to the current system: activate only";
        activateConsole();
        return;
    }
    if (!m_supervisor)
        return;
    // When the supervisor is busy the switch is refused, and the console is only raised.
    if (!m_supervisor->maySwitch()) {
        qCInfo(lcConsole) << "switch to" << pendingSystemName << "refused: the console is busy";
        activateConsole();
        return;
    }
    qCInfo(lcConsole) << "switch system" << pendingSystemName << "port" << port;
    // Open dialogs are closed and the user is logged out before the supervisor switches. The given
    // flags are then set, so readConsoleSettings keeps the new system and port.
    closeAllToolDialogs();
    m_connection->logOutSilently();
    m_supervisor->switchSystem(pendingSystemName, port);
    if (pendingSystemName != state.currentSystemName()) {
        state.systemGiven = 1;
        state.setCurrentSystemName(pendingSystemName);
    }
    if (port != state.connectPort) {
        state.portGiven = 1;
        state.connectPort = port;
    }
    state.notify(SessionState::Caption);
    activateConsole();
}

void ConsoleApp::closeConsole()
{
    closeAllToolDialogs();
    // The console ends: a Select System dialog open meanwhile ends with it.
    if (m_supervisor) {
        // Ends with the same code that closeAllToolDialogs passes to the login dialog.
        if (CSelectSystemDlg* select = m_supervisor->selectSystemDialog())
            select->done(LoginGate::kClosedByConsole);
    }
    if (m_mainWindow) {
        m_mainWindow->leaveCurrentTab();
        m_mainWindow->done(CMainDlg::kClosedByRequest);
    }
}

void ConsoleApp::activateConsole()
{
    // The topmost modal dialog is raised if there is one, otherwise the main window; a minimized
    // window is restored first.
    QWidget* front = QApplication::activeModalWidget();
    if (!front)
        front = m_mainWindow.get();
    if (!front)
        return;
    if (front->isMinimized())
        front->showNormal();
    front->raise();
    front->activateWindow();
}

void ConsoleApp::runCommand(int id)
{
    // Needs m_loginGate, so this works only after run() has built it.
    dispatchCommand(id, *this, *m_loginGate);
}

void ConsoleApp::showTab(int tab)
{
    m_mainWindow->selectTab(tab);
}

void ConsoleApp::selectSystem()
{
    // Cancelling the choice without a connection ends the console.
    if (!m_supervisor->selectSystem() && !m_connection->isConnected())
        closeConsole();
}

void ConsoleApp::logIn()
{
    CLogInDlg::offer(*m_connection, QString(), m_mainWindow.get());
}

void ConsoleApp::logOut()
{
    const int answer = GwMessageBox::show(QStringLiteral("Are you sure you want to log out?"),
                                          m_mainWindow.get(), QStringLiteral("Gridwarden"),
                                          GwMessageBox::YesNo | GwMessageBox::IconQuestion |
                                              GwMessageBox::SystemModal);
    if (answer == GwMessageBox::IdYes)
        m_connection->logOutSilently();
}

void ConsoleApp::showHelp()
{
    CHelpWindow::showHelp();
}

void ConsoleApp::showAbout()
{
    // The nonzero socket mode becomes the About box's "Sockets" line.
    CAboutDlg::showAbout(aboutFacts(upsData().identity, session().socketMode != 0),
                         m_mainWindow.get());
}

void ConsoleApp::exit()
{
    m_mainWindow->close();
}

bool ConsoleApp::networkAlertServerKnown() const
{
    return nal::serverIsSet(session().alertLogServerName);
}

void ConsoleApp::networkAlertLog()
{
    CNetworkAlertLogDlg::Setup setup;
    setup.engine = m_connection.get();
    CNetworkAlertLogDlg dialog(setup, m_mainWindow.get());
    // Registered so that a switch of system or the closing of the console can end it. The QPointer
    // turns null once exec returns and the dialog goes.
    registerToolDialog(&dialog);
    dialog.exec();
}

void ConsoleApp::executeCommand()
{
    m_control->executeCommand(m_mainWindow.get());
}

void ConsoleApp::shutdownClients()
{
    m_control->shutdownClients(m_mainWindow.get());
}

void ConsoleApp::scheduleCommand()
{
    m_control->scheduleCommand(m_mainWindow.get());
}

void ConsoleApp::eventManager()
{
    CEventManagerDlg dialog(*m_actions, 0, 0, m_mainWindow.get());
    registerToolDialog(&dialog);
    dialog.exec();
}

void ConsoleApp::eventSummary()
{
    CEventSummaryDlg dialog(*m_actions, m_mainWindow.get());
    registerToolDialog(&dialog);
    dialog.exec();
}

QString ConsoleApp::editSystemList(QWidget* parent, const std::optional<QString>& name)
{
    const CSystemListDlg::RegisterDialog registerDialog = [this](QDialog* dialog) {
        registerToolDialog(dialog);
    };
    // With a name, the list opens at that system. The name the dialog holds when it closes is
    // returned; configureSystemList ignores it.
    const auto dialog =
        name ? std::make_unique<CSystemListDlg>(*m_settings, registerDialog, *name, parent)
             : std::make_unique<CSystemListDlg>(*m_settings, registerDialog, parent);
    dialog->exec();
    return dialog->name();
}

void ConsoleApp::configureSystemList()
{
    editSystemList(m_mainWindow.get(), std::nullopt);
}

void ConsoleApp::webUpdateSettings()
{
    // The editor is read-only when the console's settings are; the update check gets a copy of the
    // settings path.
    WebUpdateSettings settings(m_settings->path(), m_settings->isReadOnly());
    const QString path = m_settings->path();
    CWebUpdateSettingsDlg::run(
        settings, session().loggedIn != 0,
        [path](QWidget* parent) { return runUpdateCheck(path, parent); }, m_mainWindow.get());
}

void ConsoleApp::emailSettings()
{
    CEmailSetupDlg dialog(&m_connection->dispatcher(), m_mainWindow.get());
    registerToolDialog(&dialog);
    dialog.exec();
}

void ConsoleApp::snmpSettings()
{
    CSnmpSetupDlg dialog(&m_connection->dispatcher(), m_mainWindow.get());
    registerToolDialog(&dialog);
    dialog.exec();
}

void ConsoleApp::loggingSettings()
{
    CLoggingSetupDlg dialog(m_connection.get(), m_mainWindow.get());
    registerToolDialog(&dialog);
    dialog.exec();
}

void ConsoleApp::displayOptions()
{
    CDisplayOptionsDlg dialog(session().display, m_mainWindow.get());
    registerToolDialog(&dialog);
    // Only an accepted dialog's choices are saved.
    if (dialog.exec() == QDialog::Accepted)
        m_mainWindow->saveDisplayOptions(dialog.chosen());
}

void ConsoleApp::pagingSettings()
{
    // Editors that the paging dialog opens are registered too, so they end along with it.
    CPagingSetupDlg dialog(
        &m_connection->dispatcher(), [this](QDialog* editor) { registerToolDialog(editor); },
        m_mainWindow.get());
    registerToolDialog(&dialog);
    dialog.exec();
}

void ConsoleApp::runLogDialog(QDialog& dialog)
{
    registerToolDialog(&dialog);
    dialog.exec();
}

void ConsoleApp::graphs()
{
    CGraphDlg dialog(*m_logs, upsData().variables(), session().currentSystemName(),
                     m_mainWindow.get());
    runLogDialog(dialog);
}

void ConsoleApp::dataLog()
{
    CDataLogDlg dialog(*m_logs, upsData().variables(), m_mainWindow.get());
    runLogDialog(dialog);
}

void ConsoleApp::eventLog()
{
    CEventLogDlg dialog(*m_logs, StateIcons::images(StateIcons::alarmsPageIds()),
                        m_mainWindow.get());
    runLogDialog(dialog);
}

void ConsoleApp::systemsOverview()
{
    // One modeless overview is built on first use and deleted when closed; later calls only bring
    // it to the front.
    if (!m_overview) {
        CSystemsOverviewDlg::Actions actions;
        actions.selectSystem = [this](const QString& system, int port) {
            switchSystem(system, port);
        };
        actions.dataLog = [this](const QString& system, int port) {
            openLogOf(system, port, &ConsoleApp::dataLog);
        };
        actions.eventLog = [this](const QString& system, int port) {
            openLogOf(system, port, &ConsoleApp::eventLog);
        };
        m_overview =
            new CSystemsOverviewDlg(*m_settings, std::move(actions), {}, m_mainWindow.get());
        m_overview->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_overview->show();
    m_overview->raise();
    m_overview->activateWindow();
}

void ConsoleApp::openLogOf(const QString& system, int port, void (ConsoleApp::*viewer)())
{
    SessionState& state = session();
    // For the current system, once registered, the viewer opens at once; otherwise the console
    // switches first and the viewer waits.
    const bool current = system.compare(state.currentSystemName(), Qt::CaseInsensitive) == 0;
    if (current && state.registered) {
        (this->*viewer)();
        return;
    }
    switchSystem(system, port);
    // Once, when that system's engine has taken the registration; a switch elsewhere
    // forgets it.
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = connect(&state, &SessionState::changed, this, [this, system, viewer, waiting] {
        const SessionState& s = session();
        if (system.compare(s.currentSystemName(), Qt::CaseInsensitive) != 0) {
            disconnect(*waiting);
            return;
        }
        if (!s.registered || !m_connection ||
            m_connection->state() != EngineConnection::State::Connected)
            return;
        disconnect(*waiting);
        QTimer::singleShot(0, this, [this, viewer] { (this->*viewer)(); });
    });
}

void ConsoleApp::eventCalendar()
{
    CEventCalendarDlg dialog(*m_logs, m_mainWindow.get());
    runLogDialog(dialog);
}

QWidget* ConsoleApp::messageParent() const
{
    // Null once run() has reset the main window.
    return m_mainWindow.get();
}

QWidget* ConsoleApp::dialogParent()
{
    return m_mainWindow.get();
}

void ConsoleApp::endMainWindow(int result)
{
    // Does nothing when there is no main window.
    if (m_mainWindow)
        m_mainWindow->done(result);
}
