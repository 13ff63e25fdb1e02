/*
 * Tests InstallLayout, which turns a program folder into a root, its parent, and a folder for each
 * Place. Without a layout.ini beside the programs every place stays under the root and XDG
 * variables are ignored. With one, [Layout] keys move places: relative values resolve against the
 * root, absolute ones stay, and missing keys keep the relative defaults. User places then follow
 * the XDG variables and UserFolder, which the table checks case by case. Environment variables are
 * set through the fixture's m_env.
 */
#include "platform/system/installlayout.h"

#include "tests/support/scopedenvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::InstallLayout;

class InstallLayoutTest : public ::testing::Test {
protected:
    // The layout file of the programs in <root>/console.
    void writeLayout(const QByteArray& text)
    {
        // mkpath first, since a fixture starts with an empty tree and the console folder does not
        // yet exist.
        ASSERT_TRUE(QDir().mkpath(programs()));
        QFile file(programs() + "/layout.ini");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // cleanPath normalizes the temporary path so it compares equal to what the layout reports.
    QString root() const { return QDir::cleanPath(m_tree.path()); }
    QString programs() const { return root() + "/console"; }

    QTemporaryDir m_tree{qEnvironmentVariable("GW_TEST_TMP", QDir::tempPath()) + "/layoutXXXXXX"};
    gwtest::ScopedEnvironment m_env;
};

TEST_F(InstallLayoutTest, WithoutLayoutFileEverythingStaysUnderTheRoot)
{
    // XDG variables point elsewhere to show they have no effect while no layout file exists.
    m_env.set("XDG_CONFIG_HOME", "/elsewhere/config");
    m_env.set("XDG_RUNTIME_DIR", "/elsewhere/run");
    const InstallLayout layout(programs());
    EXPECT_FALSE(layout.isInstalled());
    EXPECT_EQ(layout.root(), root());
    EXPECT_EQ(layout.folder(InstallLayout::SharedSettings), root() + "/ini");
    EXPECT_EQ(layout.folder(InstallLayout::UserSettings), root() + "/ini");
    EXPECT_EQ(layout.folder(InstallLayout::State), root() + "/ini");
    EXPECT_EQ(layout.folder(InstallLayout::DaemonState), root() + "/ini");
    EXPECT_EQ(layout.folder(InstallLayout::Logs), root() + "/log");
    // Temp alone sits inside the programs folder, not beside ini and log under the root.
    EXPECT_EQ(layout.folder(InstallLayout::Temp), root() + "/console/temp");
    EXPECT_EQ(layout.filePath(InstallLayout::UserSettings, "gwclient.ini"),
              root() + "/ini/gwclient.ini");
}

TEST_F(InstallLayoutTest, LayoutFileNamesTheSystemPlacesRelativeToTheRootOrAbsolute)
{
    // The Logs line has spaces around "=" and a trailing space, which must be trimmed. Settings
    // sets SharedSettings: root/usr/lib/gridwarden plus "../../../etc/gridwarden" resolves to
    // root/etc/gridwarden.
    writeLayout("[Layout]\nSettings=../../../etc/gridwarden\nState=/var/lib/gridwarden\n"
                "DaemonState=/var/lib/gridwarden/engine\nLogs = ../../../var/log/gridwarden \n");
    const QString unpacked = root() + "/usr/lib/gridwarden/console";
    ASSERT_TRUE(QDir().mkpath(unpacked));
    // Moving the file one level deeper makes root/usr/lib/gridwarden the layout's root.
    ASSERT_TRUE(QFile::rename(programs() + "/layout.ini", unpacked + "/layout.ini"));
    const InstallLayout layout(unpacked);
    EXPECT_EQ(layout.root(), root() + "/usr/lib/gridwarden");
    EXPECT_TRUE(layout.isInstalled());
    EXPECT_EQ(layout.folder(InstallLayout::SharedSettings), root() + "/etc/gridwarden");
    EXPECT_EQ(layout.folder(InstallLayout::State), "/var/lib/gridwarden");
    EXPECT_EQ(layout.folder(InstallLayout::DaemonState), "/var/lib/gridwarden/engine");
    EXPECT_EQ(layout.folder(InstallLayout::Logs), root() + "/var/log/gridwarden");
}

TEST_F(InstallLayoutTest, MissingKeysKeepTheRelativePlaces)
{
    writeLayout("[Layout]\nLogs=/var/log/gw\n");
    const InstallLayout layout(programs());
    // Any layout file marks the layout installed, even one naming only Logs.
    EXPECT_TRUE(layout.isInstalled());
    EXPECT_EQ(layout.folder(InstallLayout::SharedSettings), root() + "/ini");
    EXPECT_EQ(layout.folder(InstallLayout::Logs), "/var/log/gw");
}

struct UserPlaceCase {
    const char* name;
    const char* home;
    const char* configHome;
    const char* cacheHome;
    const char* runtimeDir;
    // Null entries are passed to m_env.set as null, while an empty string stays empty, as in
    // TempInCacheHome.
    const char* userFolder; // the layout file's UserFolder
    InstallLayout::Place place;
    const char* expected;
};

class UserPlaces : public InstallLayoutTest, public ::testing::WithParamInterface<UserPlaceCase> {};

TEST_P(UserPlaces, FollowTheXdgFolders)
{
    const UserPlaceCase& c = GetParam();
    m_env.set("HOME", c.home);
    m_env.set("XDG_CONFIG_HOME", c.configHome);
    m_env.set("XDG_CACHE_HOME", c.cacheHome);
    m_env.set("XDG_RUNTIME_DIR", c.runtimeDir);
    writeLayout(QByteArray("[Layout]\nUserFolder=") + c.userFolder + "\n");
    EXPECT_EQ(InstallLayout(programs()).folder(c.place).toStdString(), c.expected);
}

constexpr auto kUser = InstallLayout::UserSettings;
constexpr auto kTemp = InstallLayout::Temp;

// Rules shown: a relative XDG_CONFIG_HOME is ignored for HOME/.config, and no HOME or HOME "/"
// yields no user settings folder. Temp prefers XDG_RUNTIME_DIR, then XDG_CACHE_HOME, treating
// empty as unset, then HOME/.cache. A UserFolder that climbs out or starts with a dot falls back
// to "gridwarden".
INSTANTIATE_TEST_SUITE_P(
    Table, UserPlaces,
    ::testing::Values(UserPlaceCase{"ConfigUnderHome", "/home/op", nullptr, nullptr, nullptr,
                                    "gridwarden", kUser, "/home/op/.config/gridwarden"},
                      UserPlaceCase{"ConfigHomeWins", "/home/op", "/cfg", nullptr, nullptr,
                                    "gridwarden", kUser, "/cfg/gridwarden"},
                      UserPlaceCase{"RelativeConfigHomeIgnored", "/home/op", "cfg", nullptr,
                                    nullptr, "gridwarden", kUser, "/home/op/.config/gridwarden"},
                      UserPlaceCase{"NoHomeNoUserSettings", nullptr, nullptr, nullptr, nullptr,
                                    "gridwarden", kUser, ""},
                      UserPlaceCase{"RootAsHomeNoUserSettings", "/", nullptr, nullptr, nullptr,
                                    "gridwarden", kUser, ""},
                      UserPlaceCase{"TempInRuntimeFolder", "/home/op", nullptr, "/c",
                                    "/run/user/1000", "gridwarden", kTemp,
                                    "/run/user/1000/gridwarden/temp"},
                      UserPlaceCase{"TempInCacheWithoutRuntime", "/home/op", nullptr, nullptr,
                                    nullptr, "gridwarden", kTemp,
                                    "/home/op/.cache/gridwarden/temp"},
                      UserPlaceCase{"TempInCacheHome", "/home/op", nullptr, "/c", "", "gridwarden",
                                    kTemp, "/c/gridwarden/temp"},
                      UserPlaceCase{"OwnUserFolder", "/home/op", nullptr, nullptr, nullptr, "ups",
                                    kUser, "/home/op/.config/ups"},
                      UserPlaceCase{"UserFolderCannotLeave", "/home/op", nullptr, nullptr, nullptr,
                                    "../..", kUser, "/home/op/.config/gridwarden"},
                      UserPlaceCase{"UserFolderCannotHide", "/home/op", nullptr, nullptr, nullptr,
                                    ".x", kUser, "/home/op/.config/gridwarden"}),
    [](const ::testing::TestParamInfo<UserPlaceCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(InstallLayoutTest, FilePathOfAMissingUserPlaceIsEmpty)
{
    m_env.set("HOME", nullptr);
    m_env.set("XDG_CONFIG_HOME", nullptr);
    writeLayout("[Layout]\n");
    // With no user settings folder, filePath gives an empty string, not a bare file name that
    // would land in the current folder.
    EXPECT_TRUE(InstallLayout(programs()).filePath(kUser, "gwclient.ini").isEmpty());
}

TEST_F(InstallLayoutTest, AProgramFollowsTheLayoutFileOfItsOwnFolder)
{
    writeLayout("[Layout]\nState=state\n");
    // around() takes a file inside the programs folder and uses that folder's layout file;
    // State=state resolves to root/state.
    const InstallLayout module = InstallLayout::around(root() + "/console/datefmt32.so");
    EXPECT_EQ(module.root(), root());
    EXPECT_TRUE(module.isInstalled());
    EXPECT_EQ(module.folder(InstallLayout::State), root() + "/state");
    // Another folder of the same root belongs to another package, with a layout of its own.
    ASSERT_TRUE(QDir().mkpath(root() + "/engine"));
    // The engine folder has no layout.ini, so it counts as not installed though it shares the
    // root.
    EXPECT_FALSE(InstallLayout::around(root() + "/engine/gwserver").isInstalled());
}

} // namespace
