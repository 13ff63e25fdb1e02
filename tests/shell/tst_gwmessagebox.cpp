/*
 * Checks the shell's message box: which buttons a flag set gives, how shown text is bounded, and
 * how boxes behave when shown. Modal boxes (SystemModal) block in show() until a button is
 * pressed, their timeout runs out or their parent goes away, and return the button id or Closed.
 * Other boxes return Modeless at once and close themselves later. Script replaces real boxes with
 * queued answers and records what would have been shown. The timeout, the script and the language
 * table are shared by the whole process, so tests that change them set them back before they end.
 */
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using namespace GwMessageBox;

TEST(MessageBox, ButtonsByFlags)
{
    EXPECT_EQ(buttonsFor(Ok), QList<int>({IdOk}));
    EXPECT_EQ(buttonsFor(YesNo | IconQuestion | SystemModal), QList<int>({IdYes, IdNo}));
    EXPECT_EQ(buttonsFor(AbortRetryIgnore), QList<int>({IdAbort, IdRetry, IdIgnore}));
    // A flag value that names no known button set falls back to a single OK button.
    EXPECT_EQ(buttonsFor(0xE), QList<int>({IdOk}));
    EXPECT_EQ(buttonText(IdNo), "No");
}

TEST(MessageBox, ModalBoxClosesItselfAfterItsTimeout)
{
    // The timeout is process-wide, so it is cut short here and restored at the end for later
    // tests.
    setTimeoutMs(200);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(show("Nobody answers", nullptr, "Gridwarden", Ok | SystemModal), Closed);
    // The lower bound allows for timer slack; the upper one shows the box closed on the short
    // timeout rather than the default.
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_LT(clock.elapsed(), 5000);
    setTimeoutMs(kDefaultTimeoutMs);
}

TEST(MessageBox, ModalBoxReturnsTheButtonPressed)
{
    // The single shot runs inside the event loop of the blocking show() below, finds the visible
    // box's No button and clicks it, which is what ends that call.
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
    // Top-level widgets are counted first, so the boxes this test opens can be told apart from
    // widgets left by earlier tests.
    const int before = int(QApplication::topLevelWidgets().size());
    EXPECT_EQ(show("first", nullptr, "Broadcast", Ok | IconExclamation), Modeless);
    EXPECT_EQ(show("second", nullptr, "Broadcast", Ok | IconExclamation), Modeless);
    int visible = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        visible += w->isVisible();
    EXPECT_GE(visible, 2);
    QElapsedTimer clock;
    clock.start();
    // Events are pumped for up to two seconds, until the 300 ms timeouts have closed both boxes
    // and they are gone from the top-level list.
    while (clock.elapsed() < 2000 && int(QApplication::topLevelWidgets().size()) > before)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), before) << "both closed and deleted";
    setTimeoutMs(kDefaultTimeoutMs);
}

// However long a peer's text, a box shows a bounded part of it in bounded lines.
TEST(MessageBox, ModelessBoxOverAModalDialogCanBeClosed)
{
    // A broadcast arriving while a tool dialog runs modally.
    QDialog tool;
    tool.setWindowModality(Qt::ApplicationModal);
    tool.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &tool);
    // QPointer becomes null if the box is deleted, so the checks never touch a freed widget.
    QPointer<QDialog> box(showModeless("Utility Power Failure", nullptr, "Broadcast", Ok));
    ASSERT_TRUE(box);
    // While an application-modal dialog runs, showModeless makes the box the active modal widget
    // so it can take input; closing it hands modality back to the tool dialog.
    EXPECT_EQ(QApplication::activeModalWidget(), box.data()) << "the box takes the input";
    box->close();
    EXPECT_EQ(QApplication::activeModalWidget(), &tool);
    // Without a modal dialog the box stays modeless.
    tool.close();
    box = showModeless("Utility Power Restored", nullptr, "Broadcast", Ok);
    ASSERT_TRUE(box);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    box->close();
}

// boundedText breaks a word longer than 100 characters into 100-character lines but does not
// re-wrap text at its blanks. It cuts long text to its first 2000 characters followed by an
// ellipsis.
TEST(MessageBox, ShownTextIsCutAndBroken)
{
    const QString word(250, 'w');
    const struct {
        const char* name;
        QString text;
        QString shown;
    } cases[] = {
        {"short text stays", "Power restored", "Power restored"},
        {"lines with blanks stay", QString(80, 'a') + " " + QString(80, 'b'),
         QString(80, 'a') + " " + QString(80, 'b')},
        {"long word is broken", word,
         QString(100, 'w') + "\n" + QString(100, 'w') + "\n" + QString(50, 'w')},
        {"long text is cut", QString(3000, 'x').replace(QRegularExpression("x{9}"), "xxxxxxxx "),
         QString(3000, 'x').replace(QRegularExpression("x{9}"), "xxxxxxxx ").left(2000) +
             QChar(0x2026)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(boundedText(c.text), c.shown) << c.name;
    // A single word of 1048576 characters is both broken and cut. The bound allows the shown
    // characters, one line break per full line and the ellipsis; with the 2000 and 100 the cases
    // above imply, that is 2000 + 20 + 1 = 2021.
    const QString huge = boundedText(QString(1 << 20, 'A'));
    EXPECT_LE(huge.size(), kMaxShownCharacters + kMaxShownCharacters / kLineWidth + 1);
    // A line may hold one character more than the width, for the ellipsis on the last one.
    for (const QString& line : huge.split('\n'))
        EXPECT_LE(line.size(), kLineWidth + 1);
}

TEST(MessageBox, ScriptAnswersAndRecords)
{
    // The first modal box takes the one queued Yes, and the second finds the queue empty and comes
    // back Closed. The plain Ok box is modeless and returns at once, yet all three are recorded.
    Script::answerWith({IdYes});
    EXPECT_EQ(show("Log out?", nullptr, {}, YesNo | SystemModal), IdYes);
    EXPECT_EQ(show("Again?", nullptr, "Gridwarden", YesNo | SystemModal), Closed);
    EXPECT_EQ(show("Note", nullptr, "Gridwarden", Ok), Modeless);
    ASSERT_EQ(Script::shown().size(), 3);
    EXPECT_EQ(Script::shown()[0].caption, "Gridwarden") << "application name for no caption";
    EXPECT_EQ(Script::shown()[2].text, "Note");
    // The script is shared by the process, so it is stopped and cleared before later tests show
    // real boxes.
    Script::stop();
    Script::clearShown();
}

TEST(MessageBox, VerbatimTextSkipsTheLanguageLookup)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("DE.lng"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Apply?]\nAnwenden?\n");
    file.close();
    // languageTable() is shared by the whole process. With DE loaded, show() looks its text up,
    // and loading EN afterwards puts the table back for later tests.
    languageTable().setDirectory(dir.path() + "/");
    ASSERT_TRUE(languageTable().load("DE"));
    Script::answerWith({IdYes, IdNo});
    EXPECT_EQ(show("Apply?", nullptr, {}, YesNo | SystemModal), IdYes);
    // With Verbatim the text is shown as given, so the second record keeps the English question.
    EXPECT_EQ(show("Apply?", nullptr, {}, YesNo | SystemModal | Verbatim), IdNo);
    languageTable().load("EN");
    ASSERT_EQ(Script::shown().size(), 2);
    EXPECT_EQ(Script::shown()[0].text, "Anwenden?");
    EXPECT_EQ(Script::shown()[1].text, "Apply?");
    Script::stop();
    Script::clearShown();
}

} // namespace

namespace {

TEST(MessageBox, ParentClosingUnderAnOpenBoxIsSafe)
{
    // The parent is deleted from a timer while the modal box is still open on it, and show() must
    // still return Closed.
    auto* parent = new QWidget;
    QTimer::singleShot(50, [parent] { delete parent; });
    EXPECT_EQ(GwMessageBox::show("Going away", parent, "Gridwarden",
                                 GwMessageBox::Ok | GwMessageBox::SystemModal),
              GwMessageBox::Closed);
}

} // namespace
