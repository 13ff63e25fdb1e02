/*
 * Runs the recipient editor: the recipient list is handed in by the opener through takeList,
 * selecting an entry asks the engine for that recipient's details, and Add, Delete and Apply send
 * their messages at once. The Apply button's enabled state marks unsaved edits; selection changes,
 * Add and OK consult it before the shown values are replaced. m_adding switches the form between a
 * new recipient, whose name is editable and which is inserted into the combo on save, and an
 * existing one. m_selected remembers which entry's values are on show.
 */
#include "settings/recipientdlg.h"

#include "control/spinbar.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/wirevalidators.h"
#include "ui_recipientdlg.h"
#include "wire/wiremessage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kDetails = 1110;
// Asked without the language lookup.
const char* const kPendingChanges = "Changes have been made.  Do you wish to apply these changes?";

// Case-insensitive order shared by the list's sort and the insertion point of an added name; both
// must use it for lower_bound to find the right place.
bool before(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

} // namespace

CRecipientDlg::CRecipientDlg(MessageDispatcher* dispatcher, const QString& recipient,
                             QString* addedName, QWidget* parent)
    : CEngineSettingsDlg(dispatcher, parent), m_openedWith(recipient), m_addedName(addedName),
      m_second(Translate("Second")), m_seconds(Translate("Seconds"))
{
    Ui::CRecipientDlg ui;
    ui.setupUi(this);
    m_combo = controlById<QComboBox>(this, 1140);
    m_name = controlById<QLineEdit>(this, paging::kNameEdit);
    m_pager = controlById<QLineEdit>(this, paging::kPagerEdit);
    m_pin = controlById<QLineEdit>(this, 1148);
    m_readouts[0] = controlById<QLabel>(this, 1269);
    m_readouts[1] = controlById<QLabel>(this, 1199);
    m_spins[0] = controlById<QScrollBar>(this, 1270);
    m_spins[1] = controlById<QScrollBar>(this, 1201);
    m_add = controlById<QPushButton>(this, 1011);
    m_delete = controlById<QPushButton>(this, 1003);
    m_apply = controlById<QPushButton>(this, 1093);

    m_name->setValidator(WireValidators::text(m_name));
    m_name->setMaxLength(paging::kMaxName);
    m_pager->setValidator(WireValidators::digits(m_pager));
    m_pager->setMaxLength(paging::kMaxPager);
    m_pin->setValidator(WireValidators::digits(m_pin));
    m_pin->setMaxLength(paging::kMaxPin);
    // textEdited fires only for the operator's typing, not for setText, so showing an answer does
    // not mark changes.
    for (QLineEdit* edit : {m_name, m_pager, m_pin})
        connect(edit, &QLineEdit::textEdited, this, &CRecipientDlg::changed);
    for (int which = 0; which < 2; ++which)
        useAsSpin(m_spins[which], [this, which](int step) { stepDelay(which, step); });
    connect(m_combo, &QComboBox::activated, this, &CRecipientDlg::selectRecipient);
    connect(m_add, &QPushButton::clicked, this, &CRecipientDlg::add);
    connect(m_delete, &QPushButton::clicked, this, &CRecipientDlg::remove);
    connect(m_apply, &QPushButton::clicked, this, &CRecipientDlg::apply);

    showValues({});
    enableFields(false);
    m_apply->setEnabled(false);
    // This dialog's own answer is the details; the answer to the list request reaches it through
    // the opener's takeList.
    start({kDetails}, "1121");
}

QList<QWidget*> CRecipientDlg::editingControls() const
{
    return {m_add, m_delete};
}

QStringList CRecipientDlg::names() const
{
    QStringList result;
    for (int i = 0; i < m_combo->count(); ++i)
        result << m_combo->itemText(i);
    return result;
}

void CRecipientDlg::selectName(const QString& name)
{
    // MatchFixedString compares without regard to case; a name not in the combo leaves nothing
    // selected and m_selected empty.
    m_combo->setCurrentIndex(m_combo->findText(name, Qt::MatchFixedString));
    m_selected = m_combo->currentText();
}

void CRecipientDlg::takeList(std::string_view rest)
{
    endWait();
    QStringList entries = paging::parsePagingSettings(rest).names;
    std::sort(entries.begin(), entries.end(), before);
    m_combo->clear();
    m_combo->addItems(entries);
    m_combo->setCurrentIndex(-1);
    // While adding, the new recipient's unsaved values stay on show.
    if (m_adding)
        return;
    const QString shown = m_name->text();
    // A name already shown keeps its entry selected by prefix match, and its values stay with no
    // details asked.
    const int beginning = shown.isEmpty() ? -1 : m_combo->findText(shown, Qt::MatchStartsWith);
    if (beginning >= 0) {
        m_combo->setCurrentIndex(beginning);
        m_selected = m_combo->currentText();
        enableFields(true);
    } else if (m_combo->count() == 0) {
        m_selected.clear();
        showValues({});
        enableFields(false);
        m_delete->setEnabled(false);
    } else {
        // Otherwise the recipient the editor was opened with is shown, or the first entry when it
        // is missing.
        const int opened = m_combo->findText(m_openedWith, Qt::MatchFixedString);
        m_combo->setCurrentIndex(std::max(opened, 0));
        m_selected = m_combo->currentText();
        askDetails();
        m_add->setEnabled(loggedIn());
        m_delete->setEnabled(loggedIn());
    }
}

void CRecipientDlg::onAnswer(int code, std::string_view rest)
{
    if (code != kDetails)
        return;
    endWait();
    const std::optional<paging::Recipient> recipient = paging::parseRecipient(rest);
    // Details of another recipient than the one selected are of no use any more.
    if (!recipient || m_adding || m_combo->currentText() != recipient->name)
        return;
    showValues(*recipient);
    enableFields(true);
}

void CRecipientDlg::askDetails(const QString& name)
{
    // With no name given, the combo's current entry is asked for; an empty combo sends nothing.
    const QString asked = name.isEmpty() ? m_combo->currentText() : name;
    if (!asked.isEmpty())
        send(wire::view(paging::askMessage(asked)));
}

paging::Recipient CRecipientDlg::shownValues() const
{
    // Delays come from m_delays, which the spins only step, not from the scroll bars' values.
    return {m_name->text(), m_pager->text(), m_pin->text(), m_delays[0], m_delays[1]};
}

void CRecipientDlg::showValues(const paging::Recipient& r)
{
    m_name->setText(r.name);
    m_pager->setText(r.pager);
    m_pin->setText(r.pin);
    m_delays[0] = r.pinDelay;
    m_delays[1] = r.messageDelay;
    // Example: the cleared values, positions 0 and 9, show "1 Second" and "10 Seconds".
    for (int which = 0; which < 2; ++which)
        m_readouts[which]->setText(paging::delayText(m_delays[which], m_second, m_seconds));
}

void CRecipientDlg::enableFields(bool on)
{
    const bool enabled = on && loggedIn();
    // The name is editable only while adding; an existing recipient keeps its name.
    m_name->setEnabled(enabled && m_adding);
    m_pager->setEnabled(enabled);
    m_pin->setEnabled(enabled);
    for (QScrollBar* spin : m_spins)
        spin->setEnabled(enabled);
}

void CRecipientDlg::changed()
{
    // Apply enabled marks unsaved changes, so when logged out no edit counts as pending.
    if (loggedIn())
        m_apply->setEnabled(true);
}

void CRecipientDlg::stepDelay(int which, int step)
{
    if (which < 0 || which > 1)
        return;
    // Position 29 stepped up stays 29; 0 stepped down stays 0.
    m_delays[which] = std::clamp(m_delays[which] + step, 0, paging::kLastDelayPosition);
    m_readouts[which]->setText(paging::delayText(m_delays[which], m_second, m_seconds));
    changed();
}

bool CRecipientDlg::settlePendingChanges()
{
    if (m_apply->isEnabled()) {
        const int answer =
            GwMessageBox::show(QString::fromLatin1(kPendingChanges), this, {},
                               GwMessageBox::YesNo | GwMessageBox::IconQuestion |
                                   GwMessageBox::SystemModal | GwMessageBox::Verbatim);
        // Yes saves, and a refused save returns false so the caller keeps the form; No drops the
        // changes.
        if (answer == GwMessageBox::IdYes && !save())
            return false;
    }
    // Either way nothing is pending any more and an unsaved addition is abandoned.
    m_apply->setEnabled(false);
    m_adding = false;
    return true;
}

void CRecipientDlg::selectRecipient(int index)
{
    const QString chosen = m_combo->itemText(index);
    const QString previous = m_selected;
    // Choosing the recipient shown again changes nothing.
    if (chosen == previous && !m_adding)
        return;
    // When the pending changes are kept, the combo goes back to the entry whose values are still
    // shown.
    if (!settlePendingChanges()) {
        selectName(previous);
        return;
    }
    // A recipient saved meanwhile may have joined the list before the chosen one.
    selectName(chosen);
    askDetails(chosen);
}

void CRecipientDlg::add()
{
    if (!settlePendingChanges())
        return;
    m_delete->setEnabled(false);
    showValues({});
    m_adding = true;
    enableFields(true);
    // Apply is enabled at once so that leaving the form or OK checks the new recipient even before
    // any typing.
    m_apply->setEnabled(loggedIn());
    m_name->setFocus();
}

void CRecipientDlg::remove()
{
    const QString name = m_combo->currentText();
    if (name.isEmpty())
        return;
    // The delete is sent by the combo's text; the list is asked for again below and replaces the
    // combo when it arrives through takeList.
    send(wire::view(paging::deleteMessage(name)));
    // A deleted recipient is not handed back as one to choose.
    if (m_addedName && m_addedName->compare(name, Qt::CaseInsensitive) == 0)
        m_addedName->clear();
    showValues({});
    enableFields(false);
    // Nothing is left to apply: the fields are empty and disabled.
    m_apply->setEnabled(false);
    m_adding = false;
    send("1121");
}

bool CRecipientDlg::apply()
{
    return save();
}

bool CRecipientDlg::save()
{
    paging::Recipient recipient = shownValues();
    // "(None)" stands for no recipient in Setup Paging, so no recipient may be called so.
    const QStringList taken = names() << Translate("(None)");
    // check may trim the name in `recipient`, so the trimmed one is inserted and sent.
    if (const std::optional<InputProblem> problem = paging::check(recipient, m_adding, taken)) {
        showProblem(*problem);
        return false;
    }
    // A change clears the handed-back name, so only a recipient added by the last save is handed
    // back.
    if (m_addedName)
        *m_addedName = m_adding ? recipient.name : QString();
    paging::Code code = paging::kChange;
    if (m_adding) {
        const QStringList entries = names();
        // lower_bound needs the combo sorted with `before`, as takeList leaves it.
        const auto place = std::lower_bound(entries.begin(), entries.end(), recipient.name, before);
        m_combo->insertItem(int(place - entries.begin()), recipient.name);
        selectName(recipient.name);
        code = paging::kAdd;
    }
    send(wire::view(paging::recipientMessage(code, recipient)));
    m_adding = false;
    showValues(recipient);
    enableFields(true);
    // The saved recipient exists now, so Delete becomes available.
    m_delete->setEnabled(loggedIn());
    m_apply->setEnabled(false);
    return true;
}

void CRecipientDlg::accept()
{
    // Unsaved changes are saved first; a refused save keeps the dialog open.
    if (m_apply->isEnabled() && !save())
        return;
    QDialog::accept();
}
