#pragma once

#include "pages/meterpage.h"
#include "shell/consolesettings.h"

#include <QDialog>
#include <QImage>

class CConsoleMenu;
class CGwStatusBar;
class ConsoleApp;
class DeferredRebuild;
class QFrame;
class QLabel;
class QTabBar;
struct EventChanges;
struct ModelChanges;

// The console's main window, run modally for the life of the console: the menu, the
// tabs with their pages, the status bar, the shutdown text and the logo.
class CMainDlg : public QDialog, private MeterPageHost {
    Q_OBJECT
public:
    // Result with which the main window ends when another process closes the console.
    static constexpr int kClosedByRequest = 3;
    static constexpr int kTabCount = 6;

    explicit CMainDlg(ConsoleApp& app, QWidget* parent = nullptr);
    ~CMainDlg() override;

    // -1 leaves every tab; indexes outside the tabs shown and the current one are ignored.
    void selectTab(int index);
    int currentTab() const { return m_currentTab; }
    void leaveCurrentTab() { selectTab(-1); }
    // After a change of the engine level: the tabs are made again.
    void rebuildTabNames();
    // After a change of language: the tabs get their new texts.
    void renameTabs();
    // Saves the display options the operator chose and follows what changed: a new
    // language rebuilds the menu, renames the tabs and resets the caption; a new
    // language, date format or clock rebuilds the current page.
    void saveDisplayOptions(const DisplaySettings& wanted);
    void rebuildMenu();
    // Makes the current tab's page again, for a change that the page cannot follow.
    void rebuildCurrentPage();
    QWidget* currentPage() const { return m_page; }
    CGwStatusBar* statusBar() const { return m_statusBar; }
    CConsoleMenu* menu() const { return m_menu; }
    const QImage& logo() const { return m_logo; }
    // 1, 2 or 3: which meter page the Summary tab shows.
    int meterType() const { return m_meterType; }

    // The windows follow what the engine link and the session report. What makes the menu,
    // the tabs or the page again waits while a modal child of the window runs (a box over a
    // page, a dialog a page or a menu command opened), until it has closed (see NestedWait).
    void refreshCaption();
    void refreshStatusBar();
    void engineLevelChanged();
    // After the engine's default layout: the Summary tab is made afresh.
    void showSummaryAfresh();
    void logInStateChanged();
    void sessionChanged(unsigned aspects);
    void modelChanged(const ModelChanges& changes);
    // The events, alarms and contacts the engine link keeps, to the page that shows them.
    void eventsChanged(const EventChanges& changes);
    void alarmsCleared();
    void contactsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initialise();
    int tabsShown() const;
    QWidget* createPage(int tab);
    // MeterPageHost
    void meterTypeChosen(int type) override;
    void summaryLayoutChosen() override;
    void thresholdsChosen(MeterPageIds::Target target) override;
    void switchMeterType(int type);
    void followEngineLevel();
    void followUpsType();

    ConsoleApp& m_app;
    QTabBar* m_tabs = nullptr;
    QFrame* m_pageFrame = nullptr;
    QWidget* m_page = nullptr;
    QLabel* m_logoControl = nullptr;
    QLabel* m_shutdownText = nullptr;
    CGwStatusBar* m_statusBar = nullptr;
    CConsoleMenu* m_menu = nullptr;
    QImage m_logo;
    int m_currentTab = -1;
    int m_meterType = 1;
    bool m_initialised = false;
    bool m_fillingTabs = false;
    DeferredRebuild* m_levelChanged = nullptr;
    DeferredRebuild* m_upsTypeChanged = nullptr;
    DeferredRebuild* m_summaryAfresh = nullptr;
};
