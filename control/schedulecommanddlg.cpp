/*
 * Runs the schedule dialog: a month calendar whose days are styled by the entries falling on them,
 * and a list of the selected day's entries. Its ScheduleList changes only through the engine's
 * answers in entryAdded and entryRemoved. Each such change re-marks the month and rebuilds the
 * list. Delete only sends a request, and Add runs the Add Command dialog. Calendar selection
 * rebuilds the list, and month changes re-mark the days.
 */
#include "control/schedulecommanddlg.h"

#include "control/addcommanddlg.h"
#include "control/controlart.h"
#include "enginelink/captionfacts.h"
#include "enginelink/engineio.h"
#include "listctrl/listctrlext.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/kbcalmonth.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"
#include "shell/translatewindow.h"
#include "ui_schedulecommanddlg.h"
#include "wire/wiremessage.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {

const char* const kStyles[] = {"StyleClr", "Style1", "Style2", "Style3"};
constexpr int kStylePictures[] = {157, 156, 158};
constexpr int kTimeWidth = 75;

bool loggedIn()
{
    return session().loggedIn != 0;
}

} // namespace

CScheduleCommandDlg::CScheduleCommandDlg(const CommandTable& commands, QWidget* parent)
    : QDialog(parent), m_commands(commands)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Ui::CScheduleCommandDlg ui;
    ui.setupUi(this);
    m_calendar = controlById<CKBCalMonth>(this, 1000);
    m_list = controlById<CListCtrlExt>(this, 1288);
    m_add = controlById<QPushButton>(this, 1011);
    m_delete = controlById<QPushButton>(this, 1003);
    connect(m_add, &QPushButton::clicked, this, &CScheduleCommandDlg::add);
    connect(m_delete, &QPushButton::clicked, this, &CScheduleCommandDlg::deleteSelected);
    connect(controlById<QPushButton>(this, 1021), &QPushButton::clicked, this,
            [this] { stepMonth(-1); });
    connect(controlById<QPushButton>(this, 1022), &QPushButton::clicked, this,
            [this] { stepMonth(1); });
    connect(controlById<QPushButton>(this, 1), &QPushButton::clicked, this, &QDialog::accept);
    controlById<QLabel>(this, 1289)->setPixmap(QPixmap::fromImage(ControlArt::bitmap(157, 16)));
    controlById<QLabel>(this, 1290)->setPixmap(QPixmap::fromImage(ControlArt::bitmap(156, 16)));

    TranslateWindow(this, true);
    setWindowTitle(captionFor(windowTitle(), currentCaptionFacts()));
    m_delete->setEnabled(false);
    // The list's inner minimum width is split so that time keeps a fixed width, action gets half
    // of the rest and frequency the remainder. Example: w 400 gives action (400-75)/2 = 162 and
    // frequency 400-162-75 = 163.
    const int w = m_list->minimumWidth() - 2 * m_list->frameWidth();
    const int action = (w - kTimeWidth) / 2;
    m_frequencyWidth = w - action - kTimeWidth;
    m_list->setSortable(false);
    m_list->setWholeRowSelection(true);
    m_list->insertColumn(0, QString(), Qt::AlignHCenter, 0);
    m_list->insertColumn(1, Translate("Action"), Qt::AlignHCenter, action);
    m_list->insertColumn(2, Translate("Time"), Qt::AlignHCenter, kTimeWidth);
    m_list->insertColumn(3, Translate("Frequency"), Qt::AlignHCenter, m_frequencyWidth);

    m_calendar->setUpConsoleCalendar();
    m_calendar->removeAllStyles();
    // Styles are added in the order Style1, Style2, Style3, StyleClr, so style indexes 0 to 2 get
    // pictures 157, 156 and 158, and StyleClr gets none.
    for (int i = 0; i < 4; ++i) {
        m_calendar->addStyle(QString::fromLatin1(kStyles[(i + 1) % 4]));
        if (i < 3)
            m_calendar->setStylePicture(i, ControlArt::bitmap(kStylePictures[i], 32));
    }
    connect(m_calendar, &CKBCalMonth::dateSelected, this, &CScheduleCommandDlg::rebuildActionList);
    connect(m_calendar, &QCalendarWidget::selectionChanged, this,
            &CScheduleCommandDlg::rebuildActionList);
    connect(m_calendar, &CKBCalMonth::dateDoubleClicked, this, [this] {
        if (loggedIn())
            add();
    });
    connect(m_calendar, &CKBCalMonth::shownMonthChanged, this,
            &CScheduleCommandDlg::shownMonthChanged);

    // By default Add runs the Add Command dialog modally with today's date as the second date;
    // setRunAddCommand replaces it.
    m_runAdd = [this](const QDate& date) {
        return CAddCommandDlg(m_commands, date, QDate::currentDate(), this).run();
    };
    enginelink::sendRequest("350");
    enginelink::sendRequest("700");
    // Delete is enabled later by rebuildActionList, again only when logged in.
    if (!loggedIn())
        m_add->setEnabled(false);
    QApplication::restoreOverrideCursor();
}

void CScheduleCommandDlg::entryAdded(std::string_view rest)
{
    // Unparsable or duplicate additions, and removals that match no entry, leave the calendar and
    // list as they are.
    if (!m_schedule.add(rest))
        return;
    markAllEntries();
    rebuildActionList();
}

void CScheduleCommandDlg::entryRemoved(std::string_view rest)
{
    if (!m_schedule.remove(rest))
        return;
    markAllEntries();
    rebuildActionList();
}

void CScheduleCommandDlg::markAllEntries()
{
    const QList<int> marks = m_schedule.dayMarks(m_calendar->shownYear(), m_calendar->shownMonth());
    // Only the two low bits of a day's marks choose the style: 0 StyleClr, 1 Style1, 2 Style2, 3
    // Style3.
    for (int day = 1; day <= marks.size(); ++day)
        m_calendar->setDayStyle(day, QString::fromLatin1(kStyles[marks[day - 1] & 3]));
}

void CScheduleCommandDlg::shownMonthChanged()
{
    // The calendar reports its first showing as a change; the marks are made already.
    if (!m_firstMonthChangeSeen) {
        m_firstMonthChangeSeen = true;
        return;
    }
    markAllEntries();
}

void CScheduleCommandDlg::rebuildActionList()
{
    m_list->deleteAllItems();
    m_delete->setEnabled(false);
    const QList<ScheduleRow> rows = m_schedule.rowsOn(
        m_calendar->selectedDate(), session().display.use24Hour != 0, session().display.dateFormat);
    for (const ScheduleRow& r : rows) {
        const int row = m_list->insertItem(m_list->rowCount(), QString());
        // The entry's identifier travels with the row so deleteSelected can find the entry again.
        m_list->setItemData(row, quintptr(r.identifier));
        m_list->setItemText(row, 1, r.action);
        m_list->setItemText(row, 2, r.time);
        m_list->setItemText(row, 3, r.frequency);
    }
    // Room for the scroll bar once the rows do not fit.
    m_list->setColumnWidth(3, m_frequencyWidth - (rows.size() > 4 ? 16 : 0));
    if (!rows.isEmpty()) {
        m_delete->setEnabled(loggedIn());
        // The first row is selected so Delete has a target at once.
        m_list->selectRow(0);
    }
}

void CScheduleCommandDlg::stepMonth(int step)
{
    m_calendar->stepMonth(step);
    // Marking after the step styles the newly shown month's days.
    markAllEntries();
}

void CScheduleCommandDlg::add()
{
    const QDate date = m_calendar->selectedDate();
    // The schedule itself is not changed here.
    if (m_runAdd(date) == CAddCommandDlg::kNoCommands)
        GwMessageBox::show(QStringLiteral("No commands available"), this, {},
                           GwMessageBox::Ok | GwMessageBox::SystemModal);
}

void CScheduleCommandDlg::deleteSelected()
{
    const int row = m_list->selectedRow();
    const ScheduleEntry* entry = row >= 0 ? m_schedule.find(int(m_list->itemData(row))) : nullptr;
    if (!entry)
        return;
    // The request carries the entry's date, time, frequency and action, the fields that sameAs
    // compares.
    const QByteArray request = "703," + entry->wireFields();
    // The entry stays listed after sending and goes only when entryRemoved gets the matching
    // answer.
    if (GwMessageBox::show(QStringLiteral("Delete selected scheduled action?"), this,
                           QStringLiteral(" "),
                           GwMessageBox::YesNo | GwMessageBox::IconQuestion |
                               GwMessageBox::SystemModal) == GwMessageBox::IdYes)
        enginelink::sendRequest(wire::view(request));
}
