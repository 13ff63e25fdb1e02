#pragma once

#include "control/commandform.h"
#include "control/commandtable.h"

#include <QDialog>

class CListCtrlExt;
class DeferredRebuild;
class QComboBox;
class QPushButton;

// "Execute Command": the operator picks one of the engine's commands, edits its
// parameters in place and, after a confirmation, has the engine run it (600). The
// command box is filled from the command table each time the engine describes its
// commands (351); while a box of the dialog is open, the refill waits until it has been
// answered, and the dialog works on its own copy of the table meanwhile. Without a log-in
// the dialog only shows the commands.
class CExecuteCommandDlg : public QDialog {
    Q_OBJECT
public:
    CExecuteCommandDlg(const CommandTable& table, QWidget* parent = nullptr);
    ~CExecuteCommandDlg() override;

    // The engine described its commands (from a queued call): the box is filled again,
    // now or once the dialog's open box has been answered.
    void commandsDescribed();
    // The parameters of the command at a table index; none for an index outside it.
    void showParameters(int index);
    // The list's validation: whether the value being edited may stand (valid when no
    // cell is edited). A refused value keeps its editor open.
    bool checkValue();
    // Execute: check, confirm, send and close with result 1.
    void execute();

    int shownCommand() const { return m_shown; }
    CListCtrlExt* parameterList() const { return m_list; }
    QComboBox* commandBox() const { return m_commands; }
    QPushButton* executeButton() const { return m_execute; }

private:
    // The table as it is now is taken: the commands are offered again, none chosen. With
    // no command at all the operator is told and the dialog closes.
    void fillCommandBox();
    void commandSelected(int item);
    void endWaitCursor();

    const CommandTable& m_source; // the link's, read again by every 351
    CommandTable m_table;         // what the dialog shows
    DeferredRebuild* m_refill = nullptr;
    QComboBox* m_commands = nullptr;
    CListCtrlExt* m_list = nullptr;
    QPushButton* m_execute = nullptr;
    QList<ParameterRow> m_rows;
    int m_shown = -1;
    bool m_waiting = false;
};
