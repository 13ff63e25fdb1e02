/*
 * Fills the Events tab from the engine's event table. The constructor builds a three-column list
 * whose widths come from eventColumns over the list frame's client width. fill adds one empty item
 * for each event and has RefreshEventRow write its texts and icon. tableChanged clears the list
 * and refills it. The category width is kept so that each fill can narrow it for a scroll bar.
 */
#include "pages/eventspage.h"

#include "enginelink/eventdata.h"
#include "listctrl/listctrlext.h"
#include "pages/eventrows.h"
#include "pages/pagelist.h"
#include "pages/stateicons.h"
#include "shell/dialogcontrols.h"
#include "shell/languagetable.h"
#include "shell/translatewindow.h"
#include "ui_eventspage.h"

namespace {

constexpr int kCategoryColumn = 2;

} // namespace

CEventsPage::CEventsPage(const EventData& events, QWidget* parent)
    : QWidget(parent), m_events(events)
{
    Ui::CEventsPage ui;
    ui.setupUi(this);
    m_list = controlById<CListCtrlExt>(this, kListId);
    TranslateWindow(this, true);
    m_list->setSmallImages(StateIcons::images(StateIcons::variablesPageIds()));
    m_list->setSortable(false);
    const EventRows::EventColumns widths =
        EventRows::eventColumns(PageList::clientWidthInFrame(this, m_list));
    m_list->insertColumn(0, QString(), Qt::AlignHCenter, widths.icon);
    m_list->insertColumn(1, Translate("Events"), Qt::AlignLeft, widths.events);
    m_list->insertColumn(kCategoryColumn, Translate("Category"), Qt::AlignLeft, widths.category);
    m_list->setWholeRowSelection(true);
    // This keeps the full width, so every refill subtracts the scroll bar from it once rather than
    // again and again.
    m_categoryWidth = widths.category;
    fill();
}

void CEventsPage::fill()
{
    const EventTable& table = m_events.table();
    for (int e = 0; e < table.count(); ++e) {
        // The item must exist before the refresh, since RefreshEventRow ignores rows at or past
        // rowCount.
        m_list->insertItem(e, QString());
        RefreshEventRow(e);
    }
    // With 17 events the category column loses 16 pixels for the scroll bar. With 16 or fewer it
    // keeps its full width.
    const bool scrolls = table.count() > EventRows::kEventRowsWithoutScrollBar;
    m_list->setColumnWidth(kCategoryColumn,
                           m_categoryWidth - (scrolls ? EventRows::kScrollBarWidth : 0));
}

void CEventsPage::RefreshEventRow(int e)
{
    const EventTable& table = m_events.table();
    // An index that the table lacks, or that has no list row yet, leaves the list as it is.
    if (!table.contains(e) || e >= m_list->rowCount())
        return;
    const EventRows::EventRow row = EventRows::eventRow(table.at(e));
    m_list->setItemText(e, 1, row.events);
    m_list->setItemText(e, kCategoryColumn, row.category);
    m_list->setItemImage(e, row.image);
}

void CEventsPage::tableChanged()
{
    m_list->deleteAllItems();
    fill();
}
