/*
 * The update dialog: it reads the catalog from the fetched lists, removes leftovers of an
 * interrupted run, and fills a component list and a driver list, each with a check column and
 * button cells. Moving through a list, or clicking a cell, shows that row's description or notes
 * and keeps the readme button in step with the chosen component. Checking or unchecking a
 * component carries the mark over to its dependencies or dependents. Download (accept) runs an
 * UpdateInstaller on the checked rows under a progress window, shows the closing message and
 * closes the dialog.
 */
#include "webupdate/webupdatedlg.h"

#include "listctrl/listctrlext.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/translatewindow.h"
#include "ui_webupdatedlg.h"
#include "webupdate/downloadprogress.h"
#include "webupdate/filereplacer.h"
#include "webupdate/updatefetcher.h"
#include "webupdate/updatetexts.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Columns 0 and 1 come first (hidden, then check), so the data columns start at 2 in the order
// fillList inserts them.
enum ComponentColumn { CName = 2, CSize, CCurrent, CNew };
enum DriverColumn { DManufacturer = 2, DModel, DSize, DCurrent, DNew, DSection };
constexpr int kCheckColumn = 1;
constexpr int kRowsBeforeScrollBar = 8;
constexpr int kScrollBarWidth = 16;

// From the eighth row on a vertical scroll bar takes room from the widest column.
void narrowAtEighthRow(CListCtrlExt* list, int column)
{
    // fillList calls this after every row, so the column is narrowed just once, when the count
    // reaches exactly eight.
    if (list->rowCount() == kRowsBeforeScrollBar)
        list->setColumnWidth(column, list->columnWidth(column) - kScrollBarWidth);
}

} // namespace

CWebUpdateDlg::CWebUpdateDlg(const UpdatePlaces& places, UpdateFetcher& fetcher,
                             const QString& directions, QWidget* parent)
    : QDialog(parent), m_places(places), m_fetcher(fetcher),
      m_catalog(places, languageTable().code())
{
    Ui::CWebUpdateDlg ui;
    // The controls built here are then looked up by their ids.
    ui.setupUi(this);
    TranslateWindow(this, true);
    controlById<QLabel>(this, 1001)->setText(directions);
    m_components = controlById<CListCtrlExt>(this, 1003);
    m_description = controlById<QPlainTextEdit>(this, 1004);
    m_componentLabel = controlById<QLabel>(this, 1012);
    m_drivers = controlById<CListCtrlExt>(this, 1008);
    m_notes = controlById<QPlainTextEdit>(this, 1010);
    m_driverLabel = controlById<QLabel>(this, 1013);
    m_componentLabel->clear();
    m_driverLabel->clear();
    connect(controlById<QPushButton>(this, 1006), &QPushButton::clicked, this,
            &CWebUpdateDlg::viewReadme);
    connect(controlById<QPushButton>(this, 1), &QPushButton::clicked, this, &QDialog::accept);
    connect(controlById<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);
    // The installer asks through this when a setup program needs a place to be saved.
    m_choose = [this](const QString& suggested) { return chooseSetupFile(suggested); };

    // Leftovers are removed before anything else happens, so no stale download stays behind.
    FileReplacer::removeLeftovers(m_catalog.installFolders());
    fillComponents();
    fillDrivers();
    connect(m_components, &QTreeWidget::itemSelectionChanged, this,
            &CWebUpdateDlg::updateReadmeButton);
    // Sets the button once, before any row is chosen.
    updateReadmeButton();
}

CWebUpdateDlg::~CWebUpdateDlg() = default;

void CWebUpdateDlg::fillComponents()
{
    QList<QStringList> rows;
    for (const ComponentEntry& entry : m_catalog.components())
        rows << QStringList{entry.name, entry.size, entry.installed, entry.version};
    fillList(m_components,
             {{GW_TEXT("Component"), Qt::AlignLeft, 311},
              {GW_TEXT("Size"), Qt::AlignRight, 70},
              {GW_TEXT("Current"), Qt::AlignLeft, 50},
              {GW_TEXT("New"), Qt::AlignLeft, 40}},
             rows, CNew, CName);
    connectList(
        m_components, [this](int row) { toggleComponent(row); },
        [this](int row) { showComponent(row); });
}

void CWebUpdateDlg::fillDrivers()
{
    QList<QStringList> rows;
    for (const DriverEntry& entry : m_catalog.drivers())
        rows << QStringList{entry.manufacturer, entry.model,   entry.size,
                            entry.installed,    entry.version, entry.section};
    fillList(m_drivers,
             {{GW_TEXT("Manufacturer"), Qt::AlignLeft, 165},
              {GW_TEXT("Model"), Qt::AlignLeft, 146},
              {GW_TEXT("Size"), Qt::AlignRight, 70},
              {GW_TEXT("Current"), Qt::AlignLeft, 50},
              {GW_TEXT("New"), Qt::AlignLeft, 40},
              {GW_TEXT("Driver"), Qt::AlignLeft, 0}},
             rows, DNew, DManufacturer);
    connectList(
        m_drivers, [this](int row) { toggleDriver(row); }, [this](int row) { showDriver(row); });
}

// Columns 0 (hidden) and 1 (the check cells), then the given ones; each row has a
// check cell and button cells up to the last shown column, so a click anywhere in the
// row shows its text.
void CWebUpdateDlg::fillList(CListCtrlExt* list, const QList<ColumnFormat>& columns,
                             const QList<QStringList>& rows, int lastShownColumn,
                             int narrowedColumn)
{
    list->setWholeRowSelection(true);
    list->setShadedRows(false);
    list->setSortable(false);
    // Column 0 is 0 wide and never holds text.
    list->insertColumn(0, {}, Qt::AlignLeft, 0);
    list->insertColumn(kCheckColumn, {}, Qt::AlignLeft, 20);
    // The text asks for a click in this column: a box shows where.
    list->setCheckBoxes(true);
    for (const ColumnFormat& column : columns)
        list->insertColumn(list->columnCount(), Translate(column.heading), column.alignment,
                           column.width);
    for (const QStringList& texts : rows) {
        const int row = list->insertItem(list->rowCount(), {});
        for (int i = 0; i < texts.size(); ++i)
            list->setItemText(row, kCheckColumn + 1 + i, texts[i]);
        list->makeCheckCell(row, kCheckColumn, false);
        // Button cells run from column 2 up to lastShownColumn inclusive.
        for (int column = kCheckColumn + 1; column <= lastShownColumn; ++column)
            list->makeButtonCell(row, column);
        narrowAtEighthRow(list, narrowedColumn);
    }
}

void CWebUpdateDlg::connectList(CListCtrlExt* list, const std::function<void(int)>& toggle,
                                const std::function<void(int)>& show)
{
    // Fills the text pane from the first row; show checks its bounds, so an empty list changes
    // nothing.
    show(0);
    list->setCheckCallback([toggle](int row, int) { toggle(row); });
    list->setButtonCallback([list, show](int row, int column) {
        show(row);
        // The callback hands back the clicked cell's own text.
        return list->itemText(row, column);
    });
    connect(list, &QTreeWidget::currentItemChanged, this, [list, show] {
        if (list->selectedRow() >= 0)
            show(list->selectedRow());
    });
    // Lets eventFilter see Space on this list.
    list->installEventFilter(this);
}

void CWebUpdateDlg::showComponent(int row)
{
    if (row < 0 || row >= m_catalog.components().size())
        return;
    m_description->setPlainText(m_catalog.components()[row].description);
    m_componentLabel->setText(m_catalog.components()[row].name);
    updateReadmeButton();
}

void CWebUpdateDlg::updateReadmeButton()
{
    // A readme belongs to the chosen component: nothing chosen, nothing to read.
    const int row = m_components->selectedRow();
    controlById<QPushButton>(this, 1006)
        ->setEnabled(row >= 0 && row < m_catalog.components().size() &&
                     !m_catalog.components()[row].readme.isEmpty());
}

void CWebUpdateDlg::showDriver(int row)
{
    if (row < 0 || row >= m_catalog.drivers().size())
        return;
    m_notes->setPlainText(m_catalog.drivers()[row].notes);
    m_driverLabel->setText(m_catalog.drivers()[row].model);
}

void CWebUpdateDlg::toggleComponent(int row)
{
    // selectedRow() gives a negative row when nothing is selected, so the eventFilter path ends
    // here.
    if (row < 0 || row >= m_components->rowCount())
        return;
    showComponent(row);
    // The new state is the opposite of the current one, and the others get the same mark: if A
    // needs B at 2.0 while 1.5 is installed, checking A marks B too, and unchecking B clears A.
    const bool checking = !m_components->isChecked(row, kCheckColumn);
    const QList<int> others = checking ? m_catalog.checkedWith(row) : m_catalog.uncheckedWith(row);
    for (const int other : others)
        m_components->setItemText(other, kCheckColumn, checking ? QStringLiteral("X") : QString());
    m_components->setItemText(row, kCheckColumn, checking ? QStringLiteral("X") : QString());
}

void CWebUpdateDlg::toggleDriver(int row)
{
    if (row < 0 || row >= m_drivers->rowCount())
        return;
    showDriver(row);
    const bool checking = !m_drivers->isChecked(row, kCheckColumn);
    m_drivers->setItemText(row, kCheckColumn, checking ? QStringLiteral("X") : QString());
}

bool CWebUpdateDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Space on a row toggles its check cell, as a click on it does.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        if (watched == m_components) {
            toggleComponent(m_components->selectedRow());
            return true;
        }
        if (watched == m_drivers) {
            toggleDriver(m_drivers->selectedRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CWebUpdateDlg::viewReadme()
{
    const int row = m_components->selectedRow();
    if (row < 0 || row >= m_catalog.components().size())
        return;
    // The readme path is relative to the server base URL and is opened with the system's handler.
    if (const QString& readme = m_catalog.components()[row].readme; !readme.isEmpty())
        QDesktopServices::openUrl(m_places.urlOf(readme));
}

QString CWebUpdateDlg::chooseSetupFile(const QString& suggested)
{
    return QFileDialog::getSaveFileName(this, Translate(UpdateTexts::kCaption), suggested);
}

QList<int> CWebUpdateDlg::checkedRows(const CListCtrlExt& list)
{
    QList<int> rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.isChecked(row, kCheckColumn))
            rows << row;
    }
    return rows;
}

void CWebUpdateDlg::accept()
{
    UpdateInstaller installer(m_places, m_fetcher, m_choose, this);
    // Obsolete drivers are offered for deletion before any download starts.
    installer.offerObsoleteDrivers(m_catalog);
    QString message;
    {
        // The progress object lives only while installing, so it ends before the message box
        // opens.
        CDownloadProgress progress(m_fetcher, this);
        message = installer.install(m_catalog, checkedRows(*m_components), checkedRows(*m_drivers));
    }
    if (!message.isEmpty())
        GwMessageBox::show(message, this, QString::fromLatin1(UpdateTexts::kCaption),
                           GwMessageBox::Ok | GwMessageBox::SystemModal);
    // The dialog closes even when items failed; their failures were already reported one by one.
    QDialog::accept();
}
