#pragma once

#include "pages/variablerows.h"

#include <QWidget>

class CListCtrlExt;
class UpsDataModel;

// The "Variables" tab: every variable under its category heading with its value and an
// icon of its state.
class CVariablesPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResourceId = 132;
    static constexpr int kListId = 1000;
    // Lists of more rows than this scroll: the value column gives up room for the bar.
    static constexpr int kRowsWithoutScrollBar = 16;
    static constexpr int kScrollBarRoom = 16;
    static constexpr int kIconColumnWidth = 20;

    explicit CVariablesPage(const UpsDataModel& model, QWidget* parent = nullptr);

    // Shows a variable's value and state; false for a number outside the table.
    bool RefreshVariable(int variable);
    CListCtrlExt* list() const { return m_list; }

private:
    const UpsDataModel& m_model;
    CListCtrlExt* m_list = nullptr;
    VariableRows m_rows;
};
