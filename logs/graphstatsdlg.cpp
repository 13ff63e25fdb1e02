/*
 * Fills the Graph Statistics list with one row per string list given and prints it under the
 * window title and caption line. Each row's cells go into columns 1 onward, and only the first
 * cell, the variable name, is translated. The numbers arrive already formatted and are shown as
 * given.
 */
#include "logs/graphstatsdlg.h"

#include "listctrl/listctrlext.h"
#include "shell/dialogcontrols.h"
#include "shell/languagetable.h"
#include "shell/translatewindow.h"
#include "ui_graphstatsdlg.h"

#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kNameWidth = 160;
constexpr int kNumberWidth = 75;
} // namespace

CGraphStatsDlg::CGraphStatsDlg(const QString& captionLine, const QList<QStringList>& rows,
                               QWidget* parent)
    : QDialog(parent)
{
    Ui::CGraphStatsDlg ui;
    ui.setupUi(this);
    m_list = controlById<CListCtrlExt>(this, 1000);
    m_captionLine = controlById<QLabel>(this, 1113);
    TranslateWindow(this, true);
    m_captionLine->setText(captionLine);
    m_list->setSortable(false);
    // insertItem gives each row an empty cell in column 0, which is hidden at zero width, so the
    // visible cells start at column 1.
    m_list->insertColumn(0, QString(), Qt::AlignLeft, 0);
    m_list->insertColumn(1, Translate("Variable Name"), Qt::AlignLeft, kNameWidth);
    int column = 2;
    for (const char* heading :
         {GW_TEXT("Data Points"), GW_TEXT("Min"), GW_TEXT("Max"), GW_TEXT("Mean")})
        m_list->insertColumn(column++, Translate(heading), Qt::AlignRight, kNumberWidth);
    for (const QStringList& row : rows) {
        const int r = m_list->insertItem(m_list->rowCount(), QString());
        for (int c = 0; c < row.size(); ++c)
            m_list->setItemText(r, c + 1, c == 0 ? Translate(row[c]) : row[c]);
    }
    connect(controlById<QPushButton>(this, 1015), &QPushButton::clicked, this,
            &CGraphStatsDlg::print);
    connect(controlById<QPushButton>(this, 1), &QPushButton::clicked, this, &QDialog::accept);
}

QString CGraphStatsDlg::captionLine() const
{
    return m_captionLine->text();
}

bool CGraphStatsDlg::print()
{
    // Title and subtitle are set just before printing, so the printout carries the caption as it
    // is when printing.
    m_list->setPrintTitle(windowTitle());
    m_list->setPrintSubtitle(captionLine());
    return m_list->print();
}
