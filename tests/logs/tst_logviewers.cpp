// The log viewers and the graph against the engine stand-in over loopback: a history
// day, a utility failure in the event log and on the calendar, the local engine's copy
// form, weekly and monthly archives, and the printouts.
#include "listctrl/listctrlext.h"
#include "logs/chart2d.h"
#include "logs/datalogdlg.h"
#include "logs/eventcalendardlg.h"
#include "logs/eventlogdlg.h"
#include "logs/graphdlg.h"
#include "logs/progressdlg.h"
#include "pages/stateicons.h"
#include "platform/shm/sharedblock.h"
#include "shell/kbcalmonth.h"
#include "tests/console/docimages.h"
#include "tests/logs/logsession.h"
#include "tests/support/listfit.h"
#include "tests/support/standinprocess.h"
#include "wire/sharedblocktext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using gwtest::waitFor;

namespace {

// A fixed engine clock, so every expected date and history day stays the same: with --history 2,
// that means March 10th and 11th.
const char* const kClockStart = "2026-03-12 10:00:00";

// Returns an empty string when pdftotext cannot run or fails, so the contains checks fail rather
// than the test crashing. "-" sends the text to standard output, and -layout keeps columns on
// their lines.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    // No ceiling of its own: a loaded machine takes its time, and the test's time-out bounds it.
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class LogViewers : public ::testing::Test, public gwtest::LogSession {
protected:
    // The engine runs in the session's folder, so its copies land in our temp folder.
    bool startEngine(const QStringList& arguments)
    {
        engine = std::make_unique<gwtest::StandInProcess>(GWSERVER_PATH, dir.path());
        // The fixed clock start goes in front of every argument list passed to startEngine.
        return engine->start(QStringList{"--clock-start", kClockStart} + arguments);
    }
    bool connectToEngine()
    {
        // Being connected is not enough: the wait continues until the model holds the engine's
        // variables, which the dialogs are built from.
        return connectTo(engine->port()) && waitFor([this] { return model.variableCount() > 0; });
    }
    static void setRange(CLogRangeDlg& dialog, const QString& first, const QString& last)
    {
        dialog.beginningEdit()->setText(first);
        dialog.endingEdit()->setText(last);
    }
    std::unique_ptr<gwtest::StandInProcess> engine;
};

TEST_F(LogViewers, HistoryDayInTheDataLogAndItsPrintout)
{
    ASSERT_TRUE(startEngine({"--history", "2"}));
    ASSERT_TRUE(connectToEngine());
    CDataLogDlg dialog(*service, model.variables());
    setRange(dialog, "03/11/2026", "03/11/2026");
    ASSERT_TRUE(dialog.apply()) << shownTexts().join('|').toStdString();
    CListCtrlExt* list = dialog.list();
    // A full day of one-minute rows. Column 1 holds the date, column 2 the time, and column 3
    // onward the variables.
    ASSERT_EQ(list->rowCount(), 1440);
    EXPECT_EQ(list->itemText(0, 1), "03/11/2026");
    EXPECT_EQ(list->itemText(0, 2), "00:00:00");
    EXPECT_EQ(list->itemText(1439, 2), "23:59:00");
    EXPECT_EQ(list->headerItem()->text(3), "Input Voltage (V)");
    int statusColumn = -1;
    for (int c = 0; c < list->columnCount(); ++c)
        if (list->headerItem()->text(c) == "Battery Status")
            statusColumn = c;
    ASSERT_GT(statusColumn, 0);
    // The status on the first row depends on the generated history, so any of its known texts is
    // accepted.
    EXPECT_TRUE(QStringList({"Fully Charged", "Charging", "Discharging", "Low"})
                    .contains(list->itemText(0, statusColumn)));
    EXPECT_EQ(dialog.captionLine(), "March 11, 2026");
    EXPECT_TRUE(tempFiles().isEmpty());
    // For the saved image, the row at minute 720 (noon) is selected and scrolled into view.
    dialog.resize(dialog.sizeHint());
    list->selectRow(12 * 60);
    list->scrollToItem(list->topLevelItem(12 * 60));
    saveDocImage(&dialog, "data-log.png");

    const QString path = dir.filePath("datalog.pdf");
    CListPrintPrompts prompts;
    // The printer prompt turns printing into a PDF file and returns true, so printing goes ahead
    // without any dialog.
    prompts.choosePrinter = [&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    };
    // A fixed font and pixel size keep the printout's layout the same from machine to machine.
    prompts.chooseFont = [](QFont& font, QWidget*) {
        font = QFont("DejaVu Sans");
        font.setPixelSize(30);
        return true;
    };
    list->setPrintPrompts(prompts);
    ASSERT_TRUE(dialog.print());
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains("Data Log"));
    EXPECT_TRUE(text.contains("March 11, 2026"));
    EXPECT_TRUE(text.contains("Battery Status"));
    EXPECT_TRUE(text.contains("23:59:00"));
}

// Two days of samples and a viewer that takes fewer rows: it lists the first rows of the
// range, in order, and says how many it left out and how to see them; a day alone fits.
TEST_F(LogViewers, ARangeWithMoreRowsThanTheBoundListsTheFirstAndSaysSo)
{
    ASSERT_TRUE(startEngine({"--history", "2"}));
    ASSERT_TRUE(connectToEngine());
    CDataLogDlg dialog(*service, model.variables());
    // Two days make 2880 rows, so 1880 stay out. Row 999 is minute 999, which is 16:39.
    dialog.setRowBound(1000);
    setRange(dialog, "03/10/2026", "03/11/2026");
    ASSERT_TRUE(dialog.apply()) << shownTexts().join('|').toStdString();
    ASSERT_EQ(dialog.list()->rowCount(), 1000);
    EXPECT_EQ(dialog.list()->itemText(0, 1), "03/10/2026");
    EXPECT_EQ(dialog.list()->itemText(0, 2), "00:00:00");
    EXPECT_EQ(dialog.list()->itemText(999, 2), "16:39:00");
    EXPECT_EQ(shownTexts(),
              QStringList{"The range holds 1880 more rows than the list shows: the list shows "
                          "its first 1000. Choose a shorter range to see the rest."});

    GwMessageBox::Script::clearShown();
    // A bound of exactly one day's 1440 rows fits a single day, so no message is raised.
    dialog.setRowBound(1440);
    setRange(dialog, "03/11/2026", "03/11/2026");
    ASSERT_TRUE(dialog.apply());
    EXPECT_EQ(dialog.list()->rowCount(), 1440);
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(LogViewers, RangeIsCheckedBeforeAnythingIsAsked)
{
    ASSERT_TRUE(startEngine({}));
    ASSERT_TRUE(connectToEngine());
    CEventLogDlg dialog(*service, {});
    struct Case {
        const char* first;
        const char* last;
        const char* message;
    };
    // A 1989 beginning, a February 30th ending and a beginning after the ending are each refused
    // with their own message.
    for (const Case& c :
         {Case{"12/31/1989", "03/11/2026", "Invalid beginning date"},
          Case{"03/11/2026", "02/30/2026", "Invalid ending date"},
          Case{"03/12/2026", "03/11/2026",
               "The beginning date must be less than or equal to the ending date"}}) {
        GwMessageBox::Script::clearShown();
        setRange(dialog, c.first, c.last);
        EXPECT_FALSE(dialog.apply());
        EXPECT_EQ(shownTexts(), QStringList{c.message});
    }
    setRange(dialog, "03/11/2026", "03/11/2026");
    // With all four categories cleared, the range itself is valid, but apply is still refused.
    for (int category = 0; category < 4; ++category)
        dialog.categoryBox(category)->setChecked(false);
    GwMessageBox::Script::clearShown();
    EXPECT_FALSE(dialog.apply());
    EXPECT_EQ(shownTexts(), QStringList{"At least one of the event categories must be selected"});
}

TEST_F(LogViewers, UtilityFailureInTheEventLogAndOnTheCalendar)
{
    ASSERT_TRUE(startEngine({"--history", "2", "--scenario", "fail 2 40", "--speed", "20"}));
    ASSERT_TRUE(connectToEngine());
    // The engine runs in the session's folder, so its event log for the clock's day is read
    // straight from disk. The test waits up to 20 s for the restoration to be written, so the
    // whole outage is in the file.
    const QString events = dir.filePath("log/event/20260312.log");
    ASSERT_TRUE(waitFor(
        [&] {
            QFile f(events);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("Utility Power Restored");
        },
        20000));

    CEventLogDlg log(*service, StateIcons::images(StateIcons::alarmsPageIds()));
    setRange(log, "03/12/2026", "03/12/2026");
    // With Information unchecked, no listed row may carry that category, as checked in column 4.
    log.categoryBox(kCategoryInformation)->setChecked(false);
    ASSERT_TRUE(log.apply());
    int failure = -1;
    for (int r = 0; r < log.list()->rowCount(); ++r) {
        EXPECT_NE(log.list()->itemText(r, 4), "Information");
        if (log.list()->itemText(r, 3) == "Utility Power Failure")
            failure = r;
    }
    ASSERT_GE(failure, 0);
    EXPECT_EQ(log.list()->itemText(failure, 4), "Power");
    EXPECT_EQ(log.list()->itemText(failure, 1), "03/12/2026");
    log.resize(log.sizeHint());
    saveDocImage(&log, "event-log.png");

    CEventCalendarDlg calendar(*service);
    calendar.calendar()->showDate("03/01/2026");
    ASSERT_TRUE(calendar.markMonth());
    // A day's style is "Style" followed by a category mask, or "StyleClr" for a day without
    // events. mid(5) strips "Style", and any other style counts as 0.
    const auto bits = [&](int day) {
        const QString style = calendar.calendar()->dayStyle(day);
        return style.startsWith("Style") && style != "StyleClr" ? style.mid(5).toUInt() : 0u;
    };
    EXPECT_TRUE(bits(12) & categoryBit(kCategoryPower))
        << calendar.calendar()->dayStyle(12).toStdString();
    EXPECT_EQ(calendar.calendar()->dayStyle(20), "StyleClr");
    // The failure sits on one of the two history days, so the test accepts either day.
    EXPECT_TRUE((bits(10) | bits(11)) & categoryBit(kCategoryPower))
        << "one history day has its failure";
    // Selecting a day fills dayList, whose column 2 holds the event text.
    calendar.calendar()->setSelectedDate(QDate(2026, 3, 12));
    bool listed = false;
    for (int r = 0; r < calendar.dayList()->rowCount(); ++r)
        listed |= calendar.dayList()->itemText(r, 2) == "Utility Power Failure";
    EXPECT_TRUE(listed);
    calendar.resize(calendar.sizeHint());
    saveDocImage(&calendar, "event-calendar.png");
}

TEST_F(LogViewers, DatesAndTimesShowWholeInEveryDisplayFormat)
{
    ASSERT_TRUE(startEngine({"--history", "0"}));
    ASSERT_TRUE(connectToEngine());
    // The display settings are saved here and put back after the loop, since each case changes
    // them on the shared session.
    const DisplaySettings saved = session().display;
    for (const gwtest::LongDateTime& c : gwtest::kLongDateTimes) {
        SCOPED_TRACE(c.date);
        session().display.dateFormat = c.dateFormat;
        session().display.use24Hour = c.use24Hour;
        CEventLogDlg events(*service, {});
        CDataLogDlg data(*service, model.variables());
        for (const CListCtrlExt* list : {events.list(), data.list()}) {
            // Column 1 holds the date and column 2 the time in both lists. The calendar's day list
            // has its time in column 1.
            EXPECT_TRUE(gwtest::showsWhole(*list, 1, c.date));
            EXPECT_TRUE(gwtest::showsWhole(*list, 2, c.time));
        }
        CEventCalendarDlg calendar(*service);
        EXPECT_TRUE(gwtest::showsWhole(*calendar.dayList(), 1, c.time));
    }
    session().display = saved;
}

TEST_F(LogViewers, WeeklyAndMonthlyArchives)
{
    ASSERT_TRUE(startEngine({}));
    // The first start only creates the ini file. The engine is stopped, its archive settings are
    // edited, and it is started again. The files then asserted show data archived by the week of
    // its Monday and events archived by the month.
    engine->stop();
    QFile ini(engine->iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QByteArray settings = ini.readAll();
    ini.close();
    settings.replace("DataArchive=0", "DataArchive=1").replace("EventArchive=0", "EventArchive=2");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(settings);
    ini.close();
    // February 28th (its utility failure) and March 1st, before a start on March 2nd.
    ASSERT_TRUE(engine->start({"--clock-start", "2026-03-02 10:00:00", "--history", "2"}));
    EXPECT_TRUE(QFile::exists(dir.filePath("log/data/20260223.log"))) << "the week of the 23rd";
    EXPECT_TRUE(QFile::exists(dir.filePath("log/event/20260201.log"))) << "February";
    ASSERT_TRUE(connectToEngine());

    CDataLogDlg data(*service, model.variables());
    setRange(data, "02/28/2026", "02/28/2026"); // five days after the Monday
    ASSERT_TRUE(data.apply());
    EXPECT_EQ(data.list()->rowCount(), 1440);
    EXPECT_EQ(data.list()->itemText(0, 1), "02/28/2026");

    CEventCalendarDlg calendar(*service);
    calendar.calendar()->showDate("02/01/2026");
    ASSERT_TRUE(calendar.markMonth());
    EXPECT_TRUE(calendar.calendar()->dayStyle(28).mid(5).toUInt() & categoryBit(kCategoryPower))
        << calendar.calendar()->dayStyle(28).toStdString();
    EXPECT_EQ(calendar.calendar()->dayStyle(27), "StyleClr");
}

TEST_F(LogViewers, GraphAcrossAnOutageAndItsPrintout)
{
    ASSERT_TRUE(startEngine({"--history", "2"}));
    ASSERT_TRUE(connectToEngine());
    // The session's system name is set here, while the printed header must show the name passed to
    // the dialog, UPSHOST.
    session().setCurrentSystemName("127.0.0.1");
    CGraphDlg graph(*service, model.variables(), "UPSHOST");
    graph.beginningEdit()->setText("03/10/2026");
    graph.endingEdit()->setText("03/10/2026"); // the day of its outage
    // Typing a 0 and erasing it leaves the same text but marks the range as edited, which is what
    // enables button 1093.
    QTest::keyClick(graph.endingEdit(), Qt::Key_0);
    QTest::keyClick(graph.endingEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(graph.button(1093)->isEnabled()) << "an edited range waits to be applied";
    ASSERT_TRUE(graph.apply());
    EXPECT_FALSE(graph.button(1093)->isEnabled()) << "applied: nothing left to apply";
    for (const char* name : {"Input Voltage", "Battery Capacity"}) {
        graph.variableBox()->setCurrentIndex(graph.variableBox()->findText(name));
        graph.add();
    }
    EXPECT_EQ(graph.model().usedCount(), 2);
    EXPECT_EQ(graph.chart()->yTitle(), "V, %") << "the Y axis names the units drawn";
    // One day of one-minute samples gives 1440 points, labelled in hours and minutes.
    EXPECT_EQ(graph.chart()->seriesPoints(0).size(), 1440);
    EXPECT_EQ(graph.chart()->xLabelFormat(), "%H:%M");
    // The input voltage drops to 0 while the utility has failed.
    double lowest = 1e9;
    for (const QPointF& p : graph.chart()->seriesPoints(0))
        lowest = std::min(lowest, p.y());
    EXPECT_LT(lowest, 10);
    for (const char* name : {"Output Load", "Runtime Remaining"}) {
        graph.variableBox()->setCurrentIndex(graph.variableBox()->findText(name));
        graph.add();
    }
    // With four variables added, button 1011 turns off.
    EXPECT_FALSE(graph.button(1011)->isEnabled()) << "four variables fill the graph";
    graph.resize(graph.sizeHint());
    saveDocImage(&graph, "graph.png");

    const QString path = dir.filePath("graph.pdf");
    QPdfWriter pdf(path);
    ASSERT_TRUE(graph.printTo(pdf));
    EXPECT_TRUE(pdfText(path).contains("Server : UPSHOST"));

    // A load the operator cancels marks the printout.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<CProgressDlg*>(w))
                progress->cancel();
    });
    graph.apply();
    EXPECT_TRUE(graph.loadCancelled());
    // The new writer overwrites the first PDF at the same path.
    QPdfWriter again(path);
    ASSERT_TRUE(graph.printTo(again));
    EXPECT_TRUE(pdfText(path).contains("**DATA LOAD ABORTED BY USER**"));
}

// The local engine copies the files into the console's temp folder.
TEST_F(LogViewers, LocalEngineCopiesTheFiles)
{
    // The process id in the prefix keeps this run's shared-memory names apart from those of any
    // other test process.
    const QByteArray prefix =
        "gwtest-" + QByteArray::number(QCoreApplication::applicationPid()) + "-logs-";
    qputenv("GW_SHM_PREFIX", prefix);
    // In --shm mode the link reads the engine through shared memory instead of a socket. Variables
    // may take up to 15 s to arrive.
    ASSERT_TRUE(startEngine({"--history", "1", "--shm"}));
    ASSERT_TRUE(link->openSharedMemory().ok());
    ASSERT_TRUE(waitFor([this] { return model.variableCount() > 0; }, 15000));
    CDataLogDlg dialog(*service, model.variables());
    setRange(dialog, "03/11/2026", "03/11/2026");
    EXPECT_TRUE(dialog.apply()) << shownTexts().join('|').toStdString();
    EXPECT_EQ(dialog.list()->rowCount(), 1440);
    EXPECT_TRUE(tempFiles().isEmpty());
    // The engine is stopped and the session goes back to socket mode. Both shared blocks are
    // removed and the prefix is unset, so later tests start without them.
    engine->stop();
    session().socketMode = 1;
    platform::SharedBlock::remove(wire::sharedblock::kServerBlock);
    platform::SharedBlock::remove(wire::sharedblock::kClientBlock);
    qunsetenv("GW_SHM_PREFIX");
}

} // namespace
