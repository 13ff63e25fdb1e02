/*
 * Builds the Variables page list once, when the page is made. VariableRows::layOut assigns every
 * row; the heading and name columns are filled from that layout; then RefreshVariable fills each
 * shown variable's value and state icon. m_rows keeps the map from variable to row so later
 * refreshes by variable number find their row. The model is held by reference, so it must outlive
 * the page.
 */
#include "pages/variablespage.h"

#include "enginelink/upsdatamodel.h"
#include "listctrl/listctrlext.h"
#include "pages/metertexts.h"
#include "pages/pagelist.h"
#include "pages/stateicons.h"
#include "shell/dialogcontrols.h"
#include "shell/languagetable.h"
#include "shell/translatewindow.h"
#include "ui_variablespage.h"

CVariablesPage::CVariablesPage(const UpsDataModel& model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    Ui::CVariablesPage().setupUi(this);
    m_list = controlById<CListCtrlExt>(this, kListId);
    TranslateWindow(this, true);
    m_list->setSmallImages(StateIcons::images(StateIcons::variablesPageIds()));
    m_list->setSortable(false);
    // The icon column has a fixed width and the rest is split between name and value, with the
    // value column taking any leftover pixel. For example, client 301 gives name (301-20)/2 = 140
    // and value 301-20-140 = 141.
    const int client = PageList::clientWidthInFrame(this, m_list);
    const int nameWidth = (client - kIconColumnWidth) / 2;
    m_list->insertColumn(0, QString(), Qt::AlignHCenter, kIconColumnWidth);
    m_list->insertColumn(1, Translate("Variable"), Qt::AlignLeft, nameWidth);
    m_list->insertColumn(2, Translate("Value"), Qt::AlignLeft,
                         client - kIconColumnWidth - nameWidth);
    m_list->setWholeRowSelection(true);

    QStringList categories;
    for (const UpsVariable& variable : m_model.variables())
        categories.append(variable.category);
    m_rows = VariableRows::layOut(categories);
    // Every row is inserted empty first, so the heading and variable loops below can set text at
    // their computed row numbers in any order.
    for (int row = 0; row < m_rows.rowCount; ++row)
        m_list->insertItem(row, QString(), 0);
    for (int c = 0; c < m_rows.headingRow.size(); ++c) {
        if (const int row = m_rows.headingRow[c]; row >= 0) {
            m_list->setItemText(row, 1, Translate(VariableRows::headings()[c]));
            m_list->markHeadingRow(row);
        }
    }
    for (int j = 0; j < m_rows.variableRow.size(); ++j) {
        if (const int row = m_rows.variableRow[j]; row >= 0) {
            m_list->setItemText(row, 1, Translate(m_model.variables()[j].name));
            RefreshVariable(j);
        }
    }
    // Runs after all rows exist, so the count is final. The value column narrows so that the
    // columns still fit the client width once the scroll bar appears.
    if (m_list->rowCount() > kRowsWithoutScrollBar)
        m_list->setColumnWidth(2, m_list->columnWidth(2) - kScrollBarRoom);
}

bool CVariablesPage::RefreshVariable(int variable)
{
    // The number is checked against both the row map built at construction and the model's current
    // count. A number beyond either one gives false.
    if (variable < 0 || variable >= m_rows.variableRow.size() ||
        variable >= m_model.variableCount())
        return false;
    // A variable that has no row, because its category is none of the five, still returns true.
    // Only numbers outside the table give false.
    if (const int row = m_rows.variableRow[variable]; row >= 0) {
        const UpsVariable& v = m_model.variables()[variable];
        m_list->setItemText(row, 2, Translate(MeterTexts::valueWithUnits(v)));
        m_list->setItemImage(row, StateIcons::imageOfColour(v.state));
    }
    return true;
}
