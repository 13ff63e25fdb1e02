// "Setup Paging" and "Edit Recipient Information" against a scripted engine over
// loopback: what they ask, what they show of the answers and exactly what they send.
#include "settings/pagingsetupdlg.h"
#include "settings/recipientdlg.h"
#include "shell/dialogcontrols.h"
#include "tests/console/docimages.h"
#include "tests/support/enginedialogsession.h"
#include "tests/support/qtprinters.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using gwtest::waitFor;

namespace {

// The question asked when the editor has unapplied changes and another recipient is picked; each
// box shown is compared with it.
const char* const kPendingChanges = "Changes have been made.  Do you wish to apply these changes?";

QStringList entries(const QComboBox* combo)
{
    QStringList result;
    for (int i = 0; i < combo->count(); ++i)
        result << combo->itemText(i);
    return result;
}

// The operator picks an entry of a combo.
void choose(QComboBox* combo, const QString& text)
{
    // An ASSERT inside a void helper returns only from choose, so on a missing entry the calling
    // test goes on with the combo unchanged.
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt emits only for user interaction, so it is
    // emitted here to match an operator's pick.
    emit combo->activated(index);
}

// The operator replaces an edit's text by typing.
void type(QLineEdit* edit, const QString& text)
{
    // Clearing by key events instead of setText means the new text reaches the edit the way typing
    // does, so its input checks apply to every character.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The resource ids of the controls Tab reaches, in order, from the first.
QList<int> tabOrder(QWidget* dialog)
{
    QList<int> ids;
    QWidget* w = dialog;
    // Goes once around the focus chain from the dialog back to itself, keeping widgets that take
    // Tab focus and carry a ctrlId property; widgets without that property are skipped.
    while ((w = w->nextInFocusChain()) != dialog) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->property("ctrlId").isValid())
            ids << w->property("ctrlId").toInt();
    }
    return ids;
}

class PagingDialogs : public ::testing::Test, public gwtest::EngineDialogSession {
protected:
    void SetUp() override
    {
        // Each key is a request as sent, and its value is the message the scripted engine answers
        // with; here the list has Ann as recipient 1 and no recipient 2.
        replies["1121"] = "1120,Ann,,Ann,Bob";
        replies["1111,Ann"] = "1110,Ann,5551234,42,2,15";
        replies["1111,Bob"] = "1110,Bob,5559876,,1,10";
        ASSERT_TRUE(connectToScripted());
        // Logged in, so the dialogs enable their controls; the view-only test clears this.
        session().loggedIn = 1;
    }
    // Opens "Setup Paging" and waits for its answer.
    std::unique_ptr<CPagingSetupDlg> openSetup()
    {
        auto dialog = std::make_unique<CPagingSetupDlg>(dispatcher(), nullptr);
        dialog->show();
        // The dialog is returned only once its answer has been read, so the tests start from
        // filled combos.
        EXPECT_TRUE(waitFor([&] { return !dialog->waiting(); }));
        return dialog;
    }
    // Opens the recipient editor on `setup` and runs `drive` in it once it shows the
    // details of `first`.
    void inEditor(CPagingSetupDlg& setup, const QString& first,
                  const std::function<void(CRecipientDlg&)>& drive)
    {
        // The runner captures its arguments by reference, which is sound because editRecipients
        // runs it before inEditor returns. A failed ASSERT inside returns only from the runner.
        setup.setRunEditor([&](CRecipientDlg& editor) {
            editor.show();
            ASSERT_TRUE(waitFor([&] { return editor.nameEdit()->text() == first; }));
            drive(editor);
        });
        setup.editRecipients();
    }
};

TEST_F(PagingDialogs, ARecipientIsChosenOnlyOnceAndNoneIsSentEmpty)
{
    // Recipients Ann and Bob chosen; the names hold Carl, a repeated Bob and an empty name. Both
    // combos come out sorted, without the empty name or the repeat, each lacking the other's
    // choice.
    replies["1121"] = "1120,Ann,Bob,Carl,Bob,,Ann,Bob";
    auto setup = openSetup();
    EXPECT_EQ(entries(setup->combo(1)), QStringList({"(None)", "Ann", "Carl"}));
    EXPECT_EQ(entries(setup->combo(2)), QStringList({"(None)", "Bob", "Carl"}));
    EXPECT_EQ(setup->combo(1)->currentText(), "Ann");
    EXPECT_EQ(setup->combo(2)->currentText(), "Bob");

    // Picking Carl in combo 2 offers Bob again in combo 1, and picking (None) in combo 1 frees Ann
    // for combo 2; neither pick sends a new list request.
    choose(setup->combo(2), "Carl");
    EXPECT_EQ(entries(setup->combo(1)), QStringList({"(None)", "Ann", "Bob"}));
    choose(setup->combo(1), "(None)");
    EXPECT_EQ(entries(setup->combo(2)), QStringList({"(None)", "Ann", "Bob", "Carl"}));
    EXPECT_EQ(engine.count(1121), 1);

    // The editor opens with the recipient of the combo that had the focus last.
    replies["1111,Carl"] = "1110,Carl,5550001,,1,10";
    // The focus has to really arrive in an active window so the dialog records combo 2 as last
    // focused.
    setup->activateWindow();
    setup->combo(2)->setFocus();
    ASSERT_TRUE(waitFor([&] { return setup->combo(2)->hasFocus(); }));
    inEditor(*setup, "Carl", [](CRecipientDlg& editor) {
        EXPECT_EQ(editor.recipientBox()->currentText(), "Carl");
    });
    setup->accept();
    // (None) in combo 1 goes out as an empty first field.
    EXPECT_TRUE(received("1122,,Carl"));
}

TEST_F(PagingDialogs, EveryControlIsReachedByTabInOrder)
{
    auto setup = openSetup();
    // The tests below click buttons 1 and 2 to accept and to cancel; both come last in Tab order.
    EXPECT_EQ(tabOrder(setup.get()), QList<int>({1258, 1260, 1261, 1, 2}));
    inEditor(*setup, "Ann", [](CRecipientDlg& editor) {
        EXPECT_EQ(tabOrder(&editor),
                  QList<int>({1140, 1011, 1003, 1145, 1267, 1148, 1270, 1201, 1093, 1, 2}));
        // The spins step by keyboard too.
        editor.delaySpin(0)->setFocus();
        // Ann's pin delay answer gave 2 seconds, so one step up shows 3.
        QTest::keyClick(editor.delaySpin(0), Qt::Key_Up);
        EXPECT_EQ(editor.delayReadout(0)->text(), "3 Seconds");
    });
}

TEST_F(PagingDialogs, WithoutLogInTheChoicesAreOnlyShown)
{
    session().loggedIn = 0;
    replies["1121"] = "1120,Ann,Ann,Ann,Bob";
    auto setup = openSetup();
    EXPECT_EQ(setup->combo(1)->currentText(), "Ann");
    // The same recipient in both fields is shown in combo 1 only.
    EXPECT_EQ(setup->combo(2)->currentText(), "(None)") << "the same recipient twice";
    EXPECT_FALSE(setup->combo(1)->isEnabled());
    EXPECT_FALSE(setup->combo(2)->isEnabled());
    EXPECT_FALSE(controlById<QPushButton>(setup.get(), 1)->isEnabled());

    inEditor(*setup, "Ann", [](CRecipientDlg& editor) {
        EXPECT_EQ(editor.pagerEdit()->text(), "5551234");
        EXPECT_FALSE(editor.addButton()->isEnabled());
        EXPECT_FALSE(editor.deleteButton()->isEnabled());
        EXPECT_FALSE(editor.pagerEdit()->isEnabled());
        EXPECT_FALSE(editor.delaySpin(0)->isEnabled());
    });
    setup->accept();
    // Accepting without a log-in sends no set message.
    EXPECT_EQ(engine.count(1122), 0);
}

TEST_F(PagingDialogs, ARecipientAddedWhileNoneIsChosenBecomesRecipientOne)
{
    replies["1121"] = "1120,,,Ann,Bob";
    auto setup = openSetup();
    inEditor(*setup, "Ann", [&](CRecipientDlg& editor) {
        EXPECT_EQ(editor.delayReadout(0)->text(), "2 Seconds");
        EXPECT_EQ(editor.delayReadout(1)->text(), "15 Seconds");
        // add clears the fields, resets the delays to 1 and 10 seconds and puts the focus in the
        // name edit.
        editor.add();
        EXPECT_EQ(editor.nameEdit()->text(), "");
        EXPECT_EQ(editor.delayReadout(0)->text(), "1 Second");
        EXPECT_EQ(editor.delayReadout(1)->text(), "10 Seconds");
        EXPECT_EQ(editor.focusWidget(), editor.nameEdit());
        type(editor.nameEdit(), "Night, shift|");
        EXPECT_EQ(editor.nameEdit()->text(), "Night shift") << "\",\" and \"|\" are refused";
        // The pager edit keeps only the digits, so six remain and apply must refuse them.
        type(editor.pagerEdit(), "555-123");
        EXPECT_EQ(editor.pagerEdit()->text(), "555123");
        // The sub-step action raises the shown message delay, from 10 to 11 seconds.
        editor.delaySpin(1)->triggerAction(QScrollBar::SliderSingleStepSub);
        EXPECT_EQ(editor.delayReadout(1)->text(), "11 Seconds");

        EXPECT_FALSE(editor.apply());
        EXPECT_EQ(shownTexts(), QStringList{"Invalid pager number.  Please specify a pager "
                                            "number that is seven digits long."});
        // The refusal puts the focus on the pager edit, so the next key typed extends the number
        // to seven digits.
        EXPECT_EQ(editor.focusWidget(), editor.pagerEdit());
        QTest::keyClicks(editor.pagerEdit(), "4");
        editor.accept();
        EXPECT_EQ(entries(editor.recipientBox()), QStringList({"Ann", "Bob", "Night shift"}));
        // accept applies before closing: the empty pin goes as an empty field and the delays go in
        // seconds.
        EXPECT_TRUE(received("1112,Night shift,5551234,,1,11"));
    });
    // Nothing was chosen before, so the added recipient becomes choice 1 and is no longer offered
    // in combo 2.
    EXPECT_EQ(setup->combo(1)->currentText(), "Night shift");
    EXPECT_EQ(entries(setup->combo(2)), QStringList({"(None)", "Ann", "Bob"}));
    setup->accept();
    EXPECT_TRUE(received("1122,Night shift,"));
}

TEST_F(PagingDialogs, ARecipientAddedWhileOneIsChosenCanBeChosenAtOnce)
{
    replies["1121"] = "1120,Ann,,Ann,Bob";
    auto setup = openSetup();
    inEditor(*setup, "Ann", [&](CRecipientDlg& editor) {
        editor.add();
        type(editor.nameEdit(), "Carl");
        type(editor.pagerEdit(), "5551234");
        ASSERT_TRUE(editor.apply());
        // The reply is changed before the editor closes, so the list fetched afterwards names
        // Carl; Carl is then offered but choice 1 keeps Ann.
        replies["1121"] = "1120,Ann,,Ann,Bob,Carl";
    });
    EXPECT_TRUE(waitFor([&] { return entries(setup->combo(2)).contains("Carl"); }));
    EXPECT_EQ(setup->combo(1)->currentText(), "Ann");
    EXPECT_EQ(setup->combo(2)->currentText(), "(None)");
}

TEST_F(PagingDialogs, ARecipientAddedAndDeletedAgainIsNotChosen)
{
    replies["1121"] = "1120,,,Ann,Bob";
    auto setup = openSetup();
    inEditor(*setup, "Ann", [&](CRecipientDlg& editor) {
        editor.add();
        type(editor.nameEdit(), "Zed");
        type(editor.pagerEdit(), "5551234");
        ASSERT_TRUE(editor.apply());
        EXPECT_EQ(editor.recipientBox()->currentText(), "Zed");
        // remove sends the delete at once; the editor then returns to Ann, the first listed.
        editor.remove();
        EXPECT_TRUE(received("1114,Zed"));
        ASSERT_TRUE(waitFor([&] { return editor.nameEdit()->text() == "Ann"; }));
    });
    // A recipient added and deleted within one editor session is not chosen afterwards.
    EXPECT_EQ(setup->combo(1)->currentText(), "(None)");
    EXPECT_EQ(entries(setup->combo(1)), QStringList({"(None)", "Ann", "Bob"}));
}

TEST_F(PagingDialogs, ANewNameMustDifferOtherThanInCase)
{
    auto setup = openSetup();
    inEditor(*setup, "Ann", [&](CRecipientDlg& editor) {
        editor.add();
        type(editor.pagerEdit(), "5550000");
        const QString exists =
            "This recipient already exists.  Please specify a new recipient name.";
        // "(None)" is taken by the choice of no recipient.
        for (const QString& name : {QString("BOB"), QString("(none)")}) {
            type(editor.nameEdit(), name);
            // Both names are refused with the same text: BOB differs from Bob only in case and
            // "(none)" from the no-recipient entry.
            EXPECT_FALSE(editor.apply()) << name.toStdString();
        }
        EXPECT_EQ(shownTexts(), QStringList({exists, exists}));
        EXPECT_EQ(editor.focusWidget(), editor.nameEdit());
        type(editor.nameEdit(), "Bo");
        EXPECT_TRUE(editor.apply());
        EXPECT_TRUE(received("1112,Bo,5550000,,1,10"));
        // After a name is applied it can no longer be edited.
        EXPECT_FALSE(editor.nameEdit()->isEnabled()) << "a saved name is not edited";
    });
    // The default reply had Ann chosen, so the added Bo is not chosen.
    EXPECT_EQ(setup->combo(1)->currentText(), "Ann") << "a recipient was chosen already";
}

TEST_F(PagingDialogs, PendingChangesAreAppliedOrDiscardedBeforeAnotherRecipient)
{
    auto setup = openSetup();
    inEditor(*setup, "Ann", [&](CRecipientDlg& editor) {
        // Details of another recipient than the one selected are ignored; a list that
        // arrives meanwhile reaches both dialogs and keeps the recipient shown.
        engine.send("1110,Bob,5559876,,1,10");
        engine.send("1120,Ann,,Ann,Bob,Zed");
        ASSERT_TRUE(waitFor([&] { return setup->combo(1)->count() == 4; }));
        EXPECT_EQ(entries(editor.recipientBox()), QStringList({"Ann", "Bob", "Zed"}));
        EXPECT_EQ(editor.recipientBox()->currentText(), "Ann");
        EXPECT_EQ(editor.nameEdit()->text(), "Ann");
        EXPECT_EQ(editor.pagerEdit()->text(), "5551234");

        // Appending 9 makes a pending change, which enables Apply.
        QTest::keyClicks(editor.pagerEdit(), "9");
        EXPECT_TRUE(editor.applyButton()->isEnabled());
        choose(editor.recipientBox(), "Ann"); // the one shown: nothing to settle
        EXPECT_TRUE(GwMessageBox::Script::shown().isEmpty());
        EXPECT_EQ(editor.pagerEdit()->text(), "55512349");
        // Scripted answers in order: No at the first question drops Ann's change before Bob's
        // details are asked for; Yes at the second applies Bob's new pin before Ann is asked for
        // again.
        GwMessageBox::Script::answerWith({GwMessageBox::IdNo, GwMessageBox::IdYes});
        choose(editor.recipientBox(), "Bob");
        ASSERT_TRUE(waitFor([&] { return editor.nameEdit()->text() == "Bob"; }));
        EXPECT_EQ(editor.pagerEdit()->text(), "5559876");
        EXPECT_FALSE(editor.applyButton()->isEnabled());

        QTest::keyClicks(editor.pinEdit(), "77");
        choose(editor.recipientBox(), "Ann");
        EXPECT_TRUE(received("1113,Bob,5559876,77,1,10"));
        ASSERT_TRUE(waitFor([&] { return editor.nameEdit()->text() == "Ann"; }));
    });
    ASSERT_EQ(GwMessageBox::Script::shown().size(), 2);
    for (const GwMessageBox::Shown& box : GwMessageBox::Script::shown()) {
        EXPECT_EQ(box.text, kPendingChanges);
        EXPECT_TRUE(box.flags & GwMessageBox::Verbatim) << "shown without the language lookup";
        EXPECT_EQ(box.flags & GwMessageBox::kButtonMask, GwMessageBox::YesNo);
    }
    // Every message starting with 111, in order: the change to Bob is sent between the two
    // requests it separates.
    EXPECT_EQ(sent("111"),
              QList<QByteArray>({"1111,Ann", "1111,Bob", "1113,Bob,5559876,77,1,10", "1111,Ann"}));
}

TEST_F(PagingDialogs, DeleteSendsAtOnceAndBothDialogsFollowTheNewList)
{
    replies["1121"] = "1120,Ann,Bob,Ann,Bob";
    auto setup = openSetup();
    inEditor(*setup, "Ann", [&](CRecipientDlg& editor) {
        // The next list has recipient 1 empty; it is fetched after the delete, so both dialogs
        // follow it.
        replies["1121"] = "1120,,Bob,Bob";
        editor.remove();
        // The fields clear at once and then show Bob, the only recipient left, once his details
        // arrive.
        EXPECT_EQ(editor.nameEdit()->text(), "");
        ASSERT_TRUE(waitFor([&] { return editor.nameEdit()->text() == "Bob"; }));
        EXPECT_EQ(entries(editor.recipientBox()), QStringList{"Bob"});
        EXPECT_EQ(entries(setup->combo(1)), QStringList({"(None)"}));
        EXPECT_EQ(setup->combo(2)->currentText(), "Bob");
        EXPECT_TRUE(GwMessageBox::Script::shown().isEmpty()) << "no question";
    });
    // Every message starting with 11, in order, showing the delete sent before the new list
    // request.
    EXPECT_EQ(sent("11"),
              QList<QByteArray>({"1121", "1121", "1111,Ann", "1114,Ann", "1121", "1111,Bob"}));
    // Recipient 1 stays (None) after the editor closes because the saved choice Ann is no longer
    // listed.
    EXPECT_EQ(setup->combo(1)->currentText(), "(None)") << "a deleted choice is not restored";
    setup->accept();
    EXPECT_TRUE(received("1122,,Bob"));
}

TEST_F(PagingDialogs, Pictures)
{
    // Pictures are taken only when the variable names a directory; otherwise the test is skipped,
    // not failed.
    if (qEnvironmentVariableIsEmpty("GW_DOC_IMAGES"))
        GTEST_SKIP() << "GW_DOC_IMAGES names no directory";
    replies["1121"] = "1120,Operations Desk,Facilities On Call,Facilities On Call,IT Manager,"
                      "Operations Desk";
    replies["1111,Operations Desk"] = "1110,Operations Desk,18005550142,4711,3,20";
    auto setup = openSetup();
    saveDocImage(setup.get(), "setup-paging.png");
    inEditor(*setup, "Operations Desk",
             [](CRecipientDlg& editor) { saveDocImage(&editor, "edit-recipient.png"); });
}

} // namespace
