/*
 * Edits, one event at a time, the settings of each action kind. ActionTabs turns the session's
 * available kinds into tabs. ShowPage builds the current tab's pages, and the three shutdown pages
 * share m_shutdownArea, which is moved into that tab. Pages call back through ActionPageOwner to
 * request data, switch Apply and OK, and read each other's shutdown facts. Engine replies come in
 * through the EventManagerView methods, which load the pages and drop the wait cursor once every
 * page is loaded. Switching tab or event first goes through ConfirmChanges.
 */
#include "actions/eventmanagerdlg.h"

#include "actions/actionpages.h"
#include "actions/outletactionpage.h"
#include "enginelink/captionfacts.h"
#include "enginelink/engineio.h"
#include "enginelink/eventtable.h"
#include "shell/captionrule.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/nestedwait.h"
#include "shell/sessionstate.h"
#include "shell/translatewindow.h"
#include "ui_eventmanagerdlg.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The dialog opens 150 pixels right of and below the top left of the window it is placed beside.
constexpr int kPlacementOffset = 150;
// Runs parallel to kShutdownFrames: entry i of each belongs together, and ShowPage walks both with
// one index up to 3.
constexpr quint32 kShutdownOrder[] = {ActionKind::OsShutdown, ActionKind::UpsShutdown,
                                      ActionKind::RemoteShutdown};
constexpr int kShutdownFrames[] = {1004, 1005, 1006};

bool loggedIn()
{
    return session().loggedIn != 0;
}

void send(const QByteArray& message)
{
    enginelink::sendRequest(std::string_view(message.constData(), size_t(message.size())));
}

// Reuses the widget's layout when it is a QVBoxLayout, so repeated calls add to the same column.
// Otherwise it makes one with zero margins.
QVBoxLayout* boxLayoutOf(QWidget* widget)
{
    if (auto* layout = qobject_cast<QVBoxLayout*>(widget->layout()))
        return layout;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

// A negative event becomes 0. m_currentTab starts at -1, so the first ShowPage is never skipped as
// a repeat. fillEvents runs before ShowPage, so m_event is valid by the time the new pages ask for
// data. The tab-change connection is made only after addTabs, so adding tabs fires no handler.
CEventManagerDlg::CEventManagerDlg(ActionLink& actions, int event, int firstTab, QWidget* parent,
                                   QWidget* placeFrom)
    : QDialog(parent), m_actions(actions), m_tabs(session().availableActionKinds),
      m_event(event < 0 ? 0 : event), m_firstTab(firstTab),
      m_setsChanged(new DeferredRebuild(this, [this] { followSets(); }))
{
    Ui::CEventManagerDlg ui;
    ui.setupUi(this);
    m_events = controlById<QComboBox>(this, 1001);
    m_tabWidget = controlById<QTabWidget>(this, 1003);
    m_shutdownArea = ui.shutdownArea;
    m_ok = controlById<QPushButton>(this, 1);
    m_apply = controlById<QPushButton>(this, 12321);
    connect(m_ok, &QPushButton::clicked, this, &CEventManagerDlg::OnOK);
    connect(controlById<QPushButton>(this, 2), &QPushButton::clicked, this,
            &CEventManagerDlg::OnCancel);
    connect(m_apply, &QPushButton::clicked, this, &CEventManagerDlg::OnApply);

    placeBeside(placeFrom ? placeFrom : parent);
    TranslateWindow(this, true);
    setWindowTitle(captionFor(windowTitle(), currentCaptionFacts()));
    m_apply->setEnabled(false);
    m_ok->setEnabled(false);
    addTabs();
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &CEventManagerDlg::onTabChanged);
    fillEvents();
    ShowPage(m_firstTab >= 0 && m_firstTab < m_tabs.count() ? m_firstTab : 0);
    if (m_events->count() == 0)
        GwMessageBox::show(QStringLiteral("Unable to load event data"), this, {},
                           GwMessageBox::Ok | GwMessageBox::IconExclamation |
                               GwMessageBox::SystemModal);
    m_actions.setEventManager(this);
}

// Clears the registration only while it still points here, so a manager registered later stays
// registered.
CEventManagerDlg::~CEventManagerDlg()
{
    if (m_actions.eventManager() == this)
        m_actions.setEventManager(nullptr);
    closePages();
}

// The size is at least the size of the other window's frame, and never below this dialog's own
// minimum.
void CEventManagerDlg::placeBeside(QWidget* window)
{
    if (!window)
        return;
    const QRect frame = window->window()->geometry();
    setGeometry(frame.left() + kPlacementOffset, frame.top() + kPlacementOffset,
                std::max(frame.width(), minimumWidth()), std::max(frame.height(), minimumHeight()));
}

// Signals are blocked while the list is refilled, so onEventChosen does not fire. An m_event
// missing from the table falls back to 0, and an empty table selects nothing (-1).
// UniqueConnection keeps repeated calls from connecting twice.
void CEventManagerDlg::fillEvents()
{
    const EventTable& table = m_actions.events();
    const QSignalBlocker quiet(m_events);
    m_events->clear();
    for (int e = 0; e < table.count(); ++e)
        m_events->addItem(Translate(table.at(e).setMessage));
    if (!table.contains(m_event))
        m_event = 0;
    m_events->setCurrentIndex(table.count() > 0 ? m_event : -1);
    connect(m_events, &QComboBox::currentIndexChanged, this, &CEventManagerDlg::onEventChosen,
            Qt::UniqueConnection);
}

// A QPointer becomes null once its page is deleted, so only pages that still exist are returned.
std::vector<CActionPage*> CEventManagerDlg::livePages() const
{
    std::vector<CActionPage*> live;
    for (const QPointer<CActionPage>& p : m_pages) {
        if (p)
            live.push_back(p);
    }
    return live;
}

CActionPage* CEventManagerDlg::page(quint32 kind) const
{
    for (CActionPage* p : livePages()) {
        if (p->kind() == kind)
            return p;
    }
    return nullptr;
}

COutletActionPage* CEventManagerDlg::outletPage() const
{
    return qobject_cast<COutletActionPage*>(page(ActionKind::Outlet));
}

// Stops the wait first, since replies still pending for these pages would otherwise leave the
// cursor busy. m_pages is emptied before the pages are queued for deletion. The shared shutdown
// area goes back to the dialog, so it is not deleted along with a tab's area.
void CEventManagerDlg::closePages()
{
    endWait();
    for (const QPointer<CActionPage>& p : std::exchange(m_pages, {})) {
        if (p) {
            p->hide();
            p->deleteLater();
        }
    }
    if (m_shutdownArea->parentWidget() != this) {
        m_shutdownArea->hide();
        m_shutdownArea->setParent(this);
    }
}

// The tab index is set with signals blocked, so onTabChanged is not entered again. On a tab
// holding any shutdown bit, a page is built in its frame for each shutdown kind present, and kinds
// that are absent leave their frames empty. Any other tab gets one page, or none when
// createActionPage returns null.
void CEventManagerDlg::ShowPage(int tab)
{
    if (tab == m_currentTab)
        return;
    closePages();
    m_oldAsked = false;
    const quint32 kinds = m_tabs.kindsOn(tab);
    QWidget* area = m_tabWidget->widget(tab);
    m_currentTab = tab;
    {
        const QSignalBlocker quiet(m_tabWidget);
        m_tabWidget->setCurrentIndex(tab);
    }
    EnableApply(false);
    EnableOK(false);
    if (!area)
        return;
    if (kinds & ActionKind::Shutdowns) {
        boxLayoutOf(area)->addWidget(m_shutdownArea);
        m_shutdownArea->show();
        for (int i = 0; i < 3; ++i) {
            if (!(kinds & kShutdownOrder[i]))
                continue;
            QWidget* frame = controlById(m_shutdownArea, kShutdownFrames[i]);
            CActionPage* page = createActionPage(kShutdownOrder[i], *this, frame).release();
            boxLayoutOf(frame)->addWidget(page);
            m_pages.emplace_back(page);
        }
        return;
    }
    CActionPage* page = kinds == ActionKind::Outlet
                            ? new COutletActionPage(*this, m_actions.outlets(), area)
                            : createActionPage(kinds, *this, area).release();
    if (!page)
        return;
    boxLayoutOf(area)->addWidget(page);
    m_pages.emplace_back(page);
}

// When ConfirmChanges fails, which happens only when the user accepts and validation fails, the
// tab bar is put back on the current tab.
void CEventManagerDlg::onTabChanged(int tab)
{
    if (tab == m_currentTab)
        return;
    if (!ConfirmChanges()) {
        const QSignalBlocker quiet(m_tabWidget);
        m_tabWidget->setCurrentIndex(m_currentTab);
        return;
    }
    ShowPage(tab);
}

// The box is first put back on the current event, so it stays there when the change is refused.
// Answering No still returns true, so the unsaved edits are dropped and the move goes ahead.
void CEventManagerDlg::onEventChosen(int index)
{
    {
        const QSignalBlocker quiet(m_events);
        m_events->setCurrentIndex(m_event);
    }
    if (!ConfirmChanges())
        return;
    SelectEvent(index);
}

// The old engine's stored reply belongs to the previous event, so it is dropped before the new
// event's data is asked for.
void CEventManagerDlg::SelectEvent(int index)
{
    if (!m_actions.events().contains(index))
        return;
    {
        const QSignalBlocker quiet(m_events);
        m_events->setCurrentIndex(index);
    }
    m_event = index;
    m_old.reset();
    requestData();
}

// Every page's inputs go off before any page asks again, so nothing can be edited while replies
// are pending.
void CEventManagerDlg::requestData()
{
    m_oldAsked = false;
    for (CActionPage* p : livePages())
        p->EnableInputs(false);
    for (CActionPage* p : livePages())
        p->Request(-1);
}

// Asks only while Apply is enabled. Yes saves only if validation passes, and No drops the edits.
// Either way Apply ends up off unless validation failed, which returns false before that step.
bool CEventManagerDlg::ConfirmChanges()
{
    if (m_apply->isEnabled()) {
        const int answer = GwMessageBox::show(
            QStringLiteral("Changes have been made.  Do you wish to apply these changes?"), this,
            {}, GwMessageBox::YesNo | GwMessageBox::IconQuestion | GwMessageBox::SystemModal);
        if (answer == GwMessageBox::IdYes) {
            if (!Validate())
                return false;
            Save();
        }
    }
    EnableApply(false);
    return true;
}

bool CEventManagerDlg::Validate()
{
    // Each check may ask a question, during which engine messages are handled: a copy of the
    // list is walked, and a page that went meanwhile fails.
    const std::vector<QPointer<CActionPage>> pages = m_pages;
    const auto passes = [](const QPointer<CActionPage>& p) {
        return p && p->CheckValues() && p && p->CheckShutdownTiming() && p &&
               p->CheckAllEventsSwitch();
    };
    // all_of stops at the first page that fails, and the checks within a page stop at the first
    // false one.
    return std::all_of(pages.begin(), pages.end(), passes);
}

// Under an old engine, only outlet pages save themselves. Every other page folds its values into
// m_old, and only when m_old holds the current event. For example, if the session's global kinds
// lack the page's bit, disabledForAll is true.
void CEventManagerDlg::Save()
{
    const bool old = OldEngine();
    for (CActionPage* p : livePages()) {
        if (old && p->kind() != ActionKind::Outlet) {
            // The old engine's switches for all events stay as they are; its save carries
            // the Enabled boxes merged into the flags it sent.
            if (!m_old || m_old->event != m_event)
                continue;
            CActionPage::Values values = p->ReadValues();
            values.disabledForAll = !(session().globallyEnabledActionKinds & p->kind());
            p->StoreBoxes(m_event, values);
            m_old->take(p->kind(), values.enabled, values.settings);
            continue;
        }
        p->Save(m_event);
    }
    // The single combined message goes out only when at least one non-outlet page is still
    // present.
    if (old && m_old && m_old->event == m_event &&
        std::any_of(m_pages.begin(), m_pages.end(),
                    [](const auto& p) { return p && p->kind() != ActionKind::Outlet; }))
        send(m_old->saveMessage());
}

// Returns true when there is nothing to apply. False means validation failed, and OnOK then keeps
// the dialog open.
bool CEventManagerDlg::OnApply()
{
    if (!m_apply->isEnabled())
        return true;
    if (!Validate())
        return false;
    Save();
    EnableApply(false);
    return true;
}

void CEventManagerDlg::OnOK()
{
    if (!OnApply())
        return;
    closePages();
    accept();
}

void CEventManagerDlg::OnCancel()
{
    reject();
}

// Every way of dismissing the dialog passes through here, so the pages are always closed.
void CEventManagerDlg::reject()
{
    closePages();
    QDialog::reject();
}

// Apply and OK never turn on while the session is not logged in.
void CEventManagerDlg::EnableApply(bool on)
{
    m_apply->setEnabled(on && loggedIn());
}

void CEventManagerDlg::EnableOK(bool on)
{
    m_ok->setEnabled(on && loggedIn());
}

bool CEventManagerDlg::IsApplyEnabled() const
{
    return m_apply->isEnabled();
}

bool CEventManagerDlg::OldEngine() const
{
    return session().engineLevel < 2;
}

// An event of -1 means the current one; for example, with m_event at 3 an old engine gets "516,3".
// Outlets ask twice. An old engine is asked once for all kinds, and m_oldAsked stops the other
// pages from repeating the request until a reply, requestData or ShowPage resets it. Newer engines
// are asked with the kind's own request code.
void CEventManagerDlg::Request(quint32 kind, int event)
{
    const int e = event < 0 ? m_event : event;
    const QByteArray index = QByteArray::number(e);
    if (kind == ActionKind::Outlet) {
        send("1131," + index);
        send("1134," + index);
    } else if (OldEngine()) {
        if (m_oldAsked)
            return;
        m_oldAsked = true;
        send("516," + index);
    } else if (const ActionKindInfo* info = kindByBit(kind)) {
        send(QByteArray::number(info->request) + ',' + index);
    }
    beginWait();
}

// A shutdown kind that has no page on the current tab contributes default facts.
ShutdownTimingFacts CEventManagerDlg::ShutdownFacts() const
{
    auto facts = [this](quint32 kind) {
        const auto* p = qobject_cast<const CShutdownActionPage*>(page(kind));
        return p ? p->Facts() : ShutdownPageFacts{};
    };
    return {facts(ActionKind::OsShutdown), facts(ActionKind::UpsShutdown),
            facts(ActionKind::RemoteShutdown)};
}

EventTable* CEventManagerDlg::Events() const
{
    return &m_actions.events();
}

void CEventManagerDlg::FlagsStored(int event)
{
    m_actions.refreshSummary(event, true);
}

// m_waiting keeps setOverrideCursor and restoreOverrideCursor paired, since Qt stacks override
// cursors.
void CEventManagerDlg::beginWait()
{
    if (m_waiting)
        return;
    m_waiting = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CEventManagerDlg::endWait()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    QApplication::restoreOverrideCursor();
}

// Pages still waiting for their data are left alone.
void CEventManagerDlg::refreshLoadedPages()
{
    for (CActionPage* p : livePages()) {
        if (p->loaded())
            p->LoadState(m_event);
    }
}

// A reply for another event, or for a kind not shown, only redraws the loaded pages from their
// stored state. A page that went counts as not loaded, which keeps the wait going.
void CEventManagerDlg::ApplyReply(quint32 kind, const ActionMessage& reply)
{
    CActionPage* p = page(kind);
    if (reply.event != m_event || !p) {
        refreshLoadedPages();
        return;
    }
    p->LoadReply(reply);
    if (std::all_of(m_pages.begin(), m_pages.end(), [](const auto& q) { return q && q->loaded(); }))
        endWait();
}

// side is passed through to the outlet page, which does the loading.
void CEventManagerDlg::ApplyOutletReply(int side, const OutletReply& reply)
{
    COutletActionPage* p = outletPage();
    if (reply.event != m_event || !p) {
        refreshLoadedPages();
        return;
    }
    p->LoadOutletReply(side, reply);
    if (p->loaded())
        endWait();
}

void CEventManagerDlg::RefreshFlags(int event)
{
    if (event != m_event)
        return;
    for (CActionPage* p : livePages()) {
        if (p->loaded())
            p->RefreshEnabledBox(m_event);
    }
}

// Only requests the rebuild, which runs later through m_setsChanged.
void CEventManagerDlg::RefreshSets()
{
    m_setsChanged->request();
}

// When the same tabs result, the pages stay and only their data is redrawn.
void CEventManagerDlg::followSets()
{
    const ActionTabs tabs(session().availableActionKinds);
    if (tabs == m_tabs)
        refreshLoadedPages();
    else
        rebuildTabs(tabs);
}

// Signals are blocked, so adding the first tab does not switch pages.
void CEventManagerDlg::addTabs()
{
    {
        const QSignalBlocker quiet(m_tabWidget);
        for (int tab = 0; tab < m_tabs.count(); ++tab)
            m_tabWidget->addTab(new QWidget, Translate(m_tabs.text(tab)));
    }
    fitTabRow();
}

void CEventManagerDlg::fitTabRow()
{
    // Every tab shows whole: the dialog grows to its row of tabs rather than scrolling it.
    const int wanted = layout()->totalMinimumSize().width();
    // The minimum width only ever grows here.
    if (wanted > minimumWidth())
        setMinimumWidth(wanted);
    if (width() < minimumWidth())
        resize(minimumWidth(), height());
}

// The last new tab whose kinds match the shown tab exactly keeps the shown area and its pages.
// That area is taken off the old tab and put on the new one, and every other area is deleted
// later. When no tab matches, closePages runs before the areas go, so the shutdown area moves out
// first.
void CEventManagerDlg::rebuildTabs(const ActionTabs& tabs)
{
    const quint32 shown = m_tabs.kindsOn(m_currentTab);
    int keep = -1;
    for (int tab = 0; tab < tabs.count() && shown; ++tab) {
        if (tabs.kindsOn(tab) == shown)
            keep = tab;
    }
    QWidget* kept = keep >= 0 ? m_tabWidget->widget(m_currentTab) : nullptr;
    if (!kept)
        closePages();
    {
        const QSignalBlocker quiet(m_tabWidget);
        while (m_tabWidget->count() > 0) {
            QWidget* area = m_tabWidget->widget(0);
            m_tabWidget->removeTab(0);
            if (area != kept) {
                area->hide();
                area->deleteLater();
            }
        }
    }
    m_tabs = tabs;
    if (kept) {
        const QSignalBlocker quiet(m_tabWidget);
        for (int tab = 0; tab < m_tabs.count(); ++tab)
            m_tabWidget->addTab(tab == keep ? kept : new QWidget, Translate(m_tabs.text(tab)));
        m_currentTab = keep;
        m_tabWidget->setCurrentIndex(keep);
        fitTabRow();
        refreshLoadedPages();
        return;
    }
    addTabs();
    // The page shown went: a tab that still has one of its kinds takes its place, else
    // the first tab, for the same event.
    int next = 0;
    // Takes the lowest bit of the old tab's kinds that still has a tab. The shift reaches 0 past
    // the top bit, which ends the loop.
    for (quint32 bit = 1; bit && shown; bit <<= 1) {
        if ((shown & bit) && m_tabs.tabOf(bit) >= 0) {
            next = m_tabs.tabOf(bit);
            break;
        }
    }
    // Set to -1 so ShowPage does not skip a new tab that happens to have the old index.
    m_currentTab = -1;
    ShowPage(next);
}

// Settings for another event are ignored. Each non-outlet page gets a reply built from this one
// message: the global kinds, the flags, and that kind's own settings.
void CEventManagerDlg::ApplyOldSettings(const OldEngineSettings& settings)
{
    if (settings.event != m_event)
        return;
    m_old = settings;
    m_oldAsked = false;
    for (CActionPage* p : livePages()) {
        if (p->kind() == ActionKind::Outlet)
            continue;
        p->LoadReply({settings.event, session().globallyEnabledActionKinds, settings.flags,
                      settings.settingsOf(p->kind())});
    }
    endWait();
}
