/*
 * Builds the event calendar: a month view whose days are styled by the category bits of their
 * events, and a four-column list of the selected day's events. markMonth retrieves the month's
 * events of every category, keeps the rows and gives each day a style from that day's bit mask.
 * listSelectedDay only filters those kept rows by the selected date, so it shows nothing new until
 * markMonth has loaded the month. A change of the shown month reloads; a change of selection
 * relists.
 */
#include "logs/eventcalendardlg.h"

#include "listctrl/listcolumnwidth.h"
#include "listctrl/listctrlext.h"
#include "logs/logart.h"
#include "logs/logfilerules.h"
#include "logs/logreaders.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/kbcalmonth.h"
#include "shell/languagetable.h"
#include "shell/translatewindow.h"
#include "ui_eventcalendardlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kStyleCount = 15;
constexpr int kTimeWidth = 70;
constexpr int kCategoryWidth = 110;
// The legend's bitmaps and the labels that show them.
constexpr int kLegend[][2] = {{1131, 131}, {1132, 132}, {1155, 155}, {1154, 154}};
} // namespace

QString dayStyleName(unsigned bits)
{
    // For example, a day with Critical and Power events (2|4) gets "Style6".
    return bits ? QStringLiteral("Style%1").arg(bits) : QStringLiteral("StyleClr");
}

CEventCalendarDlg::CEventCalendarDlg(CLogService& service, QWidget* parent)
    : QDialog(parent), m_service(service)
{
    Ui::CEventCalendarDlg ui;
    ui.setupUi(this);
    m_calendar = controlById<CKBCalMonth>(this, 1005);
    m_list = controlById<CListCtrlExt>(this, 1000);
    // Each pair gives a label id and the legend bitmap that label shows.
    for (const auto& [label, bitmap] : kLegend)
        controlById<QLabel>(this, label)
            ->setPixmap(QPixmap::fromImage(LogArt::legendBitmap(bitmap)));
    TranslateWindow(this, true);

    m_calendar->setUpConsoleCalendar();
    m_calendar->removeAllStyles();
    // The fifteen styles are added in bit order, so style index bits-1 matches the picture set on
    // it; "StyleClr" comes last, at index 15, and has no picture.
    for (unsigned bits = 1; bits <= kStyleCount; ++bits) {
        m_calendar->addStyle(dayStyleName(bits));
        m_calendar->setStylePicture(int(bits) - 1, LogArt::stylePicture(bits));
    }
    m_calendar->addStyle(dayStyleName(0));

    // The list's inner width; the Event column takes whatever the time and category columns leave.
    const int w = m_list->minimumWidth() - 2 * m_list->frameWidth();
    m_list->setSortable(false);
    m_list->setWholeRowSelection(true);
    m_list->insertColumn(0, QString(), Qt::AlignLeft, 0);
    // The time column is sized from the list's font, the 12/24-hour preference and the 70-pixel
    // constant.
    const int time = ListColumnWidth::forTimes(QFontMetrics(m_list->font()),
                                               LogPresentation::current().use24Hour, kTimeWidth);
    m_list->insertColumn(1, Translate("Time"), Qt::AlignHCenter, time);
    m_list->insertColumn(2, Translate("Event"), Qt::AlignLeft, w - time - kCategoryWidth);
    m_list->insertColumn(3, Translate("Category"), Qt::AlignLeft, kCategoryWidth);

    connect(controlById<QPushButton>(this, 1021), &QPushButton::clicked, this,
            [this] { m_calendar->stepMonth(-1); });
    connect(controlById<QPushButton>(this, 1022), &QPushButton::clicked, this,
            [this] { m_calendar->stepMonth(1); });
    connect(controlById<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_calendar, &CKBCalMonth::shownMonthChanged, this, &CEventCalendarDlg::markMonth);
    connect(m_calendar, &QCalendarWidget::selectionChanged, this,
            &CEventCalendarDlg::listSelectedDay);
}

bool CEventCalendarDlg::markMonth()
{
    const QDate first(m_calendar->shownYear(), m_calendar->shownMonth(), 1);
    // The month's own last day: a 31st would be no date in shorter months.
    const QDate last = first.addDays(first.daysInMonth() - 1);
    CEventLogRetrieval retrieval(m_service, this, kAllCategories);
    retrieval.setDays(logfiles::dayKey(first), logfiles::dayKey(last));
    const bool ok = retrieval.retrieve();
    m_rows = retrieval.rows;
    // The marks come from every event of the month, the lists from the rows kept.
    for (int day = 1; day <= first.daysInMonth(); ++day)
        m_calendar->setDayStyle(
            day, dayStyleName(retrieval.dayBits.value(logfiles::dayKey(first.addDays(day - 1)))));
    // The kept rows have just been replaced, so the selected day's list is rebuilt from them.
    listSelectedDay();
    // leftOut counts the events the retrieval's bound dropped from the rows, so a day's list can
    // be shorter than its mark suggests.
    if (retrieval.bound.leftOut > 0)
        GwMessageBox::show(Translate("The month holds %1 more events than the calendar can list: "
                                     "a day may list only some of its events.")
                               .arg(retrieval.bound.leftOut),
                           this);
    return ok;
}

void CEventCalendarDlg::listSelectedDay()
{
    m_list->deleteAllItems();
    const QDate selected = m_calendar->selectedDate();
    // Rows keep the retrieval's order; column 0 stays blank.
    for (const EventLogRow& row : std::as_const(m_rows)) {
        if (row.date != selected)
            continue;
        const int r = m_list->insertItem(m_list->rowCount(), QString());
        m_list->setItemText(r, 1, row.timeText);
        m_list->setItemText(r, 2, row.text);
        m_list->setItemText(r, 3, row.categoryText);
    }
}
