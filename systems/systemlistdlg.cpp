/*
 * Edits the system list in a grid. Rows come from the console settings and are added by hand
 * through CAddSystemDlg or from a subnet search through CFindServersDlg; deleting asks for
 * confirmation first. Every change goes to both the SystemList working copy and the grid, so row i
 * of one is row i of the other. accept() copies the grid's edited port and description cells back
 * into the list and saves it.
 */
#include "systems/systemlistdlg.h"

#include "listctrl/listctrlext.h"
#include "shell/consolesettings.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/translatewindow.h"
#include "systems/addsystemdlg.h"
#include "systems/findserversdlg.h"
#include "ui_systemlistdlg.h"

#include <QPushButton>

namespace {
enum Column { SystemColumn, PortColumn, DescriptionColumn };
} // namespace

CSystemListDlg::CSystemListDlg(ConsoleSettings& settings, const RegisterDialog& registerDialog,
                               QWidget* parent)
    : QDialog(parent), m_settings(settings), m_register(registerDialog)
{
    Ui::CSystemListDlg ui;
    ui.setupUi(this);
    TranslateWindow(this, true);
    // The registration callback sees the dialog before its grid is set up; the find dialog is also
    // handed to it.
    if (m_register)
        m_register(this);
    m_grid = controlById<CListCtrlExt>(this, 1000);
    m_grid->viewport()->installEventFilter(this);
    m_delete = controlById<QPushButton>(this, 1002);
    m_grid->setWholeRowSelection(false);
    m_grid->setSortable(false);
    m_grid->insertColumn(SystemColumn, Translate("System"));
    m_grid->insertColumn(PortColumn, Translate("Port"));
    m_grid->insertColumn(DescriptionColumn, Translate("Description"));
    connect(controlById<QPushButton>(this, 1005), &QPushButton::clicked, this,
            &CSystemListDlg::autoDiscover);
    connect(controlById<QPushButton>(this, 1001), &QPushButton::clicked, this,
            &CSystemListDlg::addSystem);
    connect(m_delete, &QPushButton::clicked, this, &CSystemListDlg::deleteSystem);
    connect(controlById<QPushButton>(this, 1), &QPushButton::clicked, this, &QDialog::accept);
    connect(controlById<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);

    // Rows are loaded without updateExisting, so each stored row gets its own grid row.
    for (const SystemListRow& row : m_settings.systemList())
        addRow(row.name, row.port, row.description, false);
    m_delete->setEnabled(m_systems.size() > 0);
    m_grid->selectRow(0);
    m_grid->setFocus();
}

CSystemListDlg::CSystemListDlg(ConsoleSettings& settings, const RegisterDialog& registerDialog,
                               const QString& name, QWidget* parent)
    : CSystemListDlg(settings, registerDialog, parent)
{
    // accept() later replaces m_name, set only by this constructor, with the name of the focused
    // row.
    m_name = name;
    const int row = m_systems.indexOf(name);
    if (row >= 0)
        m_grid->selectRow(row);
    else
        m_grid->clearSelection();
}

bool CSystemListDlg::addRow(const QString& name, const QString& port, const QString& description,
                            bool updateExisting)
{
    const int before = m_systems.size();
    const int row = m_systems.addRow(name, port, description, updateExisting);
    if (row < 0)
        return false;
    // Only a newly appended row gets a grid item and an editable description; an updated row only
    // has its port cell rewritten.
    if (m_systems.size() > before) {
        m_grid->insertItem(row, name);
        m_grid->setItemText(row, DescriptionColumn, description);
        m_grid->makeCellEditable(row, DescriptionColumn);
    }
    m_grid->setItemText(row, PortColumn, port);
    m_grid->makeCellEditable(row, PortColumn);
    adjustColumns();
    m_grid->selectRow(row);
    m_delete->setEnabled(true);
    return true;
}

void CSystemListDlg::addSystem()
{
    CAddSystemDlg add(*this);
    add.exec();
}

void CSystemListDlg::autoDiscover()
{
    CFindServersDlg find(this, PortManagerClient::kEngineService, false, m_probeSettings);
    if (m_register)
        m_register(&find);
    if (find.exec() == QDialog::Accepted)
        addDiscovered(find.results());
}

void CSystemListDlg::addDiscovered(const QList<FoundServer>& servers)
{
    for (const FoundServer& server : servers) {
        if (server.chosen)
            addRow(server.name.isEmpty() ? server.address : server.name,
                   QString::asprintf("%u", unsigned(server.port)), {}, true);
    }
}

int CSystemListDlg::focusedRow() const
{
    const int row = m_grid->indexOfTopLevelItem(m_grid->currentItem());
    // With no current item, the first row counts as focused, so a delete then acts on row 0.
    return row >= 0 ? row : 0;
}

void CSystemListDlg::deleteSystem()
{
    if (m_systems.size() == 0)
        return;
    const int row = focusedRow();
    if (GwMessageBox::show(Translate("Delete selected system?"), this, {},
                           GwMessageBox::YesNo | GwMessageBox::IconQuestion |
                               GwMessageBox::SystemModal) != GwMessageBox::IdYes)
        return;
    // The grid and the list drop the same index, which keeps them aligned.
    m_grid->deleteRow(row);
    m_systems.removeRow(row);
    adjustColumns();
    m_delete->setEnabled(m_systems.size() > 0);
    m_grid->selectRow(0);
}

void CSystemListDlg::accept()
{
    // With no row focused the name handed in stays, rather than an empty one.
    if (const int row = m_grid->indexOfTopLevelItem(m_grid->currentItem()); m_name && row >= 0)
        m_name = m_grid->itemText(row, SystemColumn);
    // Commits a cell that is still being edited, so its text is read below.
    m_grid->commitEditor();
    for (int row = 0; row < m_systems.size(); ++row) {
        m_systems.setPort(row, m_grid->itemText(row, PortColumn));
        m_systems.setDescription(row, m_grid->itemText(row, DescriptionColumn));
    }
    // A failed save is reported, but the dialog still closes as accepted.
    if (!m_settings.saveSystemList(m_systems.rows()))
        GwMessageBox::show(Translate("Error: System List update failed"), this);
    QDialog::accept();
}

bool CSystemListDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The grid's viewport takes its size only as the grid is first shown.
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        adjustColumns();
    return QDialog::eventFilter(watched, event);
}

void CSystemListDlg::adjustColumns()
{
    const SystemListColumns widths =
        systemListColumns(m_grid->viewport()->width(), m_systems.size());
    m_grid->setColumnWidth(SystemColumn, widths.system);
    m_grid->setColumnWidth(PortColumn, widths.port);
    m_grid->setColumnWidth(DescriptionColumn, widths.description);
}
