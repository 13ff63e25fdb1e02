// Another language chosen in Display Options, with the shipped language files: the open
// main window speaks it at once (menu, tabs, caption and the page shown, made again), the
// dialogs opened next speak it, and the choice is in the settings file for the next start.
#include "console/consoleapp.h"
#include "console/consolemenu.h"
#include "console/maindlg.h"
#include "enginelink/upsdatamodel.h"
#include "settings/displayoptionsdlg.h"
#include "shell/consolesettings.h"
#include "shell/dialogcontrols.h"
#include "shell/installpaths.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

struct Switch {
    const char* code;
    const char* listed;  // its name in the language list, from its file's first line
    const char* file;    // the first menu
    const char* summary; // the first tab
    const char* devices; // the fifth tab
    const char* meterType;
    const char* dialogCaption; // Display Options
    const char* english;       // English, as the language list names it then
};

void PrintTo(const Switch& s, std::ostream* out)
{
    *out << s.code;
}

class LanguageSwitch : public ::testing::TestWithParam<Switch> {
protected:
    void SetUp() override
    {
        languageTable().setDirectory(QStringLiteral(GW_ROOT_DIR "/language/"));
        languageTable().load(QStringLiteral("EN"));
        session().setCurrentSystemName(QStringLiteral("ups1"));
        session().engineLevel = 2;
        session().display = DisplaySettings{};
        upsData().identity.upsType = 0;
        // The choices are saved in the installation's settings file: one for the test.
        m_settingsDir = QFileInfo(installPaths().consoleSettingsFile()).absolutePath();
        ASSERT_FALSE(QDir(m_settingsDir).exists()) << "a test build has no installation tree";
        ASSERT_TRUE(QDir().mkpath(m_settingsDir));
    }
    void TearDown() override
    {
        QDir(m_settingsDir).removeRecursively();
        languageTable().load(QStringLiteral("EN"));
    }
    QString m_settingsDir;
};

// Picks a language in the dialog as the operator does, and takes OK's choice.
DisplaySettings choose(CDisplayOptionsDlg& dialog, const QString& listed)
{
    auto* list = controlById<QComboBox>(&dialog, 1024);
    const int index = list ? list->findText(listed) : -1;
    if (index >= 0)
        list->setCurrentIndex(index);
    return dialog.chosen();
}

QString groupTitle(QWidget* page)
{
    const QList<QGroupBox*> groups = page ? page->findChildren<QGroupBox*>() : QList<QGroupBox*>();
    return groups.isEmpty() ? QString() : groups.first()->title();
}

TEST_P(LanguageSwitch, ReachesTheOpenWindowTheNextDialogsAndTheSettingsFile)
{
    const Switch& s = GetParam();
    ConsoleApp app;
    CMainDlg window(app);
    window.rebuildMenu();
    window.rebuildTabNames();
    window.selectTab(0);
    ASSERT_EQ(groupTitle(window.currentPage()), "Meter Type");

    {
        CDisplayOptionsDlg dialog(session().display, &window);
        window.saveDisplayOptions(choose(dialog, QString::fromUtf8(s.listed)));
    }

    EXPECT_EQ(languageTable().code(), s.code);
    EXPECT_EQ(window.menu()->menuBar()->actions().first()->text(), QString::fromUtf8(s.file));
    auto* tabs = window.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0), QString::fromUtf8(s.summary));
    EXPECT_EQ(tabs->tabText(4), QString::fromUtf8(s.devices));
    EXPECT_EQ(window.windowTitle(), "Gridwarden - ups1"); // the product's name stays
    EXPECT_EQ(groupTitle(window.currentPage()), QString::fromUtf8(s.meterType));

    CDisplayOptionsDlg next(session().display, &window);
    EXPECT_EQ(next.windowTitle(), QString::fromUtf8(s.dialogCaption));
    auto* list = controlById<QComboBox>(&next, 1024);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemText(0), QString::fromUtf8(s.english));
    EXPECT_EQ(list->currentText(), QString::fromUtf8(s.listed));

    ApplicationSettings stored;
    ASSERT_TRUE(ConsoleSettings(app.settings().path()).readApplication(stored));
    EXPECT_EQ(stored.display.language, s.code);
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, LanguageSwitch,
    ::testing::Values(Switch{"de", "Deutsch", "&Datei", "Übersicht", "Angeschlossene Geräte",
                             "Anzeigetyp", "Anzeigeoptionen", "Englisch"},
                      Switch{"fr", "Français", "&Fichier", "Résumé", "Équipements connectés",
                             "Type d'indicateur", "Options d'affichage", "Anglais"}),
    [](const auto& info) { return std::string(info.param.code); });

} // namespace
