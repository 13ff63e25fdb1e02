/*
 * Implements the Event Manager's action pages. The base page handles the box that switches a kind
 * off for all events, the Enabled box for the selected event, log-in gating, the confirmations,
 * and saving into the shared state before sending the kind's save. The delay page maps delay-scale
 * spins and line edits to ActionSettings, and the shutdown page adds a timing check across the
 * shutdown tab. A subclass sets up its controls and then calls initialise, which closes the inputs
 * and sends a request. A reply then goes through LoadReply, which shows the settings and opens the
 * inputs through LoadState.
 */
#include "actions/actionpage.h"

#include "control/delayscale.h"
#include "enginelink/engineio.h"
#include "enginelink/eventtable.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"
#include "shell/translatewindow.h"
#include "shell/wirevalidators.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace {

bool loggedIn()
{
    return session().loggedIn != 0;
}

} // namespace

CActionPage::CActionPage(ActionPageOwner& owner, quint32 kind, Texts texts, QWidget* parent)
    : QDialog(parent), m_owner(owner), m_kind(kind), m_texts(texts)
{
    // A page stands inside the Event Manager, not as a window of its own.
    setWindowFlags(Qt::Widget);
}

CActionPage::~CActionPage() = default;

void CActionPage::initialise()
{
    // Controls are found by id, so initialise must run after the subclass's controls exist;
    // InitControls relies on them too.
    m_disableAll = controlById<QCheckBox>(this, 1196);
    m_enabled = controlById<QCheckBox>(this, 1194);
    connect(m_disableAll, &QCheckBox::clicked, this, &CActionPage::onDisableAllClicked);
    connect(m_enabled, &QCheckBox::clicked, this, &CActionPage::onEnabledClicked);
    TranslateWindow(this, true);
    InitControls();
    // The inputs stay closed until LoadState runs for the first reply.
    EnableInputs(false);
    Request(-1);
}

void CActionPage::EnableInputs(bool on)
{
    // An old engine keeps its switches for all events to itself, so that box stays closed for it.
    m_disableAll->setEnabled(on && !m_owner.OldEngine());
    EnableEventPart(on);
    m_owner.EnableOK(on);
    // Closing the inputs also closes Apply, but opening them does not open it; Apply waits for
    // MarkChanged.
    if (!on)
        m_owner.EnableApply(false);
}

void CActionPage::EnableEventPart(bool on)
{
    // Example: with on true, the all-events box unchecked and Enabled unchecked, the Enabled box
    // opens but the details stay closed.
    const bool open = on && !m_disableAll->isChecked();
    m_enabled->setEnabled(open);
    EnableDetails(open && m_enabled->isChecked());
}

void CActionPage::MarkChanged()
{
    // Changes made without log-in never open Apply.
    if (loggedIn())
        m_owner.EnableApply(true);
}

void CActionPage::onDisableAllClicked()
{
    EnableEventPart(loggedIn() && !m_disableAll->isChecked());
    MarkChanged();
}

void CActionPage::onEnabledClicked()
{
    EnableDetails(m_enabled->isChecked());
    MarkChanged();
}

bool CActionPage::ConfirmWarning(const char* text)
{
    const QString question =
        QStringLiteral("%1\n\n%2")
            .arg(Translate(text), Translate("Do you still wish to apply these changes?"));
    return GwMessageBox::show(question, this, {},
                              GwMessageBox::YesNo | GwMessageBox::DefaultButton2 |
                                  GwMessageBox::IconQuestion | GwMessageBox::SystemModal) ==
           GwMessageBox::IdYes;
}

bool CActionPage::CheckAllEventsSwitch()
{
    const bool checked = m_disableAll->isChecked();
    // Asks only when the box differs from the state last loaded or stored. On No, the box is set
    // back and the enabling recomputed, and false tells the caller to stop applying.
    if (!m_disabledForAll && checked) {
        if (!ConfirmWarning(m_texts.turnOff)) {
            m_disableAll->setChecked(false);
            onDisableAllClicked();
            return false;
        }
    } else if (m_disabledForAll && !checked) {
        if (!ConfirmWarning(m_texts.turnOn)) {
            m_disableAll->setChecked(true);
            onDisableAllClicked();
            return false;
        }
    }
    return true;
}

void CActionPage::Request(int event)
{
    // What the page shows belongs to the event asked for before: until the new reply
    // comes, refreshes from the shared state must not open it for changes.
    m_loaded = false;
    m_owner.Request(m_kind, event);
}

void CActionPage::LoadReply(const ActionMessage& reply)
{
    showSettings(reply.settings);
    LoadState(reply.event);
}

void CActionPage::LoadState(int event)
{
    const EventTable* table = m_owner.Events();
    // An event outside the table, or a missing table, leaves the Enabled box unchecked.
    const bool set = table && table->contains(event) && (table->at(event).actionFlags & m_kind);
    m_enabled->setChecked(set);
    // This records the loaded state so CheckAllEventsSwitch can tell whether the operator changed
    // it.
    m_disabledForAll = !(session().globallyEnabledActionKinds & m_kind);
    m_disableAll->setChecked(m_disabledForAll);
    m_loaded = true;
    EnableInputs(loggedIn());
}

void CActionPage::RefreshEnabledBox(int event)
{
    const EventTable* table = m_owner.Events();
    m_enabled->setChecked(table && table->contains(event) &&
                          (table->at(event).actionFlags & m_kind));
    // The all-events box and the loaded state are left as they were.
    EnableEventPart(loggedIn());
}

CActionPage::Values CActionPage::ReadValues() const
{
    return {m_disableAll->isChecked(), m_enabled->isChecked(), settings()};
}

void CActionPage::StoreBoxes(int event, const Values& values)
{
    m_disabledForAll = values.disabledForAll;
    quint32& global = session().globallyEnabledActionKinds;
    // The global kinds are updated for any event, even one outside the table.
    global = values.disabledForAll ? (global & ~m_kind) : (global | m_kind);
    if (EventTable* table = m_owner.Events(); table && table->contains(event)) {
        quint32& flags = table->at(event).actionFlags;
        flags = values.enabled ? (flags | m_kind) : (flags & ~m_kind);
    }
    // The owner is told even when the event lies outside the table.
    m_owner.FlagsStored(event);
}

void CActionPage::Save(int event)
{
    const Values values = ReadValues();
    StoreBoxes(event, values);
    const ActionKindInfo* info = kindByBit(m_kind);
    if (!info)
        return;
    const EventTable* table = m_owner.Events();
    // Outside the table, the flags sent are only this kind's bit, or 0.
    const quint32 flags = table && table->contains(event) ? table->at(event).actionFlags
                                                          : (values.enabled ? m_kind : 0);
    const QByteArray save = actionSaveMessage(
        *info, {event, session().globallyEnabledActionKinds, flags, values.settings});
    // The shared state is already updated at this point; the send does not wait for a reply.
    enginelink::sendRequest(std::string_view(save.constData(), size_t(save.size())));
}

CDelayActionPage::CDelayActionPage(ActionPageOwner& owner, quint32 kind, Texts texts,
                                   QWidget* parent)
    : CActionPage(owner, kind, texts, parent)
{}

void CDelayActionPage::setUpControls(const QList<Delay>& delays, const QList<Edit>& edits)
{
    for (int i = 0; i < delays.size(); ++i) {
        DelayControls d{controlById<QScrollBar>(this, delays[i].spin),
                        controlById<QLabel>(this, delays[i].readout), delays[i].style};
        m_delays.append(d);
        // The index is captured so each spin's signal updates only its own read-out.
        connect(d.spin, &QScrollBar::valueChanged, this, [this, i] { OnDelaySpin(i); });
    }
    for (const Edit& e : edits) {
        QLineEdit* edit = controlById<QLineEdit>(this, e.id);
        edit->setMaxLength(e.maxLength);
        edit->setValidator(e.digitsOnly ? WireValidators::digits(edit)
                                        : WireValidators::text(edit));
        connect(edit, &QLineEdit::textEdited, this, [this] { MarkChanged(); });
        m_edits.append({edit, {}, {}});
    }
}

void CDelayActionPage::InitControls()
{
    for (const DelayControls& d : m_delays) {
        // The blocker keeps range setup from reaching OnDelaySpin and marking the page changed.
        const QSignalBlocker quiet(d.spin);
        d.spin->setRange(0, DelayScale::kMaxPosition);
        d.spin->setSingleStep(1);
        d.spin->setPageStep(1);
        ShowDelay(d.readout, d.spin->value(), d.style);
    }
}

void CDelayActionPage::EnableDetails(bool on)
{
    for (const DelayControls& d : m_delays)
        d.spin->setEnabled(on);
    for (const EditControls& e : m_edits)
        e.edit->setEnabled(on);
}

void CDelayActionPage::ShowDelay(QLabel* readout, int position, int style)
{
    readout->setText(DelayScale::positionText(position, style == 1));
}

void CDelayActionPage::OnDelaySpin(int index)
{
    // The spin holds its own position within 0..750.
    const DelayControls& d = m_delays[index];
    ShowDelay(d.readout, d.spin->value(), d.style);
    MarkChanged();
}

ActionSettings CDelayActionPage::settings() const
{
    ActionSettings s;
    for (const DelayControls& d : m_delays)
        s.delays.append(DelayScale::secondsOf(d.spin->value()));
    for (const EditControls& e : m_edits) {
        const QString text = e.edit->text();
        // Example: a reply text of 300 characters in an edit limited to 64 shows 64; if the
        // operator leaves it, all 300 go back.
        s.texts.append(text == e.shown ? e.replied : text);
    }
    return s;
}

void CDelayActionPage::showSettings(const ActionSettings& s)
{
    for (int i = 0; i < m_delays.size(); ++i) {
        const DelayControls& d = m_delays[i];
        const QSignalBlocker quiet(d.spin);
        // Delays the settings lack read as 0, and the blocker keeps loading from marking the page
        // changed.
        d.spin->setValue(DelayScale::positionOf(s.delays.value(i)));
        ShowDelay(d.readout, d.spin->value(), d.style);
    }
    for (int i = 0; i < m_edits.size(); ++i) {
        EditControls& e = m_edits[i];
        e.replied = s.texts.value(i);
        e.edit->setText(e.replied);
        // This is read back after setText, so it holds the text as the edit's length limit cut it.
        e.shown = e.edit->text();
    }
}

CShutdownActionPage::CShutdownActionPage(ActionPageOwner& owner, quint32 kind, Texts texts,
                                         QWidget* parent)
    : CDelayActionPage(owner, kind, texts, parent)
{
    // CheckShutdownTiming warns only when take() reports this mark, so a new page is checked on
    // its first apply.
    ShutdownCheckMark::raise();
}

void CShutdownActionPage::MarkChanged()
{
    CDelayActionPage::MarkChanged();
    // The mark is raised only when Apply actually opened, that is, while the operator is logged
    // in.
    if (m_owner.IsApplyEnabled())
        ShutdownCheckMark::raise();
}

int CShutdownActionPage::DelayPosition() const
{
    return spin(0)->value();
}

ShutdownPageFacts CShutdownActionPage::Facts() const
{
    // A shutdown counts as happening only when the kind is not off for all events and is enabled
    // for the event; the delay is converted to seconds.
    return {true, !DisableAllBox()->isChecked() && EnabledBox()->isChecked(),
            DelayScale::secondsOf(DelayPosition())};
}

bool CShutdownActionPage::CheckShutdownTiming()
{
    if (!ShutdownCheckMark::take())
        return true;
    // Each warning for the whole tab's facts is asked in turn, and the first No stops the apply.
    for (const char* warning : shutdownTimingWarnings(m_owner.ShutdownFacts())) {
        if (!ConfirmWarning(warning))
            return false;
    }
    return true;
}
