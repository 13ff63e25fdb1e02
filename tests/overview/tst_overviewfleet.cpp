// The Systems Overview watching a fleet served by one engine stand-in process: every
// member is a row, the failing ones come to the top in red, and a stopped engine turns
// every row grey until it is back.

#include "overview/systemsoverviewdlg.h"
#include "shell/consolesettings.h"
#include "tests/support/rawconsole.h"
#include "tests/support/waitfor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using overview::LinkState;
using overview::OverviewModel;
using overview::Severity;

// Passed to --fleet, and then used to check both the rows parsed from the log and the model's
// connectedCount.
constexpr int kMembers = 20;

class OverviewFleet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GW_TEST_TMP overrides the base directory; mkpath makes sure the parent of the
        // QTemporaryDir template exists.
        const QString base = qEnvironmentVariable("GW_TEST_TMP", QDir::tempPath());
        QDir().mkpath(base);
        m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/overviewfleet-XXXXXX"));
        ASSERT_TRUE(m_dir->isValid());
        QFile ini(m_dir->filePath(QStringLiteral("gwserver.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Members on 127.0.0.61 … (ports 46100 …, so that a restart finds them again);
        // two of twenty fail, at simulated seconds 20 and 40.
        ini.write("[Application]\nCommMode=1\nPort=46100\nBindAddress=127.0.0.61\n"
                  "[Simulation]\nClockSpeed=10\n");
        // Closed before the engine starts, so that the engine reads the whole file.
        ini.close();
        // The console's settings live in the same temporary directory, in an ini file of their
        // own.
        m_settings =
            std::make_unique<ConsoleSettings>(m_dir->filePath(QStringLiteral("gwclient.ini")));
    }
    void TearDown() override
    {
        // Kills only a process that is still running; startFleet may have failed, or the engine
        // may already have ended.
        if (m_engine.state() != QProcess::NotRunning) {
            m_engine.kill();
            m_engine.waitForFinished(5000);
        }
    }

    // Reads the engine's stderr file afresh on each call, and gives an empty string while that
    // file does not exist yet.
    QString log() const
    {
        QFile file(m_dir->filePath(QStringLiteral("gwserver.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    // Starts the fleet; the first time, the members' addresses and ports become the list.
    bool startFleet()
    {
        m_engine.setProgram(QStringLiteral(GWSERVER_PATH));
        QStringList arguments{QStringLiteral("--ini"),
                              m_dir->filePath(QStringLiteral("gwserver.ini")),
                              QStringLiteral("--fleet"),
                              QString::number(kMembers),
                              QStringLiteral("--fleet-scenario"),
                              QStringLiteral("fail 10% every 60 for 30")};
        m_engine.setArguments(arguments);
        // Stderr goes to a file so that the readiness and member lines can be matched through
        // log().
        m_engine.setStandardErrorFile(m_dir->filePath(QStringLiteral("gwserver.log")));
        m_engine.start();
        if (!m_engine.waitForStarted(5000))
            return false;
        static const QRegularExpression ready(QStringLiteral("listening on .*fleet of"));
        // Polls the log until the ready line shows up. waitForFinished(20) serves as a short sleep
        // that also returns early if the engine exits, and the loop gives up after 30 s or once
        // the process has stopped.
        for (QDeadlineTimer deadline(30000); !ready.match(log()).hasMatch();) {
            if (deadline.hasExpired() || m_engine.state() == QProcess::NotRunning)
                return false;
            m_engine.waitForFinished(20);
        }
        // On a restart m_failing is already filled, so the system list saved the first time is
        // kept and no log is parsed again.
        if (!m_failing.isEmpty())
            return true;
        // Each match yields a row of address, member name and port, in the field order that
        // SystemListRow takes.
        static const QRegularExpression member(
            QStringLiteral(R"((UPS-\d+) listening on ([0-9.]+):(\d+))"));
        QList<SystemListRow> rows;
        for (auto it = member.globalMatch(log()); it.hasNext();) {
            const auto m = it.next();
            rows.append({m.captured(2), m.captured(1), m.captured(3)});
        }
        // Takes the two member names that come before "fail" on one log line. Without such a line
        // m_failing stays empty and startFleet returns false.
        static const QRegularExpression failing(QStringLiteral(R"(: (UPS-\d+) (UPS-\d+) fail)"));
        const auto f = failing.match(log());
        for (int i = 1; i <= 2 && f.hasMatch(); ++i)
            m_failing.append(f.captured(i));
        // Succeeds only when all kMembers rows were parsed, both failing names were found and the
        // list was saved.
        return rows.size() == kMembers && m_failing.size() == 2 && m_settings->saveSystemList(rows);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ConsoleSettings> m_settings;
    QProcess m_engine;
    QStringList m_failing;
};

TEST_F(OverviewFleet, FailingMembersComeToTheTopAndAStoppedEngineIsLostThenBack)
{
    ASSERT_TRUE(startFleet()) << log().toStdString();
    // Short retry delays let the rows reconnect quickly once the engine is started again.
    overview::OverviewLink::Timing timing;
    timing.firstRetryMs = 200;
    timing.lastRetryMs = 1000;
    QStringList selected;
    // The first action records each system the window asks to select; the other two actions are
    // left empty.
    CSystemsOverviewDlg window(
        *m_settings, {[&](const QString& system, int) { selected << system; }, {}, {}}, timing);
    OverviewModel& model = window.model();
    ASSERT_EQ(model.rowCount(), kMembers);
    ASSERT_TRUE(gwtest::waitFor([&] { return model.connectedCount() == kMembers; }, 30000));

    // Both failing members go on battery: the two rows on top, red.
    auto descriptionAtView = [&](int viewRow) {
        // Reads through sorted(), so the row number is a position in the view, not in the model.
        return window.sorted().index(viewRow, OverviewModel::Description).data().toString();
    };
    auto severityAtView = [&](int viewRow) {
        return Severity(
            window.sorted().index(viewRow, 0).data(OverviewModel::SeverityRole).toInt());
    };
    // Danger rows sort first, so waiting on the two top view rows proves that both failing members
    // turned red and moved up.
    ASSERT_TRUE(gwtest::waitFor(
        [&] {
            return severityAtView(0) == Severity::Danger && severityAtView(1) == Severity::Danger;
        },
        30000));
    EXPECT_EQ(QStringList({descriptionAtView(0), descriptionAtView(1)}).size(), 2);
    EXPECT_TRUE(m_failing.contains(descriptionAtView(0))) << descriptionAtView(0).toStdString();
    EXPECT_TRUE(m_failing.contains(descriptionAtView(1))) << descriptionAtView(1).toStdString();
    EXPECT_EQ(window.sorted().index(0, OverviewModel::UpsState).data().toString().left(10),
              QStringLiteral("On Battery").left(10));
    // The other eighteen rows must not share the Danger state.
    for (int r = 2; r < kMembers; ++r)
        EXPECT_NE(severityAtView(r), Severity::Danger) << r;

    // Enter on the top row asks for that system.
    window.activateRow(0);
    // Activating a row calls the selection action exactly once, with the system shown in that view
    // row.
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first(), window.systemAtView(0));

    // The engine stops (saying goodbye): every row lost; back without anyone doing a thing.
    m_engine.terminate();
    // terminate lets the engine shut down on its own, the goodbye that the comment above mentions.
    ASSERT_TRUE(m_engine.waitForFinished(30000));
    // Walks the rows in model order, because the view's order can change while the rows turn Lost;
    // waitFor's default timeout applies.
    ASSERT_TRUE(gwtest::waitFor([&] {
        for (int r = 0; r < kMembers; ++r)
            if (Severity(model.index(r, 0).data(OverviewModel::SeverityRole).toInt()) !=
                Severity::Lost)
                return false;
        return true;
    }));
    // Restarted with the same ini, so the members come back on the addresses and ports that were
    // saved the first time.
    ASSERT_TRUE(startFleet()) << log().toStdString();
    ASSERT_TRUE(gwtest::waitFor([&] { return model.connectedCount() == kMembers; }, 60000));
    // The peak covers the whole test, the reconnection after the restart included, and must stay
    // within the gate's default limit.
    EXPECT_LE(model.gate().peakInFlight(), overview::ConnectGate::kDefaultLimit);
}

} // namespace
