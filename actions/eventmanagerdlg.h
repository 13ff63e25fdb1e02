#pragma once

#include "actions/actionkinds.h"
#include "actions/actionlink.h"
#include "actions/actionpage.h"

#include <QDialog>
#include <QPointer>

#include <optional>
#include <vector>

class COutletActionPage;
class DeferredRebuild;
class QComboBox;
class QPushButton;
class QTabWidget;

// "Event Manager": a combo box of the events, one tab per available action kind with
// the kind's page (the three shutdown pages together on one tab), Apply, OK and
// Cancel. It asks the engine for the page's data, lets the pages validate and save,
// and asks before unsaved changes are lost.
class CEventManagerDlg : public QDialog, public ActionPageOwner, public EventManagerView {
    Q_OBJECT
public:
    // event -1 stands for the first event; placeFrom is the window it is placed beside.
    CEventManagerDlg(ActionLink& actions, int event, int firstTab, QWidget* parent,
                     QWidget* placeFrom = nullptr);
    ~CEventManagerDlg() override;

    int currentTab() const { return m_currentTab; }
    int selectedEvent() const { return m_event; }
    QTabWidget* tabWidget() const { return m_tabWidget; }
    QComboBox* eventBox() const { return m_events; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* okButton() const { return m_ok; }
    // The page of a kind on the current tab; none when not shown.
    CActionPage* page(quint32 kind) const;
    COutletActionPage* outletPage() const;

    void ShowPage(int tab);
    void SelectEvent(int index);
    bool ConfirmChanges();
    bool Validate();
    void Save();
    // The buttons: Apply (false when validation failed), OK, Cancel.
    bool OnApply();
    void OnOK();
    void OnCancel();

    // ActionPageOwner
    void EnableApply(bool on) override;
    void EnableOK(bool on) override;
    bool IsApplyEnabled() const override;
    void Request(quint32 kind, int event) override;
    bool OldEngine() const override;
    ShutdownTimingFacts ShutdownFacts() const override;
    EventTable* Events() const override;
    void FlagsStored(int event) override;

    // EventManagerView
    void ApplyReply(quint32 kind, const ActionMessage& reply) override;
    void ApplyOutletReply(int side, const OutletReply& reply) override;
    void RefreshFlags(int event) override;
    void RefreshSets() override;
    void ApplyOldSettings(const OldEngineSettings& settings) override;

protected:
    void reject() override;

private:
    void placeBeside(QWidget* window);
    void fillEvents();
    void addTabs();
    void fitTabRow();
    // The tabs and pages follow the available kinds (1000); their parts are not deleted
    // while a box or editor of the dialog is open (see NestedWait).
    void followSets();
    // Tabs for other available kinds; the page shown stays when its tab does.
    void rebuildTabs(const ActionTabs& tabs);
    void closePages();
    std::vector<CActionPage*> livePages() const;
    void onTabChanged(int tab);
    void onEventChosen(int index);
    void requestData();
    void refreshLoadedPages();
    void beginWait();
    void endWait();

    ActionLink& m_actions;
    ActionTabs m_tabs;
    int m_event = 0;
    int m_firstTab = 0;
    int m_currentTab = -1;
    QComboBox* m_events = nullptr;
    QTabWidget* m_tabWidget = nullptr;
    QWidget* m_shutdownArea = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_apply = nullptr;
    // The current tab's, in table order; a page that went is deleted later, so the code
    // of a page that is still running returns into it.
    std::vector<QPointer<CActionPage>> m_pages;
    DeferredRebuild* m_setsChanged = nullptr;
    std::optional<OldEngineSettings> m_old; // an old engine's last 515
    bool m_oldAsked = false;
    bool m_waiting = false;
};
