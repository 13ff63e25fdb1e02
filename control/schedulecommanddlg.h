#pragma once

#include "control/schedulemodel.h"

#include <QDialog>

#include <functional>

class CKBCalMonth;
class CListCtrlExt;
class CommandTable;
class QPushButton;

// "Schedule Command": the engine's schedule on a month calendar (marked days) with the
// actions of the selected day; Add and Delete ask the engine, whose answers (701, 702,
// 703) change what the dialog shows.
class CScheduleCommandDlg : public QDialog {
    Q_OBJECT
public:
    // The Add Command dialog for a date, run modally; its result.
    using RunAddCommand = std::function<int(const QDate& date)>;

    CScheduleCommandDlg(const CommandTable& commands, QWidget* parent = nullptr);

    // The engine's answers.
    void entryAdded(std::string_view rest);
    void entryRemoved(std::string_view rest);

    void add();
    void deleteSelected();
    void stepMonth(int step);

    const ScheduleList& schedule() const { return m_schedule; }
    CKBCalMonth* calendar() const { return m_calendar; }
    CListCtrlExt* actionList() const { return m_list; }
    QPushButton* deleteButton() const { return m_delete; }
    // Tests put their own Add Command in place.
    void setRunAddCommand(RunAddCommand run) { m_runAdd = std::move(run); }

private:
    void markAllEntries();
    void rebuildActionList();
    void shownMonthChanged();

    const CommandTable& m_commands;
    ScheduleList m_schedule;
    CKBCalMonth* m_calendar = nullptr;
    CListCtrlExt* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    RunAddCommand m_runAdd;
    int m_frequencyWidth = 0;
    bool m_firstMonthChangeSeen = false;
};
