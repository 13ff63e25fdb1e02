#pragma once

#include "overview/overviewlink.h"
#include "overview/reconnectpolicy.h"
#include "shell/consolesettings.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QTimer>

#include <memory>
#include <vector>

namespace overview {

// The rows of the Systems Overview: one per system of the system list (a name listed
// twice is shown once), each with its monitor link. Links report often; the rows they
// change are published together once the event loop comes round, and every change of a
// system's notice (on battery, low battery, shutdown pending, link lost and back) is
// reported once.
class OverviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Name,
        Description,
        Link,
        UpsState,
        Capacity,
        Load,
        Runtime,
        InputVoltage,
        Temperature,
        LastEvent,
        EventTime,
        ColumnCount
    };
    // Values that order a column (numbers as numbers), and the row's severity.
    static constexpr int SortRole = Qt::UserRole;
    static constexpr int SeverityRole = Qt::UserRole + 1;

    explicit OverviewModel(OverviewLink::Timing timing = {}, QObject* parent = nullptr);
    ~OverviewModel() override;

    // Takes the list as Configure System List keeps it; links of systems that stay (same
    // name and port) keep running, the others are made or dropped.
    void setSystems(const QList<SystemListRow>& rows);
    void setClock(OverviewLink::Clock clock);
    void setPortManagerSettingsFile(const QString& path) { m_portManagerSettings = path; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const QString& systemAt(int row) const { return m_rows[size_t(row)].name; }
    int portAt(int row) const { return m_rows[size_t(row)].port; }
    const SystemFacts& factsAt(int row) const { return m_rows[size_t(row)].link->facts(); }
    int rowOf(const QString& system) const;
    const ConnectGate& gate() const { return m_gate; }
    // Rows whose link is registered (connected or monitor only).
    int connectedCount() const;

    // Publishes the pending row changes now (the event loop does it otherwise).
    void flush();

signals:
    // A system's notice changed (Normal: back to normal), at the time given.
    void noticeChanged(const QString& system, overview::Notice notice, const QDateTime& at);

private:
    struct Row {
        QString name;
        QString description;
        int port = 0;
        std::unique_ptr<OverviewLink> link;
        Notice notice = Notice::Normal;
    };
    void onLinkChanged(int row);
    void checkNotice(Row& row, const QDateTime& now);
    QVariant display(const Row& row, int column) const;
    QVariant sortKey(const Row& row, int column) const;

    OverviewLink::Timing m_timing;
    OverviewLink::Clock m_clock = &QDateTime::currentDateTime;
    QString m_portManagerSettings;
    ConnectGate m_gate;
    std::vector<Row> m_rows;
    QSet<int> m_dirty;
    bool m_flushQueued = false;
    // Lost links become a notice after a while, without any message to say so.
    QTimer m_lostCheck;
};

} // namespace overview
