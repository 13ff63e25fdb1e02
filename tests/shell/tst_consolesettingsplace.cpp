/*
 * Checks where the console keeps its settings file when it runs from an installed tree. A fixture
 * builds that tree in a scratch folder. prepare() picks the user's file and copies the shipped one
 * there on first use; each test then reads or saves through ConsoleSettings to see which file
 * changed. When the user's folder cannot be made or written, the place falls back to the shipped
 * file, marked read-only and carrying a problem text, and saves through it must fail. A build tree
 * without the layout file keeps its settings beside the program.
 */
#include "shell/consolesettings.h"
#include "shell/consolesettingsplace.h"
#include "shell/installpaths.h"

#include "tests/support/qtprinters.h"
#include "tests/support/scopedenvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The shipped settings bytes; tests compare files against them to show the shipped file is copied
// as is and never rewritten.
const QByteArray kShipped = "[Application]\nServer Name=localhost\n";

// An installed tree in a scratch folder: the console in usr/lib/gridwarden/console with
// the packages' layout file, the shipped settings in etc/gridwarden, and the user's
// folders wherever a test points XDG_CONFIG_HOME and HOME.
class InstalledConsole : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(path("usr/lib/gridwarden/console")));
        ASSERT_TRUE(QDir().mkpath(path("etc/gridwarden")));
        // The Settings entry is relative to the console folder, so three levels up from
        // usr/lib/gridwarden/console it lands on etc/gridwarden in the scratch tree.
        write("usr/lib/gridwarden/console/layout.ini",
              "[Layout]\nSettings=../../../etc/gridwarden\n");
        write("etc/gridwarden/gwclient.ini", kShipped);
        // HOME points into the scratch folder and XDG_CONFIG_HOME is unset, so the user's folder
        // resolves to home/.config, which is what own() expects.
        m_env.set("HOME", QFile::encodeName(path("home")).constData());
        m_env.set("XDG_CONFIG_HOME", nullptr);
    }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    void write(const QString& relative, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).absolutePath()));
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString& file) const
    {
        QFile f(file);
        // A missing file reads as the text <absent>, which no expected content equals, so a file
        // that was never written fails the comparison instead of matching empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }
    // Only the program's location matters here; no gwclient file is ever created.
    InstallPaths paths() const { return InstallPaths(path("usr/lib/gridwarden/console/gwclient")); }
    QString shipped() const { return path("etc/gridwarden/gwclient.ini"); }
    QString own() const { return path("home/.config/gridwarden/gwclient.ini"); }

    // GW_TEST_TMP lets a run choose where scratch trees go, and the XXXXXX suffix is filled in so
    // each fixture gets its own folder.
    QTemporaryDir m_dir{qEnvironmentVariable("GW_TEST_TMP", QDir::tempPath()) + "/placeXXXXXX"};
    gwtest::ScopedEnvironment m_env;
};

TEST_F(InstalledConsole, FirstUseCopiesTheShippedSettingsIntoTheUsersFolder)
{
    const ConsoleSettingsPlace place = ConsoleSettingsPlace::prepare(paths());
    EXPECT_EQ(place.path, own());
    EXPECT_FALSE(place.readOnly);
    EXPECT_TRUE(place.problem.isEmpty());
    EXPECT_EQ(read(own()), kShipped);

    ConsoleSettings settings(place.path);
    // A save after the copy succeeds, and the shipped file keeping its bytes shows the save went
    // to the user's copy.
    EXPECT_TRUE(settings.saveLastSystem("ups7", 0));
    EXPECT_EQ(read(shipped()), kShipped) << "the user's changes stay the user's";
}

TEST_F(InstalledConsole, TheUsersOwnSettingsAreKept)
{
    ASSERT_TRUE(QDir().mkpath(path("home/.config/gridwarden")));
    write("home/.config/gridwarden/gwclient.ini", "[Application]\nServer Name=ups9\n");
    // A file already in the user's folder is not overwritten with the shipped text.
    const ConsoleSettingsPlace place = ConsoleSettingsPlace::prepare(paths());
    EXPECT_EQ(place.path, own());
    EXPECT_EQ(read(own()), "[Application]\nServer Name=ups9\n");
}

TEST_F(InstalledConsole, WithoutShippedSettingsTheUsersFileComesWithTheFirstSave)
{
    ASSERT_TRUE(QFile::remove(shipped()));
    // With nothing shipped there is nothing to copy: the user's path is still chosen and writable,
    // but the file only appears once something is saved.
    const ConsoleSettingsPlace place = ConsoleSettingsPlace::prepare(paths());
    EXPECT_EQ(place.path, own());
    EXPECT_FALSE(place.readOnly);
    EXPECT_FALSE(QFileInfo::exists(own()));
}

// The ways a user's settings folder fails; each works for root too.
struct UnwritableCase {
    const char* name;
    const char* configHome;   // relative to the scratch folder; nullptr: unset
    const char* home;         // likewise
    const char* blocker;      // a regular file put here first
    const char* folderAsFile; // a folder put where the settings file goes
    // Each failure case is told apart by this part of the problem text.
    const char* problemPart;
};

class UnwritableUserFolder : public InstalledConsole,
                             public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableUserFolder, LeavesTheConsoleReadingTheShippedSettingsAndWritingNothing)
{
    const UnwritableCase& c = GetParam();
    // Paths for environment variables go through encodeName, so scratch paths reach the
    // environment in the local file name encoding.
    auto under = [&](const char* relative) { return QFile::encodeName(path(relative)); };
    m_env.set("XDG_CONFIG_HOME", c.configHome ? under(c.configHome).constData() : nullptr);
    m_env.set("HOME", c.home ? under(c.home).constData() : nullptr);
    if (c.blocker)
        write(c.blocker, "in the way");
    // A folder at the settings file's own path leaves its parent creatable but the file
    // unwritable.
    if (c.folderAsFile) {
        ASSERT_TRUE(QDir().mkpath(path(c.folderAsFile)));
    }

    const ConsoleSettingsPlace place = ConsoleSettingsPlace::prepare(paths());
    EXPECT_TRUE(place.readOnly);
    EXPECT_EQ(place.path, shipped());
    EXPECT_TRUE(place.problem.contains(c.problemPart)) << place.problem.toStdString();

    ConsoleSettings settings(place.path);
    // ConsoleSettings learns of read-only mode only here, after construction, so the flag from
    // prepare() must be passed on before any save.
    settings.setReadOnly(place.readOnly);
    ApplicationSettings read;
    // Reads still come from the shipped file, so the console starts with the shipped server name.
    ASSERT_TRUE(settings.readApplication(read));
    EXPECT_EQ(read.systemName, "localhost");
    EXPECT_FALSE(settings.saveLastSystem("ups7", 0));
    EXPECT_FALSE(settings.saveMeterType(2));
    // The this-> is needed because the local ApplicationSettings named read hides the fixture's
    // read method.
    EXPECT_EQ(this->read(shipped()), kShipped);
}

// Two cases put a regular file where a folder must be created, and one puts a folder where the
// file goes. NoHome unsets both XDG_CONFIG_HOME and HOME, so no user folder can be named and the
// problem text mentions HOME.
INSTANTIATE_TEST_SUITE_P(
    Table, UnwritableUserFolder,
    ::testing::Values(UnwritableCase{"AFileWhereTheConfigFolderGoes", "cfg", "home", "cfg", nullptr,
                                     "cannot be created"},
                      UnwritableCase{"AFileWhereTheSettingsFolderGoes", nullptr, "home",
                                     "home/.config/gridwarden", nullptr, "cannot be created"},
                      UnwritableCase{"AFolderWhereTheSettingsFileGoes", nullptr, "home", nullptr,
                                     "home/.config/gridwarden/gwclient.ini", "cannot be written"},
                      UnwritableCase{"NoHome", nullptr, nullptr, nullptr, nullptr, "HOME"}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) {
        return std::string(info.param.name);
    });

TEST(ConsoleSettingsPlace, ABuildsTreeKeepsItsOwnSettingsFileAsItWas)
{
    // With no layout file beside /opt/gw/console, the root is /opt/gw and the settings stay in its
    // ini folder, writable.
    const InstallPaths paths("/opt/gw/console/gwclient");
    const ConsoleSettingsPlace place = ConsoleSettingsPlace::prepare(paths);
    EXPECT_EQ(place.path, "/opt/gw/ini/gwclient.ini");
    EXPECT_FALSE(place.readOnly);
}

} // namespace
