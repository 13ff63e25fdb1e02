// The update and settings dialogs and the periodic check, against the update server
// stand-in.
#include "listctrl/listctrlext.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/sessionstate.h"
#include "tests/console/docimages.h"
#include "tests/support/shownboxes.h"
#include "tests/webupdate/updateserverprocess.h"
#include "tests/webupdate/updatetree.h"
#include "webupdate/updatechecker.h"
#include "webupdate/updatefetcher.h"
#include "webupdate/webupdatedlg.h"
#include "webupdate/webupdatesettingsdlg.h"
#include "webupdate/webupdatetimer.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using gwtest::UpdateTree;

const QByteArray kOld = UpdateTree::program("1.0");
const QByteArray kNew = UpdateTree::program("2.0");
const QByteArray kOldDriver = "[UPS]\nModel=Smart Online 3000\nVersion=2.0\n";
const QByteArray kNewDriver = "[UPS]\nModel=Smart Online 3000\nVersion=2.1\n";

class ScriptedBoxes : public testing::Test {
protected:
    void SetUp() override { GwMessageBox::Script::clearShown(); }
    void TearDown() override { GwMessageBox::Script::stop(); }
};

// --- the settings dialog ------------------------------------------------------------

class SettingsDialog : public ScriptedBoxes {
protected:
    // Each test starts from a settings file holding only a last-check date, so the enable and
    // frequency keys stay absent until the dialog writes them.
    void SetUp() override
    {
        ScriptedBoxes::SetUp();
        ASSERT_TRUE(tree.isValid());
        path = tree.root("ini/gwclient.ini");
        UpdateTree::write(path, "[WebUpdate]\nLast Check Date=Never\n");
    }
    QByteArray file() const { return UpdateTree::read(path); }
    UpdateTree tree;
    QString path;
};

// The check callback counts its calls and returns true, so the check succeeds; rejecting the
// dialog afterwards must still keep the date that check stored.
TEST_F(SettingsDialog, CancelAfterASuccessfulCheckStillStoresTheDate)
{
    WebUpdateSettings settings(path);
    int checks = 0;
    // The boolean second argument lets the controls work here; with false, as further down, they
    // are disabled and the check callback is never called. The last argument drives the dialog
    // while it is shown, and run returns its result.
    const int result = CWebUpdateSettingsDlg::run(
        settings, true, [&](QWidget*) { return ++checks > 0; }, nullptr,
        [](CWebUpdateSettingsDlg& dialog) {
            dialog.checkNowButton()->click();
            dialog.reject();
        });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(checks, 1);
    // Today's date is formatted by the same helper, so the comparison holds whatever the display
    // format is.
    const QString today = WebUpdateSchedule::dateText(QDate::currentDate());
    EXPECT_EQ(settings.read().lastCheckDate, today);
    // The absence of the enable key proves that rejecting wrote the date alone and no other
    // setting.
    EXPECT_FALSE(file().contains("Check Enabled")) << "Cancel writes only the date";
}

// When the check callback returns false, the date label keeps the stored text and nothing new is
// written to the file.
TEST_F(SettingsDialog, AFailedCheckKeepsTheDate)
{
    WebUpdateSettings settings(path);
    CWebUpdateSettingsDlg::run(
        settings, true, [](QWidget*) { return false; }, nullptr,
        [](CWebUpdateSettingsDlg& dialog) {
            dialog.checkNow();
            EXPECT_EQ(dialog.dateStatic()->text(), "Never");
            dialog.reject();
        });
    EXPECT_EQ(settings.read().lastCheckDate, "Never");
}

// Enabling without choosing a frequency makes the first accept show a box and keep the dialog
// open; once radio 2 is chosen, accept closes it and frequency 2 is stored.
TEST_F(SettingsDialog, EnabledWithoutAFrequencyAsksForOne)
{
    // One scripted answer, for the one box this test expects.
    GwMessageBox::Script::answerWith({GwMessageBox::IdOk});
    WebUpdateSettings settings(path);
    const int result =
        CWebUpdateSettingsDlg::run(settings, true, {}, nullptr, [](CWebUpdateSettingsDlg& dialog) {
            // The frequency radios are enabled only while the enable box is ticked.
            EXPECT_FALSE(dialog.radio(1)->isEnabled());
            dialog.enableBox()->click();
            EXPECT_TRUE(dialog.radio(1)->isEnabled());
            dialog.accept();
            // The result is still Rejected because the refused accept did not close the dialog.
            EXPECT_EQ(dialog.result(), QDialog::Rejected) << "the dialog stays";
            dialog.radio(2)->click();
            dialog.accept();
            // The image is saved after the successful accept, so it shows the enabled box with
            // radio 2 chosen.
            saveDocImage(&dialog, "webupdate-settings.png");
        });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(GwMessageBox::Script::shown().size(), 1);
    EXPECT_EQ(GwMessageBox::Script::shown()[0].text,
              "You must select a frequency if you enable periodic checking for updates.");
    EXPECT_EQ(GwMessageBox::Script::shown()[0].caption, "Web Update");
    // Enabled with frequency 2; the date is untouched because no check ran.
    EXPECT_EQ(settings.read(), (WebUpdateSchedule{true, 2, "Never"}));
}

TEST_F(SettingsDialog, WithoutLogInItOnlyShowsTheSettings)
{
    UpdateTree::write(path, "[WebUpdate]\nCheck Enabled=1\nCheck Frequency=3\n"
                            "Last Check Date=02/03/2026\n");
    // With date format 2 the label shows the stored date with its first two fields swapped.
    // session() is shared by all tests, so the format is reset below.
    session().display.dateFormat = 2;
    WebUpdateSettings settings(path);
    bool checked = false;
    CWebUpdateSettingsDlg::run(
        settings, false, [&](QWidget*) { return checked = true; }, nullptr,
        [](CWebUpdateSettingsDlg& dialog) {
            EXPECT_EQ(dialog.dateStatic()->text(), "03/02/2026");
            EXPECT_TRUE(dialog.enableBox()->isChecked());
            EXPECT_TRUE(dialog.radio(3)->isChecked());
            EXPECT_FALSE(dialog.enableBox()->isEnabled());
            EXPECT_FALSE(dialog.radio(3)->isEnabled());
            EXPECT_FALSE(dialog.checkNowButton()->isEnabled());
            // Here checkNow does not reach the callback and accept does not close the dialog; only
            // reject ends it.
            dialog.checkNow();
            dialog.accept();
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            dialog.reject();
        });
    session().display.dateFormat = 0;
    EXPECT_FALSE(checked);
    // The file is read back unchanged, so the read-only dialog wrote nothing.
    EXPECT_EQ(settings.read(), (WebUpdateSchedule{true, 3, "02/03/2026"}));
}

// --- the periodic check ---------------------------------------------------------------

TEST_F(SettingsDialog, PeriodicCheckStoresTheDateBeforeItChecks)
{
    // The stored last-check date lies before the fixed clock's date, so a check is due at the
    // first tick.
    UpdateTree::write(path, "[WebUpdate]\nCheck Enabled=1\nCheck Frequency=1\n"
                            "Last Check Date=03/01/2026\n");
    QStringList datesSeenByTheCheck;
    // The callback reads the file at the moment it runs, recording the date the timer has already
    // written by then.
    CWebUpdateTimer timer(
        WebUpdateSettings(path),
        [&] { datesSeenByTheCheck << WebUpdateSettings(path).read().lastCheckDate; }, nullptr, 20);
    // A fixed clock makes "today" the same on every run.
    timer.setClock([] { return QDateTime(QDate(2026, 3, 8), QTime(0, 0, 1)); });
    // Waits for the timer's own tick; the test itself does not call tick until the check has run
    // once.
    ASSERT_TRUE(gwtest::waitFor([&] { return !datesSeenByTheCheck.isEmpty(); }));
    // The callback saw the clock's date, which proves the timer stores the date before it calls
    // the check.
    EXPECT_EQ(datesSeenByTheCheck.first(), "03/08/2026");
    // Checked today: the next ticks find nothing due.
    timer.tick();
    // The date now equals today, so this manual tick finds nothing due and the count stays at one.
    EXPECT_EQ(datesSeenByTheCheck.size(), 1);

    // With checking disabled, a date of Never still triggers no check.
    UpdateTree::write(path, "[WebUpdate]\nCheck Enabled=0\nLast Check Date=Never\n");
    timer.tick();
    EXPECT_EQ(datesSeenByTheCheck.size(), 1) << "not enabled";
}

// --- the update dialog ------------------------------------------------------------------

// The site offers a newer component and a newer driver; the installation also has a
// driver the site no longer lists.
class UpdateDialog : public ScriptedBoxes {
protected:
    // On the site, Prog is newer than the installed copy and Tool is not installed but has a setup
    // program. The driver is also newer, and its SHA256 matches only the newer body.
    void SetUp() override
    {
        ScriptedBoxes::SetUp();
        ASSERT_TRUE(tree.isValid());
        UpdateTree::write(tree.site("component.ini"),
                          "component.ini\n[Prog]\nFile=console/prog\nVersion=2.0\nSize=7 KB\n"
                          "ENShortDescription=Faster start.\nMinimumFileOnlyVersion=1.0\n"
                          "Readme=readme/prog.html\n"
                          "[Tool]\nFile=console/tool\nVersion=1.0\nSetup=toolsetup\n"
                          "MinimumFileOnlyVersion=0.5\n");
        UpdateTree::write(tree.site("driver.ini"),
                          "driver.ini\n[SmartOnline]\nManufacturer=Gridwarden\n"
                          "Model=Smart Online 3000\nSize=1 KB\nVersion=2.1\nNotes=Bypass.\n"
                          "SHA256=" +
                              UpdateTree::sha256(kNewDriver) + "\n");
        UpdateTree::write(tree.site("console/prog"), kNew);
        UpdateTree::write(tree.site("setup/toolsetup"), "#!/bin/sh\n");
        UpdateTree::write(tree.site("drivers/SmartOnline.drv"), kNewDriver);
        // The installed side holds the old program, the old driver and a driver the site does not
        // list.
        UpdateTree::write(tree.root("console/prog"), kOld);
        UpdateTree::write(tree.root("drivers/SmartOnline.drv"), kOldDriver);
        UpdateTree::write(tree.root("drivers/Retired.drv"), "[UPS]\nVersion=1.0\n");
        // What a download killed half-way left behind.
        UpdateTree::write(tree.root("console/.prog.webupdate-part"), "half");
        // Partial downloads beside both files; the tests expect them to be gone after a check.
        UpdateTree::write(tree.root("drivers/.SmartOnline.drv.webupdate-part"), "half");
        // The server serves the site directory; every check below reads from this base URL.
        ASSERT_TRUE(server.start(tree.site()));
    }
    // A check downloads both lists into the program directory; when it finishes, neither should
    // remain.
    bool listFilesLeft() const
    {
        return QFile::exists(tree.programDir() + "/component.ini") ||
               QFile::exists(tree.programDir() + "/driver.ini");
    }
    // A check in which the operator ticks these component rows and downloads, saving setup
    // programs as chosen; the names the save dialog was asked for.
    QStringList downloadTicked(const QList<int>& rows, const QString& chosen)
    {
        // Every save prompt adds the name it was offered, so the list's length counts the prompts.
        QStringList suggested;
        UpdateChecker checker(server.baseUrl(), tree.programDir());
        // setShowDialog replaces the real dialog with this lambda, which receives the places and
        // fetcher the check built.
        checker.setShowDialog([&](const UpdatePlaces& places, UpdateFetcher& fetcher, QWidget*) {
            CWebUpdateDlg dialog(places, fetcher, {});
            // Every prompt gets the same answer, so all setup programs are saved to one path.
            dialog.setChooseSaveFile([&](const QString& name) {
                suggested << name;
                return chosen;
            });
            for (int row : rows)
                dialog.toggleComponent(row);
            // Accepting with rows ticked is what starts the downloads that the callers then
            // inspect on disk.
            dialog.accept();
        });
        // The check still reports success when the dialog is accepted without a shown modal.
        EXPECT_TRUE(checker.check(nullptr));
        return suggested;
    }
    // Clicks the centre of a cell through the viewport, so the list's own mouse handling decides
    // whether the row is ticked or only selected.
    static void click(CListCtrlExt* list, int row, int column)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->cellRect(row, column).center());
    }

    UpdateTree tree;
    // The server logs each request beside the site; one test counts GET lines in that log.
    gwtest::UpdateServerProcess server{tree.site("../updatehttpd.log")};
};

TEST_F(UpdateDialog, CheckTickAndDownload)
{
    QString closing;
    // Answers Yes to the obsolete-driver question and OK to every other box, keeping the last
    // other text, which is the closing summary.
    GwMessageBox::Script::answerBy([&](const GwMessageBox::Shown& box) {
        if (box.text.contains("obsolete"))
            return int(GwMessageBox::IdYes);
        closing = box.text;
        return int(GwMessageBox::IdOk);
    });
    bool shown = false;
    UpdateChecker checker(server.baseUrl(), tree.programDir());
    checker.setShowDialog([&](const UpdatePlaces& places, UpdateFetcher& fetcher, QWidget*) {
        shown = true;
        // The component list is already in the program directory while the dialog is up;
        // listFilesLeft later proves it was removed.
        EXPECT_TRUE(QFile::exists(tree.programDir() + "/component.ini"));
        CWebUpdateDlg dialog(places, fetcher, UpdateChecker::directions());
        dialog.resize(640, 560);
        dialog.show();
        CListCtrlExt* components = dialog.components();
        CListCtrlExt* drivers = dialog.drivers();
        // Columns 4 and 5 hold the installed and offered versions. Tool's installed version reads
        // "0" because its file does not exist.
        ASSERT_EQ(components->rowCount(), 2);
        EXPECT_EQ(components->itemText(0, 2), "Prog");
        EXPECT_EQ(components->itemText(0, 3), "7 KB");
        EXPECT_EQ(components->itemText(0, 4), "1.0");
        EXPECT_EQ(components->itemText(0, 5), "2.0");
        EXPECT_EQ(components->itemText(1, 4), "0");
        // The first row starts selected, so the label and description show Prog.
        EXPECT_EQ(dialog.componentLabel()->text(), "Prog");
        EXPECT_EQ(dialog.description()->toPlainText(), "Faster start.");
        // Only one driver row: the retired driver is not offered, and column 7 holds the section
        // name.
        ASSERT_EQ(drivers->rowCount(), 1);
        EXPECT_EQ(drivers->itemText(0, 7), "SmartOnline");
        EXPECT_EQ(drivers->itemText(0, 5), "2.0");
        EXPECT_EQ(dialog.driverLabel()->text(), "Smart Online 3000");
        EXPECT_EQ(dialog.notes()->toPlainText(), "Bypass.");
        // The columns' own widths, or what their headings need to show whole; the hidden
        // columns stay hidden.
        const auto expectWidths = [](const CListCtrlExt* list, const QList<int>& widths) {
            for (int c = 0; c < widths.size(); ++c) {
                const QString heading = list->headerItem()->text(c);
                EXPECT_EQ(list->columnWidth(c),
                          widths[c] == 0 ? 0 : std::max(widths[c], list->headingWidth(heading)))
                    << c;
            }
        };
        expectWidths(components, {0, 20, 311, 70, 50, 40});
        expectWidths(drivers, {0, 20, 165, 146, 70, 50, 40, 0});

        // A click in column 3 selects the row without ticking it.
        click(components, 1, 3); // a button cell: shows the row
        EXPECT_EQ(dialog.componentLabel()->text(), "Tool");
        // A click in the check column ticks the row and also selects it, so the label moves back
        // to Prog.
        click(components, 0, 1); // the check cell
        EXPECT_TRUE(components->isChecked(0, 1));
        EXPECT_EQ(dialog.componentLabel()->text(), "Prog");
        saveDocImage(&dialog, "webupdate-dialog.png");
        // Space toggles the selected row's tick; three presses leave the driver ticked.
        drivers->selectRow(0);
        QTest::keyClick(drivers, Qt::Key_Space);
        EXPECT_TRUE(drivers->isChecked(0, 1));
        QTest::keyClick(drivers, Qt::Key_Space);
        EXPECT_FALSE(drivers->isChecked(0, 1));
        QTest::keyClick(drivers, Qt::Key_Space);
        // Accepting downloads Prog and SmartOnline and asks about the retired driver.
        dialog.accept();
    });
    ASSERT_TRUE(checker.check(nullptr));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(listFilesLeft());
    // The partial-download files were removed from both directories.
    EXPECT_TRUE(UpdateTree::leftovers(tree.root("console")).isEmpty());
    EXPECT_TRUE(UpdateTree::leftovers(tree.root("drivers")).isEmpty());

    EXPECT_EQ(UpdateTree::read(tree.root("console/prog")), kNew);
    // Each replaced file is kept beside the new one with an .old suffix.
    EXPECT_EQ(UpdateTree::read(tree.root("console/prog.old")), kOld);
    EXPECT_EQ(UpdateTree::read(tree.root("drivers/SmartOnline.drv")), kNewDriver);
    EXPECT_EQ(UpdateTree::read(tree.root("drivers/SmartOnline.drv.old")), kOldDriver);
    EXPECT_FALSE(QFile::exists(tree.root("drivers/Retired.drv")));
    // The obsolete question comes first, before the summary.
    EXPECT_EQ(gwtest::shownBoxTexts().first(),
              "Retired.drv is obsolete.  Do you wish to delete it?");
    // The summary lists the ticked names, then one action per component: restart for Prog, which
    // has no setup program.
    EXPECT_EQ(closing, "You have chosen to update:\nProg\nSmartOnline\n"
                       "To apply these updates, you must:\nrestart Prog\n");

    // Only when GW_DOC_IMAGES is set: scripting stops so that a real modeless box is shown,
    // captured and closed.
    if (!qEnvironmentVariableIsEmpty("GW_DOC_IMAGES")) {
        GwMessageBox::Script::stop();
        QDialog* box = GwMessageBox::showModeless(closing, nullptr, "Web Update");
        box->show();
        saveDocImage(box, "webupdate-message.png");
        box->close();
    }
}

// No leaves the retired driver in place and OK closes the summary; ticking row 1, Tool, prompts
// once for where to save its setup program.
TEST_F(UpdateDialog, SetupProgramIsSavedWhereTheOperatorChooses)
{
    GwMessageBox::Script::answerWith({GwMessageBox::IdNo, GwMessageBox::IdOk});
    const QString chosen = tree.root("../toolsetup.saved");
    // The prompt is offered the setup name, and the file lands at the chosen path.
    EXPECT_EQ(downloadTicked({1}, chosen), QStringList{"toolsetup"});
    EXPECT_EQ(UpdateTree::read(chosen), "#!/bin/sh\n");
    EXPECT_TRUE(QFile::exists(tree.root("drivers/Retired.drv"))) << "answered No";
    EXPECT_EQ(
        gwtest::shownBoxTexts().last(),
        "You have chosen to update:\nTool\nTo apply these updates, you must:\nrun toolsetup\n");
}

TEST_F(UpdateDialog, ASetupSharedByTwoComponentsIsFetchedOnce)
{
    // Neither component file is installed, so both need the setup program.
    UpdateTree::write(tree.site("component.ini"),
                      "component.ini\n[Tool]\nFile=console/tool\nVersion=1.0\nSetup=toolsetup\n"
                      "MinimumFileOnlyVersion=0.5\n"
                      "[Gauge]\nFile=console/gauge\nVersion=1.4\nSetup=toolsetup\n"
                      "MinimumFileOnlyVersion=1.2\n");
    GwMessageBox::Script::answerWith({GwMessageBox::IdNo, GwMessageBox::IdOk});
    const QString chosen = tree.root("../toolsetup.saved");
    // Two components sharing one setup program lead to a single prompt.
    EXPECT_EQ(downloadTicked({0, 1}, chosen), QStringList{"toolsetup"}) << "one place asked for";
    EXPECT_EQ(UpdateTree::read(chosen), "#!/bin/sh\n");
    // The server log shows the setup program was downloaded only once.
    EXPECT_EQ(UpdateTree::read(tree.site("../updatehttpd.log")).count("GET /setup/toolsetup"), 1);
    EXPECT_EQ(gwtest::shownBoxTexts().last(),
              "You have chosen to update:\nTool\nGauge\nTo apply these updates, you must:\n"
              "run toolsetup\n");
}

// From the eighth row on, a scroll bar takes 16 pixels from the widest column.
TEST(UpdateDialogColumns, TheEighthRowNarrowsTheWidestColumn)
{
    // With 7 rows the widths stay as listed; with 8 and 9, column 2 of each list loses 16 pixels.
    for (const int rows : {7, 8, 9}) {
        UpdateTree tree;
        QByteArray components;
        QByteArray drivers;
        for (int i = 0; i < rows; ++i) {
            // Minimal sections, enough to make one row each.
            components += "[C" + QByteArray::number(i) + "]\nFile=console/c\nVersion=1.0\n";
            drivers += "[D" + QByteArray::number(i) + "]\nVersion=1.0\n";
        }
        UpdateTree::write(tree.programDir() + "/component.ini", components);
        UpdateTree::write(tree.programDir() + "/driver.ini", drivers);
        // The dialog is built straight from the lists in the program directory; no check runs and
        // nothing is fetched.
        UpdateFetcher fetcher;
        CWebUpdateDlg dialog(tree.places("http://127.0.0.1/"), fetcher, {});
        ASSERT_EQ(dialog.components()->rowCount(), rows);
        EXPECT_EQ(dialog.components()->columnWidth(2), rows < 8 ? 311 : 295) << rows;
        EXPECT_EQ(dialog.drivers()->columnWidth(2), rows < 8 ? 165 : 149) << rows;
    }
}

// Receives the http URLs passed to QDesktopServices::openUrl once registered as their handler,
// recording them so no browser opens.
class ReadmeOpener : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { opened << url; }

public:
    QList<QUrl> opened;
};

TEST_F(UpdateDialog, ViewReadmeOpensTheComponentsPage)
{
    ReadmeOpener opener;
    // The handler is process-wide, so it is removed again after the check.
    QDesktopServices::setUrlHandler("http", &opener, "open");
    UpdateChecker checker(server.baseUrl(), tree.programDir());
    checker.setShowDialog([&](const UpdatePlaces& places, UpdateFetcher& fetcher, QWidget*) {
        CWebUpdateDlg dialog(places, fetcher, {});
        // The controls are found by their dialog ids.
        auto* readme = controlById<QPushButton>(&dialog, 1006);
        auto* components = controlById<CListCtrlExt>(&dialog, 1003);
        // viewReadme opens a page only when the selected component has a Readme entry, so of the
        // three calls only the one for Prog opens a page.
        EXPECT_FALSE(readme->isEnabled()) << "nothing chosen, nothing to read";
        dialog.viewReadme(); // nothing chosen: nothing opens
        components->selectRow(0);
        EXPECT_TRUE(readme->isEnabled()) << "Prog has a readme";
        dialog.viewReadme();
        components->selectRow(1);
        EXPECT_FALSE(readme->isEnabled()) << "Tool has none";
        dialog.viewReadme();
        dialog.reject();
    });
    ASSERT_TRUE(checker.check(nullptr));
    QDesktopServices::unsetUrlHandler("http");
    // The opened URL is the server's base URL joined with Prog's Readme path.
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(server.baseUrl() + "readme/prog.html")});
}

// The site the build makes, against an installation as the build lays it out: no
// component differs, and the one older driver is offered and installed.
TEST(DemoSite, OffersOnlyTheNewerDriver)
{
    // A single OK answer, for the one summary box expected.
    GwMessageBox::Script::answerWith({GwMessageBox::IdOk});
    GwMessageBox::Script::clearShown();
    UpdateTree tree;
    // Build outputs are linked in, so the installed components match those on the build's site.
    const char* const deliverables[] = {"console/gwclient",       "console/qxgauge32.so",
                                        "console/libqxtool32.so", "console/datefmt32.so",
                                        "engine/gwserver",        "engine/portdesk",
                                        "engine/updatehttpd"};
    // The engine directory is created so the links into it can be made.
    QDir().mkpath(tree.root("engine"));
    for (const char* file : deliverables)
        ASSERT_TRUE(QFile::link(QStringLiteral(GW_ROOT_DIR "/") + file, tree.root(file))) << file;
    const QString installed =
        QStringLiteral(GW_TEST_SOURCE_DIR "/../../standins/webupdate/installed/");
    // The drivers come from the source tree's installed set, one of them older than the site's.
    for (const char* driver : {"SmartOnline.drv", "LineBack.drv"})
        ASSERT_TRUE(QFile::copy(installed + driver, tree.root("drivers/") + driver));
    // Kept to compare with the .old copy after the update.
    const QByteArray before = UpdateTree::read(tree.root("drivers/SmartOnline.drv"));

    gwtest::UpdateServerProcess server(tree.site("../updatehttpd.log"));
    // Serves the update site the build produced, not the fixture's tree.
    ASSERT_TRUE(server.start(QStringLiteral(GW_ROOT_DIR "/engine/updatesite")));
    UpdateChecker checker(server.baseUrl(), tree.programDir());
    checker.setShowDialog([&](const UpdatePlaces& places, UpdateFetcher& fetcher, QWidget*) {
        CWebUpdateDlg dialog(places, fetcher, {});
        EXPECT_EQ(dialog.components()->rowCount(), 0);
        ASSERT_EQ(dialog.drivers()->rowCount(), 1);
        EXPECT_EQ(dialog.drivers()->itemText(0, 7), "SmartOnline");
        EXPECT_EQ(dialog.drivers()->itemText(0, 5), "2.0");
        EXPECT_EQ(dialog.drivers()->itemText(0, 6), "2.1");
        dialog.toggleDriver(0);
        dialog.accept();
    });
    ASSERT_TRUE(checker.check(nullptr));
    EXPECT_EQ(
        UpdateTree::read(tree.root("drivers/SmartOnline.drv")),
        UpdateTree::read(QStringLiteral(GW_ROOT_DIR "/engine/updatesite/drivers/SmartOnline.drv")));
    EXPECT_EQ(UpdateTree::read(tree.root("drivers/SmartOnline.drv.old")), before);
    // Only the summary appears: no driver is obsolete, and a driver needs no action line.
    EXPECT_EQ(gwtest::shownBoxTexts(), QStringList{"You have chosen to update:\nSmartOnline\n"});
    GwMessageBox::Script::stop();
}

// One route by which a check fails: name becomes the test name, and faults are handed to the
// server process.
struct FailedCheckCase {
    const char* name;
    const char* baseUrl; // "%1" is the server's
    QStringList faults;
    // A list whose first line names itself, used unless a case replaces it.
    QByteArray componentList = "component.ini\n[A]\nVersion=1\n";
};

class FailedCheck : public testing::TestWithParam<FailedCheckCase> {};

// On every failure route the check returns false, never shows the dialog and leaves no list file
// behind.
TEST_P(FailedCheck, ShowsNothingAndLeavesNoListFile)
{
    UpdateTree tree;
    UpdateTree::write(tree.site("component.ini"), GetParam().componentList);
    // Its first line names the other list. WrongFirstLine injects no fault and uses the default
    // component list, so its failure rests on this file.
    UpdateTree::write(tree.site("driver.ini"), "component.ini\n[B]\nVersion=1\n");
    gwtest::UpdateServerProcess server(tree.site("../updatehttpd.log"));
    ASSERT_TRUE(server.start(tree.site(), GetParam().faults));
    UpdateChecker checker(QString::fromLatin1(GetParam().baseUrl).arg(server.baseUrl()),
                          tree.programDir());
    // A short stall timeout lets the stall case end quickly.
    checker.setStallTimeoutMs(300);
    bool shown = false;
    checker.setShowDialog([&](const UpdatePlaces&, UpdateFetcher&, QWidget*) { shown = true; });
    EXPECT_FALSE(checker.check(nullptr));
    EXPECT_FALSE(shown);
    EXPECT_FALSE(QFile::exists(tree.programDir() + "/component.ini"));
    EXPECT_FALSE(QFile::exists(tree.programDir() + "/driver.ini"));
}

// The first two cases fail on the URL alone, and NobodyListens uses a port where nothing answers.
// The last case's Notes alone take 1 << 20 bytes, so the list is just over one mebibyte.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedCheck,
    testing::Values(FailedCheckCase{"EmptyBaseUrl", "", {}},
                    FailedCheckCase{"OtherScheme", "ftp://127.0.0.1/", {}},
                    FailedCheckCase{"WrongFirstLine", "%1", {}},
                    FailedCheckCase{"ListMissing", "%1", {"404:component.ini"}},
                    FailedCheckCase{"ListStalls", "%1", {"stall:component.ini"}},
                    FailedCheckCase{"NobodyListens", "http://127.0.0.1:1/", {}},
                    FailedCheckCase{"ListOverOneMebibyte",
                                    "%1",
                                    {},
                                    "component.ini\n[A]\nNotes=" + QByteArray(1 << 20, 'n')}),
    [](const testing::TestParamInfo<FailedCheckCase>& info) {
        // gtest requires parameter names made only of letters, digits and underscores, which every
        // case name keeps.
        return std::string(info.param.name);
    });

TEST(FailedCheckMessage, SaysWebUpdateFailed)
{
    GwMessageBox::Script::answerWith({});
    GwMessageBox::Script::clearShown();
    UpdateTree tree;
    const QString settings = tree.root("ini/gwclient.ini");
    UpdateTree::write(settings, "[WebUpdate]\nBase URL=\n");
    // An empty Base URL makes runUpdateCheck fail and show exactly one box.
    EXPECT_FALSE(runUpdateCheck(settings, nullptr));
    ASSERT_EQ(GwMessageBox::Script::shown().size(), 1);
    EXPECT_EQ(GwMessageBox::Script::shown()[0].text, "Web Update Failed!");
    EXPECT_EQ(GwMessageBox::Script::shown()[0].caption, "Web Update");
    GwMessageBox::Script::stop();
}

} // namespace

#include "tst_webupdatedialogs.moc"
