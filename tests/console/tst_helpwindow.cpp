/*
 * Tests the help viewer CHelpWindow against a three-page help written into a temporary directory,
 * then checks the help tree the build installs under GW_ROOT_DIR. HelpWindowTest writes the pages
 * in SetUp. Each test builds or fetches a window, drives it through openTopic, back, forward and
 * showContents, and reads the shown file name back through currentSource. The showHelp tests
 * expect one shared window that is reused and stays usable while a main window runs through
 * runWindow. The ShippedHelp tests crawl links breadth-first from the contents page and load a
 * picture into the viewer before a screenshot is saved.
 */
#include "console/helpwindow.h"
#include "shell/gwmessagebox.h"
#include "shell/windowrun.h"
#include "tests/console/docimages.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

namespace {

// Creates or truncates the file. The data reaches disk when the QFile closes as it goes out of
// scope.
void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// A help of three pages: contents, the client topic and one more.
class HelpWindowTest : public ::testing::Test {
protected:
    // The pages form a chain: contents links to GridwardenClient.htm, which links to
    // more.htm#second. Following links from the contents therefore visits every page, and the
    // fragment names an anchor that more.htm really has.
    void SetUp() override
    {
        writeFile(dir.filePath("Gridwarden.html"),
                  "<html><head><title>Contents</title></head><body>"
                  "<a href=\"GridwardenClient.htm\">Overview</a></body></html>");
        writeFile(dir.filePath("GridwardenClient.htm"),
                  "<html><head><title>Overview</title></head><body>"
                  "<a href=\"more.htm#second\">More</a></body></html>");
        writeFile(dir.filePath("more.htm"), "<html><head><title>More</title></head><body>"
                                            "<p>first</p><a name=\"second\"></a><p>second</p>"
                                            "</body></html>");
    }
    // The contents page; topic names are resolved against its directory.
    QString helpFile() const { return dir.filePath("Gridwarden.html"); }
    // Reduces the current source to its bare file name, dropping directory and fragment, so
    // assertions do not depend on the temporary path.
    static QString shown(const CHelpWindow& window)
    {
        return QFileInfo(window.currentSource().toLocalFile()).fileName();
    }

    // Removed with its pages when the fixture is destroyed, so each test starts from fresh pages.
    QTemporaryDir dir;
};

TEST_F(HelpWindowTest, TopicsSitBesideTheHelpFile)
{
    // The fragment survives: "more.htm#second" becomes the file URL of more.htm beside the help
    // file, with "#second" appended to its string form.
    EXPECT_EQ(CHelpWindow::topicUrl(helpFile(), "more.htm#second"),
              QUrl::fromLocalFile(dir.filePath("more.htm")).adjusted(QUrl::None).toString() +
                  "#second");
    // Only the path string is used here; no file is made under /opt/gw/help.
    EXPECT_EQ(CHelpWindow::topicUrl("/opt/gw/help/Gridwarden.html", "GridwardenClient.htm"),
              QUrl::fromLocalFile("/opt/gw/help/GridwardenClient.htm"));
}

TEST_F(HelpWindowTest, OpensAtTheTopicWithBackForwardAndContents)
{
    CHelpWindow window(helpFile());
    window.openTopic(CHelpWindow::kClientTopic);
    EXPECT_EQ(shown(window), "GridwardenClient.htm");
    EXPECT_EQ(window.windowTitle(), "Gridwarden Help - Overview");
    // The opened topic is the first history entry, so there is nothing to go back to.
    EXPECT_FALSE(window.browser()->isBackwardAvailable());

    // Following a link, as a click does.
    window.browser()->setSource(window.browser()->source().resolved(QUrl("more.htm#second")));
    EXPECT_EQ(shown(window), "more.htm");
    EXPECT_EQ(window.currentSource().fragment(), "second");
    window.back();
    EXPECT_EQ(shown(window), "GridwardenClient.htm");
    window.forward();
    EXPECT_EQ(shown(window), "more.htm");
    // The contents page is pushed as a new history entry, so the back at the end returns to
    // more.htm instead of finding an emptied history.
    window.showContents();
    EXPECT_EQ(shown(window), "Gridwarden.html");
    // The contents page text carries the link label of the client topic.
    EXPECT_TRUE(window.browser()->toPlainText().contains("Overview"));
    window.back();
    EXPECT_EQ(shown(window), "more.htm");
}

TEST_F(HelpWindowTest, MissingHelpSaysWhichFile)
{
    // The nowhere directory is never created, so the topic cannot load.
    CHelpWindow window(dir.filePath("nowhere/Gridwarden.html"));
    window.openTopic(CHelpWindow::kClientTopic);
    EXPECT_TRUE(window.browser()->toPlainText().contains("The help file could not be found."));
    // The error page names the full path it tried for the topic, which is beside the missing
    // contents file.
    EXPECT_TRUE(
        window.browser()->toPlainText().contains(dir.filePath("nowhere/GridwardenClient.htm")));
}

TEST_F(HelpWindowTest, OneWindowForTheConsole)
{
    // The first call creates the window and shows it.
    CHelpWindow* first = CHelpWindow::showHelp(CHelpWindow::kClientTopic, helpFile());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // A second call with another topic hands back the same window and moves it to that topic.
    CHelpWindow* again = CHelpWindow::showHelp("more.htm", helpFile());
    EXPECT_EQ(again, first);
    EXPECT_EQ(shown(*again), "more.htm");
    again->close();
    // Closing leads to deletion of the shared window. Delivering the pending deferred deletes here
    // destroys it, so a later showHelp starts afresh.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// While the main window runs (as the console runs it) the help and a broadcast box take
// the mouse: a click on the help's Close button closes it, and the box is no modal one.
TEST_F(HelpWindowTest, UsableWhileTheMainWindowRuns)
{
    QDialog mainWindow;
    bool helpClosed = false;
    // These start values make the final checks fail if the timer body never runs.
    Qt::WindowModality boxModality = Qt::ApplicationModal;
    QWidget* modal = &mainWindow;
    // The single shot fires only after runWindow has entered the main window's event loop.
    // Everything inside therefore sees the main window as the console runs it.
    QTimer::singleShot(0, &mainWindow, [&] {
        // Null here means runWindow does not show the main window as a modal widget.
        modal = QApplication::activeModalWidget();
        CHelpWindow* help = CHelpWindow::showHelp(CHelpWindow::kClientTopic, helpFile());
        // Set only when the help window object is destroyed, which needs both the click and the
        // deferred delete below.
        QObject::connect(help, &QObject::destroyed, [&] { helpClosed = true; });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
        QToolButton* close = nullptr;
        // The Close button is found by its text among the window's tool buttons.
        for (QToolButton* button : help->findChildren<QToolButton*>())
            if (button->text() == "Close")
                close = button;
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDialog* box = GwMessageBox::showModeless("Test Alarm", &mainWindow);
        ASSERT_NE(box, nullptr);
        boxModality = box->windowModality();
        box->close();
        // Result 7 ends runWindow. Its check below proves the timer body ran to its end.
        mainWindow.done(7);
    });
    EXPECT_EQ(runWindow(mainWindow), 7);
    EXPECT_EQ(modal, nullptr) << "nothing blocks the other windows";
    EXPECT_TRUE(helpClosed) << "the help took the click";
    EXPECT_EQ(boxModality, Qt::NonModal);
}

// The help the build lays into the installation tree.
class ShippedHelp : public ::testing::Test {
protected:
    // GW_ROOT_DIR is a string macro; literal concatenation appends "/help".
    QDir help{QStringLiteral(GW_ROOT_DIR "/help")};

    static QString read(const QString& path)
    {
        QFile file(path);
        // An unreadable page yields an empty string, which the crawl treats as a failure.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QStringList pages() const
    {
        // Only the top-level .htm and .html files, sorted by name. Pictures in subdirectories are
        // not listed.
        return help.entryList({"*.htm", "*.html"}, QDir::Files, QDir::Name);
    }
};

TEST_F(ShippedHelp, ContentsAndTheClientTopicExist)
{
    EXPECT_TRUE(help.exists("Gridwarden.html"));
    EXPECT_TRUE(help.exists(CHelpWindow::kClientTopic));
    // At least ten pages must ship.
    EXPECT_GE(pages().size(), 10);
}

TEST_F(ShippedHelp, EveryLinkAndPictureLeadsSomewhereAndEveryPageIsReachable)
{
    // Group 2 is the quoted target of an href or src attribute. Only double-quoted values match.
    const QRegularExpression reference(QStringLiteral("(href|src)=\"([^\"]+)\""));
    // Breadth-first crawl from the contents page. A page enters reached when it is queued, so each
    // page is read once.
    QSet<QString> reached{QStringLiteral("Gridwarden.html")};
    QStringList queue{QStringLiteral("Gridwarden.html")};
    while (!queue.isEmpty()) {
        const QString page = queue.takeFirst();
        const QString text = read(help.filePath(page));
        ASSERT_FALSE(text.isEmpty()) << page.toStdString();
        for (const QRegularExpressionMatch& m : reference.globalMatch(text)) {
            const QString target = m.captured(2);
            // External links are skipped; the prefix also covers https.
            if (target.startsWith(QLatin1String("http")))
                continue;
            // For "more.htm#second" the file is "more.htm" and the anchor "second". A target
            // without '#' has an empty anchor. A bare "#top" has an empty file, so it points into
            // the current page.
            const QString file = target.section(QLatin1Char('#'), 0, 0);
            const QString anchor = target.section(QLatin1Char('#'), 1);
            const QString path = file.isEmpty() ? page : file;
            // Every linked page and picture must exist, resolved against the help directory
            // itself.
            ASSERT_TRUE(help.exists(path)) << page.toStdString() << " -> " << target.toStdString();
            if (!anchor.isEmpty()) {
                // The anchor must appear as a name attribute in the target page's text.
                EXPECT_TRUE(read(help.filePath(path)).contains("name=\"" + anchor + "\""))
                    << page.toStdString() << " -> " << target.toStdString();
            }
            // Only pages are queued. Pictures are only checked for existence.
            if ((path.endsWith(".htm") || path.endsWith(".html")) && !reached.contains(path)) {
                reached.insert(path);
                queue.append(path);
            }
        }
    }
    // Any shipped page the crawl did not reach is reported as unlinked.
    for (const QString& page : pages())
        EXPECT_TRUE(reached.contains(page)) << page.toStdString() << " is not linked";
}

TEST_F(ShippedHelp, PicturesLoadInTheViewer)
{
    CHelpWindow window(help.filePath("Gridwarden.html"));
    window.openTopic("statusbar.htm");
    // The picture is looked up through the viewer's document, as the page loaded it.
    const QVariant picture = window.browser()->document()->resource(QTextDocument::ImageResource,
                                                                    QUrl("images/279.svg"));
    QImage image;
    // The resource may come back as raw bytes or as a decoded image; both forms are handled.
    if (picture.typeId() == QMetaType::QByteArray)
        image = QImage::fromData(picture.toByteArray());
    else
        image = picture.value<QImage>();
    EXPECT_FALSE(image.isNull()) << "the status bar pictures decode";
    // A fixed size keeps the documentation screenshot the same from run to run.
    window.resize(760, 560);
    window.show();
    saveDocImage(&window, QStringLiteral("help-statusbar.png"));
}

} // namespace
