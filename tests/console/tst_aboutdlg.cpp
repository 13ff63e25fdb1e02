/*
 * Tests the About box. AboutText builds the caption, the version line and a five-line details
 * block from AboutFacts, and CAboutDlg places those texts, an icon and an OK button in controls
 * found by id. The details cases run from a parameter table. A German language check shows which
 * labels and fixed values are translated while the driver texts stay as given. The dialog tests
 * save pictures through saveDocImage, which writes only when GW_DOC_IMAGES is set.
 */
#include "console/aboutdlg.h"
#include "shell/dialogcontrols.h"
#include "tests/console/docimages.h"
#include "tests/console/testlanguage.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// One row of the details table: the test name, the facts and the exact text expected.
struct DetailsCase {
    const char* name;
    AboutFacts facts;
    QString expected;
};

class AboutDetails : public ::testing::TestWithParam<DetailsCase> {};

TEST_P(AboutDetails, FiveLines)
{
    EXPECT_EQ(AboutText::details(GetParam().facts), GetParam().expected);
}

// Reading the rows: upsType 0 shows Smart and 3 shows Simple, and the last field true gives
// Sockets while false gives Shared Memory. An empty date still keeps its label. Default facts give
// Smart over Sockets with empty driver fields. Each row's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Table, AboutDetails,
    ::testing::Values(DetailsCase{"SmartOverSockets",
                                  {0, "SimUPS", "2.1", "20260301", true},
                                  "UPS Type :  Smart\nDriver :  SimUPS\nDriver Version :  2.1\n"
                                  "Driver Date :  20260301\nCommunications :  Sockets\n"},
                      DetailsCase{"SimpleOverSharedMemory",
                                  {3, "Basic", "1.0", "", false},
                                  "UPS Type :  Simple\nDriver :  Basic\nDriver Version :  1.0\n"
                                  "Driver Date :  \nCommunications :  Shared Memory\n"},
                      DetailsCase{"NothingKnownYet",
                                  {},
                                  "UPS Type :  Smart\nDriver :  \nDriver Version :  \n"
                                  "Driver Date :  \nCommunications :  Sockets\n"}),
    [](const ::testing::TestParamInfo<DetailsCase>& info) { return std::string(info.param.name); });

// aboutFacts takes type, driver name, version and date from the identity, and the communication
// kind from its second argument; upsType 2 shows as Simple.
TEST(AboutText, FactsFromTheUpsIdentity)
{
    UpsIdentity identity;
    identity.upsType = 2;
    identity.driverName = "Basic";
    identity.driverVersion = "1.4";
    identity.driverDate = "20250101";
    EXPECT_EQ(AboutText::details(aboutFacts(identity, false)),
              "UPS Type :  Simple\nDriver :  Basic\nDriver Version :  1.4\n"
              "Driver Date :  20250101\nCommunications :  Shared Memory\n");
}

TEST(AboutText, CaptionAndVersion)
{
    EXPECT_EQ(AboutText::caption(), "About Gridwarden");
    EXPECT_EQ(AboutText::versionText(), "Version 11.03");
}

// The [Smart] entry shows that a driver named Smart is printed as given, not translated. Driver,
// Driver Version and Driver Date have no entries and stay English, and %s in the caption entry
// becomes the product name.
TEST(AboutText, TranslatedLabelsAndFixedValuesButNotTheDriversTexts)
{
    ScopedLanguage german("[About %s]\nInfo zu %s\n[UPS Type]\nUSV-Typ\n[Simple]\nEinfach\n"
                          "[Communications]\nVerbindung\n[Shared Memory]\nGemeinsamer Speicher\n"
                          "[Smart]\nWRONG\n");
    ASSERT_TRUE(german.loaded());
    EXPECT_EQ(AboutText::caption(), "Info zu Gridwarden");
    const QString details = AboutText::details({1, "Smart", "1", "2", false});
    EXPECT_EQ(details, "USV-Typ :  Einfach\nDriver :  Smart\nDriver Version :  1\n"
                       "Driver Date :  2\nVerbindung :  Gemeinsamer Speicher\n");
}

TEST(AboutDlg, ShowsTheTextsInItsControls)
{
    CAboutDlg box({0, "SimUPS", "2.1", "20260301", true});
    EXPECT_EQ(box.windowTitle(), "About Gridwarden");
    EXPECT_EQ(box.property("resourceId").toInt(), CAboutDlg::kResourceId);
    // Asserted first so that the dereferences of the version label below cannot run on null.
    ASSERT_NE(controlById<QLabel>(&box, CAboutDlg::kVersionId), nullptr);
    EXPECT_EQ(controlById<QLabel>(&box, CAboutDlg::kVersionId)->text(), "Version 11.03");
    EXPECT_EQ(controlById<QLabel>(&box, CAboutDlg::kProductId)->text(), "Gridwarden");
    EXPECT_EQ(controlById<QLabel>(&box, CAboutDlg::kDetailsId)->text(),
              AboutText::details({0, "SimUPS", "2.1", "20260301", true}));
    const QLabel* icon = controlById<QLabel>(&box, CAboutDlg::kIconId);
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_FALSE(CAboutDlg::applicationIcon().isNull());
    box.show();
    saveDocImage(&box, QStringLiteral("about.png"));

    // The same facts with the last field false must switch only the communications line.
    CAboutDlg local({0, "SimUPS", "2.1", "20260301", false});
    EXPECT_TRUE(controlById<QLabel>(&local, CAboutDlg::kDetailsId)
                    ->text()
                    .contains("Communications :  Shared Memory"));
    local.show();
    saveDocImage(&local, QStringLiteral("about-shared-memory.png"));
}

TEST(AboutDlg, OkClosesTheBox)
{
    // showAbout runs the box modally, so the click is queued on a timer before the call; the timer
    // finds the visible box among the top-level widgets and clicks its push button with id 1.
    QTimer::singleShot(50, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<CAboutDlg*>(w); box && box->isVisible())
                controlById<QPushButton>(box, 1)->click();
        }
    });
    CAboutDlg::showAbout({}, nullptr);
    // Once showAbout has returned, no About box may be left among the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<CAboutDlg*>(w), nullptr) << "the box is gone";
}

} // namespace
