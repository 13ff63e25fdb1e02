#pragma once

#include "actions/actionlink.h"

#include <QDialog>
#include <QList>

class CListCtrlExt;
class CEventManagerDlg;

// "Event Summary": every event against every available action kind, a check mark where
// the kind is enabled for the event, greyed columns for kinds off for all events. A
// click on a cell opens the Event Manager on that event and kind.
class CEventSummaryDlg : public QDialog, public EventSummaryView {
    Q_OBJECT
public:
    CEventSummaryDlg(ActionLink& actions, QWidget* parent);
    ~CEventSummaryDlg() override;

    CListCtrlExt* grid() const { return m_grid; }
    int eventColumnWidth() const { return m_eventWidth; }

    void RefreshRow(int event) override;
    void RefreshColumns() override;
    // A click on a cell (row, column).
    void OnCellClicked(int row, int column);
    // "Event Manager..." opens it for event 0 on its first tab.
    void OnEventManager();
    // Runs an Event Manager modally; tests take it over.
    using ManagerRunner = std::function<void(CEventManagerDlg& dialog)>;
    void setManagerRunner(ManagerRunner runner) { m_runManager = std::move(runner); }

private:
    void openManager(int event, int tab);

    ActionLink& m_actions;
    CListCtrlExt* m_grid = nullptr;
    QList<quint32> m_columnKinds;
    int m_eventWidth = 0;
    ManagerRunner m_runManager;
};
