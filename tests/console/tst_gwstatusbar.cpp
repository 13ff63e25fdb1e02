/*
 * Tests CGwStatusBar, a row of status icons with a shutdown text label beside it. refresh takes
 * StatusBarFacts and chooses which images to show. It then sizes the bar at 52 by 40 pixels per
 * icon and moves the attached label to start 8 pixels after the bar, keeping the label's right
 * edge and height. fittedShutdownText shortens the system name so that the countdown stays whole.
 * Tooltips and clicks are looked up by icon position through iconRect, and clicks turn into
 * log-in, log-out and alarms signals.
 */
#include "console/gwstatusbar.h"
#include "tests/console/docimages.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// Facts for a connected, registered, logged-in UPS with 80% battery, new alarms and a running
// countdown; refresh turns them into five icons.
StatusBarFacts typicalFacts()
{
    StatusBarFacts facts;
    facts.communicationLost = false;
    facts.registered = true;
    facts.loggedIn = true;
    facts.batteryState = 80;
    facts.newAlarms = true;
    facts.shutdownText = QStringLiteral("00:04:30");
    facts.systemName = QStringLiteral("ups1");
    return facts;
}

// The bar and its shutdown text inside a window, placed as the main window places them.
class StatusBarTest : public ::testing::Test {
protected:
    StatusBarTest()
    {
        // The label sits at x 100 with width 590, so its right edge is 100 + 590 - 1 = 689; the
        // tests check that refresh keeps that edge and the 24-pixel height while moving only the
        // left edge.
        window.resize(700, 56);
        bar = new CGwStatusBar(&window);
        bar->move(8, 8);
        text = new QLabel(&window);
        text->setFont(CGwStatusBar::shutdownTextFont());
        text->setGeometry(100, 16, 590, 24);
        bar->setShutdownTextControl(text);
        window.show();
    }
    // Centre of the cell at a given icon position, used to aim tooltips and clicks.
    QPoint cellCentre(int position) const { return bar->iconRect(position).center(); }

    QWidget window;
    CGwStatusBar* bar = nullptr;
    QLabel* text = nullptr;
};

TEST(StatusBarImages, TwentyDistinctIconsOf32Pixels)
{
    const QList<QImage>& images = CGwStatusBar::images();
    ASSERT_EQ(images.size(), StatusIcon::kImageCount);
    for (int i = 0; i < images.size(); ++i) {
        ASSERT_FALSE(images[i].isNull()) << "image " << i;
        EXPECT_EQ(images[i].size(), QSize(32, 32)) << "image " << i;
        // Each image is compared with every earlier one, so no two indices share the same picture.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(images[i], images[j]) << "images " << j << " and " << i;
    }
}

TEST_F(StatusBarTest, SizeFollowsTheIconsAndTheTextMovesBeside)
{
    bar->refresh(typicalFacts());
    EXPECT_EQ(bar->icons(), (QList<int>{2, 5, 6, 18, 19}));
    EXPECT_EQ(bar->size(), QSize(5 * 52, 40));
    // The bar is at x 8 and is 5 × 52 = 260 wide, so the label must start at 8 + 260 + 8 = 276.
    EXPECT_EQ(text->geometry().left(), bar->geometry().left() + bar->width() + 8);
    EXPECT_EQ(text->geometry().right(), 689) << "right edge kept";
    EXPECT_EQ(text->height(), 24) << "height kept";
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), "ups1 shutdown in:  00:04:30");

    StatusBarFacts lost = typicalFacts();
    lost.communicationLost = true;
    lost.shutdownText = QStringLiteral("NA");
    // Lost communication leaves only icon 0, and the shutdown text NA hides the label.
    bar->refresh(lost);
    EXPECT_EQ(bar->icons(), QList<int>{0});
    EXPECT_EQ(bar->size(), QSize(52, 40));
    EXPECT_EQ(text->geometry().left(), 8 + 52 + 8);
    EXPECT_EQ(text->geometry().right(), 689);
    EXPECT_FALSE(text->isVisible()) << "no countdown: hidden";
}

// The longest system name the settings keep (511 characters) gives way to the time, which
// shows whole however narrow the control becomes; the whole text stays in its tooltip.
TEST_F(StatusBarTest, ALongSystemNameIsCutBeforeTheTime)
{
    StatusBarFacts facts = typicalFacts();
    facts.systemName = QString(511, QLatin1Char('W'));
    facts.shutdownText = QStringLiteral("1:42");
    bar->refresh(facts);
    const QFontMetrics metrics(text->font());
    for (const int width : {590, 300, 200, 40}) {
        SCOPED_TRACE(width);
        text->resize(width, text->height());
        const QString shown = text->text();
        EXPECT_TRUE(shown.endsWith("shutdown in:  1:42")) << shown.toStdString();
        // At the narrowest widths even the time alone may not fit, so the width check applies only
        // when "shutdown in:  1:42" fits inside the contents rectangle.
        if (metrics.horizontalAdvance("shutdown in:  1:42") <= text->contentsRect().width()) {
            EXPECT_LE(metrics.horizontalAdvance(shown), text->contentsRect().width())
                << shown.toStdString();
        }
        EXPECT_EQ(text->toolTip(), facts.systemName + " shutdown in:  1:42");
    }
    text->resize(300, text->height());
    // At 300 pixels the name is cut and marked with an ellipsis, U+2026.
    EXPECT_TRUE(text->text().startsWith("WW")) << "as much of the name as there is room for";
    EXPECT_TRUE(text->text().contains(QChar(0x2026)));
}

TEST(ShutdownTextFit, CutsTheNameAtTheLastLetterThatFits)
{
    StatusBarFacts facts;
    facts.systemName = QStringLiteral("abcdef");
    facts.shutdownText = QStringLiteral("0:09");
    const auto length = [](const QString& text) { return int(text.size()); };
    const QString whole = "abcdef shutdown in:  0:09";
    EXPECT_EQ(fittedShutdownText(facts, int(whole.size()), length), whole);
    EXPECT_EQ(fittedShutdownText(facts, int(whole.size()) - 1, length),
              QString("abcd") + QChar(0x2026) + " shutdown in:  0:09");
    EXPECT_EQ(fittedShutdownText(facts, 5, length), "shutdown in:  0:09") << "no room: no name";
    facts.shutdownText = QStringLiteral("NA");
    EXPECT_EQ(fittedShutdownText(facts, 100, length), "");
}

TEST_F(StatusBarTest, TextAttachedLaterIsPlacedAndShownAtOnce)
{
    QLabel* later = new QLabel(&window);
    later->setGeometry(100, 16, 590, 24);
    // Detached first so that refresh runs with no label; attaching afterwards must place and fill
    // the label from the last facts at once, left edge 8 + 260 + 8 = 276.
    bar->setShutdownTextControl(nullptr);
    bar->refresh(typicalFacts());
    bar->setShutdownTextControl(later);
    EXPECT_EQ(later->geometry().left(), 8 + 5 * 52 + 8);
    EXPECT_EQ(later->geometry().right(), 689);
    EXPECT_TRUE(later->isVisible());
    EXPECT_EQ(later->text(), "ups1 shutdown in:  00:04:30");
}

TEST_F(StatusBarTest, PaintsIconsOnGrey)
{
    bar->refresh(typicalFacts());
    const QImage picture = bar->grab().toImage();
    // The bar's background is this grey; each icon cell must have more than 100 pixels of another
    // colour.
    const QColor grey(0xC0, 0xC0, 0xC0);
    // Between two cells and past the last icon only the background shows.
    EXPECT_EQ(picture.pixelColor(bar->iconRect(0).right() + 4, 20), grey);
    EXPECT_EQ(picture.pixelColor(bar->width() - 6, 20), grey);
    for (int position = 0; position < 5; ++position) {
        const QRect cell = bar->iconRect(position);
        int coloured = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                coloured += picture.pixelColor(x, y) != grey;
        EXPECT_GT(coloured, 100) << "icon at place " << position;
    }
    saveDocImage(&window, QStringLiteral("statusbar.png"));
}

TEST_F(StatusBarTest, TooltipsNameTheIconUnderTheCursor)
{
    bar->refresh(typicalFacts());
    // Positions 0, 2 and 4 name the log-in state, the battery level and the countdown; a point to
    // the right of the last icon gives an empty tooltip.
    EXPECT_EQ(bar->tooltipAt(cellCentre(0)), "Logged in");
    EXPECT_EQ(bar->tooltipAt(cellCentre(2)), "80%");
    EXPECT_EQ(bar->tooltipAt(cellCentre(4)), "ups1 shutdown in:  00:04:30");
    EXPECT_EQ(bar->tooltipAt(QPoint(bar->width() - 3, 20)), "") << "past the last icon";
}

// One click case: whether logged in, the icon position, the button, and how many log-in, log-out
// and alarms signals must follow.
struct ClickCase {
    const char* name;
    bool loggedIn;
    int position;
    Qt::MouseButton button;
    int logIn, logOut, alarms;
};

class StatusBarClicks : public StatusBarTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(StatusBarClicks, AskTheWindowToAct)
{
    const ClickCase& c = GetParam();
    StatusBarFacts facts = typicalFacts();
    facts.loggedIn = c.loggedIn;
    bar->refresh(facts);
    QSignalSpy logIn(bar, &CGwStatusBar::logInRequested);
    QSignalSpy logOut(bar, &CGwStatusBar::logOutRequested);
    QSignalSpy alarms(bar, &CGwStatusBar::alarmsRequested);
    QTest::mouseClick(bar, c.button, {}, cellCentre(c.position));
    EXPECT_EQ(logIn.count(), c.logIn);
    EXPECT_EQ(logOut.count(), c.logOut);
    EXPECT_EQ(alarms.count(), c.alarms);
}

// Left and right buttons both act, the middle button does nothing, and the icon at position 1 asks
// for nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusBarClicks,
    ::testing::Values(ClickCase{"LoggedOutIconLogsIn", false, 0, Qt::LeftButton, 1, 0, 0},
                      ClickCase{"RightButtonToo", false, 0, Qt::RightButton, 1, 0, 0},
                      ClickCase{"LoggedInIconAsksToLogOut", true, 0, Qt::LeftButton, 0, 1, 0},
                      ClickCase{"AlarmIconShowsAlarms", true, 3, Qt::LeftButton, 0, 0, 1},
                      ClickCase{"PowerIconDoesNothing", true, 1, Qt::LeftButton, 0, 0, 0},
                      ClickCase{"MiddleButtonDoesNothing", true, 3, Qt::MiddleButton, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST_F(StatusBarTest, LogInIconsDoNothingWithoutLoginSecurity)
{
    StatusBarFacts facts = typicalFacts();
    bar->refresh(facts);
    // The engine drops its log-in security; the bar still shows the old picture.
    facts.loginEnabled = false;
    QSignalSpy logOut(bar, &CGwStatusBar::logOutRequested);
    bar->refresh(facts);
    // The icon list loses its first entry, so position 0 now holds another icon and a click there
    // must not request a log-out.
    EXPECT_EQ(bar->icons(), (QList<int>{5, 6, 18, 19}));
    QTest::mouseClick(bar, Qt::LeftButton, {}, cellCentre(0));
    EXPECT_EQ(logOut.count(), 0);
}

TEST(StatusBarSheet, EveryImage)
{
    // A picture of all twenty images for the notes, in index order.
    QWidget sheet;
    // Each image gets a 40-pixel slot after a 4-pixel margin and is inset 4 pixels within it:
    // width 20 × 40 + 8 = 808.
    sheet.setFixedSize(20 * 40 + 8, 48);
    QPalette grey;
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    sheet.setPalette(grey);
    sheet.setAutoFillBackground(true);
    for (int i = 0; i < StatusIcon::kImageCount; ++i) {
        auto* label = new QLabel(&sheet);
        label->setPixmap(QPixmap::fromImage(CGwStatusBar::images()[i]));
        label->setGeometry(4 + i * 40 + 4, 8, 32, 32);
    }
    sheet.show();
    // The labels made here are the sheet's only children, so their count is the image count.
    EXPECT_EQ(sheet.findChildren<QLabel*>().size(), 20);
    saveDocImage(&sheet, QStringLiteral("statusicons.png"));
}

} // namespace
