/*
 * Shows the event data's alarms in a list with the newest on top. fill walks the alarms from
 * oldest to newest, and AddAlarmRow inserts each one at row 0, storing the alarm's serial as the
 * row's data. The page marks alarms as on screen for as long as it exists. The category column
 * gives up a scroll bar's width once the rows outgrow the list, and gets it back when the rows are
 * removed. The threshold checkbox and the clear button both start from an empty list.
 */
#include "pages/alarmspage.h"

#include "enginelink/eventdata.h"
#include "listctrl/listcolumnwidth.h"
#include "listctrl/listctrlext.h"
#include "pages/eventrows.h"
#include "pages/pagelist.h"
#include "pages/stateicons.h"
#include "shell/dialogcontrols.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"
#include "shell/translatewindow.h"
#include "ui_alarmspage.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QPushButton>

namespace {

constexpr int kCategoryColumn = 4;

} // namespace

CAlarmsPage::CAlarmsPage(EventData& events, QWidget* parent) : QWidget(parent), m_events(events)
{
    Ui::CAlarmsPage ui;
    ui.setupUi(this);
    m_list = controlById<CListCtrlExt>(this, kListId);
    m_showBox = controlById<QCheckBox>(this, kShowThresholdEventsId);
    m_clearButton = controlById<QPushButton>(this, kClearAllAlarmsId);
    m_showThresholdEvents = true;
    m_showBox->setChecked(true);
    m_events.setAlarmsOnScreen(true);
    TranslateWindow(this, true);
    m_list->setSmallImages(StateIcons::images(StateIcons::alarmsPageIds()));
    m_list->setSortable(false);
    layOutColumns();
    fill();
    connect(m_showBox, &QCheckBox::clicked, this, &CAlarmsPage::showThresholdEventsClicked);
    connect(m_clearButton, &QPushButton::clicked, this, &CAlarmsPage::clearAllAlarms);
}

CAlarmsPage::~CAlarmsPage()
{
    m_events.setAlarmsOnScreen(false);
}

void CAlarmsPage::layOutColumns()
{
    // The widest date and time the display formats give, in the list's font.
    const DisplaySettings& display = session().display;
    const QFontMetrics metrics(m_list->font());
    const int dateNeeds = ListColumnWidth::forDates(metrics, display.dateFormat);
    const int timeNeeds = ListColumnWidth::forTimes(metrics, display.use24Hour != 0);
    const EventRows::AlarmColumns widths =
        EventRows::alarmColumns(PageList::clientWidthInFrame(this, m_list), dateNeeds, timeNeeds);
    m_list->insertColumn(0, QString(), Qt::AlignHCenter, widths.icon);
    m_list->insertColumn(1, Translate("Date"), Qt::AlignLeft, widths.date);
    m_list->insertColumn(2, Translate("Time"), Qt::AlignLeft, widths.time);
    m_list->insertColumn(3, Translate("Events"), Qt::AlignLeft, widths.events);
    m_list->insertColumn(kCategoryColumn, Translate("Category"), Qt::AlignLeft, widths.category);
    m_list->setWholeRowSelection(true);
    m_categoryWidth = widths.category;
}

void CAlarmsPage::fill()
{
    for (int n = 0; n < m_events.alarms().count(); ++n)
        AddAlarmRow(n);
}

void CAlarmsPage::AddAlarmRow(int n)
{
    const AlarmList& alarms = m_events.alarms();
    if (n == kNewestAfterDrop) {
        // Rows of alarms that are no longer kept go; a hidden crossing that was dropped
        // takes no shown row with it.
        const quint64 oldestKept = alarms.count() > 0 ? alarms.at(0).serial : ~quint64(0);
        while (m_list->rowCount() > 0 &&
               m_list->itemData(m_list->rowCount() - 1) < quintptr(oldestKept))
            m_list->deleteRow(m_list->rowCount() - 1);
    }
    // kNewest and kNewestAfterDrop both mean the last alarm. An empty list leaves n at -1, and the
    // next check returns.
    if (n < 0)
        n = alarms.count() - 1;
    if (n < 0 || n >= alarms.count())
        return;
    const Alarm& alarm = alarms.at(n);
    if (!EventRows::alarmShown(alarm, m_showThresholdEvents))
        return;
    const EventRows::AlarmRow row = EventRows::alarmRow(alarm, session().display);
    m_list->insertItem(0, QString(), row.image);
    m_list->setItemText(0, 1, row.date);
    m_list->setItemText(0, 2, row.time);
    m_list->setItemText(0, 3, row.events);
    m_list->setItemText(0, kCategoryColumn, row.category);
    m_list->setItemData(0, quintptr(alarm.serial));
    // The category column shrinks only once per filling; the flag stops a second shrink until
    // removeAllRows gives the width back.
    if (m_list->rowCount() > EventRows::kAlarmRowsWithoutScrollBar && !m_roomForScrollBar) {
        m_roomForScrollBar = true;
        m_categoryWidth -= EventRows::kScrollBarWidth;
        m_list->setColumnWidth(kCategoryColumn, m_categoryWidth);
    }
}

void CAlarmsPage::removeAllRows()
{
    m_list->deleteAllItems();
    if (m_roomForScrollBar) {
        m_roomForScrollBar = false;
        m_categoryWidth += EventRows::kScrollBarWidth;
        m_list->setColumnWidth(kCategoryColumn, m_categoryWidth);
    }
}

void CAlarmsPage::alarmsCleared()
{
    removeAllRows();
}

void CAlarmsPage::showThresholdEventsClicked()
{
    m_showThresholdEvents = m_showBox->isChecked();
    // The filter is applied only as rows are added, so a change rebuilds the whole list.
    removeAllRows();
    fill();
}

void CAlarmsPage::clearAllAlarms()
{
    removeAllRows();
    m_events.clearAlarms();
}
