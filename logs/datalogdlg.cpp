/*
 * Shows the data log's rows for a range of days in the range dialog's list. The constructor builds
 * a blank first column, the date and time columns, and one column for each column of the layout.
 * load() then fills them from a retrieval that is limited by the dialog's row bound.
 */
#include "logs/datalogdlg.h"

#include "listctrl/listctrlext.h"
#include "logs/logreaders.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/translatewindow.h"
#include "ui_datalogdlg.h"

#include <QFontMetrics>

namespace {
constexpr int kValueWidth = 110;
} // namespace

CDataLogDlg::CDataLogDlg(CLogService& service, const QList<UpsVariable>& variables, QWidget* parent)
    : CLogRangeDlg(service, parent), m_layout(variables, LogPresentation::current())
{
    Ui::CDataLogDlg ui;
    ui.setupUi(this);
    TranslateWindow(this, true);
    setUpRange();
    CListCtrlExt* l = list();
    l->insertColumn(0, QString(), Qt::AlignLeft, 0);
    insertDateTimeColumns();
    const QFontMetrics metrics(l->header()->font());
    int column = 3;
    for (const DataLogLayout::Column& c : m_layout.columns()) {
        // Each value column is at least 110 pixels wide, and wider when its heading plus 12 pixels
        // of padding needs more; for example, a heading 130 pixels wide gives 142.
        const int width = std::max(kValueWidth, metrics.horizontalAdvance(c.heading) + 12);
        l->insertColumn(column++, c.heading, Qt::AlignLeft, width);
    }
}

bool CDataLogDlg::load(const LogRange& range)
{
    CDataLogRetrieval retrieval(m_service, this, m_layout);
    retrieval.setDays(range.firstDay(), range.lastDay());
    retrieval.bound.max = rowBound();
    const bool ok = retrieval.retrieve();
    const QList<QStringList>& rows = retrieval.rows;
    appendRows(rows.size(), [&rows](qsizetype i) {
        CListRow row;
        // The blank text fills the empty first column, so the retrieved texts start at column 1.
        row.texts = QStringList{QString()} + rows[i];
        return row;
    });
    // Only a successful load with no rows shows this message; a failed load just returns false.
    if (ok && rows.isEmpty())
        GwMessageBox::show(Translate("There is no data to display in the specified range"), this);
    tellLeftOut(retrieval.bound);
    return ok;
}
