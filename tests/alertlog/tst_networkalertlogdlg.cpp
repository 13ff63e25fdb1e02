// The Network Alert Log viewer against the alert log server stand-in and the port
// manager stand-in over loopback: opening, Apply's checks, rows newest first with their
// pictures, the filter list, the column room for the scroll bar, reloads, the test
// answers of the server, the row bound and printing.
#include "alertlog/networkalertlogdlg.h"
#include "enginelink/engineconnection.h"
#include "enginelink/upsdatamodel.h"
#include "listctrl/listctrlext.h"
#include "platform/system/systeminfo.h"
#include "shell/consolesettings.h"
#include "shell/gwmessagebox.h"
#include "shell/sessionstate.h"
#include "standins/netlogsvc/nalstore.h"
#include "tests/alertlog/nalpeer.h"
#include "tests/enginelink/portdeskprocess.h"
#include "tests/support/listfit.h"
#include "tests/support/netlogsvcprocess.h"
#include "tests/support/qtprinters.h"
#include "tests/support/shownboxes.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using gwtest::NetlogsvcProcess;
using gwtest::waitFor;

namespace {

// The fixed day on which the stored alerts fall and on which the viewer opens.
const QDate kToday(2026, 3, 4);
// The message expected whenever a load cannot reach a server.
const QString kCannotConnect = "The Network Alert Log server cannot be connected.";

netlogsvc::NalAlert alert(const QDate& day, const QTime& time, const char* system, int picture,
                          const QByteArray& text)
{
    netlogsvc::NalAlert a;
    a.date = day;
    a.time = time;
    a.system = system;
    a.picture = picture;
    a.text = text;
    return a;
}

QStringList column(const CListCtrlExt* list, int c)
{
    QStringList texts;
    for (int row = 0; row < list->rowCount(); ++row)
        texts << list->itemText(row, c);
    return texts;
}

QStringList entries(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// A port manager and an alert log server with the alerts of the test's day.
class AlertLogServers : public testing::Test {
protected:
    void SetUp() override
    {
        // The shown list is cleared so each test sees only its own boxes; TearDown stops the
        // script.
        GwMessageBox::Script::answerWith({});
        GwMessageBox::Script::clearShown();
    }
    void TearDown() override { GwMessageBox::Script::stop(); }

    // Starts both; the server with its extra settings lines.
    void start(const QStringList& serverLines = {})
    {
        // The alerts are written to the data directory before the server starts. Four fall on
        // kToday, from two systems each spelled two ways. One falls on the day before and appears
        // only when the range covers two days.
        m_server = std::make_unique<NetlogsvcProcess>(serverLines);
        netlogsvc::CNalStore store(m_server->dataDirectory());
        store.add(alert(kToday, QTime(9, 0), "ALPHA", 2, "Utility Power Failure"));
        store.add(alert(kToday, QTime(9, 5), "ALPHA", 3, "Utility Power Restored"));
        store.add(alert(kToday, QTime(10, 0), "beta", 1, "UPS Overload, 104 %"));
        store.add(alert(kToday, QTime(10, 1), "alpha", 5, "Communication Lost with UPS"));
        store.add(alert(kToday.addDays(-1), QTime(23, 0), "BETA", 4, "Replace Battery"));
        ASSERT_TRUE(m_server->start());
        // The server's port is read only after start, and the port manager is then given it.
        startPortManager(m_server->port());
    }
    void startPortManager(quint16 servicePort)
    {
        // Creating a new manager replaces and destroys any earlier one.
        m_portdesk = std::make_unique<PortDeskProcess>(
            "127.0.0.1", 0, QStringList{}, "5=" + QByteArray::number(servicePort) + "\n");
        ASSERT_TRUE(m_portdesk->start());
    }

    // maxRows defaults to the table's own bound; passing a smaller number tests the row bound.
    CNetworkAlertLogDlg::Setup setup(qsizetype maxRows = NalRecordTable::kMaxRows) const
    {
        CNetworkAlertLogDlg::Setup s;
        s.server = [] { return QStringLiteral("127.0.0.1"); };
        s.client.quietMs = 1000;
        s.client.portManagerWait = {8, 100};
        s.client.portManagerPort = m_portdesk->port();
        s.today = kToday;
        // Date format 0 with 24-hour time gives the "03/04/2026" and "10:01:00" forms checked
        // below.
        s.dateFormat = 0;
        s.use24Hour = 1;
        s.maxRows = maxRows;
        return s;
    }

    // Shows the viewer and waits for its first load.
    static bool openAndLoad(CNetworkAlertLogDlg& dialog)
    {
        dialog.show();
        return waitFor([&] { return dialog.loadCount() > 0 && !dialog.isLoading(); });
    }
    static bool applyAndLoad(CNetworkAlertLogDlg& dialog)
    {
        // The load count is taken before apply, so the wait requires a new load rather than the
        // one already done.
        const int loads = dialog.loadCount();
        dialog.apply();
        return waitFor([&] { return dialog.loadCount() > loads && !dialog.isLoading(); });
    }

    std::unique_ptr<NetlogsvcProcess> m_server;
    std::unique_ptr<PortDeskProcess> m_portdesk;
};

TEST_F(AlertLogServers, OpensOnTodayAndListsItsAlertsNewestFirstWithTheirPictures)
{
    start();
    CNetworkAlertLogDlg dialog(setup());
    EXPECT_EQ(dialog.windowTitle().section(" - ", 0, 0), "Network Alert Log");
    // The single-digit day is padded with a second space.
    EXPECT_EQ(dialog.rangeLabel()->text(), "March  4, 2026");
    EXPECT_EQ(dialog.beginningEdit()->text(), "03/04/2026");
    EXPECT_EQ(dialog.endingEdit()->text(), "03/04/2026");
    EXPECT_FALSE(dialog.applyButton()->isEnabled());
    CListCtrlExt* list = dialog.list();
    ASSERT_EQ(list->columnCount(), 5);
    EXPECT_EQ(list->columnWidth(0), 20);
    EXPECT_GE(list->columnWidth(1), 70);
    EXPECT_GE(list->columnWidth(2), 70);
    EXPECT_EQ(list->columnWidth(3), 150);
    // Column 4 gets what is left of the contents width after columns 0 and 3 (20 + 150 = 170) and
    // after columns 1 and 2.
    EXPECT_EQ(list->columnWidth(4),
              list->contentsRect().width() - 170 - list->columnWidth(1) - list->columnWidth(2));
    EXPECT_EQ(list->headerItem()->text(4), "Events");
    EXPECT_TRUE(list->wholeRowSelection());
    EXPECT_FALSE(entries(dialog.systemFilter()).contains("(template entry)"));

    ASSERT_TRUE(openAndLoad(dialog));
    EXPECT_TRUE(gwtest::shownBoxTexts().isEmpty());
    // Rows are newest first. "UPS Overload, 104 %" shows as "UPS Overload" because record text
    // ends at a comma. Yesterday's alert is outside the range.
    EXPECT_EQ(column(list, 4), QStringList({"Communication Lost with UPS", "UPS Overload",
                                            "Utility Power Restored", "Utility Power Failure"}));
    EXPECT_EQ(column(list, 2), QStringList({"10:01:00", "10:00:00", "09:05:00", "09:00:00"}));
    EXPECT_EQ(column(list, 1).first(), "03/04/2026");
    QList<int> pictures;
    for (int row = 0; row < list->rowCount(); ++row)
        pictures << list->contents().rows[row].image;
    // The pictures are the stored ones, read in row order.
    EXPECT_EQ(pictures, QList<int>({5, 1, 3, 2}));
    // The first spelling of a system is the filter's; "alpha" adds nothing.
    const QStringList filter = entries(dialog.systemFilter());
    EXPECT_EQ(filter.filter("alpha", Qt::CaseInsensitive), QStringList({"ALPHA"}));
    EXPECT_TRUE(filter.contains("beta"));
    EXPECT_EQ(filter.first(), "(All)");
    EXPECT_TRUE(filter.contains(platform::computerName()));

    // One system over two days.
    dialog.systemFilter()->setCurrentIndex(dialog.systemFilter()->findText("beta"));
    dialog.beginningEdit()->setText("03/03/2026");
    ASSERT_TRUE(applyAndLoad(dialog));
    // Two dates are joined by two spaces, a dash and two spaces.
    EXPECT_EQ(dialog.rangeLabel()->text(), "March  3, 2026  -  March  4, 2026");
    // Only beta's rows, in either spelling, across the two days.
    EXPECT_EQ(column(list, 4), QStringList({"UPS Overload", "Replace Battery"}));
    EXPECT_EQ(column(list, 3), QStringList({"beta", "BETA"}));
    EXPECT_TRUE(gwtest::shownBoxTexts().isEmpty());
}

TEST_F(AlertLogServers, DatesAndTimesShowWholeInEveryDisplayFormat)
{
    start();
    // Widths are checked on each new dialog before any load.
    for (const gwtest::LongDateTime& c : gwtest::kLongDateTimes) {
        SCOPED_TRACE(c.date);
        CNetworkAlertLogDlg::Setup s = setup();
        s.dateFormat = c.dateFormat;
        s.use24Hour = c.use24Hour;
        CNetworkAlertLogDlg dialog(s);
        EXPECT_TRUE(gwtest::showsWhole(*dialog.list(), 1, c.date));
        EXPECT_TRUE(gwtest::showsWhole(*dialog.list(), 2, c.time));
    }
}

TEST_F(AlertLogServers, ApplyRefusesImpossibleDatesAndAReversedRange)
{
    start();
    CNetworkAlertLogDlg dialog(setup());
    ASSERT_TRUE(openAndLoad(dialog));
    const int loads = dialog.loadCount();
    const struct {
        const char* beginning;
        const char* ending;
        const char* message;
        QLineEdit* focus;
    } cases[] = {
        {"02/30/2026", "03/04/2026", "Invalid beginning date", dialog.beginningEdit()},
        {"yesterday", "03/04/2026", "Invalid beginning date", dialog.beginningEdit()},
        {"03/01/2026", "13/01/2026", "Invalid ending date", dialog.endingEdit()},
        {"03/05/2026", "03/04/2026",
         "The beginning date must be less than or equal to the ending date",
         dialog.beginningEdit()},
    };
    // Activating the window lets focusWidget report where a refused Apply leaves the focus.
    dialog.activateWindow();
    for (const auto& c : cases) {
        GwMessageBox::Script::clearShown();
        dialog.beginningEdit()->setText(c.beginning);
        dialog.endingEdit()->setText(c.ending);
        dialog.apply();
        // Each bad pair shows exactly one message. A reversed range puts the focus on the
        // beginning edit, and Apply stays disabled.
        EXPECT_EQ(gwtest::shownBoxTexts(), QStringList({c.message})) << c.beginning;
        EXPECT_EQ(QApplication::focusWidget(), c.focus) << c.beginning;
        EXPECT_FALSE(dialog.applyButton()->isEnabled());
    }
    // No refused Apply starts a load, and the label keeps the old range.
    EXPECT_EQ(dialog.loadCount(), loads);
    EXPECT_EQ(dialog.rangeLabel()->text(), "March  4, 2026");

    // With the month-name form as the console's format no typed date can be read.
    CNetworkAlertLogDlg::Setup monthNames = setup();
    monthNames.dateFormat = 6;
    CNetworkAlertLogDlg named(monthNames);
    ASSERT_TRUE(openAndLoad(named));
    EXPECT_EQ(named.list()->rowCount(), 0) << "the texts it shows cannot be read back";
    GwMessageBox::Script::clearShown();
    named.apply();
    // Under this format Apply fails at the beginning date, with that single message.
    EXPECT_EQ(gwtest::shownBoxTexts(), QStringList({"Invalid beginning date"}));
}

TEST_F(AlertLogServers, EventsColumnMakesRoomForTheScrollBarAbove16Rows)
{
    start();
    // The store is opened while the server is running; alerts added here show up in the next load.
    netlogsvc::CNalStore store(m_server->dataDirectory());
    CNetworkAlertLogDlg dialog(setup());
    ASSERT_TRUE(openAndLoad(dialog));
    const int width16 = dialog.list()->columnWidth(4);
    // Thirteen more alerts plus today's four make 17 rows, one more than 16.
    for (int i = 0; i < 13; ++i)
        store.add(alert(kToday, QTime(11, i), "ALPHA", 0, "More " + QByteArray::number(i)));
    ASSERT_TRUE(applyAndLoad(dialog)); // 17 rows
    EXPECT_EQ(dialog.list()->rowCount(), 17);
    // Above 16 rows column 4 gives up 16. A second load with the same rows keeps that width and
    // does not shrink it again.
    EXPECT_EQ(dialog.list()->columnWidth(4), width16 - 16);
    ASSERT_TRUE(applyAndLoad(dialog));
    EXPECT_EQ(dialog.list()->columnWidth(4), width16 - 16) << "the room is not taken twice";
}

TEST_F(AlertLogServers, EachTestAnswerOfTheServer)
{
    const struct {
        const char* mode;
        int rows;
    } cases[] = {{"Accept", 4}, {"Split", 4},  {"Old", 0},
                 {"Kind", 0},   {"Refuse", 0}, {"Silent", 0}};
    for (const auto& c : cases) {
        // Each start builds a new server, whose settings carry a [Test] section naming the answer
        // mode, and a new port manager. Replacing the unique_ptrs destroys the previous pair.
        start({"[Test]", QStringLiteral("Answer=") + c.mode});
        GwMessageBox::Script::clearShown();
        CNetworkAlertLogDlg dialog(setup());
        ASSERT_TRUE(openAndLoad(dialog)) << c.mode;
        EXPECT_EQ(dialog.list()->rowCount(), c.rows) << c.mode;
        EXPECT_EQ(gwtest::shownBoxTexts(), c.rows ? QStringList() : QStringList({kCannotConnect}))
            << c.mode;
    }
}

TEST_F(AlertLogServers, AStoppedServerCannotBeConnectedAndARestartedOneAnswersAgain)
{
    start();
    CNetworkAlertLogDlg dialog(setup());
    // The server stops before the dialog is shown, so the first load fails.
    m_server->stop();
    ASSERT_TRUE(openAndLoad(dialog));
    EXPECT_EQ(gwtest::shownBoxTexts(), QStringList({kCannotConnect}));
    EXPECT_EQ(dialog.list()->rowCount(), 0);

    ASSERT_TRUE(m_server->start());
    // The restarted server's port is read again, so a new port manager is needed for it.
    startPortManager(m_server->port());
    CNetworkAlertLogDlg::Setup again = setup();
    CNetworkAlertLogDlg restarted(again);
    ASSERT_TRUE(openAndLoad(restarted));
    EXPECT_EQ(restarted.list()->rowCount(), 4);

    // No server set (the engine's "none"): the same message, nothing asked.
    again.server = [] { return QStringLiteral("None"); };
    GwMessageBox::Script::clearShown();
    CNetworkAlertLogDlg none(again);
    ASSERT_TRUE(openAndLoad(none));
    EXPECT_EQ(gwtest::shownBoxTexts(), QStringList({kCannotConnect}));
}

TEST_F(AlertLogServers, ReloadsAskedForDuringAQueryRunOnceAfterIt)
{
    NalPeer peer;
    peer.blocks = {"151,3859,2026,3,4,10,0,0,ALPHA,0,0,1,Fail||"};
    peer.endAfterBlocks = false; // the query runs until the quiet time
    startPortManager(peer.port());
    CNetworkAlertLogDlg::Setup s = setup();
    s.client.quietMs = 400;
    CNetworkAlertLogDlg dialog(s);
    int running = 0;
    // After 100 ms the first query is still waiting for its quiet time. Two reloads are asked for
    // then, and the loading state at that moment is saved to check later.
    QTimer::singleShot(100, &dialog, [&] {
        running = dialog.isLoading();
        dialog.reload();
        dialog.reload();
    });
    ASSERT_TRUE(openAndLoad(dialog));
    EXPECT_TRUE(running);
    // The two reloads produce one more load, not two.
    ASSERT_TRUE(waitFor([&] { return dialog.loadCount() == 2 && !dialog.isLoading(); }));
    // Serving the event loop for another 200 ms shows that no third load starts late.
    gwtest::serveBriefly(200);
    EXPECT_EQ(dialog.loadCount(), 2);
    // One connection per load.
    EXPECT_EQ(peer.connections(), 2);
    EXPECT_EQ(dialog.list()->rowCount(), 1) << "each load starts from an empty list";
}

TEST_F(AlertLogServers, TheEnginesLoggingSettingsStoreTheServerAndReloadTheViewer)
{
    start();
    QTemporaryDir dir;
    ConsoleSettings settings(dir.filePath("gwclient.ini"));
    UpsDataModel model;
    EngineConnection engine(model, settings);
    CNetworkAlertLogDlg::Setup s = setup();
    // An empty server function makes the viewer read session().alertLogServerName. engine lets the
    // viewer hear the engine's logging settings.
    s.server = {}; // the console's setting
    s.engine = &engine;
    session().alertLogServerName = "127.0.0.1";
    CNetworkAlertLogDlg dialog(s);
    ASSERT_TRUE(openAndLoad(dialog));
    EXPECT_EQ(dialog.list()->rowCount(), 4);

    // Another server: the viewer asks it, with its range and filter.
    engine.dispatchSharedBlock("152,1,0,600,0,NONE||");
    // The block stores the name as sent, and "NONE" counts as no server, so the reload gets no
    // rows and shows the message.
    EXPECT_EQ(session().alertLogServerName, "NONE");
    ASSERT_TRUE(waitFor([&] { return dialog.loadCount() == 2 && !dialog.isLoading(); }));
    EXPECT_EQ(dialog.list()->rowCount(), 0);
    EXPECT_EQ(gwtest::shownBoxTexts(), QStringList({kCannotConnect}));
    engine.dispatchSharedBlock("151,1,0,600,0,127.0.0.1||");
    ASSERT_TRUE(waitFor([&] { return dialog.loadCount() == 3 && !dialog.isLoading(); }));
    EXPECT_EQ(dialog.list()->rowCount(), 4);
    // The session is shared, so the name is cleared for later tests.
    session().alertLogServerName.clear();
}

TEST_F(AlertLogServers, ClosingDuringAQueryEndsItWithoutAMessage)
{
    NalPeer peer;
    peer.blocks = {"151,3859,2026,3,4,10,0,0,ALPHA,0,0,1,Fail||"};
    peer.endAfterBlocks = false;
    startPortManager(peer.port());
    CNetworkAlertLogDlg::Setup s = setup();
    // A one-minute quiet time means only the close can end the query within the wait.
    s.client.quietMs = 60000;
    CNetworkAlertLogDlg dialog(s);
    // The query serves the event loop itself: the close comes from there, as a click would.
    QTimer operatorCloses;
    QObject::connect(&operatorCloses, &QTimer::timeout, &dialog, [&] {
        // The close waits until "155" has been sent, so the one record has already been accepted.
        if (dialog.isLoading() && peer.received().contains("155"))
            dialog.done(QDialog::Rejected);
    });
    operatorCloses.start(20);
    dialog.show();
    // The load counts as finished, no message appears, the accepted row stays, and the client
    // still says goodbye.
    ASSERT_TRUE(waitFor([&] { return dialog.loadCount() == 1; }));
    EXPECT_FALSE(dialog.isLoading());
    EXPECT_TRUE(gwtest::shownBoxTexts().isEmpty());
    EXPECT_EQ(dialog.list()->rowCount(), 1);
    EXPECT_TRUE(waitFor([&] { return peer.received().contains("103"); }));
}

TEST_F(AlertLogServers, StopsAskingAfterTheRowBoundAndKeepsTheRows)
{
    // The server runs with "BlockBytes=200". Forty more alerts plus today's four make 44 rows for
    // today, and with a bound of 10 the viewer stops at ten rows. The server then logs a goodbye.
    start({"BlockBytes=200"});
    netlogsvc::CNalStore store(m_server->dataDirectory());
    for (int i = 0; i < 40; ++i)
        store.add(alert(kToday, QTime(12, 0, i), "ALPHA", 0, "Row " + QByteArray::number(i)));
    CNetworkAlertLogDlg dialog(setup(10));
    ASSERT_TRUE(openAndLoad(dialog));
    EXPECT_EQ(dialog.list()->rowCount(), 10);
    EXPECT_TRUE(gwtest::shownBoxTexts().isEmpty());
    EXPECT_TRUE(waitFor([&] { return m_server->log().contains("goodbye"); }));
}

// A server that names a new system in every record, forever, in rows or in records the
// viewer leaves out: the load ends at the bound of records taken, and the filter list holds
// at most its bound of systems.
TEST_F(AlertLogServers, AServerNamingNewSystemsForeverEndsTheLoadAtTheBound)
{
    // With a picture and text, each record is a row. Ending after two numbers, each record is left
    // out. The load must end at the bound either way, so the bound counts records taken, not rows
    // shown.
    const std::pair<const char*, QByteArray> cases[] = {{"rows", ",0,0,1,Alert"},
                                                        {"left out", ",0,0"}};
    for (const auto& [name, tail] : cases) {
        SCOPED_TRACE(name);
        NalPeer peer;
        // Block n names SYSTEM-50n through SYSTEM-50n+49, so every record brings a new system.
        peer.endless = [tail = tail](int block) {
            QByteArray bytes;
            for (int i = 0; i < 50; ++i)
                bytes += "151,3859,2026,3,4,10,0,0,SYSTEM-" + QByteArray::number(block * 50 + i) +
                         tail + "||";
            return bytes;
        };
        startPortManager(peer.port());
        CNetworkAlertLogDlg dialog(setup(3000));
        // Were the load not to end, the test would end it rather than hang.
        QTimer::singleShot(30000, &dialog, [&dialog] { dialog.done(0); });
        ASSERT_TRUE(openAndLoad(dialog));
        EXPECT_LE(dialog.list()->rowCount(), 3000);
        // The count includes the entries the list starts with.
        EXPECT_LE(dialog.systemFilter()->count(), NalRecordTable::kMaxSystems);
        EXPECT_TRUE(waitFor([&] { return peer.received().contains("103"); }));
    }
}

TEST_F(AlertLogServers, PrintsTheListWithTheCaptionAndTheRange)
{
    start();
    CNetworkAlertLogDlg dialog(setup());
    ASSERT_TRUE(openAndLoad(dialog));
    QTemporaryDir dir;
    const QString path = dir.filePath("alerts.pdf");
    // The first prompt switches the printer to PDF output at path and accepts. The second accepts
    // the font unchanged.
    dialog.list()->setPrintPrompts({[&](QPrinter& printer, QWidget*) {
                                        printer.setOutputFormat(QPrinter::PdfFormat);
                                        printer.setOutputFileName(path);
                                        return true;
                                    },
                                    [](QFont&, QWidget*) { return true; }});
    ASSERT_TRUE(dialog.print());
    QProcess text;
    text.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(text.waitForFinished(10000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("Network Alert Log")) << printed.toStdString();
    // The extracted text may or may not keep the double space before a single-digit day, so either
    // form passes.
    EXPECT_TRUE(printed.contains("March 4, 2026") || printed.contains("March  4, 2026"))
        << printed.toStdString();
    // The printout keeps the newest-first order.
    EXPECT_LT(printed.indexOf("Communication Lost with UPS"),
              printed.indexOf("Utility Power Failure"));
}

} // namespace
