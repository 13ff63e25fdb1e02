/*
 * Holds the range handling the log viewers share. A subclass builds its controls, then calls
 * setUpRange and insertDateTimeColumns, and implements load. The first showing schedules apply.
 * apply checks the dates, then checkApply, sets the caption, empties the list and calls load. load
 * fills the list through appendRows and reports dropped rows through tellLeftOut.
 */
#include "logs/lograngedlg.h"

#include "listctrl/listcolumnwidth.h"
#include "listctrl/listctrlext.h"
#include "logs/loglines.h"
#include "logs/logreaders.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/nestedwait.h"
#include "shell/sessionstate.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// Cells put into the list at a time: a part takes a few milliseconds.
constexpr qsizetype kCellsPerPart = 10000;
} // namespace

CLogRangeDlg::CLogRangeDlg(CLogService& service, QWidget* parent)
    : QDialog(parent), m_service(service)
{}

qsizetype CLogRangeDlg::rowBound() const
{
    // A bound of zero or less falls back to the column count: 6 columns give 600000 / 6 = 100000
    // rows, and 12 columns give 50000.
    return m_rowBound > 0 ? m_rowBound : RowBound::forColumns(m_list->columnCount());
}

void CLogRangeDlg::setUpRange()
{
    // The controls are found by their template ids, so this must run after the subclass has
    // created them.
    m_list = controlById<CListCtrlExt>(this, 1000);
    m_captionLine = controlById<QLabel>(this, 1113);
    m_beginning = controlById<QLineEdit>(this, 1116);
    m_ending = controlById<QLineEdit>(this, 1117);
    m_apply = controlById<QPushButton>(this, 1093);
    const QString today = todayText(session().display.dateFormat);
    m_beginning->setText(today);
    m_ending->setText(today);
    // textEdited fires only on the user's edits, not on setText, so the today texts above leave
    // Apply disabled until the operator changes a date.
    m_apply->setEnabled(false);
    for (QLineEdit* edit : {m_beginning, m_ending})
        connect(edit, &QLineEdit::textEdited, m_apply, [this] { m_apply->setEnabled(true); });
    connect(m_apply, &QPushButton::clicked, this, &CLogRangeDlg::apply);
    connect(controlById<QPushButton>(this, 1015), &QPushButton::clicked, this,
            &CLogRangeDlg::print);
    connect(controlById<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);
    m_list->setSortable(false);
    m_list->setWholeRowSelection(true);
}

int CLogRangeDlg::insertDateTimeColumns()
{
    constexpr int kMinimumWidth = 70;
    const LogPresentation shown = LogPresentation::current();
    const QFontMetrics metrics(m_list->font());
    const int date = ListColumnWidth::forDates(metrics, shown.dateFormat, kMinimumWidth);
    const int time = ListColumnWidth::forTimes(metrics, shown.use24Hour, kMinimumWidth);
    // Column 0 stays for the subclass; date and time go in positions 1 and 2.
    m_list->insertColumn(1, Translate("Date"), Qt::AlignHCenter, date);
    m_list->insertColumn(2, Translate("Time"), Qt::AlignHCenter, time);
    return date + time;
}

QString CLogRangeDlg::captionLine() const
{
    return m_captionLine->text();
}

bool CLogRangeDlg::apply()
{
    const LogRangeCheck check =
        checkLogRange(m_beginning->text(), m_ending->text(), session().display.dateFormat);
    if (!check.range) {
        GwMessageBox::show(Translate(check.error), this);
        // Only an Ending error focuses Ending; an invalid beginning and the order error both focus
        // Beginning.
        QLineEdit* edit = check.field == LogRangeCheck::Ending ? m_ending : m_beginning;
        edit->setFocus();
        return false;
    }
    if (!checkApply())
        return false;
    // Caption and list change only once every check has passed, so a load that fails afterwards
    // leaves the new caption over an emptied list.
    m_captionLine->setText(rangeCaption(*check.range));
    m_list->deleteAllItems();
    return load(*check.range);
}

void CLogRangeDlg::appendRows(qsizetype count, const std::function<CListRow(qsizetype)>& rowAt)
{
    const ModalScope busy(this);
    setEnabled(false);
    // Each part holds about kCellsPerPart cells: 12 columns give 10000 / 12 = 833 rows per part,
    // and more than 10000 columns still give one row.
    const qsizetype rowsPerPart = std::max<qsizetype>(1, kCellsPerPart / m_list->columnCount());
    QList<CListRow> part;
    for (qsizetype i = 0; i < count;) {
        part.clear();
        for (const qsizetype end = std::min(count, i + rowsPerPart); i < end; ++i)
            part.append(rowAt(i));
        m_list->insertRows(m_list->rowCount(), part);
        // Events are served between parts only, not after the last one.
        if (i < count)
            QCoreApplication::processEvents();
    }
    setEnabled(true);
}

void CLogRangeDlg::tellLeftOut(const RowBound& bound)
{
    if (bound.leftOut == 0)
        return;
    GwMessageBox::show(Translate("The range holds %1 more rows than the list shows: the list "
                                 "shows its first %2. Choose a shorter range to see the rest.")
                           .arg(bound.leftOut)
                           .arg(bound.max),
                       this);
}

bool CLogRangeDlg::print()
{
    m_list->setPrintTitle(windowTitle());
    m_list->setPrintSubtitle(captionLine());
    return m_list->print();
}

void CLogRangeDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The flag keeps later showings from reloading; the zero-delay timer lets the show finish
    // before the load starts.
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        // The first load runs once the dialog is on the screen.
        QTimer::singleShot(0, this, &CLogRangeDlg::apply);
    }
}
