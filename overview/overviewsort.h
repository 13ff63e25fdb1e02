#pragma once

#include <QSortFilterProxyModel>

namespace overview {

// The overview's order and filter: worst rows first (then by name) until the operator
// sorts by a column, and only the systems whose name holds the filter text.
class OverviewSort : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit OverviewSort(QObject* parent = nullptr);

    // Back to worst first.
    void sortWorstFirst();
    // The operator's choice of column (the view's header calls it).
    void sortByColumn(int column, Qt::SortOrder order);
    bool worstFirst() const { return m_worstFirst; }
    void setNameFilter(const QString& text);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool m_worstFirst = true;
    QString m_filter;
};

} // namespace overview
