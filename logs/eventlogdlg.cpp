/*
 * Shows the event log for a range of days, limited to the checked categories. Toggling any of the
 * four check boxes re-enables Apply. checkApply refuses an empty category mask before load()
 * retrieves the events and appends one row per event, with its picture, date, time, text and
 * category.
 */
#include "logs/eventlogdlg.h"

#include "listctrl/listctrlext.h"
#include "logs/logreaders.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/translatewindow.h"
#include "ui_eventlogdlg.h"

#include <QCheckBox>
#include <QPushButton>

namespace {
constexpr int kPictureWidth = 20;
constexpr int kFixedWidths = 160;
// Check boxes by category: Information, Critical, Power, Threshold.
constexpr int kBoxIds[] = {1111, 1005, 1006, 1110};
} // namespace

CEventLogDlg::CEventLogDlg(CLogService& service, const QList<QImage>& pictures, QWidget* parent)
    : CLogRangeDlg(service, parent)
{
    Ui::CEventLogDlg ui;
    ui.setupUi(this);
    TranslateWindow(this, true);
    setUpRange();
    for (int category = kCategoryInformation; category <= kCategoryThreshold; ++category) {
        // kBoxIds and m_boxes are indexed by category number, which runs from kCategoryInformation
        // to kCategoryThreshold.
        m_boxes[category] = controlById<QCheckBox>(this, kBoxIds[category]);
        connect(m_boxes[category], &QCheckBox::toggled, applyButton(),
                [this] { applyButton()->setEnabled(true); });
    }
    CListCtrlExt* l = list();
    l->setSmallImages(pictures);
    const int w = l->minimumWidth() - 2 * l->frameWidth();
    l->insertColumn(0, QString(), Qt::AlignLeft, kPictureWidth);
    // The picture, date and time take 160 pixels, or more when the dates need it.
    const int fixed = std::max(kFixedWidths, kPictureWidth + insertDateTimeColumns());
    // Events takes 60 percent of what the fixed columns leave, and Category takes the rest; for
    // example, an inner width of 560 with 160 fixed gives 240 and 160.
    const int events = int((w - fixed) * 0.6);
    l->insertColumn(3, Translate("Events"), Qt::AlignLeft, events);
    l->insertColumn(4, Translate("Category"), Qt::AlignLeft, w - events - fixed);
}

unsigned CEventLogDlg::checkedCategories() const
{
    unsigned categories = 0;
    // Each checked box ORs its category's bit into the mask; with no box checked the mask stays 0,
    // which checkApply rejects.
    for (int category = kCategoryInformation; category <= kCategoryThreshold; ++category)
        if (m_boxes[category]->isChecked())
            categories |= categoryBit(category);
    return categories;
}

bool CEventLogDlg::checkApply()
{
    if (checkedCategories() != 0)
        return true;
    GwMessageBox::show(Translate("At least one of the event categories must be selected"), this);
    return false;
}

bool CEventLogDlg::load(const LogRange& range)
{
    CEventLogRetrieval retrieval(m_service, this, checkedCategories());
    retrieval.setDays(range.firstDay(), range.lastDay());
    retrieval.bound.max = rowBound();
    const bool ok = retrieval.retrieve();
    const QList<EventLogRow>& rows = retrieval.rows;
    appendRows(rows.size(), [&rows](qsizetype i) {
        const EventLogRow& r = rows[i];
        CListRow row;
        // Five texts for the five columns; the first is blank and sits under the picture that
        // row.image supplies.
        row.texts = {QString(), r.dateText, r.timeText, r.text, r.categoryText};
        row.image = r.picture;
        return row;
    });
    if (ok && rows.isEmpty())
        GwMessageBox::show(
            Translate("There are no events to display in the specified categories and range"),
            this);
    tellLeftOut(retrieval.bound);
    return ok;
}
