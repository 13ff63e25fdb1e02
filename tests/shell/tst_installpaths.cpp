/*
 * Checks how InstallPaths builds folder and file paths from the program's own location, and which
 * bitmap files are tried for an installation picture. Without a layout file the root is the parent
 * of the program's folder, and every component folder sits under it. A layout.ini beside the
 * program can move the settings, the logs and the user's files elsewhere, taking the user's
 * folders from XDG_CONFIG_HOME and XDG_RUNTIME_DIR.
 */
#include "shell/installationbitmap.h"
#include "shell/installpaths.h"

#include "tests/support/qtprinters.h"
#include "tests/support/scopedenvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A programFile of zero asks for the component's folder; any other value asks for a file path in
// that component.
struct PathCase {
    const char* name;
    const char* program;
    int component;
    int programFile;
    const char* expected;
};

class InstallPathTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(InstallPathTable, BuildsFromProgramLocation)
{
    const PathCase& c = GetParam();
    const InstallPaths paths(QString::fromUtf8(c.program));
    const QString actual = c.programFile ? paths.filePath(c.component, c.programFile)
                                         : paths.componentDirectory(c.component);
    EXPECT_EQ(actual.toStdString(), c.expected);
}

// The root is the program's folder minus its last step, so /C/A/console/gwclient gives /C/A, and
// each component adds its folder and file name. A program at the top, or an empty location, leaves
// an empty root, so paths start at the slash; an unknown component gives the root itself.
INSTANTIATE_TEST_SUITE_P(
    Table, InstallPathTable,
    ::testing::Values(
        PathCase{"ConsoleSettings", "/C/A/console/gwclient", 6, 1, "/C/A/ini/gwclient.ini"},
        PathCase{"EngineSettings", "/C/A/console/gwclient", 6, 2, "/C/A/ini/gwserver.ini"},
        PathCase{"PortManagerSettings", "/C/A/console/gwclient", 6, 5, "/C/A/ini/portdesk.ini"},
        PathCase{"LanguageDirectory", "/C/A/console/gwclient", 7, 0, "/C/A/language/"},
        PathCase{"ProgramHasNoExtension", "/C/A/console/gwclient", 1, 7, "/C/A/console/statmon"},
        PathCase{"EngineProgram", "/C/A/console/gwclient", 10, 2, "/C/A/engine/gwserver"},
        PathCase{"DriverConfig", "/C/A/console/gwclient", 4, 2, "/C/A/drivers/gwserver.drc"},
        PathCase{"ProgramAtTop", "/gwclient", 6, 1, "/ini/gwclient.ini"},
        PathCase{"UnknownLocation", "", 7, 0, "/language/"},
        PathCase{"UnknownComponent", "/C/A/console/gwclient", 13, 0, "/C/A/"}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(InstallPaths, NamedBaseNameWithAndWithoutExtension)
{
    const InstallPaths paths("/opt/gw/console/gwclient");
    EXPECT_EQ(paths.root(), "/opt/gw");
    // With true the help file gets .html added; with false the name is used as it stands.
    EXPECT_EQ(paths.filePath(5, "Gridwarden", true), "/opt/gw/help/Gridwarden.html");
    EXPECT_EQ(paths.filePath(1, "temp", false), "/opt/gw/console/temp");
}

TEST(InstallPaths, AnInstalledLayoutPutsSettingsLogsAndTheUsersFilesInTheirPlaces)
{
    QTemporaryDir dir(qEnvironmentVariable("GW_TEST_TMP", QDir::tempPath()) + "/pathsXXXXXX");
    // Normalized so that a GW_TEST_TMP ending in a slash still gives expected strings without a
    // doubled separator.
    const QString root = QDir::cleanPath(dir.path());
    ASSERT_TRUE(QDir().mkpath(root + "/usr/lib/gw/console"));
    QFile layout(root + "/usr/lib/gw/console/layout.ini");
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    // Settings is relative to the console folder and climbs three levels to root/etc/gw. Logs is
    // absolute and used as written. UserFolder names the folder under the user's config and
    // runtime folders.
    layout.write("[Layout]\nSettings=../../../etc/gw\nLogs=/var/log/gw\nUserFolder=gw\n");
    layout.close();
    gwtest::ScopedEnvironment env;
    env.set("XDG_CONFIG_HOME", "/home/op/.config");
    env.set("XDG_RUNTIME_DIR", "/run/user/7");

    const InstallPaths paths(root + "/usr/lib/gw/console/gwclient");
    // Even with a layout file, the root is still the console folder's parent, usr/lib/gw.
    EXPECT_EQ(paths.root(), root + "/usr/lib/gw");
    EXPECT_EQ(paths.consoleSettingsFile(), "/home/op/.config/gw/gwclient.ini");
    EXPECT_EQ(paths.shippedConsoleSettingsFile(), root + "/etc/gw/gwclient.ini");
    EXPECT_EQ(paths.engineSettingsFile(), root + "/etc/gw/gwserver.ini");
    EXPECT_EQ(paths.portManagerSettingsFile(), root + "/etc/gw/portdesk.ini");
    EXPECT_EQ(paths.componentDirectory(InstallPaths::LogDir), "/var/log/gw/");
    // Temporary files go to the runtime folder, not under the root.
    EXPECT_EQ(paths.tempDirectory(), "/run/user/7/gw/temp/");
    // What the package ships read-only stays under the root.
    EXPECT_EQ(paths.componentDirectory(InstallPaths::LanguageDir), root + "/usr/lib/gw/language/");
    EXPECT_EQ(paths.filePath(InstallPaths::HelpDir, "Gridwarden", true),
              root + "/usr/lib/gw/help/Gridwarden.html");
}

TEST(InstallPaths, ABuildsTreeKeepsTheConsoleFilesUnderItsRoot)
{
    const InstallPaths paths("/opt/gw/console/gwclient");
    // Without a layout file the user's settings file is the shipped one, and temporary files stay
    // in a temp folder beside the program.
    EXPECT_EQ(paths.consoleSettingsFile(), paths.shippedConsoleSettingsFile());
    EXPECT_EQ(paths.tempDirectory(), "/opt/gw/console/temp/");
}

TEST(InstallationBitmap, CandidatesFollowTheDriverName)
{
    // The first candidate is the plain name and the last is the fallback. A driver name adds,
    // between them, the name prefixed with the driver's first two letters. That entry is skipped
    // when it equals the fallback or when the driver name is empty.
    EXPECT_EQ(installationBitmapCandidates("/c/", "", "Splash.bmp", "VXSplash.bmp"),
              QStringList({"/c/Splash.bmp", "/c/VXSplash.bmp"}));
    EXPECT_EQ(installationBitmapCandidates("/c/", "ABdriver", "Splash.bmp", "VXSplash.bmp"),
              QStringList({"/c/Splash.bmp", "/c/ABSplash.bmp", "/c/VXSplash.bmp"}));
    EXPECT_EQ(installationBitmapCandidates("/c/", "VX", "Splash.bmp", "VXSplash.bmp"),
              QStringList({"/c/Splash.bmp", "/c/VXSplash.bmp"}));
}

} // namespace
