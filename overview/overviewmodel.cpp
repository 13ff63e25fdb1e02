/*
 * Backs the Systems Overview table. setSystems builds one row per listed name, reuses a running
 * OverviewLink when name and port match, and wires each link's changed signal to its row index.
 * Changes gather in m_dirty and are published by flush in one dataChanged, which also rechecks
 * those rows' notices. Cells are read live from each link's facts through the systemfacts helpers.
 */
#include "overview/overviewmodel.h"

#include "platform/system/decimal.h"
#include "shell/languagetable.h"

#include <QBrush>
#include <QColor>
#include <QHash>

#include <unordered_map>

namespace overview {

namespace {

// Header texts in Column order, translated when shown; the static_assert breaks the build if a
// column is added without its header.
const char* const kHeaders[] = {"System",      "Description", "Link",      "UPS State",
                                "Capacity",    "Load",        "Runtime",   "Input Voltage",
                                "Temperature", "Last Event",  "Event Time"};
static_assert(std::size(kHeaders) == OverviewModel::ColumnCount);

// Light tints per severity; Normal yields an invalid QColor, which data() takes as no background.
QColor severityColour(Severity severity)
{
    switch (severity) {
    case Severity::Danger:
        return QColor(0xF4, 0xB4, 0xB4);
    case Severity::Warning:
        return QColor(0xFF, 0xEE, 0x99);
    case Severity::Lost:
        return QColor(0xC8, 0xC8, 0xC8);
    case Severity::Normal:
        break;
    }
    return {};
}

} // namespace

OverviewModel::OverviewModel(OverviewLink::Timing timing, QObject* parent)
    : QAbstractTableModel(parent), m_timing(timing)
{
    // A link that stays down sends no further change, so noticeOf's 30-second lost rule is only
    // reached by rechecking every row on this one-second tick.
    m_lostCheck.setInterval(1000);
    connect(&m_lostCheck, &QTimer::timeout, this, [this] {
        const QDateTime now = m_clock();
        for (Row& row : m_rows)
            checkNotice(row, now);
    });
    m_lostCheck.start();
}

OverviewModel::~OverviewModel() = default;

void OverviewModel::setClock(OverviewLink::Clock clock)
{
    m_clock = std::move(clock);
    for (Row& row : m_rows)
        row.link->setClock(m_clock);
}

void OverviewModel::setSystems(const QList<SystemListRow>& rows)
{
    // Links of systems that stay go on running.
    std::unordered_map<QString, Row> kept;
    // Old rows are parked by name. A listed name with the same port takes back its link and last
    // notice, so its notice is not announced again.
    for (Row& row : m_rows)
        kept.emplace(row.name, std::move(row));
    beginResetModel();
    m_rows.clear();
    m_dirty.clear();
    QSet<QString> seen;
    for (const SystemListRow& listed : rows) {
        // Empty names are skipped and only the first of a repeated name counts: the list A, A, B
        // gives two rows.
        if (listed.name.isEmpty() || seen.contains(listed.name))
            continue;
        seen.insert(listed.name);
        Row row;
        row.name = listed.name;
        row.description = listed.description;
        // The port is the leading integer of the listed text. A changed port means a new link,
        // even for the same name.
        row.port = platform::leadingInt(listed.port);
        if (auto it = kept.find(listed.name); it != kept.end() && it->second.port == row.port) {
            row.link = std::move(it->second.link);
            row.notice = it->second.notice;
        } else {
            row.link = std::make_unique<OverviewLink>(row.name, row.port, m_gate, m_timing);
            row.link->setClock(m_clock);
            if (!m_portManagerSettings.isEmpty())
                row.link->setPortManagerSettingsFile(m_portManagerSettings);
        }
        m_rows.push_back(std::move(row));
    }
    kept.clear(); // the links of systems that left say goodbye here
    // Rows stay where they are until the next list: each link reports its row.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        OverviewLink* link = m_rows[i].link.get();
        // Drops this model's earlier connections, whose lambdas captured the link's old row index,
        // so each link reports only its current index.
        link->disconnect(this);
        connect(link, &OverviewLink::changed, this, [this, i] { onLinkChanged(int(i)); });
    }
    endResetModel();
    // Only links that are connecting with no failures yet are started. Every new link is in that
    // state, as SystemFacts and m_failures default to Connecting and zero.
    for (Row& row : m_rows)
        if (row.link->facts().link == LinkState::Connecting && row.link->failures() == 0)
            row.link->start();
}

int OverviewModel::rowOf(const QString& system) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].name == system)
            return int(i);
    return -1;
}

int OverviewModel::connectedCount() const
{
    int count = 0;
    for (const Row& row : m_rows) {
        const LinkState state = row.link->facts().link;
        count += state == LinkState::Connected || state == LinkState::MonitorOnly;
    }
    return count;
}

void OverviewModel::onLinkChanged(int row)
{
    // Many changed signals before the event loop returns queue a single flush, and the set merges
    // repeats from one row.
    m_dirty.insert(row);
    if (!m_flushQueued) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(this, &OverviewModel::flush, Qt::QueuedConnection);
    }
}

void OverviewModel::flush()
{
    // Cleared first, so a queued flush that runs after a direct call finds m_dirty empty and
    // returns.
    m_flushQueued = false;
    if (m_dirty.isEmpty())
        return;
    // One dataChanged spans the lowest to the highest dirty row: dirty rows {2, 7} repaint rows 2
    // to 7 in all columns, clean rows between included.
    int first = int(m_rows.size()), last = -1;
    const QDateTime now = m_clock();
    for (int row : std::as_const(m_dirty)) {
        first = std::min(first, row);
        last = std::max(last, row);
        checkNotice(m_rows[size_t(row)], now);
    }
    m_dirty.clear();
    emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
}

void OverviewModel::checkNotice(Row& row, const QDateTime& now)
{
    const Notice notice = noticeOf(row.link->facts(), now);
    if (notice == row.notice)
        return;
    row.notice = notice;
    emit noticeChanged(row.name, notice, now);
}

int OverviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int OverviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OverviewModel::display(const Row& row, int column) const
{
    const SystemFacts& f = row.link->facts();
    switch (column) {
    case Name:
        return row.name;
    case Description:
        return row.description;
    case Link:
        return linkText(f);
    case UpsState:
        return conditionText(f);
    case Capacity:
        return f.capacity.text;
    case Load:
        return f.load.text;
    case Runtime:
        return f.runtime.text;
    case InputVoltage:
        return f.inputVoltage.text;
    case Temperature:
        return f.temperature.text;
    case LastEvent:
        return f.lastEvent;
    case EventTime:
        return f.lastEventTime.isValid() ? f.lastEventTime.toString(QStringLiteral("HH:mm:ss"))
                                         : QString();
    }
    return {};
}

QVariant OverviewModel::sortKey(const Row& row, int column) const
{
    const SystemFacts& f = row.link->facts();
    // An empty reading text gives an invalid QVariant, which OverviewSort places last in either
    // order.
    auto number = [](const Reading& r) {
        return r.text.isEmpty() ? QVariant() : QVariant(r.value);
    };
    switch (column) {
    case Link:
        // Link and UPS state sort by enum order; UPS conditions run from better to worse.
        return int(f.link);
    case UpsState:
        return int(f.condition);
    case Capacity:
        return number(f.capacity);
    case Load:
        return number(f.load);
    case Runtime:
        return number(f.runtime);
    case InputVoltage:
        return number(f.inputVoltage);
    case Temperature:
        return number(f.temperature);
    case EventTime:
        return f.lastEventTime;
    default:
        // Name, description and last event sort as lower-cased text, so case does not split the
        // order.
        return display(row, column).toString().toLower();
    }
}

QVariant OverviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return display(row, index.column());
    case SortRole:
        return sortKey(row, index.column());
    case SeverityRole:
        return int(severityOf(row.link->facts()));
    case Qt::BackgroundRole:
        if (const QColor colour = severityColour(severityOf(row.link->facts())); colour.isValid())
            return QBrush(colour);
        return {};
    case Qt::ForegroundRole:
        // Any coloured row gets black text, whatever the palette's text colour.
        if (severityOf(row.link->facts()) != Severity::Normal)
            return QBrush(Qt::black);
        return {};
    }
    return {};
}

QVariant OverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return {};
    return Translate(QString::fromLatin1(kHeaders[section]));
}

} // namespace overview
