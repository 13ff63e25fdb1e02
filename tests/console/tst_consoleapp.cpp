#include "console/consoleapp.h"
#include "console/gwcontroller.h"

#include <gtest/gtest.h>

#include <QDialog>

namespace {

TEST(ConsoleApp, ClosingToolDialogsEndsEachWithResultFive)
{
    ConsoleApp app;
    QDialog first;
    QDialog second;
    first.open();
    second.open();
    app.registerToolDialog(&first);
    {
        QDialog gone;
        app.registerToolDialog(&gone);
    } // a dialog that closed and went away is simply skipped
    app.registerToolDialog(&second);
    app.closeAllToolDialogs();
    EXPECT_EQ(first.result(), 5);
    EXPECT_EQ(second.result(), 5);
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
}

// The name a switch request brings ends at its zero byte, or with the block when the
// sender left it out.
TEST(ConsoleApp, TheControllerTakesTheSystemNameWithOrWithoutItsEnd)
{
    ConsoleApp app;
    CGWController controller(app);
    const std::pair<QByteArray, QString> cases[] = {
        {QByteArray("ups7\0junk", 9), "ups7"},
        {"ups8", "ups8"},
        {QByteArray(), ""},
    };
    for (const auto& [block, name] : cases) {
        platform::WindowMessage copy;
        copy.message = platform::kWmCopyData;
        copy.hasCopyData = true;
        copy.copyDataKind = 1;
        copy.copyData = block;
        EXPECT_EQ(controller.handle(copy), 1);
        EXPECT_EQ(controller.pendingSystemName(), name) << block.toStdString();
    }
}

TEST(ConsoleApp, VersionLine)
{
    EXPECT_EQ(ConsoleApp::versionText().toStdString(), "Gridwarden Version 11.0.");
}

} // namespace

#include "console/consolemenu.h"
#include "console/maindlg.h"
#include "enginelink/upsdatamodel.h"
#include "pages/meterpage.h"
#include "pages/metertexts.h"
#include "pages/minmaxdlg.h"
#include "pages/statuspicturepage.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/installpaths.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"
#include "tests/support/brokenfiles.h"
#include "tests/support/shownboxes.h"
#include "tests/support/waitfor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Makes the menu and the tabs and shows the Summary tab of a UPS with measurements.
CMeterPage* showMeters(CMainDlg& window)
{
    window.rebuildMenu();
    window.rebuildTabNames();
    upsData().identity.upsType = 0;
    window.selectTab(0);
    return qobject_cast<CMeterPage*>(window.currentPage());
}

TEST(MainWindow, ANewLanguageRenamesMenuTabsAndCaption)
{
    QTemporaryDir dir;
    QFile lng(dir.filePath("DE.lng"));
    ASSERT_TRUE(lng.open(QIODevice::WriteOnly));
    lng.write("[&File]\n&Datei\n[Summary]\nUebersicht\n[Gridwarden]\nGridwarden DE\n");
    lng.close();
    languageTable().setDirectory(dir.path() + "/");
    session().setCurrentSystemName("ups1");
    // The choices are saved in the installation's settings file: give it one for the test.
    const QString settingsDir = QFileInfo(installPaths().consoleSettingsFile()).absolutePath();
    ASSERT_FALSE(QDir(settingsDir).exists()) << "a test build has no installation tree";
    ASSERT_TRUE(QDir().mkpath(settingsDir));
    const auto removeSettings = qScopeGuard([&] { QDir(settingsDir).removeRecursively(); });

    ConsoleApp app;
    CMainDlg window(app);
    window.rebuildMenu();
    window.rebuildTabNames();
    window.selectTab(0);
    ASSERT_NE(window.currentPage(), nullptr);

    DisplaySettings wanted = session().display;
    wanted.language = "DE";
    window.saveDisplayOptions(wanted);

    EXPECT_EQ(languageTable().code(), "DE");
    EXPECT_EQ(window.menu()->menuBar()->actions().first()->text(), "&Datei");
    EXPECT_EQ(window.findChild<QTabBar*>()->tabText(0), "Uebersicht");
    EXPECT_EQ(window.windowTitle(), "Gridwarden DE - ups1");
    EXPECT_EQ(window.currentTab(), 0);

    const QPointer<QWidget> page = window.currentPage();
    wanted.dateFormat = 3;
    window.saveDisplayOptions(wanted);
    EXPECT_EQ(session().display.dateFormat, 3);
    EXPECT_NE(window.currentPage(), page) << "the page was made again";
    EXPECT_TRUE(gwtest::waitFor([&] { return page.isNull(); }));
    EXPECT_EQ(window.currentTab(), 0);
    languageTable().load("EN");
}

// A settings file the console cannot write: the new meter type and summary layout hold
// for the session, and the operator hears that they will not last, also when the save
// comes from an engine message (a meter's first ranges).
TEST(MainWindow, FailedSavesOfTheMeterTypeAndTheSummaryLayoutAreTold)
{
    const QString settingsFile = installPaths().consoleSettingsFile();
    const QString settingsDir = QFileInfo(settingsFile).absolutePath();
    ASSERT_FALSE(QDir(settingsDir).exists()) << "a test build has no installation tree";
    ASSERT_TRUE(QDir().mkpath(settingsDir));
    const auto removeSettings = qScopeGuard([&] { QDir(settingsDir).removeRecursively(); });
    ASSERT_TRUE(brokenfiles::putUnopenable(settingsFile));
    GwMessageBox::Script::answerWith({});
    GwMessageBox::Script::clearShown();
    const auto stopScript = qScopeGuard([] { GwMessageBox::Script::stop(); });
    session().setCurrentSystemName("ups1");

    ConsoleApp app;
    CMainDlg window(app);
    CMeterPage* page = showMeters(window);
    ASSERT_NE(page, nullptr);
    controlById<QRadioButton>(page, MeterPageIds::radioId(CMeterPage::Kind(2)))->click();
    ASSERT_TRUE(gwtest::waitFor([&] { return window.meterType() == 2; }));
    EXPECT_TRUE(gwtest::waitFor([] { return !gwtest::shownBoxTexts().isEmpty(); }));

    ModelChanges changes;
    changes.meterDefaults = true;
    window.modelChanged(changes);
    EXPECT_TRUE(gwtest::waitFor([] { return gwtest::shownBoxTexts().size() == 2; }));
    EXPECT_EQ(gwtest::shownBoxTexts(), QStringList({"Error: Meter Type update failed",
                                                    "Error: Summary Layout update failed"}));
    EXPECT_EQ(window.meterType(), 2) << "the choice holds for the session";
}

TEST(MainWindow, SummaryFollowsAUpsTypeThatArrivesLate)
{
    ConsoleApp app;
    CMainDlg window(app);
    ASSERT_NE(showMeters(window), nullptr);

    // Driver information of a UPS without measurements, then one with them again.
    for (const auto& [reply, meters] :
         {std::pair{"2,01/02/2026,1.0", false}, std::pair{"2,01/02/2026,1.1", false},
          std::pair{"0,01/02/2026,1.1", true}}) {
        const QPointer<QWidget> before = window.currentPage();
        const ModelChanges changes = upsData().applyDriverInfo(reply);
        window.modelChanged(changes);
        EXPECT_EQ(qobject_cast<CMeterPage*>(window.currentPage()) != nullptr, meters) << reply;
        EXPECT_EQ(before != window.currentPage(), changes.upsTypeChanged)
            << "only a new kind of page is made";
        EXPECT_EQ(window.currentTab(), 0);
    }
}

// The template's size is the least the window takes; a larger window gives its room to the
// tabs: a page made to a fixed template (the meters) stays whole in the middle, a page with
// a list grows.
TEST(MainWindow, ALargerWindowGivesItsRoomToTheTabs)
{
    ConsoleApp app;
    CMainDlg window(app);
    window.rebuildMenu();
    session().engineLevel = 2;
    window.rebuildTabNames();
    upsData().identity.upsType = 0;
    EXPECT_EQ(window.minimumSize(), QSize(680, 520));
    window.resize(1000, 760);
    // Shown, as the layout places only what is shown; the event loop does not run, so the
    // window's initialisation (its connection) does not start.
    window.show();
    window.selectTab(0);
    window.layout()->activate();
    QWidget* meters = window.currentPage();
    const QWidget* frame = meters->parentWidget();
    EXPECT_EQ(meters->size(), QSize(640, 352)) << "the template's size";
    EXPECT_LE(std::abs(meters->geometry().center().x() - frame->rect().center().x()), 1);
    EXPECT_LE(std::abs(meters->geometry().center().y() - frame->rect().center().y()), 1);

    window.selectTab(1);
    window.layout()->activate();
    EXPECT_GT(window.currentPage()->width(), 900) << "the Variables list's page fills the frame";
}

TEST(MainWindow, ControlTabStepsThroughTheTabsRound)
{
    ConsoleApp app;
    CMainDlg window(app);
    window.rebuildMenu();
    session().engineLevel = 2;
    window.rebuildTabNames();
    window.show(); // the event loop does not run: no connection starts
    window.selectTab(1);
    QWidget* list = window.currentPage()->findChild<QAbstractItemView*>();
    ASSERT_NE(list, nullptr);
    list->setFocus();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int tab;
    } steps[] = {{Qt::Key_Tab, Qt::ControlModifier, 2},
                 {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
                 {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
                 {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 5},
                 {Qt::Key_Tab, Qt::ControlModifier, 0}};
    for (const auto& step : steps) {
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(focus, step.key, step.modifiers);
        EXPECT_EQ(window.currentTab(), step.tab);
    }
}

// The engine reports a UPS of another kind while the meter page's Min/Max dialog is
// open: the page that opened the dialog stays until the dialog has closed, then the
// Summary tab follows.
TEST(MainWindow, APageStaysWhileItsDialogIsOpen)
{
    ConsoleApp app;
    CMainDlg window(app);
    upsData().applyDriverInfo("0,01/02/2026,1.0");
    CMeterPage* meters = showMeters(window);
    ASSERT_NE(meters, nullptr);
    const QPointer<QWidget> page = meters;
    bool stayedUnderTheDialog = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CMinMaxDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        window.modelChanged(upsData().applyDriverInfo("2,01/02/2026,1.0"));
        gwtest::serveBriefly(20);
        stayedUnderTheDialog = !page.isNull();
        dialog->reject();
    });
    meters->runMenuCommand({MeterPageIds::Target::Slot, 0}, MeterMenu::kMinMax);
    EXPECT_TRUE(stayedUnderTheDialog);
    EXPECT_TRUE(gwtest::waitFor([&] { return page.isNull(); }));
    EXPECT_TRUE(qobject_cast<CStatusPicturePage*>(window.currentPage()));
    upsData().applyDriverInfo("0,01/02/2026,1.0");
}

} // namespace
