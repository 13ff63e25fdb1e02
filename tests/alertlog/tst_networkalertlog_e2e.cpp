// From a simulated utility failure to the viewer: the engine stand-in hands its alerts to
// the alert log server stand-in, found through the port manager stand-in, and the viewer
// lists them, also after the server has been restarted.
#include "alertlog/networkalertlogdlg.h"
#include "listctrl/listctrlext.h"
#include "platform/system/systeminfo.h"
#include "shell/gwmessagebox.h"
#include "tests/console/docimages.h"
#include "tests/enginelink/portdeskprocess.h"
#include "tests/support/listeningport.h"
#include "tests/support/netlogsvcprocess.h"
#include "tests/support/shownboxes.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using gwtest::NetlogsvcProcess;
using gwtest::waitFor;

namespace {

// gwserver with the installation's settings, the scenario given, the alert log server
// set to this computer and the test's port manager.
class EngineWithAlertServer {
public:
    ~EngineWithAlertServer()
    {
        // Terminate, then wait up to five seconds for the process to finish.
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    bool start(quint16 portManagerPort, const QString& scenario, const QDate& day)
    {
        // The installation's ini is only read. If it is missing, start fails.
        QFile base(QStringLiteral(GW_ROOT_DIR "/ini/gwserver.ini"));
        if (!base.open(QIODevice::ReadOnly))
            return false;
        QByteArray ini = base.readAll();
        // Both edits are plain text replacements. If the ini lacks "NetAlertServer=none", or lacks
        // an "[Application]" line ending in a newline, the copy silently keeps the original
        // setting.
        ini.replace("NetAlertServer=none", "NetAlertServer=127.0.0.1");
        ini.replace("[Application]\n",
                    "[Application]\nPortManagerPort=" + QByteArray::number(portManagerPort) + "\n");
        QFile copy(m_dir.filePath("gwserver.ini"));
        if (!copy.open(QIODevice::WriteOnly) || copy.write(ini) != ini.size())
            return false;
        copy.close();
        m_process.setProgram(QStringLiteral(GW_ROOT_DIR "/engine/gwserver"));
        // The engine runs on the copied ini, port 0, speed 10 and the given scenario, with its
        // clock starting at noon on the given day.
        m_process.setArguments({"--ini", copy.fileName(), "--port", "0", "--speed", "10",
                                "--scenario", scenario, "--clock-start",
                                day.toString("yyyy-MM-dd") + " 12:00:00"});
        m_process.start();
        // start succeeds only after the process has started and its stderr log names a listening
        // port other than 0.
        return m_process.waitForStarted(5000) &&
               waitFor([&] { return gwtest::listeningPort(log()) != 0; });
    }
    QString log()
    {
        // readAllStandardError drains what it returns, so the text builds up in m_log and each
        // call returns everything seen so far.
        m_log += QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_log;
    }

private:
    // The directory is created under GW_TEST_TMP if that is set, otherwise under the system temp
    // path, and is removed with this object.
    QTemporaryDir m_dir{
        QDir(qEnvironmentVariable("GW_TEST_TMP", QDir::tempPath())).filePath("e2e-XXXXXX")};
    QProcess m_process;
    QString m_log;
};

QStringList column(const CListCtrlExt* list, int c)
{
    QStringList texts;
    for (int row = 0; row < list->rowCount(); ++row)
        texts << list->itemText(row, c);
    return texts;
}

TEST(NetworkAlertLogEndToEnd, AUtilityFailureReachesTheViewerNewestFirstAndSurvivesARestart)
{
    // Message boxes are answered by script and recorded, so the final check can require that none
    // appeared.
    GwMessageBox::Script::answerWith({});
    const QDate today = QDate::currentDate();
    NetlogsvcProcess server;
    ASSERT_TRUE(server.start());
    PortDeskProcess portdesk("127.0.0.1", 0, {}, "5=" + QByteArray::number(server.port()) + "\n");
    ASSERT_TRUE(portdesk.start());
    EngineWithAlertServer engine;
    ASSERT_TRUE(engine.start(portdesk.port(), "fail 5 20", today));
    ASSERT_TRUE(waitFor([&] { return server.log().contains("Utility Power Restored"); }, 30000))
        << server.log().toStdString() << engine.log().toStdString();

    // A second system's engine has its own alerts on the server.
    QTcpSocket rackB;
    // A second system connects straight to the server and sends its own hello and two 160 alerts
    // for today, at 12:00:03 and 12:00:19.
    rackB.connectToHost("127.0.0.1", server.port());
    ASSERT_TRUE(rackB.waitForConnected(5000));
    const QByteArray day = today.toString("yyyy,MM,dd").toLatin1();
    rackB.write("100,11,0,1,RACK-B||160," + day +
                ",12,00,03,RACK-B,3,47.20,2,High UPS Temperature||160," + day +
                ",12,00,19,RACK-B,7,0,4,Replace Battery||");
    // Six or more "160 alert" lines in the server log means the two raw alerts have been logged
    // along with the engine's.
    ASSERT_TRUE(waitFor([&] { return server.log().count("160 alert") >= 6; }));

    CNetworkAlertLogDlg::Setup setup;
    setup.server = [] { return QStringLiteral("127.0.0.1"); };
    setup.client.portManagerPort = portdesk.port();
    setup.today = today;
    setup.dateFormat = 5;
    const auto load = [&](CNetworkAlertLogDlg& dialog) {
        dialog.show();
        return waitFor([&] { return dialog.loadCount() > 0 && !dialog.isLoading(); });
    };
    // The restored event must come before the failure, with pictures 3 and 2. With dateFormat 5
    // the date reads yyyy-MM-dd. The restored time must be at most 12:00:30; it is compared as
    // text, which orders correctly for fixed-width HH:mm:ss.
    const auto check = [](const CNetworkAlertLogDlg& dialog) {
        const QStringList events = column(dialog.list(), 4);
        const qsizetype restored = events.indexOf("Utility Power Restored");
        const qsizetype failed = events.indexOf("Utility Power Failure");
        ASSERT_GE(restored, 0) << events.join(" | ").toStdString();
        ASSERT_GT(failed, restored) << "newest first";
        const QList<CListRow> rows = dialog.list()->contents().rows;
        EXPECT_EQ(rows[restored].image, 3) << "green: an event cleared";
        EXPECT_EQ(rows[failed].image, 2) << "yellow: a power event set";
        EXPECT_EQ(rows[failed].text(1), QDate::currentDate().toString("yyyy-MM-dd"))
            << "the engine's day";
        EXPECT_LE(rows[restored].text(2), QStringLiteral("12:00:30"));
    };
    {
        CNetworkAlertLogDlg dialog(setup);
        ASSERT_TRUE(load(dialog));
        check(dialog);
        EXPECT_TRUE(column(dialog.list(), 3).contains("RACK-B"));
        saveDocImage(&dialog, "network-alert-log.png");
        QComboBox* filter = dialog.systemFilter();
        // Choosing this computer's name and applying starts a second load, which leaves out
        // RACK-B.
        filter->setCurrentIndex(filter->findText(platform::computerName()));
        dialog.apply();
        ASSERT_TRUE(waitFor([&] { return dialog.loadCount() == 2 && !dialog.isLoading(); }));
        EXPECT_FALSE(column(dialog.list(), 3).contains("RACK-B"));
        check(dialog);
        saveDocImage(&dialog, "network-alert-log-filtered.png");
    }
    // The restarted server has a new port, so a new port manager maps it. A new dialog finding
    // both events again shows the alerts were kept across the restart.
    server.stop();
    ASSERT_TRUE(server.start());
    PortDeskProcess again("127.0.0.1", 0, {}, "5=" + QByteArray::number(server.port()) + "\n");
    ASSERT_TRUE(again.start());
    setup.client.portManagerPort = again.port();
    CNetworkAlertLogDlg dialog(setup);
    ASSERT_TRUE(load(dialog));
    check(dialog);
    EXPECT_TRUE(gwtest::shownBoxTexts().isEmpty());
    GwMessageBox::Script::stop();
}

} // namespace
