/*
 * Runs the console's main window: a tab bar over one page at a time, with the menu, the status bar
 * and the caption following the session and the engine link. Session and link signals refresh the
 * caption, status bar or menu at once and hand larger work (engine level, UPS type, a fresh
 * Summary) to DeferredRebuild objects. selectTab is the one path that replaces the page: it
 * deletes the old page later and builds the new one with createPage, whose choice depends on the
 * tab, the UPS type and what the application provides. Initialisation waits until the window is
 * first shown and ends by asking the supervisor for the first connection.
 */
#include "console/maindlg.h"

#include "console/consoleapp.h"
#include "console/consolemenu.h"
#include "console/gwstatusbar.h"
#include "console/menucommands.h"
#include "console/statusbaricons.h"
#include "control/outletpage.h"
#include "enginelink/captionfacts.h"
#include "enginelink/engineconnection.h"
#include "enginelink/upsdatamodel.h"
#include "pages/monitoringpages.h"
#include "pages/statuspicturepage.h"
#include "pages/thresholddlg.h"
#include "pages/variablespage.h"
#include "shell/captionrule.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/installationbitmap.h"
#include "shell/installpaths.h"
#include "shell/languagetable.h"
#include "shell/nestedwait.h"
#include "shell/sessionstate.h"
#include "shell/translatewindow.h"
#include "ui_maindlg.h"
#include "webupdate/updatechecker.h"
#include "webupdate/webupdatetimer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// English tab names, translated when shown; the first four are always shown, the last two only at
// engine level 2 or more.
const char* const kTabNames[CMainDlg::kTabCount] = {"Summary", "Variables",        "Events",
                                                    "Alarms",  "Attached Devices", "Contacts"};

} // namespace

CMainDlg::CMainDlg(ConsoleApp& app, QWidget* parent)
    : QDialog(parent), m_app(app),
      m_levelChanged(new DeferredRebuild(this, [this] { followEngineLevel(); })),
      m_upsTypeChanged(new DeferredRebuild(this, [this] { followUpsType(); })),
      m_summaryAfresh(new DeferredRebuild(this, [this] {
          // Leaving the current tab first makes selectTab(0) build a new Summary even when Summary
          // is already shown.
          leaveCurrentTab();
          selectTab(0);
      }))
{
    Ui::CMainDlg ui;
    ui.setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    // The template's size is the least the contents need; more room goes to the tabs.
    setMinimumSize(size());
    m_tabs = controlById<QTabBar>(this, 1012);
    m_pageFrame = controlById<QFrame>(this, 1002);
    m_logoControl = controlById<QLabel>(this, 1282);
    m_shutdownText = controlById<QLabel>(this, 1310);
    // selectTab adds each new page to this layout.
    auto* pageLayout = new QVBoxLayout(m_pageFrame);
    pageLayout->setContentsMargins(0, 0, 0, 0);

    m_logo = loadInstallationBitmap(installPaths().componentDirectory(InstallPaths::ConsoleDir),
                                    session().driverName, QStringLiteral("Logo.bmp"),
                                    QStringLiteral("VXLogo.bmp"));
    m_logoControl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A logo that did not load leaves the label empty.
    if (!m_logo.isNull())
        m_logoControl->setPixmap(QPixmap::fromImage(m_logo));
    // Read once here; switchMeterType changes and saves it later.
    m_meterType = app.settings().meterType();

    m_menu = new CConsoleMenu(this);
    layout()->setMenuBar(m_menu->menuBar());
    connect(m_menu, &CConsoleMenu::commandTriggered, this, [this](int id) {
        // A command runs its dialogs from inside the menu's click: the menu and the pages
        // stay until it has returned.
        const ModalScope command(this);
        m_app.runCommand(id);
    });

    m_statusBar = new CGwStatusBar(controlById<QWidget>(this, 1282)->parentWidget());
    // The status bar sits in the logo's parent, 8 pixels to the right of the logo.
    m_statusBar->move(m_logoControl->geometry().right() + 8, 6);
    connect(m_statusBar, &CGwStatusBar::logInRequested, this,
            [this] { m_app.runCommand(MenuCommand::kLogIn); });
    connect(m_statusBar, &CGwStatusBar::logOutRequested, this,
            [this] { m_app.runCommand(MenuCommand::kLogOut); });
    // Tab 3 is the Alarms tab.
    connect(m_statusBar, &CGwStatusBar::alarmsRequested, this, [this] { selectTab(3); });
    connect(&session(), &SessionState::communicationLostSet, this, &CMainDlg::refreshStatusBar);
    connect(&session(), &SessionState::changed, this, &CMainDlg::sessionChanged);
    // Without a connection the page-data signals are never connected.
    if (EngineConnection* link = app.connection()) {
        connect(link, &EngineConnection::modelChanged, this, &CMainDlg::modelChanged);
        connect(link, &EngineConnection::eventsChanged, this, &CMainDlg::eventsChanged);
        connect(link, &EngineConnection::alarmsCleared, this, &CMainDlg::alarmsCleared);
        connect(link, &EngineConnection::contactsChanged, this, &CMainDlg::contactsChanged);
    }

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // m_fillingTabs marks bar changes the code makes itself, so only the operator's clicks
        // reach selectTab from here.
        if (!m_fillingTabs)
            selectTab(index);
    });

    // Timer 3: the periodic web update check.
    new CWebUpdateTimer(
        WebUpdateSettings(app.settings().path(), app.settings().isReadOnly()),
        [this] { runUpdateCheck(m_app.settings().path(), this); }, this);
}

CMainDlg::~CMainDlg() = default;

void CMainDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The flag keeps later show events from initialising again; the zero-delay timer runs
    // initialise after the show has been handled.
    if (!m_initialised) {
        m_initialised = true;
        // Initialise once the window is up, as a dialog's initialisation runs.
        QTimer::singleShot(0, this, &CMainDlg::initialise);
    }
}

void CMainDlg::initialise()
{
    m_app.readConsoleSettings();
    rebuildMenu();
    m_shutdownText->setFont(CGwStatusBar::shutdownTextFont());
    m_statusBar->setShutdownTextControl(m_shutdownText);
    refreshStatusBar();
    m_app.readDriver();
    m_app.createSplash(5000);
    logInStateChanged();
    setWindowTitle(QStringLiteral("Gridwarden"));
    TranslateWindow(this, true);
    // By now the splash is up and the menu shows the log-in state; the outcome of this call may
    // remove the splash or end the window, and the tabs are named only afterwards.
    m_app.supervisor()->firstConnection();
    rebuildTabNames();
    selectTab(0);
    refreshCaption();
}

int CMainDlg::tabsShown() const
{
    // Engine level 2 or more shows all kTabCount tabs; below it only the first four.
    return session().engineLevel >= 2 ? kTabCount : 4;
}

void CMainDlg::rebuildTabNames()
{
    // Kept because removing and adding tabs moves the bar's current index; m_fillingTabs keeps
    // those moves from reaching selectTab.
    const int current = m_currentTab;
    m_fillingTabs = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (int tab = 0; tab < tabsShown(); ++tab)
        m_tabs->addTab(Translate(kTabNames[tab]));
    m_fillingTabs = false;
    // A tab that no longer exists, such as Contacts (5) after the count drops to four, falls back
    // to Summary; otherwise the bar is set back to it and selectTab ignores it as already current.
    if (current >= tabsShown())
        selectTab(0);
    else if (current >= 0)
        m_tabs->setCurrentIndex(current);
}

void CMainDlg::renameTabs()
{
    // Only the texts change; tabs and page stay as they are.
    for (int tab = 0; tab < m_tabs->count(); ++tab)
        m_tabs->setTabText(tab, Translate(kTabNames[tab]));
}

void CMainDlg::saveDisplayOptions(const DisplaySettings& wanted)
{
    const DisplayChanges changes =
        m_app.settings().saveDisplayOptions(session().display, wanted, languageTable());
    // The choice holds for this session; the operator hears that it will not last.
    if (!changes.saved)
        GwMessageBox::show(Translate("Error: Display Options update failed"), this,
                           QStringLiteral("Gridwarden"),
                           GwMessageBox::Ok | GwMessageBox::SystemModal);
    // A language change remakes the menu and renames the tabs; the title becomes the translated
    // name and the current system.
    if (changes.languageChanged) {
        rebuildMenu();
        renameTabs();
        setWindowTitle(Translate("Gridwarden") + QStringLiteral(" - ") +
                       session().currentSystemName());
    }
    if (changes.pageNeedsRebuild)
        rebuildCurrentPage();
}

void CMainDlg::rebuildCurrentPage()
{
    const int tab = m_currentTab;
    if (tab < 0)
        return;
    // Selecting -1 first removes the page, so selecting the same tab again is not skipped as
    // already current.
    selectTab(-1);
    selectTab(tab);
}

void CMainDlg::rebuildMenu()
{
    m_menu->build(session().engineLevel, menuStateFacts(session(), upsData().identity.upsType));
    m_menu->setCheckedTab(m_currentTab);
}

QWidget* CMainDlg::createPage(int tab)
{
    // Summary shows meters of the stored meter type when the UPS type is 0 and the status picture
    // for any other type.
    if (tab == 0 && upsData().identity.upsType == 0)
        return CMeterPage::create(CMeterPage::Kind(m_meterType), upsData(), *this, m_pageFrame);
    if (tab == 0)
        return new CStatusPicturePage(upsData(), m_pageFrame);
    if (tab == 1)
        return new CVariablesPage(upsData(), m_pageFrame);
    // Tab 4 shows outlets only when the application has a control object; otherwise it falls
    // through to the monitoring pages or an empty page.
    if (tab == 4 && m_app.control())
        return new COutletPage(*m_app.control(), m_pageFrame);
    if (EngineConnection* link = m_app.connection()) {
        if (QWidget* page = MonitoringPages::create(tab, *link, m_pageFrame))
            return page;
    }
    // The tabs' pages join as they are built; until then a tab shows an empty page.
    return new QWidget(m_pageFrame);
}

void CMainDlg::meterTypeChosen(int type)
{
    // The page that asks is deleted by the switch: switch once its click has returned.
    QMetaObject::invokeMethod(
        this, [this, type] { switchMeterType(type); }, Qt::QueuedConnection);
}

void CMainDlg::switchMeterType(int type)
{
    // Only types 1 to 3 are taken, and choosing the current type does nothing.
    if (type == m_meterType || type < 1 || type > 3)
        return;
    // Leaving Summary before the type changes and selecting it afterwards makes createPage build
    // meters of the new kind; on another tab the new type applies when Summary is next shown.
    const bool summaryShown = m_currentTab == 0;
    if (summaryShown)
        leaveCurrentTab();
    m_meterType = type;
    if (summaryShown)
        selectTab(0);
    // The new type holds even when saving fails; the operator is only told.
    if (!m_app.settings().saveMeterType(type))
        m_app.tellNotSaved(QStringLiteral(GW_TEXT("Error: Meter Type update failed")), this);
}

void CMainDlg::thresholdsChosen(MeterPageIds::Target target)
{
    // When the gate lets the command go on, the dialog is told whether the operator is logged in
    // and gets no dispatcher when there is no connection.
    if (!m_app.passLoginGate(
            GW_TEXT("You must first log in before changing threshold settings.  Until you have "
                    "successfully logged in, you will only be able to view the current settings")))
        return;
    EngineConnection* link = m_app.connection();
    CThresholdDlg dialog(upsData(), target, session().loggedIn != 0,
                         link ? &link->dispatcher() : nullptr, this);
    const ModalScope asking(this);
    dialog.exec();
}

void CMainDlg::summaryLayoutChosen()
{
    m_app.saveSummaryLayout();
}

void CMainDlg::selectTab(int index)
{
    // -1 is accepted and means no page; tabs beyond those shown and the current tab are ignored
    // before the wait cursor is pushed.
    if (index < -1 || index >= tabsShown() || index == m_currentTab)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Kept because m_currentTab is reset to -1 before the new page exists.
    const int left = m_currentTab;
    // The page's own code may be on the stack (a click that switched): it goes later.
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = nullptr;
    m_currentTab = -1;
    m_menu->setCheckedTab(-1);
    // Leaving the Alarms tab refreshes the status bar.
    if (left == 3)
        refreshStatusBar();
    if (index >= 0) {
        m_page = createPage(index);
        // A page made to a fixed template (the meters, the status picture) keeps its size
        // in the middle of a larger frame; a page with a layout (the lists) fills it.
        if (m_page->layout()) {
            m_pageFrame->layout()->addWidget(m_page);
        } else {
            m_page->setFixedSize(m_page->size());
            static_cast<QBoxLayout*>(m_pageFrame->layout())->addWidget(m_page, 0, Qt::AlignCenter);
        }
        // The bar is moved without re-entering selectTab.
        m_fillingTabs = true;
        m_tabs->setCurrentIndex(index);
        m_fillingTabs = false;
        m_page->show();
        m_menu->setCheckedTab(index);
        // Set last, so anything reached while the page is built sees no current tab.
        m_currentTab = index;
    }
    QApplication::restoreOverrideCursor();
}

void CMainDlg::refreshCaption()
{
    const QString caption = captionFor(windowTitle(), currentCaptionFacts());
    if (caption != windowTitle())
        qCInfo(lcConsole) << "caption" << caption;
    setWindowTitle(caption);
}

void CMainDlg::refreshStatusBar()
{
    const SessionState& s = session();
    const UpsDataModel& model = upsData();
    const QList<int> before = m_statusBar->icons();
    // The icons are compared before and after only to log a change.
    m_statusBar->refresh(statusBarFacts(s.communicationLost(), s.registered, s.loginEnabled,
                                        s.loggedIn, model.status, model.batteryRanges,
                                        s.currentSystemName()));
    if (m_statusBar->icons() != before)
        qCInfo(lcConsole) << "status icons" << m_statusBar->icons();
}

void CMainDlg::engineLevelChanged()
{
    // Not followed at once: m_levelChanged later runs followEngineLevel, which remakes the menu
    // and the tab names.
    m_levelChanged->request();
}

void CMainDlg::followEngineLevel()
{
    rebuildMenu();
    rebuildTabNames();
}

void CMainDlg::showSummaryAfresh()
{
    m_summaryAfresh->request();
}

void CMainDlg::followUpsType()
{
    rebuildMenu();
    // A UPS with measurements shows meters on the Summary tab, one without a picture.
    const bool metersWanted = upsData().identity.upsType == 0;
    // The page is rebuilt only when Summary shows the wrong kind: meters for type 0, the picture
    // for any other; other tabs pick the change up when Summary is next selected.
    if (m_currentTab == 0 && metersWanted != (qobject_cast<CMeterPage*>(m_page) != nullptr))
        rebuildCurrentPage();
}

void CMainDlg::logInStateChanged()
{
    m_menu->updateStates(menuStateFacts(session(), upsData().identity.upsType));
}

void CMainDlg::sessionChanged(unsigned aspects)
{
    if (aspects & SessionState::Caption)
        refreshCaption();
    if (aspects & SessionState::StatusBar)
        refreshStatusBar();
    // A change of tabs remakes the menu as well, so Menu alone is handled only without Tabs.
    if (aspects & SessionState::Tabs)
        engineLevelChanged(); // the menu is made again too
    else if (aspects & SessionState::Menu)
        logInStateChanged();
}

void CMainDlg::modelChanged(const ModelChanges& changes)
{
    if (changes.upsNameChanged)
        refreshCaption();
    if (changes.upsTypeChanged)
        m_upsTypeChanged->request();
    if (changes.statusChanged)
        refreshStatusBar();
    // A received layout is taken over; failing that, meter defaults lead to saving the Summary
    // layout.
    if (changes.layoutReceived)
        m_app.takeDefaultLayout();
    else if (changes.meterDefaults)
        m_app.saveSummaryLayout();
    // Variable changes reach the page only when it is a meter page, and the picture refreshes only
    // on a summary change.
    if (auto* meters = qobject_cast<CMeterPage*>(m_page)) {
        for (const int variable : changes.variables)
            meters->OnVariableChanged(variable);
    }
    if (auto* picture = qobject_cast<CStatusPicturePage*>(m_page);
        picture && changes.summaryChanged)
        picture->Refresh();
}

void CMainDlg::eventsChanged(const EventChanges& changes)
{
    MonitoringPages::eventsChanged(m_page, changes);
}

void CMainDlg::alarmsCleared()
{
    MonitoringPages::alarmsCleared(m_page);
}

void CMainDlg::contactsChanged()
{
    MonitoringPages::contactsChanged(m_page, upsData().contacts);
}

void CMainDlg::closeEvent(QCloseEvent* event)
{
    // The link is disconnected only in socket mode, before the page is left.
    if (session().socketMode && m_app.connection())
        m_app.connection()->disconnect(true);
    leaveCurrentTab();
    QDialog::closeEvent(event);
}

void CMainDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape would end the whole console; only the close box and File/Exit do that.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    // Ctrl+Tab and Ctrl+Shift+Tab step through the tabs, round at either end, wherever
    // the focus is.
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool back = event->key() == Qt::Key_Backtab ||
                      (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier));
    if (control && (event->key() == Qt::Key_Tab || back) && m_tabs->count() > 0) {
        const int count = m_tabs->count();
        // With six tabs, Ctrl+Shift+Tab on tab 0 gives (0 + 5) % 6 = 5 and Ctrl+Tab on tab 5 gives
        // (5 + 1) % 6 = 0; with no page the count starts from 0.
        selectTab((std::max(m_currentTab, 0) + (back ? count - 1 : 1)) % count);
        return;
    }
    QDialog::keyPressEvent(event);
}

void CMainDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The shutdown text keeps its right edge with the window.
    QRect text = m_shutdownText->geometry();
    // The right edge stays 8 pixels inside the parent's width.
    text.setRight(m_shutdownText->parentWidget()->width() - 8);
    m_shutdownText->setGeometry(text);
}
