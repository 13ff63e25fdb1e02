/*
 * Orders and filters the overview rows. In worst-first mode lessThan ranks by SeverityRole, then
 * by lower-cased name. Otherwise it uses the column's SortRole value, with blanks last and name as
 * tie-break. filterAcceptsRow keeps rows whose name holds the trimmed filter text, ignoring case.
 */
#include "overview/overviewsort.h"

#include "overview/overviewmodel.h"

namespace overview {

OverviewSort::OverviewSort(QObject* parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    setSortRole(OverviewModel::SortRole);
}

void OverviewSort::sortWorstFirst()
{
    // lessThan does not use the column in this mode; invalidate drops the old order before sorting
    // under the new rule.
    m_worstFirst = true;
    invalidate();
    sort(OverviewModel::Name, Qt::AscendingOrder);
}

void OverviewSort::sortByColumn(int column, Qt::SortOrder order)
{
    m_worstFirst = false;
    invalidate();
    sort(column, order);
}

void OverviewSort::setNameFilter(const QString& text)
{
    m_filter = text.trimmed();
    invalidateFilter();
}

bool OverviewSort::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QAbstractItemModel* model = sourceModel();
    auto severity = [model](const QModelIndex& i) {
        return model->index(i.row(), 0).data(OverviewModel::SeverityRole).toInt();
    };
    auto name = [model](const QModelIndex& i) {
        return model->index(i.row(), OverviewModel::Name).data(OverviewModel::SortRole).toString();
    };
    if (m_worstFirst) {
        // Worse is "less", so that the ascending order puts it on top.
        if (severity(left) != severity(right))
            return severity(left) > severity(right);
        return name(left) < name(right);
    }
    const QVariant a = left.data(OverviewModel::SortRole);
    const QVariant b = right.data(OverviewModel::SortRole);
    // Blank cells go last whichever way the column is sorted.
    if (a.isValid() != b.isValid())
        return (sortOrder() == Qt::AscendingOrder) == a.isValid();
    // Values QVariant cannot order, such as unlike types, count as equal and fall through to the
    // name.
    const int order = QVariant::compare(a, b) == QPartialOrdering::Less      ? -1
                      : QVariant::compare(a, b) == QPartialOrdering::Greater ? 1
                                                                             : 0;
    if (order != 0)
        return order < 0;
    return name(left) < name(right);
}

bool OverviewSort::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // An empty or all-space filter keeps every row.
    if (m_filter.isEmpty())
        return true;
    return sourceModel()
        ->index(sourceRow, OverviewModel::Name, sourceParent)
        .data(Qt::DisplayRole)
        .toString()
        .contains(m_filter, Qt::CaseInsensitive);
}

} // namespace overview
