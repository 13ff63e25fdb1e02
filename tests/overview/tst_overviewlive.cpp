// The Systems Overview against engines over loopback: rows follow what the engines push,
// are coloured and sorted by their worst state, and the desktop hears of changes through
// a notification service on a session bus of the test's own.

#include "fakeengine.h"
#include "notificationrecorder.h"
#include "overview/overviewlayout.h"
#include "overview/systemsoverviewdlg.h"
#include "shell/consolesettings.h"
#include "tests/support/waitfor.h"

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using overview::LinkState;
using overview::OverviewModel;
using overview::Severity;
using overview::SystemFacts;

// Short retry and keep-alive periods let the reconnection and stall-detection paths finish within
// waitFor's timeouts.
overview::OverviewLink::Timing quickTiming()
{
    overview::OverviewLink::Timing t;
    t.firstRetryMs = 100;
    t.lastRetryMs = 400;
    t.keepAlivePeriodMs = 500;
    t.keepAliveLimit = 4;
    return t;
}

class OverviewLive : public ::testing::Test {
protected:
    // One private bus serves the whole suite, created before any test touches the session bus.
    static void SetUpTestSuite() { s_bus = std::make_unique<gwtest::PrivateSessionBus>(); }
    static void TearDownTestSuite() { s_bus.reset(); }

    // Each test gets a fresh directory, so saved system lists and layouts do not carry over from
    // one test to the next.
    void SetUp() override
    {
        const QString base = qEnvironmentVariable("GW_TEST_TMP", QDir::tempPath());
        QDir().mkpath(base);
        m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/overview-XXXXXX"));
        ASSERT_TRUE(m_dir->isValid());
        m_settings =
            std::make_unique<ConsoleSettings>(m_dir->filePath(QStringLiteral("gwclient.ini")));
    }

    // Engines on 127.0.0.<first>, <first + 1> …, each a system of the list.
    void startEngines(int count, int first)
    {
        // Each engine listens without a port, so the system picks one; serverPort then gives the
        // port saved in the row.
        QList<SystemListRow> rows;
        for (int i = 0; i < count; ++i) {
            const QString address = QStringLiteral("127.0.0.%1").arg(first + i);
            m_engines.push_back(std::make_unique<gwtest::FakeEngine>(address));
            ASSERT_TRUE(m_engines.back()->isListening()) << address.toStdString();
            // m_systems follows the index of m_engines, so an engine's index also names its
            // system.
            m_systems.append(address);
            rows.append({address, QStringLiteral("Rack %1").arg(i + 1),
                         QString::number(m_engines.back()->serverPort())});
        }
        ASSERT_TRUE(m_settings->saveSystemList(rows));
    }

    void openWindow()
    {
        CSystemsOverviewDlg::Actions actions;
        // Records each selection as "system:port", so the tests can count selections.
        actions.selectSystem = [this](const QString& system, int port) {
            m_selected.append(system + QLatin1Char(':') + QString::number(port));
        };
        m_window = std::make_unique<CSystemsOverviewDlg>(*m_settings, actions, quickTiming());
    }

    QString system(int engine) const { return m_systems[engine]; }
    // Looks the system up by name in the model, which means a model row, not a view position.
    int row(int engine) const { return m_window->model().rowOf(system(engine)); }
    const SystemFacts& facts(int engine) const { return m_window->model().factsAt(row(engine)); }
    Severity severity(int engine) const
    {
        return Severity(
            m_window->model().index(row(engine), 0).data(OverviewModel::SeverityRole).toInt());
    }
    QString cell(int engine, int column) const
    {
        return m_window->model().index(row(engine), column).data().toString();
    }
    // True once every listed system counts as connected.
    bool allConnected() const
    {
        return m_window->model().connectedCount() == m_window->model().rowCount();
    }

    static std::unique_ptr<gwtest::PrivateSessionBus> s_bus;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ConsoleSettings> m_settings;
    std::vector<std::unique_ptr<gwtest::FakeEngine>> m_engines;
    QStringList m_systems;
    std::unique_ptr<CSystemsOverviewDlg> m_window;
    QStringList m_selected;
};

// Definition of the suite-wide bus pointer, filled in SetUpTestSuite and reset in
// TearDownTestSuite.
std::unique_ptr<gwtest::PrivateSessionBus> OverviewLive::s_bus;

TEST_F(OverviewLive, PushedChangesColourSortAndNotify)
{
    // The recorder below needs the private bus; an empty address means dbus-daemon printed none.
    ASSERT_FALSE(s_bus->address().isEmpty()) << "dbus-daemon did not start";
    gwtest::NotificationRecorder recorder;
    ASSERT_TRUE(recorder.start());
    startEngines(3, 21);
    openWindow();
    ASSERT_TRUE(gwtest::waitFor([&] { return allConnected(); }));
    // Values come only after registration and the definition and status replies, so the test waits
    // for the first filled cell.
    ASSERT_TRUE(gwtest::waitFor([&] { return !cell(0, OverviewModel::Capacity).isEmpty(); }));
    EXPECT_EQ(cell(0, OverviewModel::Capacity), QStringLiteral("100 %"));
    EXPECT_EQ(cell(0, OverviewModel::InputVoltage), QStringLiteral("230.0 V"));
    // The fake's definitions have no temperature variable, so that column stays blank instead of
    // showing zero.
    EXPECT_EQ(cell(0, OverviewModel::Temperature), QString()) << "no such variable: blank";
    EXPECT_EQ(cell(0, OverviewModel::UpsState), QStringLiteral("On Line"));

    // Tells whether a step expects no notification, a new one (replacesId 0) or one that replaces
    // the system's earlier notification.
    enum class Sent { None, New, Replacing };
    struct Step {
        const char* name;
        int engine;
        QByteArray push;
        Severity severity;
        const char* state;
        bool onTop;
        Sent sent;
        const char* summaryEnd;
    };
    // The steps run in order, and each one starts from the state the earlier ones left. For
    // example, "utility back" expects a replacement because "utility fails" already notified about
    // engine 1. At the end, engine 0 is Danger and engines 1 and 2 are Warning, which is what the
    // picture below checks.
    const Step steps[] = {
        {"utility fails", 1, "301,0,1,80,NA", Severity::Danger, "On Battery", true, Sent::New,
         ": On Battery"},
        {"same state, new capacity", 1, "301,0,1,75,NA", Severity::Danger, "On Battery", true,
         Sent::None, nullptr},
        {"countdown starts", 1, "301,0,1,70,1:55", Severity::Danger, "Shutdown Pending 1:55", true,
         Sent::Replacing, ": Shutdown Pending"},
        {"utility back", 1, "301,0,0,1,NA", Severity::Normal, "On Line", false, Sent::Replacing,
         ": Back to normal"},
        {"runtime in its warning zone", 2, "201,3,8,2", Severity::Warning, "On Line", true,
         Sent::None, nullptr},
        {"battery low on another system", 0, "301,0,1,3,NA", Severity::Danger, "Low Battery", true,
         Sent::New, ": Low Battery"},
        {"the engine loses its UPS", 1, "301,1,0,1,NA", Severity::Warning,
         "Communication Lost with UPS", false, Sent::None, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The count before the push, so that only notifications caused by this step are counted.
        const int callsBefore = int(recorder.calls.size());
        // The push goes to every console connected to that one engine, and the window is the only
        // such console here.
        m_engines[size_t(step.engine)]->push(step.push);
        // The cells read the link at once; the rows move when the model's queued report of
        // the change arrives, so the wait covers both.
        ASSERT_TRUE(gwtest::waitFor([&] {
            // Compares whether this system is on top with the expected onTop, so the check covers
            // both staying on top and leaving the top.
            return cell(step.engine, OverviewModel::UpsState) == QLatin1String(step.state) &&
                   severity(step.engine) == step.severity &&
                   (m_window->systemAtView(0) == system(step.engine)) == step.onTop;
        })) << cell(step.engine, OverviewModel::UpsState).toStdString()
            << " on top: " << m_window->systemAtView(0).toStdString();
        // Column 3 has a background only for rows that are not Normal.
        const QVariant background =
            m_window->model().index(row(step.engine), 3).data(Qt::BackgroundRole);
        EXPECT_EQ(background.isValid(), step.severity != Severity::Normal);
        if (step.sent == Sent::None) {
            // A notification that is on its way would have arrived with the next push.
            m_engines[size_t(step.engine)]->push("190");
            // serveBriefly keeps the event loop running for 200 ms, so a late notification would
            // have time to land before the count is checked.
            gwtest::serveBriefly(200);
            EXPECT_EQ(recorder.calls.size(), callsBefore);
            continue;
        }
        // Waits for the new call, then demands exactly one, which also catches a duplicate
        // notification.
        ASSERT_TRUE(gwtest::waitFor([&] { return recorder.calls.size() > callsBefore; }));
        ASSERT_EQ(recorder.calls.size(), callsBefore + 1);
        const auto& call = recorder.calls.last();
        EXPECT_TRUE(call.summary.startsWith(system(step.engine))) << call.summary.toStdString();
        EXPECT_TRUE(call.summary.endsWith(QLatin1String(step.summaryEnd)))
            << call.summary.toStdString();
        EXPECT_FALSE(call.body.isEmpty()) << "the time";
        // Waits for the notifier to settle, so that a call still in flight cannot be counted in
        // the next step.
        ASSERT_TRUE(gwtest::waitFor([&] { return m_window->notifier().pending() == 0; }));
        if (step.sent == Sent::Replacing)
            EXPECT_NE(call.replacesId, 0u) << "the system's earlier notification is replaced";
        else
            EXPECT_EQ(call.replacesId, 0u);
    }

    // The picture: the red row on top, then the two yellow ones.
    m_window->show();
    // Forces a re-sort before the grab, so that the painted order matches the current severities.
    m_window->sorted().invalidate();
    QTableView* table = m_window->table();
    // Grabs only the viewport, so row and column positions from the view map straight onto pixels.
    const QImage picture = table->viewport()->grab().toImage();
    auto colourOfRow = [&](int viewRow) {
        const int y = table->rowViewportPosition(viewRow) + table->rowHeight(viewRow) / 2;
        // Samples a point just inside the Load column's left edge, at the vertical centre of the
        // row.
        return picture.pixelColor(table->columnViewportPosition(OverviewModel::Load) + 3, y);
    };
    EXPECT_EQ(colourOfRow(0), QColor(0xF4, 0xB4, 0xB4)) << colourOfRow(0).name().toStdString();
    EXPECT_EQ(colourOfRow(1), QColor(0xFF, 0xEE, 0x99)) << colourOfRow(1).name().toStdString();
    EXPECT_EQ(colourOfRow(2), QColor(0xFF, 0xEE, 0x99)) << colourOfRow(2).name().toStdString();

    // Turned off: nothing reaches the desktop.
    m_window->notificationsBox()->setChecked(false);
    // Notifications are switched off before the push, so a change that would otherwise notify must
    // leave the count unchanged.
    const int before = int(recorder.calls.size());
    m_engines[0]->push("301,0,0,1,NA");
    ASSERT_TRUE(gwtest::waitFor([&] { return severity(0) == Severity::Normal; }));
    gwtest::serveBriefly(200);
    EXPECT_EQ(recorder.calls.size(), before);
}

TEST_F(OverviewLive, HostileEnginesOnlyAffectTheirOwnRows)
{
    startEngines(6, 31);
    m_engines[1]->registration = "102,102";
    m_engines[2]->registration = "101,10,1,0,0,0,0";
    // With the registration cleared, the fake answers nothing at all.
    m_engines[3]->registration.clear(); // stalls: never answers
    m_engines[4]->onMessage = [](QTcpSocket* s, const QByteArray& m) {
        if (m.startsWith("100,"))
            s->abort(); // closes in the middle of the registration
    };
    m_engines[5]->registration = "101,11,0,0,0,0,1"; // monitor only
    openWindow();
    // Engine 3 is left out here, because only the keep-alive can notice that it is stalled.
    ASSERT_TRUE(gwtest::waitFor([&] {
        return facts(0).link == LinkState::Connected && facts(1).link == LinkState::Refused &&
               facts(2).link == LinkState::Refused && facts(4).link == LinkState::Unreachable &&
               facts(5).link == LinkState::MonitorOnly;
    }));
    // The refused link's cell is expected to show the values from engine 2's registration reply.
    EXPECT_TRUE(cell(2, OverviewModel::Link).contains(QLatin1String("10.1")));
    EXPECT_TRUE(cell(1, OverviewModel::Link).startsWith(QLatin1String("Refused (")));
    // The stalled one is noticed by the keep-alive.
    ASSERT_TRUE(gwtest::waitFor([&] { return facts(3).link == LinkState::Unreachable; }));
    EXPECT_TRUE(cell(3, OverviewModel::Link).contains(QLatin1String("not responding")));

    // Garbage and a flood of value changes: the row goes on, bounded.
    for (int i = 0; i < 2000; ++i)
        m_engines[0]->push("201,2," + QByteArray::number(i % 100) + ",3");
    // A malformed message of over 300000 bytes follows the flood. The valid push after it must
    // still arrive, and the row must stay connected.
    m_engines[0]->push("zz,,||||,1,2||" + QByteArray(300000, 'x'));
    m_engines[0]->push("201,2,42,3");
    ASSERT_TRUE(gwtest::waitFor([&] { return cell(0, OverviewModel::Capacity) == "42 %"; }));
    EXPECT_EQ(facts(0).link, LinkState::Connected);
    EXPECT_EQ(facts(5).link, LinkState::MonitorOnly);
}

TEST_F(OverviewLive, LostLinksComeBackByThemselves)
{
    startEngines(40, 41);
    openWindow();
    ASSERT_TRUE(gwtest::waitFor([&] { return allConnected(); }, 30000));
    EXPECT_LE(m_window->model().gate().peakInFlight(), overview::ConnectGate::kDefaultLimit);

    // The engines go away: every row is lost, grey.
    std::vector<quint16> ports;
    // Ports are saved before close, because serverPort reads 0 once the server stops listening.
    for (auto& engine : m_engines) {
        ports.push_back(engine->serverPort());
        engine->close();
        // close only stops new connections; dropAll aborts the open ones, so that every console
        // link sees the loss.
        engine->dropAll();
    }
    ASSERT_TRUE(gwtest::waitFor([&] {
        for (int i = 0; i < 40; ++i)
            if (severity(i) != Severity::Lost)
                return false;
        return true;
    }));
    // They come back on the same ports; nobody does anything.
    for (size_t i = 0; i < m_engines.size(); ++i)
        ASSERT_TRUE(
            m_engines[i]->listen(QHostAddress(QStringLiteral("127.0.0.%1").arg(41 + i)), ports[i]));
    // Reconnection comes only from the window's retry timing, within 30 s.
    ASSERT_TRUE(gwtest::waitFor([&] { return allConnected(); }, 30000));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(severity(i), Severity::Normal) << i;
    EXPECT_LE(m_window->model().gate().peakInFlight(), overview::ConnectGate::kDefaultLimit);
}

TEST_F(OverviewLive, ListEdgesAndLayoutKeptInTheSettings)
{
    // No systems: the hint.
    openWindow();
    // With an empty system list, the window shows its hint instead of rows.
    EXPECT_TRUE(m_window->showsHint());

    // Duplicate names once, long names cut rather than widening the window.
    const QString longName = QStringLiteral("127.0.0.1") + QString(500, QLatin1Char('x'));
    // The second entry repeats the first address, and only two rows are expected once the window
    // has followed the saved list, so the duplicate is shown once. The long name starts as a
    // loopback address and carries 500 more characters.
    ASSERT_TRUE(m_settings->saveSystemList({{QStringLiteral("127.0.0.51"), "A, with | bars", "1"},
                                            {QStringLiteral("127.0.0.51"), "again", "1"},
                                            {longName, QString(500, QLatin1Char('d')), "1"}}));
    // The window follows the list as Configure System List saves it.
    ASSERT_TRUE(gwtest::waitFor([&] { return m_window->model().rowCount() == 2; }));
    EXPECT_FALSE(m_window->showsHint());
    m_window->show();
    for (int c = 0; c < OverviewModel::ColumnCount; ++c)
        EXPECT_LE(m_window->table()->columnWidth(c), 320) << c;
    EXPECT_LE(m_window->width(), m_window->screen()->availableGeometry().width());

    // The filter narrows by name.
    m_window->filter()->setText(QStringLiteral("xxxx"));
    // Only the long name contains "xxxx", so one row remains in the sorted view.
    EXPECT_EQ(m_window->sorted().rowCount(), 1);
    m_window->filter()->clear();

    // Enter on a row selects that system, as a double-click does.
    m_window->activateRow(0);
    // Activating row 0 goes through the same selectSystem action as a double-click.
    EXPECT_EQ(m_selected.size(), 1);

    // Geometry, widths and the switch land together when the window closes.
    m_window->table()->setColumnWidth(OverviewModel::Description, 222);
    // Together with the changed width, this change must reach the settings only through closing
    // the window.
    m_window->notificationsBox()->setChecked(false);
    m_window->close();
    // Reads back what closing wrote: the geometry, one width per column and the notification
    // switch.
    const overview::OverviewLayout saved = overview::readOverviewLayout(*m_settings);
    EXPECT_FALSE(saved.geometry.isEmpty());
    ASSERT_EQ(saved.columnWidths.size(), OverviewModel::ColumnCount);
    EXPECT_EQ(saved.columnWidths[OverviewModel::Description], 222);
    EXPECT_FALSE(saved.notifications);
    // A new window reads the same layout back, so the width and the switch survive a reopen.
    openWindow();
    EXPECT_EQ(m_window->table()->columnWidth(OverviewModel::Description), 222);
    EXPECT_FALSE(m_window->notificationsBox()->isChecked());
}

} // namespace
