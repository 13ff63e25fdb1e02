#pragma once

#include <QDialog>

class CSystemListDlg;
class QLineEdit;

// "Add System": a new entry's name, port and description. OK checks the name
// (checkNewSystemName), tells the operator what is wrong and stays with the focus on
// the name, or adds the row to the owner list.
class CAddSystemDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAddSystemDlg(CSystemListDlg& owner);

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* portEdit() const { return m_port; }
    QLineEdit* descriptionEdit() const { return m_description; }

    void accept() override;

private:
    CSystemListDlg& m_owner;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_description = nullptr;
};
