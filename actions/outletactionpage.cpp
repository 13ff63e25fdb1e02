/*
 * Shows each visible outlet as a row with two button cells, one for the event's set side and one
 * for its cleared side, and edits and saves those entries. InitControls builds the columns and
 * rows from the outlet configuration, drops hidden outlets and records in m_rowMap which outlet
 * index each row shows. Request clears both sides, and LoadOutletReply fills one side's column and
 * stored entries; once both replies name the same event, the page loads its state. OnButton runs
 * the editor on a click and spreads the choice over the outlet's control group, and Save sends
 * both sides to the engine.
 */
#include "actions/outletactionpage.h"

#include "control/delayscale.h"
#include "control/outletactiondlg.h"
#include "control/outletconfiguration.h"
#include "enginelink/engineio.h"
#include "enginelink/eventtable.h"
#include "listctrl/listctrlext.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/nestedwait.h"
#include "shell/sessionstate.h"
#include "ui_outletactionpage.h"
#include "wire/flagstring.h"

#include <QCheckBox>

namespace {

// Column indexes equal the side numbers LoadOutletReply takes (1 set, 2 cleared), so a reply's
// side is used directly as its column, and column - 1 indexes m_sides.
constexpr int kSetColumn = 1;
constexpr int kClearedColumn = 2;

// Kind 'S' treats the value as seconds of delay; any other kind reads it as a battery percentage,
// so value 25 with sign " < " gives "When Battery < 25%".
QString entryDelayText(const OutletEntry& e, const char* sign)
{
    if (e.kind == 'S')
        return Translate("in") + QLatin1Char(' ') + DelayScale::secondsText(e.value);
    return Translate("When Battery") + QLatin1String(sign) + QString::number(e.value) +
           QLatin1Char('%');
}

// Row titles are identifier + ' ' + name, so an empty name leaves trailing spaces; they are cut so
// the question's list of outlets reads cleanly.
QString rowTitle(const CListCtrlExt* grid, int row)
{
    QString text = grid->itemText(row, 0);
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// The default Editor: a missing action or a zero kind goes in as an empty string; Cancel gives no
// entry, and an accepted empty action gives a default entry, so "No Action" can be chosen.
std::optional<OutletEntry> runEditor(const QString& title, const OutletEntry& entry)
{
    COutletActionDlg dialog(title,
                            entry.hasAction() ? QString(QLatin1Char(entry.action)) : QString(),
                            entry.value, entry.kind ? QString(QLatin1Char(entry.kind)) : QString());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const OutletActionState& s = dialog.state();
    const QString action = s.action();
    if (action.isEmpty())
        return OutletEntry{};
    return OutletEntry{char(action[0].toLatin1()), s.delay(), char(s.kind()[0].toLatin1())};
}

} // namespace

// '+' and '-' pick the text and the battery comparison sign; any other action reads "No Action",
// e.g. {'+', 300, 'S'} gives "Turn On in " followed by the seconds text of 300.
QString outletEntryText(const OutletEntry& e)
{
    if (e.action == '+')
        return Translate("Turn On") + QLatin1Char(' ') + entryDelayText(e, " > ");
    if (e.action == '-')
        return Translate("Turn Off") + QLatin1Char(' ') + entryDelayText(e, " < ");
    return Translate("No Action");
}

// The editor defaults to runEditor and can be replaced through setEditor; the grid's button
// callback shows whatever text OnButton returns in the clicked cell.
COutletActionPage::COutletActionPage(ActionPageOwner& owner, const OutletConfiguration& outlets,
                                     QWidget* parent)
    : CActionPage(owner, ActionKind::Outlet,
                  {GW_TEXT("Warning: You are about to turn off outlet control for all events"),
                   GW_TEXT("Warning: You are about to turn on outlet control for all events")},
                  parent),
      m_config(outlets), m_editor(runEditor)
{
    Ui::COutletActionPage ui;
    ui.setupUi(this);
    m_grid = controlById<CListCtrlExt>(this, 1000);
    controlById(this, 1194)->hide();
    m_grid->setWholeRowSelection(false);
    m_grid->setSortable(false);
    m_grid->setButtonCallback([this](int row, int column) { return OnButton(row, column); });
    initialise();
}

void COutletActionPage::InitControls()
{
    // The columns come before the rows that fill them.
    const int w = m_grid->minimumWidth() - 2 * m_grid->frameWidth();
    // Example: an inner width of 600 gives t = 200 and columns of 160, 220 and 600 - 220 - 160 =
    // 220, so the three always fill the width exactly.
    const int t = w / 3;
    m_grid->insertColumn(0, Translate("Outlet"), Qt::AlignLeft, t - 40);
    m_grid->insertColumn(kSetColumn, QString(), Qt::AlignLeft, t + 20);
    m_grid->insertColumn(kClearedColumn, QString(), Qt::AlignLeft, w - (t + 20) - (t - 40));

    // The picture's cells, bounded like the configuration itself.
    const qint64 cells = qint64(std::max(0, m_config.rows)) * std::max(0, m_config.columns);
    const int rows = int(std::min<qint64>(cells, OutletConfiguration::kMaxOutlets));
    const QString empty = Translate("< EMPTY >");
    for (int r = 0; r < rows; ++r) {
        m_grid->insertItem(r, empty);
        for (int c = kSetColumn; c <= kClearedColumn; ++c) {
            m_grid->setItemText(r, c, empty);
            m_grid->makeButtonCell(r, c);
        }
    }
    // A hidden outlet deletes the row at the current position without advancing, so the next
    // outlet fills it: outlets 0, 1 (hidden), 2 give m_rowMap = [0, 2]. Rows past the last outlet
    // keep "< EMPTY >" and have no map entry.
    int row = 0;
    for (int k = 0; k < m_config.outlets.size() && row < m_grid->rowCount(); ++k) {
        const OutletInfo& o = m_config.outlets[k];
        if (o.protection == OutletInfo::Hidden) {
            m_grid->deleteRow(row);
            continue;
        }
        m_grid->setItemText(row, 0, o.identifier + QLatin1Char(' ') + o.name);
        m_rowMap.append(k);
        ++row;
    }
}

void COutletActionPage::EnableDetails(bool)
{
    // The parameter is ignored; the grid follows the "disable for all events" box alone.
    m_grid->setEnabled(!DisableAllBox()->isChecked());
}

int COutletActionPage::rowOf(int outlet) const
{
    // Gives -1 for an outlet with no row (hidden or beyond the rows), which callers skip.
    return int(m_rowMap.indexOf(outlet));
}

bool COutletActionPage::complete() const
{
    return m_sides[0] && m_sides[1] && m_sides[0]->event == m_sides[1]->event;
}

void COutletActionPage::Request(int event)
{
    // Dropping both sides keeps replies for an earlier event from pairing with the new event's
    // replies.
    m_sides = {};
    CActionPage::Request(event);
}

void COutletActionPage::LoadOutletReply(int side, const OutletReply& reply)
{
    // Side numbers other than 1 and 2 are ignored; headers are set only when the event table knows
    // the event.
    if (side != 1 && side != 2)
        return;
    if (const EventTable* table = m_owner.Events(); table && table->contains(reply.event)) {
        m_grid->headerItem()->setText(kSetColumn, Translate(table->at(reply.event).setMessage));
        m_grid->headerItem()->setText(kClearedColumn,
                                      Translate(table->at(reply.event).clearedMessage));
    }
    const int count = int(m_config.outlets.size());
    m_groups.clear();
    // The reply is cut or padded to the number of configured outlets, so entries are indexed by
    // outlet, padded ones default-constructed.
    QList<OutletEntry> entries = reply.entries.mid(0, count);
    entries.resize(count);
    for (int k = 0; k < count; ++k) {
        const OutletInfo& o = m_config.outlets[k];
        m_groups.append(o.controlGroup);
        QString text;
        // Outlets in control group 0 lose their entry and show as not controllable; m_groups is
        // rebuilt from the configuration on every reply.
        if (o.controlGroup == 0) {
            entries[k] = {};
            text = Translate("Outlet Not Controllable");
        } else {
            text = outletEntryText(entries[k]);
        }
        if (const int row = rowOf(k); row >= 0)
            m_grid->setItemText(row, side, text);
    }
    m_sides[size_t(side - 1)] = Side{reply.event, entries};
    if (complete())
        LoadState(reply.event);
}

// Returning the current text leaves the cell unchanged; this happens for non-action columns,
// before both sides are in, for rows without an outlet, on Cancel and when the question is
// answered No.
QString COutletActionPage::OnButton(int row, int column)
{
    const QString current = m_grid->itemText(row, column);
    if (column != kSetColumn && column != kClearedColumn)
        return current;
    // Until both sides are in, a change could not be saved.
    if (!complete() || row < 0 || row >= m_rowMap.size())
        return current;
    const int event = m_sides[0]->event;
    const int outlet = m_rowMap[row];
    // value() gives 0 for an outlet index out of range, so such an outlet counts as not
    // controllable.
    const int group = m_groups.value(outlet);
    if (group == 0)
        return Translate("Outlet Not Controllable");
    std::optional<OutletEntry> chosen;
    {
        // The editor runs a loop of its own: the Event Manager keeps this page meanwhile.
        const ModalScope editing(this);
        chosen =
            m_editor(m_grid->itemText(row, 0), m_sides[size_t(column - 1)]->entries.value(outlet));
    }
    if (!chosen)
        return current;

    QList<int> others;
    for (int r = 0; r < m_rowMap.size(); ++r) {
        if (r != row && m_groups.value(m_rowMap[r]) == group)
            others.append(r);
    }
    if (!others.isEmpty()) {
        QStringList names;
        for (const int r : others)
            names << rowTitle(m_grid, r);
        // The question names the clicked outlet and every other shown outlet of its group, e.g.
        // "... outlet 1 A will also change the action for outlet(s) 2 B, 3 C.  Do you wish to
        // continue?"; No is the default button.
        const QString question =
            QString::asprintf(
                "%s %s %s ", qUtf8Printable(Translate("Changing the action for outlet")),
                qUtf8Printable(rowTitle(m_grid, row)),
                qUtf8Printable(Translate("will also change the action for outlet(s)"))) +
            names.join(QStringLiteral(", ")) + Translate(".  Do you wish to continue?");
        const int answer =
            GwMessageBox::show(question, this, {},
                               GwMessageBox::YesNo | GwMessageBox::DefaultButton2 |
                                   GwMessageBox::IconQuestion | GwMessageBox::SystemModal);
        if (answer != GwMessageBox::IdYes)
            return current;
    }
    // The editor and the question wait in nested loops, where the page may have asked for
    // another event's entries.
    if (!complete() || m_sides[0]->event != event)
        return current;
    QList<OutletEntry>& entries = m_sides[size_t(column - 1)]->entries;
    // The loop runs over outlet indexes rather than rows, so hidden outlets of the group change
    // too, though they were not named in the question.
    for (int k = 0; k < entries.size(); ++k) {
        if (m_groups.value(k) == group)
            entries[k] = *chosen;
    }
    const QString text = outletEntryText(*chosen);
    MarkChanged();
    // Only the other rows are set here; the clicked row takes the returned text.
    for (const int r : others)
        m_grid->setItemText(r, column, text);
    return text;
}

// Writes one ',' field per outlet from 0 up to the last shown one, hidden outlets in between
// included, with missing entries default; any is only ever set, never cleared, so it accumulates
// over calls.
QByteArray COutletActionPage::entryList(int side, bool& any) const
{
    QByteArray list;
    const QList<OutletEntry>& entries = m_sides[size_t(side)]->entries;
    const int last = m_rowMap.isEmpty() ? -1 : m_rowMap.last();
    for (int k = 0; k <= last; ++k) {
        const OutletEntry e = entries.value(k);
        list += ',' + outletEntryField(e);
        any = any || e.hasAction();
    }
    return list;
}

void COutletActionPage::Save(int event)
{
    if (!complete() || m_sides[0]->event != event)
        return;
    // any is shared by both sends, so the first send's enabled flag reflects the set side alone
    // and the second's covers both sides.
    Values values = ReadValues();
    bool any = false;
    auto send = [&](int code, int side) {
        const QByteArray list = entryList(side, any);
        values.enabled = any;
        StoreBoxes(event, values);
        const EventTable* table = m_owner.Events();
        // The event table's action flags are used when it knows the event; otherwise the page's
        // kind is sent only when some entry has an action.
        const quint32 flags =
            table && table->contains(event) ? table->at(event).actionFlags : (any ? kind() : 0);
        const QByteArray message =
            QByteArray::number(code) + ',' + QByteArray::number(event) + ',' +
            QByteArray::fromStdString(FlagString::write(session().globallyEnabledActionKinds)) +
            ',' + QByteArray::fromStdString(FlagString::write(flags)) + list;
        enginelink::sendRequest(std::string_view(message.constData(), size_t(message.size())));
    };
    // Message layout: code, event, the globally enabled kinds, the event's flags, then the entry
    // list; the set side goes first.
    send(1132, 0);
    send(1135, 1);
}
