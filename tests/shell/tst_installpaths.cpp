#include "shell/installationbitmap.h"
#include "shell/installpaths.h"

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(paths.filePath(5, "Gridwarden", true), "/opt/gw/help/Gridwarden.html");
    EXPECT_EQ(paths.filePath(1, "temp", false), "/opt/gw/console/temp");
}

TEST(InstallationBitmap, CandidatesFollowTheDriverName)
{
    EXPECT_EQ(installationBitmapCandidates("/c/", "", "Splash.bmp", "VXSplash.bmp"),
              QStringList({"/c/Splash.bmp", "/c/VXSplash.bmp"}));
    EXPECT_EQ(installationBitmapCandidates("/c/", "ABdriver", "Splash.bmp", "VXSplash.bmp"),
              QStringList({"/c/Splash.bmp", "/c/ABSplash.bmp", "/c/VXSplash.bmp"}));
    EXPECT_EQ(installationBitmapCandidates("/c/", "VX", "Splash.bmp", "VXSplash.bmp"),
              QStringList({"/c/Splash.bmp", "/c/VXSplash.bmp"}));
}

} // namespace
