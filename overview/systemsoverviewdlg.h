#pragma once

#include "overview/desktopnotifier.h"
#include "overview/overviewmodel.h"
#include "overview/overviewsort.h"

#include <QDialog>
#include <QFileSystemWatcher>

#include <functional>
#include <optional>

class ConsoleSettings;
class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;

// The Systems Overview window: every system of the system list at a glance, live, worst
// first, with a filter by name and the desktop notifications' switch. Modeless; it
// remembers its geometry, column widths and switch in the console's settings file, in
// one write when it closes, and follows the system list when the file changes.
class CSystemsOverviewDlg : public QDialog {
    Q_OBJECT
public:
    // What the window asks the console to do for a row's system.
    struct Actions {
        std::function<void(const QString& system, int port)> selectSystem;
        std::function<void(const QString& system, int port)> dataLog;
        std::function<void(const QString& system, int port)> eventLog;
    };

    CSystemsOverviewDlg(ConsoleSettings& settings, Actions actions,
                        overview::OverviewLink::Timing timing = {}, QWidget* parent = nullptr);
    ~CSystemsOverviewDlg() override;

    overview::OverviewModel& model() { return m_model; }
    overview::OverviewSort& sorted() { return m_sorted; }
    QTableView* table() const { return m_table; }
    QLineEdit* filter() const { return m_filter; }
    QCheckBox* notificationsBox() const { return m_notify; }
    overview::DesktopNotifier& notifier() { return m_notifier; }
    // The list is empty: the hint shows instead of the table.
    bool showsHint() const;

    // Reads the system list from the settings file again.
    void reloadSystems();
    // The system of a row of the table as shown, or empty.
    QString systemAtView(int viewRow) const;
    // What Enter or a double-click on the row does.
    void activateRow(int viewRow);

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void restoreLayout();
    void saveLayout();
    void onNotice(const QString& system, overview::Notice notice, const QDateTime& at);
    void showContextMenu(const QPoint& at);
    void runOnRow(int viewRow, const std::function<void(const QString&, int)>& action);
    void updateHint();

    ConsoleSettings& m_settings;
    Actions m_actions;
    overview::OverviewModel m_model;
    overview::OverviewSort m_sorted;
    overview::DesktopNotifier m_notifier;
    QFileSystemWatcher m_watcher;
    QLineEdit* m_filter = nullptr;
    QCheckBox* m_notify = nullptr;
    QStackedWidget* m_stack = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_hint = nullptr;
    std::optional<QList<SystemListRow>> m_listed;
    bool m_saved = false;
};
