/*
 * Shows a grid with one row per event and one column per available action kind, checked where the
 * event has that action on. Columns for kinds switched off for all events are shaded. The
 * constructor asks the engine for the events and for each event's data, builds the grid, and then
 * registers with ActionLink so that RefreshRow and RefreshColumns can be called when replies come
 * in. Clicking a cell runs CEventManagerDlg modally, on that event and on the tab of that cell's
 * kind.
 */
#include "actions/eventsummarydlg.h"

#include "actions/eventmanagerdlg.h"
#include "enginelink/captionfacts.h"
#include "enginelink/engineio.h"
#include "enginelink/eventtable.h"
#include "listctrl/listctrlext.h"
#include "listctrl/listrowpainter.h"
#include "shell/captionrule.h"
#include "shell/dialogcontrols.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"
#include "shell/translatewindow.h"
#include "ui_eventsummarydlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kColumnPadding = 12;
constexpr int kScrollBarRoom = 16;
constexpr int kRowsBeforeScrolling = 23;

void send(const QByteArray& message)
{
    enginelink::sendRequest(std::string_view(message.constData(), size_t(message.size())));
}

} // namespace

// The widths work like this: with a grid minimum of 500 and a frame of 2, client is 496. Headings
// 60 and 48 wide give (60+12)+(48+12)=132, so the event column is 364. With 23 or more events it
// drops by 16 to 348. A longest name of 400 then grows the grid by 52 and widens the event column
// to 400.
CEventSummaryDlg::CEventSummaryDlg(ActionLink& actions, QWidget* parent)
    : QDialog(parent), m_actions(actions), m_runManager([](CEventManagerDlg& d) { d.exec(); })
{
    send("1001");
    const EventTable& table = m_actions.events();
    for (int e = 0; e < table.count(); ++e)
        send("1011," + QByteArray::number(e));

    Ui::CEventSummaryDlg ui;
    ui.setupUi(this);
    m_grid = controlById<CListCtrlExt>(this, 1000);
    connect(controlById<QPushButton>(this, 1116), &QPushButton::clicked, this,
            &CEventSummaryDlg::OnEventManager);
    connect(controlById<QPushButton>(this, 1014), &QPushButton::clicked, this, &QDialog::accept);

    TranslateWindow(this, true);
    setWindowTitle(captionFor(windowTitle(), currentCaptionFacts()));
    controlById<QLabel>(this, 1298)
        ->setText(Translate("Note:  A check mark indicates that the action specified for the "
                            "event is enabled.") +
                  QLatin1Char('\n') +
                  Translate("If the column is greyed out, the action is disabled for all events "
                            "reguardless of check marks.") +
                  QLatin1Char('\n') +
                  Translate("Click on a cell to bring up the Event Manager for that event and "
                            "action."));

    m_grid->setSortable(false);
    m_columnKinds = summaryColumnKinds(session().availableActionKinds);
    const QFontMetrics metrics(m_grid->font());
    int actionWidth = 0;
    QList<QString> headings;
    for (const quint32 kind : m_columnKinds) {
        headings << Translate(kindByBit(kind)->columnText);
        actionWidth += metrics.horizontalAdvance(headings.last()) + kColumnPadding;
    }
    const int client = m_grid->minimumWidth() - 2 * m_grid->frameWidth();
    m_eventWidth = std::max(0, client - actionWidth);
    if (table.count() >= kRowsBeforeScrolling)
        m_eventWidth = std::max(0, m_eventWidth - kScrollBarRoom);
    // Every event's name shows whole: with many action columns the grid, and so the
    // dialog, grows by what the longest name lacks.
    int longest = 0;
    for (int e = 0; e < table.count(); ++e)
        if (table.contains(e))
            longest =
                std::max(longest, metrics.horizontalAdvance(Translate(table.at(e).setMessage)) +
                                      CListRowPainter::kCellMargin);
    if (longest > m_eventWidth) {
        m_grid->setMinimumWidth(m_grid->minimumWidth() + longest - m_eventWidth);
        m_eventWidth = longest;
    }
    m_grid->insertColumn(0, Translate("Event"), Qt::AlignLeft, m_eventWidth);
    for (int c = 0; c < headings.size(); ++c)
        m_grid->insertColumn(c + 1, headings[c], Qt::AlignHCenter,
                             metrics.horizontalAdvance(headings[c]) + kColumnPadding);
    // The event names take whatever room the grid has beyond the action columns.
    m_grid->setFillColumn(0);
    m_grid->setCheckCallback([this](int row, int column) { OnCellClicked(row, column); });

    for (int e = 0; e < table.count(); ++e)
        RefreshRow(e);
    RefreshColumns();
    m_actions.setEventSummary(this);
}

CEventSummaryDlg::~CEventSummaryDlg()
{
    if (m_actions.eventSummary() == this)
        m_actions.setEventSummary(nullptr);
}

void CEventSummaryDlg::RefreshRow(int event)
{
    const EventTable& table = m_actions.events();
    // Rows are only ever added in order: an event equal to rowCount is appended, and one beyond it
    // is skipped.
    if (!table.contains(event) || event > m_grid->rowCount())
        return;
    if (event == m_grid->rowCount())
        m_grid->insertItem(event, QString());
    const EventDefinition& def = table.at(event);
    m_grid->setItemText(event, 0, Translate(def.setMessage));
    for (int c = 0; c < m_columnKinds.size(); ++c)
        m_grid->makeCheckCell(event, c + 1, (def.actionFlags & m_columnKinds[c]) != 0);
}

void CEventSummaryDlg::RefreshColumns()
{
    const quint32 global = session().globallyEnabledActionKinds;
    for (int c = 0; c < m_columnKinds.size(); ++c) {
        // Shading follows the session's global kinds, not the per-event flags.
        if (global & m_columnKinds[c])
            m_grid->unshadeColumn(c + 1);
        else
            m_grid->shadeColumn(c + 1);
    }
}

void CEventSummaryDlg::OnCellClicked(int row, int column)
{
    // Column 0 holds the event names and opens nothing. Action column c maps to m_columnKinds[c -
    // 1].
    if (!session().loggedIn || !m_actions.events().contains(row) || column < 1 ||
        column > m_columnKinds.size())
        return;
    const ActionTabs tabs(session().availableActionKinds);
    openManager(row, tabs.tabOf(m_columnKinds[column - 1]));
}

void CEventSummaryDlg::OnEventManager()
{
    // Opens on the first event and the first tab.
    openManager(0, 0);
}

// The manager lives on this stack frame and is destroyed when m_runManager returns, which for exec
// is when the dialog closes.
void CEventSummaryDlg::openManager(int event, int tab)
{
    // The manager belongs to no window, but stands beside this one.
    CEventManagerDlg manager(m_actions, event, tab, nullptr, this);
    m_runManager(manager);
}
