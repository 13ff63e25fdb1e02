// Execute Command against a scripted engine and against the engine stand-in.
#include "control/controllink.h"
#include "control/executecommanddlg.h"
#include "enginelink/engineconnection.h"
#include "enginelink/upsdatamodel.h"
#include "listctrl/listctrlext.h"
#include "shell/consolesettings.h"
#include "shell/gwmessagebox.h"
#include "shell/sessionstate.h"
#include "tests/console/docimages.h"
#include "tests/support/controlsession.h"
#include "tests/support/scriptedengine.h"
#include "tests/support/standinprocess.h"
#include "tests/support/waitfor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using gwtest::waitFor;

namespace {

// Self Test has no parameters and flag 1. UPS Shutdown has an integer Delay: default 120, interval
// 15, bounds 0 to 3600. It also has an E-kind Restart at position 1 of two choices.
const QByteArray kTwoCommands = "351,Self Test,0,1,UPS Shutdown,2,1,120,I,Delay,15,0,3600,,1,E,"
                                "Restart,1,0,0,Never|When Utility Returns";

class ExecuteCommand : public ::testing::Test, public gwtest::ControlSession {
protected:
    // Every test starts logged in; the no-login test clears this itself after connecting.
    void SetUp() override { session().loggedIn = 1; }
    // Registers with the scripted engine, which answers 350 with the body given.
    void scriptedEngine(const QByteArray& commandList)
    {
        // The message 100, with or without fields, gets a fixed 101 reply, and 350 gets the given
        // list; other messages get no answer here.
        engine.onMessage = [this, commandList](const QByteArray& m) {
            if (m == "100" || m.startsWith("100,"))
                engine.send("101,11,0,0,0,0,0");
            else if (m == "350")
                engine.send(commandList);
        };
        // A failed connection returns only from this helper, so the test carries on against an
        // unconnected engine.
        ASSERT_TRUE(connectTo(engine.serverPort()));
    }
    void openValueEditor(CExecuteCommandDlg& dialog, int row)
    {
        CListCtrlExt* list = dialog.parameterList();
        // Clicks the centre of column 2, which holds the value, to open that row's editor.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cellRect(row, 2).center());
        ASSERT_EQ(list->editRow(), row);
    }

    gwtest::ScriptedEngine engine;
};

TEST_F(ExecuteCommand, NothingIsChosenUntilTheOperatorChooses)
{
    scriptedEngine(kTwoCommands);
    auto dialog = control->createExecuteDialog(nullptr);
    dialog->show();
    ASSERT_TRUE(waitFor([&] { return dialog->commandBox()->count() == 2; }));
    // The list has arrived but nothing is selected, so execute is disabled and no rows are shown.
    EXPECT_EQ(dialog->commandBox()->currentIndex(), -1);
    EXPECT_FALSE(dialog->executeButton()->isEnabled());
    EXPECT_EQ(dialog->parameterList()->rowCount(), 0);

    // Choosing UPS Shutdown fills its two rows; the Restart value shows the choice at position 1,
    // and column 4 of Delay shows 3600.
    dialog->commandBox()->setCurrentIndex(1);
    CListCtrlExt* list = dialog->parameterList();
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->itemText(1, 2), "When Utility Returns");
    EXPECT_TRUE(list->isChoiceCell(1, 2));
    EXPECT_EQ(list->itemText(0, 4), "3600");
    EXPECT_TRUE(dialog->executeButton()->isEnabled());
    EXPECT_TRUE(list->isEnabled());

    // The first confirmation is answered No and the second Yes.
    GwMessageBox::Script::answerWith({GwMessageBox::IdNo, GwMessageBox::IdYes});
    dialog->execute();
    EXPECT_TRUE(dialog->isVisible()) << "No keeps the dialog";
    dialog->execute();
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_EQ(shownTexts(),
              QStringList(2, "Do you wish to execute the UPS command \"UPS Shutdown\" on " +
                                 session().currentSystemName() + "?"))
        << "the question names the command and the system";
    // Delay goes as its default 120 and Restart as its choice text, and two confirmations produce
    // exactly one 600.
    EXPECT_TRUE(
        waitFor([&] { return engine.messages.contains("600,1,0,120,1,When Utility Returns"); }));
    EXPECT_EQ(engine.count(600), 1);
}

TEST_F(ExecuteCommand, WithoutLogInTheCommandsAreOnlyShown)
{
    scriptedEngine(kTwoCommands);
    // Logging out after connecting but before the dialog opens leaves the commands viewable but
    // not executable.
    session().loggedIn = 0;
    auto dialog = control->createExecuteDialog(nullptr);
    dialog->show();
    ASSERT_TRUE(waitFor([&] { return dialog->commandBox()->count() == 2; }));
    dialog->commandBox()->setCurrentIndex(1);
    EXPECT_EQ(dialog->parameterList()->rowCount(), 2);
    EXPECT_FALSE(dialog->parameterList()->isEnabled());
    EXPECT_FALSE(dialog->executeButton()->isEnabled());
}

TEST_F(ExecuteCommand, NoCommandsClosesTheDialog)
{
    // A bare 351 lists no commands, so the dialog shows one box and closes itself with result 0.
    scriptedEngine("351");
    auto dialog = control->createExecuteDialog(nullptr);
    dialog->show();
    ASSERT_TRUE(waitFor([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(shownTexts(), QStringList{"There are no commands to execute"});
}

TEST_F(ExecuteCommand, ARefusedValueKeepsItsEditorAndSendsNothing)
{
    scriptedEngine(kTwoCommands);
    auto dialog = control->createExecuteDialog(nullptr);
    dialog->show();
    ASSERT_TRUE(waitFor([&] { return dialog->commandBox()->count() == 2; }));
    dialog->commandBox()->setCurrentIndex(1);
    openValueEditor(*dialog, 0);
    // 121 is not a multiple of Delay's interval 15.
    dialog->parameterList()->editBox()->setText("121");
    // Cancel on the interval box refuses the value, and OK answers the invalid-value box that
    // follows.
    GwMessageBox::Script::answerWith({GwMessageBox::IdCancel, GwMessageBox::IdOk});
    dialog->execute();
    EXPECT_EQ(shownTexts(),
              QStringList({"Error: Value must be in intervals of 15.", "Invalid value (121)"}));
    EXPECT_EQ(dialog->parameterList()->editRow(), 0) << "the editor stays open";
    EXPECT_TRUE(dialog->isVisible());

    // Clears the recorded texts so that the next execute's boxes are not counted with these.
    GwMessageBox::Script::clearShown();
    dialog->parameterList()->editBox()->setText("45");
    GwMessageBox::Script::answerWith({GwMessageBox::IdYes});
    // 45 passes the interval check, so only the confirmation asks.
    dialog->execute();
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_TRUE(
        waitFor([&] { return engine.messages.contains("600,1,0,45,1,When Utility Returns"); }));
    EXPECT_EQ(engine.count(600), 1);
}

// The engine describes other commands while the operator is asked to confirm: the command
// confirmed is the one sent, and the dialog offers the new ones once the question is
// answered.
TEST_F(ExecuteCommand, CommandsDescribedAgainUnderTheQuestionWaitForTheAnswer)
{
    scriptedEngine(kTwoCommands);
    auto dialog = control->createExecuteDialog(nullptr);
    dialog->show();
    ASSERT_TRUE(waitFor([&] { return dialog->commandBox()->count() == 2; }));
    dialog->commandBox()->setCurrentIndex(1);
    int rowsUnderTheQuestion = -1;
    // While the question is open, the engine sends a one-command list; the callback waits for the
    // control to hold it, serves events briefly, then records the rows shown before answering No.
    GwMessageBox::Script::answerBy([&](const GwMessageBox::Shown&) {
        engine.send("351,Beep,0,0");
        EXPECT_TRUE(waitFor([&] { return control->commands().count() == 1; }));
        gwtest::serveBriefly(20);
        rowsUnderTheQuestion = dialog->parameterList()->rowCount();
        return int(GwMessageBox::IdNo);
    });
    dialog->execute();
    EXPECT_EQ(rowsUnderTheQuestion, 2) << "the rows the operator looks at stay";
    // Once No is answered, the dialog takes the new list and shows no rows, since nothing is
    // selected.
    ASSERT_TRUE(waitFor([&] { return dialog->commandBox()->count() == 1; }));
    EXPECT_EQ(dialog->commandBox()->itemText(0), "Beep");
    EXPECT_EQ(dialog->parameterList()->rowCount(), 0);

    engine.send(kTwoCommands);
    ASSERT_TRUE(waitFor([&] { return dialog->commandBox()->count() == 2; }));
    dialog->commandBox()->setCurrentIndex(1);
    // This time Yes is answered after the list changed; the request sent is still built from UPS
    // Shutdown's rows.
    GwMessageBox::Script::answerBy([&](const GwMessageBox::Shown&) {
        engine.send("351,Beep,0,0");
        EXPECT_TRUE(waitFor([&] { return control->commands().count() == 1; }));
        return int(GwMessageBox::IdYes);
    });
    dialog->execute();
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_TRUE(
        waitFor([&] { return engine.messages.contains("600,1,0,120,1,When Utility Returns"); }));
}

TEST_F(ExecuteCommand, SelfTestOnTheStandInChangesItsResult)
{
    // Starts the gwserver process from GWSERVER_PATH in the fixture's directory with --speed 20,
    // then connects and logs in.
    gwtest::StandInProcess gwserver(GWSERVER_PATH, dir.path());
    ASSERT_TRUE(gwserver.start({"--speed", "20"}));
    ASSERT_TRUE(connectTo(gwserver.port()));
    ASSERT_TRUE(logIn());
    // Waits until Self Test Result is described before reading its value.
    ASSERT_TRUE(waitFor([&] { return model.variableNumber("Self Test Result") >= 0; }));
    const int result = model.variableNumber("Self Test Result");
    ASSERT_EQ(model.variables()[result].valueText, "Not Run");

    auto dialog = control->createExecuteDialog(nullptr);
    dialog->show();
    // The process offers 12 commands; index 3 is UPS Shutdown, which is shown for the
    // documentation image.
    ASSERT_TRUE(waitFor([&] { return dialog->commandBox()->count() == 12; }));
    dialog->commandBox()->setCurrentIndex(3);
    ASSERT_EQ(dialog->commandBox()->currentText(), "UPS Shutdown");
    dialog->resize(dialog->sizeHint());
    saveDocImage(dialog.get(), "execute-command.png");
    // Index 0 is executed after Yes, and Self Test Result must then read Passed within 20000 ms;
    // the process log is printed if it does not.
    dialog->commandBox()->setCurrentIndex(0);
    GwMessageBox::Script::answerWith({GwMessageBox::IdYes});
    dialog->execute();
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_TRUE(waitFor([&] { return model.variables()[result].valueText == "Passed"; }, 20000))
        << gwserver.log().toStdString();
}

} // namespace
