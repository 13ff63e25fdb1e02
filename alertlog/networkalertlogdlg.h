#pragma once

#include "alertlog/nalclient.h"
#include "alertlog/nalrecordtable.h"

#include <QDate>
#include <QDialog>
#include <QElapsedTimer>

#include <functional>

class CListCtrlExt;
class EngineConnection;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Network Alert Log viewer: the alerts of a date range (of one system, or all)
// from the network alert log server, newest first.
class CNetworkAlertLogDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResourceId = 164;
    static constexpr int kScrollBarRoom = 16;
    static constexpr int kRowsWithoutScrollBar = 16;
    // Rows that arrive go into the list at most this often while a load runs, all that
    // came meanwhile in one go (one insertion per block makes long loads slow).
    static constexpr int kShowRowsEveryMs = 250;

    struct Setup {
        // The network alert log server setting; the console's by default.
        std::function<QString()> server;
        NalClient::Options client;
        QDate today;         // the current date when not valid
        int dateFormat = -1; // the console's date display format when -1
        int use24Hour = -1;  // the console's clock when -1
        qsizetype maxRows = NalRecordTable::kMaxRows;
        // When the engine reports its logging settings again, the viewer reloads.
        EngineConnection* engine = nullptr;
    };

    explicit CNetworkAlertLogDlg(Setup setup, QWidget* parent = nullptr);
    explicit CNetworkAlertLogDlg(QWidget* parent = nullptr) : CNetworkAlertLogDlg(Setup(), parent)
    {}
    ~CNetworkAlertLogDlg() override;

    // Apply: checks the dates, then loads with the chosen range and filter.
    void apply();
    // Loads again with the current range and filter, after the call that asks for it has
    // returned, and after the query that is running, if any.
    void reload();
    // Prints the list with the caption as title and the range label as subtitle.
    bool print();

    CListCtrlExt* list() const { return m_list; }
    QComboBox* systemFilter() const { return m_filter; }
    QLineEdit* beginningEdit() const { return m_beginningEdit; }
    QLineEdit* endingEdit() const { return m_endingEdit; }
    QLabel* rangeLabel() const { return m_range; }
    QPushButton* applyButton() const { return m_apply; }
    bool isLoading() const { return m_client.isRunning(); }
    int loadCount() const { return m_loads; }

    void done(int result) override;

signals:
    // A load has ended; ok: the server could be asked.
    void loaded(bool ok);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setUpList();
    void fillFilter();
    void load();
    void loadOnce();
    void showRows();
    void showRowsNowAndThen();
    void addToFilter(const QString& system);
    QString shownDate(const QDate& date, int format) const;
    std::optional<QDate> typedDate(const QString& text) const;

    Setup m_setup;
    NalClient m_client;
    NalRecordTable m_table;
    CListCtrlExt* m_list = nullptr;
    QComboBox* m_filter = nullptr;
    QLineEdit* m_beginningEdit = nullptr;
    QLineEdit* m_endingEdit = nullptr;
    QLabel* m_range = nullptr;
    QPushButton* m_apply = nullptr;
    int m_dateFormat = 0;
    bool m_use24Hour = true;
    QString m_allText;
    QString m_systemFilter;
    QString m_beginningText;
    QString m_endingText;
    QElapsedTimer m_rowsShown;
    int m_eventsWidth = 0;
    int m_loads = 0;
    bool m_opened = false;
    bool m_reloadPending = false;
    bool m_closing = false;
};
