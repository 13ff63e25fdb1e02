/*
 * Runs the Execute Command dialog. The constructor asks the engine for its commands and holds a
 * wait cursor until the command box is filled from a copy of the link's table. Choosing a command
 * lists its parameters as rows whose hidden first column holds the parameter slot; checkValue
 * validates an edited cell against that slot, and execute confirms, reads the values back into
 * m_rows and sends the request. m_shown is the table index of the listed command, -1 when none is
 * listed.
 */
#include "control/executecommanddlg.h"

#include "control/commandtable.h"
#include "control/controlart.h"
#include "enginelink/captionfacts.h"
#include "enginelink/engineio.h"
#include "listctrl/listctrlext.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/nestedwait.h"
#include "shell/sessionstate.h"
#include "shell/translatewindow.h"
#include "ui_executecommanddlg.h"
#include "wire/wiremessage.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Each choice is followed by a newline, so {"A", "B"} gives "A\nB\n".
QString choiceText(const QStringList& choices)
{
    QString text;
    for (const QString& choice : choices)
        text += choice + QLatin1Char('\n');
    return text;
}

int dateFormat()
{
    return session().display.dateFormat;
}

bool loggedIn()
{
    return session().loggedIn != 0;
}

} // namespace

CExecuteCommandDlg::CExecuteCommandDlg(const CommandTable& table, QWidget* parent)
    : QDialog(parent), m_source(table), m_table(table),
      m_refill(new DeferredRebuild(this, [this] { fillCommandBox(); }))
{
    Ui::CExecuteCommandDlg ui;
    ui.setupUi(this);
    m_commands = controlById<QComboBox>(this, 1080);
    m_list = controlById<CListCtrlExt>(this, 1000);
    m_execute = controlById<QPushButton>(this, 1083);
    connect(controlById<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_execute, &QPushButton::clicked, this, &CExecuteCommandDlg::execute);
    connect(m_commands, &QComboBox::currentIndexChanged, this,
            &CExecuteCommandDlg::commandSelected);

    TranslateWindow(this, true);
    setWindowTitle(captionFor(windowTitle(), currentCaptionFacts()));
    m_list->setSmallImages({ControlArt::icon(242)});
    m_list->setSortable(false);
    // Minimum and Maximum take 160 pixels; of the rest about two thirds go to Description and the
    // remainder to Value. Example: w = 460 gives description 2 * (300 / 3) - 30 = 170 and value
    // 460 - 160 - 170 = 130.
    const int w = m_list->minimumWidth() - 2 * m_list->frameWidth();
    const int description = 2 * ((w - 160) / 3) - 30;
    // The index column has width 0; it only carries the slot number that checkValue reads back.
    m_list->insertColumn(0, Translate("index"), Qt::AlignLeft, 0);
    m_list->insertColumn(1, Translate("Description"), Qt::AlignLeft, description);
    m_list->insertColumn(2, Translate("Value"), Qt::AlignLeft, w - 160 - description);
    m_list->insertColumn(3, Translate("Minimum"), Qt::AlignHCenter, 80);
    m_list->insertColumn(4, Translate("Maximum"), Qt::AlignHCenter, 80);
    m_list->setValidationCallback([this] { return checkValue(); });
    // Both stay disabled until the command box is filled.
    m_list->setEnabled(false);
    m_execute->setEnabled(false);

    // The cursor override is pushed once here and m_waiting marks it, so endWaitCursor restores it
    // once, whether the reply comes first or the dialog is destroyed first.
    enginelink::sendRequest("350");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_waiting = true;
}

CExecuteCommandDlg::~CExecuteCommandDlg()
{
    endWaitCursor();
}

void CExecuteCommandDlg::endWaitCursor()
{
    if (m_waiting) {
        m_waiting = false;
        QApplication::restoreOverrideCursor();
    }
}

void CExecuteCommandDlg::commandsDescribed()
{
    m_refill->request();
}

void CExecuteCommandDlg::fillCommandBox()
{
    endWaitCursor();
    // The copy is taken only here, so the rows on show keep matching m_table until the next
    // refill.
    m_table = m_source;
    // Signals are blocked so that clearing and adding items does not run commandSelected; it is
    // called once, explicitly, afterwards.
    const QSignalBlocker quiet(m_commands);
    m_commands->clear();
    for (int i = 0; i < m_table.count(); ++i)
        m_commands->addItem(Translate(m_table.at(i)->name), i);
    // Nothing is chosen until the operator chooses.
    m_commands->setCurrentIndex(-1);
    commandSelected(-1);
    if (m_commands->count() == 0) {
        GwMessageBox::show(QStringLiteral("There are no commands to execute"), this, {},
                           GwMessageBox::Ok | GwMessageBox::SystemModal);
        reject();
    }
}

void CExecuteCommandDlg::commandSelected(int item)
{
    if (item < 0) {
        m_execute->setEnabled(false);
        showParameters(-1);
        return;
    }
    showParameters(m_commands->itemData(item).toInt());
    // m_shown is -1 when the index found no command, so Execute also needs a real command as well
    // as a log-in.
    m_execute->setEnabled(loggedIn() && m_shown >= 0);
}

void CExecuteCommandDlg::showParameters(int index)
{
    m_shown = index;
    // Any open editor is closed before the rows it belongs to are deleted.
    m_list->endEditing();
    m_list->deleteAllItems();
    m_rows.clear();
    const CommandDefinition* command = m_table.at(index);
    if (!command) {
        m_shown = -1;
        m_list->setEnabled(false);
        return;
    }
    m_rows = parameterRows(*command, dateFormat());
    for (const ParameterRow& r : m_rows) {
        // Rows are appended in m_rows order, so list row i matches m_rows[i]; execute relies on
        // that when reading values back.
        const int row = m_list->insertItem(m_list->rowCount(), QString::number(r.slot), 0);
        m_list->setItemText(row, 1, Translate(r.description));
        m_list->setItemText(row, 2, r.value);
        m_list->setItemText(row, 3, r.minimumText);
        m_list->setItemText(row, 4, r.maximumText);
        if (r.kind == CommandParameter::List)
            m_list->makeChoiceCell(row, 2, choiceText(r.choices));
        else
            m_list->makeCellEditable(row, 2);
    }
    m_list->setEnabled(!m_rows.isEmpty() && loggedIn());
}

bool CExecuteCommandDlg::checkValue()
{
    const int row = m_list->editRow();
    if (row < 0)
        return true;
    const CommandDefinition* command = m_table.at(m_shown);
    const int slot = m_list->itemText(row, 0).toInt();
    // The slot comes from list text, so it is bounded to the parameters array before indexing it.
    if (!command || slot < 0 || slot >= CommandDefinition::kMaxParameters)
        return false;
    const QString text = m_list->editorText();
    const CommandValueCheck check(dateFormat(), [this](const QString& message, unsigned flags) {
        return GwMessageBox::show(message, this, {}, flags | GwMessageBox::SystemModal);
    });
    // The limits are taken from the text shown in the Minimum and Maximum columns.
    if (!check.check(command->parameters[size_t(slot)], text, m_list->itemText(row, 3),
                     m_list->itemText(row, 4))) {
        if (QLineEdit* edit = m_list->editBox())
            edit->setFocus();
        return false;
    }
    m_execute->setEnabled(loggedIn());
    return true;
}

void CExecuteCommandDlg::execute()
{
    const CommandDefinition* command = m_table.at(m_shown);
    // An open editor is validated first; only then does commitEditor write its text into the cell
    // read below.
    if (!command || !checkValue())
        return;
    m_list->commitEditor();
    m_execute->setFocus();
    // The question names the command and the system it acts on.
    const QString question = Translate("Do you wish to execute the UPS command \"%1\" on %2?")
                                 .arg(Translate(command->name), session().shownSystemName());
    if (GwMessageBox::show(question, this, {},
                           GwMessageBox::YesNo | GwMessageBox::IconQuestion |
                               GwMessageBox::DefaultButton2 | GwMessageBox::Verbatim |
                               GwMessageBox::SystemModal) != GwMessageBox::IdYes)
        return;
    for (int row = 0; row < m_rows.size(); ++row)
        m_rows[row].value = m_list->itemText(row, 2);
    enginelink::sendRequest(wire::view(executeRequest(m_shown, *command, m_rows, dateFormat())));
    // Result 1 is what executeCommand returns to its caller.
    done(1);
}
