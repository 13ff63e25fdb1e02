/*
 * Collects a new system's name, port and description; once the name passes checkNewSystemName
 * against the owner's current systems, it appends the row to the owner's list, and a rejected name
 * keeps the dialog open.
 */
#include "systems/addsystemdlg.h"

#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/translatewindow.h"
#include "systems/systemlistdlg.h"
#include "systems/systemnamecheck.h"
#include "ui_addsystemdlg.h"

#include <QLineEdit>
#include <QPushButton>

CAddSystemDlg::CAddSystemDlg(CSystemListDlg& owner) : QDialog(&owner), m_owner(owner)
{
    Ui::CAddSystemDlg ui;
    ui.setupUi(this);
    m_name = controlById<QLineEdit>(this, 1003);
    m_port = controlById<QLineEdit>(this, 1016);
    m_description = controlById<QLineEdit>(this, 1004);
    connect(controlById<QPushButton>(this, 1), &QPushButton::clicked, this, &QDialog::accept);
    connect(controlById<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);
    TranslateWindow(this, true);
}

void CAddSystemDlg::accept()
{
    const SystemNameCheck check = checkNewSystemName(m_name->text(), m_owner.systems());
    if (!check.accepted()) {
        GwMessageBox::show(check.error, this);
        m_name->setFocus();
        return;
    }
    // The row takes the checked name, not the edit's raw text, and the port and description are
    // trimmed; false means a new row is always appended, never an existing one updated.
    m_owner.addRow(check.name, m_port->text().trimmed(), m_description->text().trimmed(), false);
    QDialog::accept();
}
