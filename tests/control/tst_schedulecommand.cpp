// Schedule Command and Add Command against the engine stand-in.
#include "control/addcommanddlg.h"
#include "control/controllink.h"
#include "control/schedulecommanddlg.h"
#include "enginelink/engineconnection.h"
#include "enginelink/engineio.h"
#include "enginelink/upsdatamodel.h"
#include "listctrl/listctrlext.h"
#include "shell/consolesettings.h"
#include "shell/gwmessagebox.h"
#include "shell/kbcalmonth.h"
#include "shell/sessionstate.h"
#include "tests/console/docimages.h"
#include "tests/support/controlsession.h"
#include "tests/support/standinprocess.h"
#include "tests/support/waitfor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using gwtest::waitFor;

namespace {

// Parses a command table body so the dialog tests need no engine.
CommandTable tableOf(std::string_view body)
{
    CommandTable table;
    table.parse(body);
    return table;
}

TEST(AddCommandDlg, APastDateOffersDailyAndNothingToScheduleEndsAtOnce)
{
    // Switches to the 12-hour display for this test; it is set back to 24-hour at the end.
    session().display.use24Hour = 0;
    const CommandTable table = tableOf("Self Test,0,1,Set UPS Name,0,0,Test Alarm,0,1");
    const QDate today(2026, 12, 13);
    // The fixed today is a Sunday, so the day before is the Saturday the title names.
    CAddCommandDlg past(table, today.addDays(-1), today);
    // A past date cannot take frequency button 0, so button 1 is checked instead.
    EXPECT_FALSE(past.frequencyButton(0)->isEnabled());
    EXPECT_TRUE(past.frequencyButton(1)->isChecked());
    // Set UPS Name is the one left out, as the single-command table below confirms by offering
    // nothing.
    EXPECT_EQ(past.actionBox()->count(), 2) << "only the schedulable commands";
    EXPECT_EQ(past.windowTitle(), "Add Action - Saturday, December 12, 2026");
    EXPECT_EQ(past.hourEdit()->text(), "12");
    // In 12-hour mode the hour runs from 1 to 12, so stepping up from 12 wraps to 01.
    past.stepHour(1);
    EXPECT_EQ(past.hourEdit()->text(), "01") << "12-hour mode wraps from 12 to 1";
    // For today, button 0 is enabled and checked.
    CAddCommandDlg future(table, today, today);
    EXPECT_TRUE(future.frequencyButton(0)->isChecked());
    const CommandTable none = tableOf("Set UPS Name,0,0");
    // run() returns kNoCommands when the table has no schedulable command.
    EXPECT_EQ(CAddCommandDlg(none, today, today).run(), CAddCommandDlg::kNoCommands);
    session().display.use24Hour = 1;
}

// Each test starts its own engine process with a fast clock, and logs in again for each dialog. It
// can restart the engine in the same directory to check what the engine kept.
class ScheduleCommand : public ::testing::Test, public gwtest::ControlSession {
protected:
    void TearDown() override { dialog.reset(); }
    // Starts the stand-in with its clock at the start of tomorrow, sixty times faster.
    void startEngine()
    {
        ASSERT_TRUE(gwserver.start(
            {"--speed", "60", "--clock-start", tomorrow.toString("yyyy-MM-dd") + " 00:00:00"}));
    }
    void openDialog()
    {
        dialog.reset();
        renew();
        ASSERT_TRUE(connectTo(gwserver.port()));
        ASSERT_TRUE(logIn());
        dialog = control->createScheduleDialog(nullptr);
        dialog->show();
        // Add Command lists from the engine's command table, so the dialog is used only once that
        // table has arrived.
        ASSERT_TRUE(waitFor([&] { return control->commands().count() > 0; }));
    }
    QStringList rowTexts(int column) const
    {
        QStringList texts;
        for (int row = 0; row < dialog->actionList()->rowCount(); ++row)
            texts << dialog->actionList()->itemText(row, column);
        return texts;
    }

    // Fixed when the fixture is built; startEngine starts the engine clock at this day's midnight.
    QDate tomorrow = QDate::currentDate().addDays(1);
    gwtest::StandInProcess gwserver{GWSERVER_PATH, dir.path()};
    std::unique_ptr<CScheduleCommandDlg> dialog;
};

TEST_F(ScheduleCommand, AOneTimeEntryRunsAtItsMinuteAndGoes)
{
    startEngine();
    openDialog();
    dialog->calendar()->setSelectedDate(tomorrow);
    // The Add Command dialog is filled in by code instead of being shown. It schedules Test Alarm
    // at 00:03 on the chosen date and hands its result back to the schedule dialog.
    dialog->setRunAddCommand([&](const QDate& date) {
        CAddCommandDlg add(control->commands(), date, QDate::currentDate(), dialog.get());
        add.actionBox()->setCurrentText("Test Alarm");
        add.hourEdit()->setText("00");
        add.minuteEdit()->setText("03");
        add.add();
        return add.result();
    });
    dialog->add();
    ASSERT_TRUE(waitFor([&] { return dialog->schedule().entries().size() == 1; }));
    EXPECT_EQ(rowTexts(1), QStringList{"Test Alarm"});
    EXPECT_EQ(rowTexts(2), QStringList{"00:03"});
    // The day gets Style2 only if tomorrow falls in the calendar's shown month, which it may not
    // at the end of a month.
    EXPECT_EQ(dialog->calendar()->dayStyle(tomorrow.day()),
              tomorrow.month() == dialog->calendar()->shownMonth() ? "Style2" : "");
    // The engine clock began at tomorrow's midnight and runs sixty times faster, so 00:03 arrives
    // after about three real seconds. Once it has run, the one-time entry leaves the schedule.
    EXPECT_TRUE(waitFor([&] { return dialog->schedule().entries().isEmpty(); }, 20000))
        << gwserver.log().toStdString();
    EXPECT_TRUE(gwserver.log().contains("scheduled \"Test Alarm\""));
    EXPECT_EQ(dialog->actionList()->rowCount(), 0);
}

TEST_F(ScheduleCommand, DeleteTakesTheRowsOwnEntryAndTheScheduleSurvivesARestart)
{
    startEngine();
    openDialog();
    // Entries 14 and 7 days back with frequency 2, which is weekly as the model tests show, fall
    // on today's weekday. The daily entry from 2020 covers every day, so today has three rows.
    const QDate day = QDate::currentDate();
    const QString first = day.addDays(-14).toString("MM/dd/yyyy");
    const QString second = day.addDays(-7).toString("MM/dd/yyyy");
    // Requests go straight to the engine as 702 lines: date, time, frequency and action.
    enginelink::sendRequest(("702," + first + ",08:00,2,Self Test").toLatin1().toStdString());
    enginelink::sendRequest(("702," + second + ",08:00,2,Self Test").toLatin1().toStdString());
    enginelink::sendRequest("702,01/01/2020,23:30,1,Operating System Shutdown");
    dialog->calendar()->setSelectedDate(day);
    ASSERT_TRUE(waitFor([&] { return dialog->actionList()->rowCount() == 3; }));
    EXPECT_EQ(rowTexts(2), QStringList({"08:00", "08:00", "23:30"}));
    EXPECT_EQ(dialog->calendar()->dayStyle(day.day()), "Style3");
    dialog->resize(dialog->sizeHint());
    saveDocImage(dialog.get(), "schedule-command.png");

    // Rows 0 and 1 look the same (08:00, Self Test, weekly), so the row's item data, the entry
    // identifier, decides what is deleted.
    dialog->actionList()->selectRow(1);
    const int chosen = int(dialog->actionList()->itemData(1));
    // The date is kept to check that no remaining entry carries it.
    const QString chosenDate = dialog->schedule().find(chosen)->dateText();
    GwMessageBox::Script::answerWith({GwMessageBox::IdYes});
    dialog->deleteSelected();
    ASSERT_TRUE(waitFor([&] { return dialog->schedule().entries().size() == 2; }));
    EXPECT_EQ(dialog->schedule().find(chosen), nullptr) << "the row's own entry went";
    for (const ScheduleEntry& e : dialog->schedule().entries())
        EXPECT_NE(e.dateText(), chosenDate);

    // The engine restarts in the same directory, and the two remaining entries must come back from
    // it.
    gwserver.stop();
    startEngine();
    openDialog();
    ASSERT_TRUE(waitFor([&] { return dialog->schedule().entries().size() == 2; }));
}

} // namespace
