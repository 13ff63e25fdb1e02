#include "webupdate/webupdatedlg.h"

#include "logs/listctrlext.h"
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

enum ComponentColumn { CName = 2, CSize, CCurrent, CNew };
enum DriverColumn { DManufacturer = 2, DModel, DSize, DCurrent, DNew, DSection };
constexpr int kCheckColumn = 1;
// From the eighth row on a vertical scroll bar takes room from the widest column.
constexpr int kRowsBeforeScrollBar = 8;
constexpr int kScrollBarWidth = 16;

void prepareList(CListCtrlExt* list)
{
    list->setWholeRowSelection(true);
    list->setShadedRows(false);
    list->setSortable(false);
    list->insertColumn(0, {}, Qt::AlignLeft, 0);
    list->insertColumn(kCheckColumn, {}, Qt::AlignLeft, 20);
}

// A check cell in column 1 and button cells in the other shown columns, so a click
// anywhere in the row shows the row's text.
void makeRowCells(CListCtrlExt* list, int row, int lastShownColumn)
{
    list->makeCheckCell(row, kCheckColumn, false);
    for (int column = kCheckColumn + 1; column <= lastShownColumn; ++column)
        list->makeButtonCell(row, column);
}

void narrowAtEighthRow(CListCtrlExt* list, int column)
{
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
    m_choose = [this](const QString& suggested) { return chooseSetupFile(suggested); };

    FileReplacer::removeLeftovers(m_catalog.installFolders());
    fillComponents();
    fillDrivers();
}

CWebUpdateDlg::~CWebUpdateDlg() = default;

void CWebUpdateDlg::fillComponents()
{
    CListCtrlExt* list = m_components;
    prepareList(list);
    list->insertColumn(CName, Translate("Component"), Qt::AlignLeft, 311);
    list->insertColumn(CSize, Translate("Size"), Qt::AlignRight, 70);
    list->insertColumn(CCurrent, Translate("Current"), Qt::AlignLeft, 50);
    list->insertColumn(CNew, Translate("New"), Qt::AlignLeft, 40);
    for (const ComponentEntry& entry : m_catalog.components()) {
        const int row = list->insertItem(list->rowCount(), {});
        list->setItemText(row, CName, entry.name);
        list->setItemText(row, CSize, entry.size);
        list->setItemText(row, CCurrent, entry.installed);
        list->setItemText(row, CNew, entry.version);
        makeRowCells(list, row, CNew);
        if (row == 0)
            showComponent(0);
        narrowAtEighthRow(list, CName);
    }
    list->setCheckCallback([this](int row, int) { toggleComponent(row); });
    list->setButtonCallback([this](int row, int column) {
        showComponent(row);
        return m_components->itemText(row, column);
    });
    connect(list, &QTreeWidget::currentItemChanged, this, [this] {
        if (m_components->selectedRow() >= 0)
            showComponent(m_components->selectedRow());
    });
    list->installEventFilter(this);
}

void CWebUpdateDlg::fillDrivers()
{
    CListCtrlExt* list = m_drivers;
    prepareList(list);
    list->insertColumn(DManufacturer, Translate("Manufacturer"), Qt::AlignLeft, 165);
    list->insertColumn(DModel, Translate("Model"), Qt::AlignLeft, 146);
    list->insertColumn(DSize, Translate("Size"), Qt::AlignRight, 70);
    list->insertColumn(DCurrent, Translate("Current"), Qt::AlignLeft, 50);
    list->insertColumn(DNew, Translate("New"), Qt::AlignLeft, 40);
    list->insertColumn(DSection, Translate("Driver"), Qt::AlignLeft, 0);
    for (const DriverEntry& entry : m_catalog.drivers()) {
        const int row = list->insertItem(list->rowCount(), {});
        list->setItemText(row, DManufacturer, entry.manufacturer);
        list->setItemText(row, DModel, entry.model);
        list->setItemText(row, DSize, entry.size);
        list->setItemText(row, DCurrent, entry.installed);
        list->setItemText(row, DNew, entry.version);
        list->setItemText(row, DSection, entry.section);
        makeRowCells(list, row, DNew);
        if (row == 0)
            showDriver(0);
        narrowAtEighthRow(list, DManufacturer);
    }
    list->setCheckCallback([this](int row, int) { toggleDriver(row); });
    list->setButtonCallback([this](int row, int column) {
        showDriver(row);
        return m_drivers->itemText(row, column);
    });
    connect(list, &QTreeWidget::currentItemChanged, this, [this] {
        if (m_drivers->selectedRow() >= 0)
            showDriver(m_drivers->selectedRow());
    });
    list->installEventFilter(this);
}

void CWebUpdateDlg::showComponent(int row)
{
    if (row < 0 || row >= m_catalog.components().size())
        return;
    m_description->setPlainText(m_catalog.components()[row].description);
    m_componentLabel->setText(m_catalog.components()[row].name);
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
    if (row < 0 || row >= m_components->rowCount())
        return;
    showComponent(row);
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
    for (const ComponentEntry& entry : m_catalog.components()) {
        if (entry.name == m_componentLabel->text()) {
            if (!entry.readme.isEmpty())
                QDesktopServices::openUrl(m_places.urlOf(entry.readme));
            return;
        }
    }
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
    installer.offerObsoleteDrivers(m_catalog);
    QString message;
    {
        CDownloadProgress progress(m_fetcher, this);
        message = installer.install(m_catalog, checkedRows(*m_components), checkedRows(*m_drivers));
    }
    if (!message.isEmpty())
        GwMessageBox::show(message, this, QString::fromLatin1(UpdateTexts::kCaption),
                           GwMessageBox::Ok | GwMessageBox::SystemModal);
    QDialog::accept();
}
