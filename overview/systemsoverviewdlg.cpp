/*
 * Builds a modeless window that lists the systems of the console's system list through a
 * sort-and-filter proxy over the overview model. The list starts worst first and switches to a
 * column order when a header is clicked. The settings file is used twice: its folder is watched so
 * reloadSystems can pick up a changed list, and restoreLayout reads the geometry, column widths
 * and notification switch that saveLayout writes back once on close. Row actions map a view row
 * through the proxy to the model's system and port before calling the console's callbacks. Model
 * notices become desktop notifications only while the switch is on.
 */
#include "overview/systemsoverviewdlg.h"

#include "overview/overviewlayout.h"
#include "shell/consolesettings.h"
#include "shell/languagetable.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// No column grows past this by itself, so long names and event texts are cut with "…"
// instead of widening the window past the screen.
constexpr int kWidestColumn = 320;
// These widths are used for any column the saved layout has no width for. The static_assert below
// ties the entry count to the model's column count, so adding a column does not compile until a
// width is given here.
constexpr int kDefaultWidths[] = {110, 170, 230, 170, 70, 55, 70, 95, 95, 190, 75};
static_assert(std::size(kDefaultWidths) == overview::OverviewModel::ColumnCount);

// Enter on the table acts on the current row, as a double-click does.
class EnterFilter : public QObject {
public:
    EnterFilter(std::function<void()> onEnter, QObject* parent)
        : QObject(parent), m_onEnter(std::move(onEnter))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return and Enter are consumed by returning true, so the table's own key handling
            // does not also run; every other event goes on to the default filter.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

} // namespace

CSystemsOverviewDlg::CSystemsOverviewDlg(ConsoleSettings& settings, Actions actions,
                                         overview::OverviewLink::Timing timing, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_actions(std::move(actions)), m_model(timing)
{
    setObjectName(QStringLiteral("SystemsOverview"));
    setWindowTitle(Translate(QStringLiteral("Systems Overview")));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    setModal(false);

    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(Translate(QStringLiteral("Filter by name")));
    m_filter->setClearButtonEnabled(true);
    m_notify = new QCheckBox(Translate(QStringLiteral("Desktop notifications")), this);

    m_sorted.setSourceModel(&m_model);
    m_table = new QTableView(this);
    m_table->setModel(&m_sorted);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setWordWrap(false);
    m_table->setSortingEnabled(false);
    m_table->verticalHeader()->hide();
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    // Dragging may widen a column up to three times kWidestColumn, 960 pixels; only the widths
    // that restoreLayout sets are capped at kWidestColumn.
    header->setMaximumSectionSize(kWidestColumn * 3);
    header->setStretchLastSection(false);
    // The view's own sorting is off and sorting happens here instead. A click on the column
    // already sorted ascending turns it descending, and any other click sorts ascending. Example:
    // Name, Name, Name gives ascending, descending, ascending. While the worst-first order is
    // active, the first click is always ascending.
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int column) {
        const Qt::SortOrder order = !m_sorted.worstFirst() &&
                                            header->sortIndicatorSection() == column &&
                                            header->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        // The indicator stays hidden under the worst-first start order and shows from the first
        // header click on.
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, order);
        m_sorted.sortByColumn(column, order);
    });
    m_sorted.sortWorstFirst();

    m_hint = new QLabel(Translate(QStringLiteral(
                            "No systems to show. Add systems with Configure System List in the "
                            "Setup menu.")),
                        this);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_table);
    m_stack->addWidget(m_hint);

    auto* top = new QHBoxLayout;
    top->addWidget(m_filter, 1);
    top->addWidget(m_notify);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_stack, 1);

    connect(m_filter, &QLineEdit::textChanged, &m_sorted, &overview::OverviewSort::setNameFilter);
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { activateRow(index.row()); });
    // The filter object is parented to the dialog, so it lives as long as the window. The lambda
    // ignores Enter when no row is current.
    m_table->installEventFilter(new EnterFilter(
        [this] {
            if (m_table->currentIndex().isValid())
                activateRow(m_table->currentIndex().row());
        },
        this));
    connect(m_table, &QWidget::customContextMenuRequested, this,
            &CSystemsOverviewDlg::showContextMenu);
    connect(&m_model, &overview::OverviewModel::noticeChanged, this,
            &CSystemsOverviewDlg::onNotice);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &CSystemsOverviewDlg::updateHint);

    // The file is replaced by each save: its folder says when a new one is there.
    m_watcher.addPath(QFileInfo(m_settings.path()).absolutePath());
    // Any change in the folder lands here, including changes to unrelated files; reloadSystems
    // decides whether the list really changed.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &CSystemsOverviewDlg::reloadSystems);

    // The layout is restored first, so the widths set here are the ones reloadSystems saves and
    // puts back around the model's first reset.
    restoreLayout();
    reloadSystems();
}

CSystemsOverviewDlg::~CSystemsOverviewDlg() = default;

bool CSystemsOverviewDlg::showsHint() const
{
    return m_stack->currentWidget() == m_hint;
}

void CSystemsOverviewDlg::updateHint()
{
    // This counts the source model, not the proxy. With systems listed, a filter that matches none
    // leaves an empty table instead of the hint.
    m_stack->setCurrentWidget(m_model.rowCount() == 0 ? static_cast<QWidget*>(m_hint) : m_table);
}

void CSystemsOverviewDlg::reloadSystems()
{
    // Other saves of the settings file leave the list as it is, and so does the window.
    const QList<SystemListRow> rows = m_settings.systemList();
    // Only name, description and port are compared. The four-iterator std::equal also needs equal
    // lengths, so an added or removed system always reloads.
    auto same = [](const SystemListRow& a, const SystemListRow& b) {
        return a.name == b.name && a.description == b.description && a.port == b.port;
    };
    // m_listed is empty before the first call, so the constructor's call always loads.
    if (m_listed && std::equal(rows.begin(), rows.end(), m_listed->begin(), m_listed->end(), same))
        return;
    m_listed = rows;
    // A reset of the model gives the header its default widths.
    QList<int> widths;
    for (int c = 0; c < overview::OverviewModel::ColumnCount; ++c)
        widths.append(m_table->columnWidth(c));
    m_model.setSystems(rows);
    for (int c = 0; c < overview::OverviewModel::ColumnCount; ++c)
        m_table->setColumnWidth(c, widths[c]);
    updateHint();
}

QString CSystemsOverviewDlg::systemAtView(int viewRow) const
{
    // A view row out of range gives an invalid proxy index, which maps to an invalid source index
    // and so to an empty name.
    const QModelIndex source = m_sorted.mapToSource(m_sorted.index(viewRow, 0));
    return source.isValid() ? m_model.systemAt(source.row()) : QString();
}

void CSystemsOverviewDlg::runOnRow(int viewRow,
                                   const std::function<void(const QString&, int)>& action)
{
    const QModelIndex source = m_sorted.mapToSource(m_sorted.index(viewRow, 0));
    // An unset callback in Actions makes the row action do nothing.
    if (source.isValid() && action)
        action(m_model.systemAt(source.row()), m_model.portAt(source.row()));
}

void CSystemsOverviewDlg::activateRow(int viewRow)
{
    runOnRow(viewRow, m_actions.selectSystem);
}

void CSystemsOverviewDlg::showContextMenu(const QPoint& at)
{
    // The position is in viewport coordinates, so indexAt takes it as it is and exec maps it to
    // the screen. A click below the last row opens no menu.
    const QModelIndex index = m_table->indexAt(at);
    if (!index.isValid())
        return;
    // This is a view row, captured by value; runOnRow maps it through the proxy when an action is
    // chosen while exec blocks.
    const int row = index.row();
    QMenu menu(this);
    menu.addAction(Translate(QStringLiteral("Select System")), this,
                   [this, row] { runOnRow(row, m_actions.selectSystem); });
    menu.addAction(Translate(QStringLiteral("Data Log...")), this,
                   [this, row] { runOnRow(row, m_actions.dataLog); });
    menu.addAction(Translate(QStringLiteral("Event Log...")), this,
                   [this, row] { runOnRow(row, m_actions.eventLog); });
    menu.exec(m_table->viewport()->mapToGlobal(at));
}

void CSystemsOverviewDlg::onNotice(const QString& system, overview::Notice notice,
                                   const QDateTime& at)
{
    // The switch is read at each notice, so toggling it applies from the next notice on.
    if (!m_notify->isChecked())
        return;
    const overview::NoticeTexts texts = overview::noticeTexts(system, notice, at);
    m_notifier.notify(system, texts.summary, texts.body);
}

void CSystemsOverviewDlg::restoreLayout()
{
    const overview::OverviewLayout layout = overview::readOverviewLayout(m_settings);
    m_notify->setChecked(layout.notifications);
    for (int c = 0; c < overview::OverviewModel::ColumnCount; ++c)
        m_table->setColumnWidth(c, std::min(kWidestColumn, c < layout.columnWidths.size()
                                                               ? layout.columnWidths[c]
                                                               : kDefaultWidths[c]));
    // A first run, or geometry that restoreGeometry rejects, gets 1000 by 420.
    if (layout.geometry.isEmpty() || !restoreGeometry(layout.geometry))
        resize(1000, 420);
    // Never larger than the screen it opens on.
    if (const QScreen* screen = this->screen()) {
        const QSize room = screen->availableGeometry().size();
        // Each side is clamped separately: a saved 1600 by 900 on an available 1280 by 1024
        // becomes 1280 by 900.
        resize(std::min(width(), room.width()), std::min(height(), room.height()));
    }
}

void CSystemsOverviewDlg::saveLayout()
{
    // Both closeEvent and done call this, and one close can reach both, so the flag keeps it to
    // one write to the settings file. The flag is never cleared in this class.
    if (m_saved)
        return;
    m_saved = true;
    overview::OverviewLayout layout;
    layout.geometry = saveGeometry();
    for (int c = 0; c < overview::OverviewModel::ColumnCount; ++c)
        layout.columnWidths.append(m_table->columnWidth(c));
    layout.notifications = m_notify->isChecked();
    overview::saveOverviewLayout(m_settings, layout);
}

void CSystemsOverviewDlg::closeEvent(QCloseEvent* event)
{
    saveLayout();
    QDialog::closeEvent(event);
}

void CSystemsOverviewDlg::done(int result)
{
    saveLayout();
    QDialog::done(result);
}
