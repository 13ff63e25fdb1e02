#include "shell/gwmessagebox.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace GwMessageBox;

TEST(MessageBox, ButtonsByFlags)
{
    EXPECT_EQ(buttonsFor(Ok), QList<int>({IdOk}));
    EXPECT_EQ(buttonsFor(YesNo | IconQuestion | SystemModal), QList<int>({IdYes, IdNo}));
    EXPECT_EQ(buttonsFor(AbortRetryIgnore), QList<int>({IdAbort, IdRetry, IdIgnore}));
    EXPECT_EQ(buttonsFor(0xE), QList<int>({IdOk}));
    EXPECT_EQ(buttonText(IdNo), "No");
}

TEST(MessageBox, ModalBoxClosesItselfAfterItsTimeout)
{
    setTimeoutMs(200);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(show("Nobody answers", nullptr, "Gridwarden", Ok | SystemModal), Closed);
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_LT(clock.elapsed(), 5000);
    setTimeoutMs(kDefaultTimeoutMs);
}

TEST(MessageBox, ModalBoxReturnsTheButtonPressed)
{
    QTimer::singleShot(50, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            for (QPushButton* b : w->findChildren<QPushButton*>()) {
                if (w->isVisible() && b->text() == "No")
                    b->click();
            }
        }
    });
    EXPECT_EQ(show("Really?", nullptr, "Gridwarden", YesNo | SystemModal), IdNo);
}

TEST(MessageBox, ModelessBoxesReturnAtOnceAndLiveTogether)
{
    setTimeoutMs(300);
    const int before = int(QApplication::topLevelWidgets().size());
    EXPECT_EQ(show("first", nullptr, "Broadcast", Ok | IconExclamation), Modeless);
    EXPECT_EQ(show("second", nullptr, "Broadcast", Ok | IconExclamation), Modeless);
    int visible = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        visible += w->isVisible();
    EXPECT_GE(visible, 2);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 2000 && int(QApplication::topLevelWidgets().size()) > before)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), before) << "both closed and deleted";
    setTimeoutMs(kDefaultTimeoutMs);
}

TEST(MessageBox, ScriptAnswersAndRecords)
{
    Script::answerWith({IdYes});
    EXPECT_EQ(show("Log out?", nullptr, {}, YesNo | SystemModal), IdYes);
    EXPECT_EQ(show("Again?", nullptr, "Gridwarden", YesNo | SystemModal), Closed);
    EXPECT_EQ(show("Note", nullptr, "Gridwarden", Ok), Modeless);
    ASSERT_EQ(Script::shown().size(), 3);
    EXPECT_EQ(Script::shown()[0].caption, "Gridwarden") << "application name for no caption";
    EXPECT_EQ(Script::shown()[2].text, "Note");
    Script::stop();
    Script::clearShown();
}

} // namespace

namespace {

TEST(MessageBox, ParentClosingUnderAnOpenBoxIsSafe)
{
    auto* parent = new QWidget;
    QTimer::singleShot(50, [parent] { delete parent; });
    EXPECT_EQ(GwMessageBox::show("Going away", parent, "Gridwarden",
                                 GwMessageBox::Ok | GwMessageBox::SystemModal),
              GwMessageBox::Closed);
}

} // namespace
