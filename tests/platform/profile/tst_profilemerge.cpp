/*
 * Tests platform::carryAdministratorChanges, which brings the administrator's edits into the
 * working settings file, using the base file as the last state both sides started from. Each table
 * case writes up to three files into a fresh scratch folder through MergeFolder, runs the merge,
 * then compares the working file byte for byte and checks that base now equals the administrator's
 * file, or stays as it was when there is none. Two further tests check that newly made files carry
 * no group or other permission bits. They also check that an unopenable administrator's file fails
 * the merge, names that file and leaves working and base untouched.
 */
#include "platform/profile/profilemerge.h"

#include "tests/support/brokenfiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace {

// The three files of a merge in a scratch folder; a file given as nothing is absent.
class MergeFolder {
public:
    MergeFolder(const std::optional<QByteArray>& base, const std::optional<QByteArray>& admin,
                const std::optional<QByteArray>& working)
    {
        // Each present file is written into the scratch folder; a nullopt argument leaves that
        // file missing, which is how cases model a first start or a missing base.
        put("base.ini", base);
        put("admin.ini", admin);
        put("working.ini", working);
    }
    bool merge(QString* why = nullptr) const
    {
        // The library takes the administrator's, working and base paths in that order, which
        // differs from the constructor's order; why may stay null when the caller does not need
        // the reason.
        return platform::carryAdministratorChanges(path("admin.ini"), path("working.ini"),
                                                   path("base.ini"), why);
    }
    QString path(const char* name) const { return m_dir.filePath(name); }
    QByteArray read(const char* name) const
    {
        QFile file(path(name));
        // A missing or unopenable file reads as the text "<absent>", so expectations can compare
        // it like any content; the base check in the table test relies on this through
        // value_or("<absent>").
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
    }

private:
    void put(const char* name, const std::optional<QByteArray>& bytes)
    {
        if (!bytes)
            return;
        QFile file(path(name));
        // A fatal assertion here returns only from put, not from the test, so a write failure is
        // reported and the test runs on with that file missing.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*bytes);
    }

    // Files go under GW_TEST_TMP when set, otherwise the system temp folder; QTemporaryDir deletes
    // the folder with the MergeFolder.
    QTemporaryDir m_dir{qEnvironmentVariable("GW_TEST_TMP", QDir::tempPath()) + "/mergeXXXXXX"};
};

struct MergeCase {
    const char* name;
    std::optional<QByteArray> base;
    std::optional<QByteArray> admin;
    std::optional<QByteArray> working;
    // The whole working file expected after the merge, including comments, blank lines and the
    // spelling of names.
    QByteArray expectedWorking;
};

class CarryAdministratorChanges : public ::testing::TestWithParam<MergeCase> {};

TEST_P(CarryAdministratorChanges, IntoTheWorkingCopy)
{
    const MergeCase& c = GetParam();
    const MergeFolder folder(c.base, c.admin, c.working);
    QString why;
    ASSERT_TRUE(folder.merge(&why)) << why.toStdString();
    // Comparing std::string values makes a mismatch print both texts in full.
    EXPECT_EQ(folder.read("working.ini").toStdString(), c.expectedWorking.toStdString());
    // The next merge starts from the administrator's file as it is now.
    EXPECT_EQ(folder.read("base.ini"), c.admin ? *c.admin : c.base.value_or("<absent>"));
}

// Worked cases: base Interval=60, admin 300, working 10 gives 300 because the administrator
// changed the key. Base and admin both 60 leave the working 10. An added section is appended after
// a blank line. With names matched without case, [USERS] and the comment stay while the key takes
// the administrator's spelling "admin=new".
INSTANTIATE_TEST_SUITE_P(
    Table, CarryAdministratorChanges,
    ::testing::Values(
        MergeCase{"FirstStartCopiesTheAdministratorsFileWithItsComments", std::nullopt,
                  "; users\n[Users]\nadmin=secret\n", std::nullopt,
                  "; users\n[Users]\nadmin=secret\n"},
        MergeCase{"AKeyTheAdministratorChangedWins", "[Logging]\nInterval=60\n",
                  "[Logging]\nInterval=300\n", "[Logging]\nInterval=10\n",
                  "[Logging]\nInterval=300\n"},
        MergeCase{"AKeyTheAdministratorLeftAloneKeepsWhatTheProgramWrote",
                  "[Logging]\nInterval=60\n", "[Logging]\nInterval=60\n",
                  "[Logging]\nInterval=10\n", "[Logging]\nInterval=10\n"},
        MergeCase{"AnAddedKeyArrives", "[Users]\n", "[Users]\nops=pw\n",
                  "[Users]\nadmin=x\n[Schedule]\nEntry1=a\n",
                  "[Users]\nadmin=x\nops=pw\n[Schedule]\nEntry1=a\n"},
        MergeCase{"AnAddedSectionArrives", "", "[Email]\nTo=ops@example.com\n",
                  "[Schedule]\nEntry1=a\n",
                  "[Schedule]\nEntry1=a\n\n[Email]\nTo=ops@example.com\n"},
        MergeCase{"ARemovedKeyGoes", "[Users]\nguest=guest\nadmin=x\n", "[Users]\nadmin=x\n",
                  "[Users]\nguest=changed\nadmin=x\n", "[Users]\nadmin=x\n"},
        MergeCase{"NamesMatchWithoutCase", "[Users]\nAdmin=old\n", "[users]\nadmin=new\n",
                  "; kept\n[USERS]\nADMIN=old\n", "; kept\n[USERS]\nadmin=new\n"},
        MergeCase{"WhatOnlyTheProgramKeepsStays", "[Logging]\nInterval=60\n",
                  "[Logging]\nInterval=60\n; a comment of the administrator\n",
                  "[Schedule]\nEntry1=1,0,0\n[Thresholds]\nVoltage=1,2\n",
                  "[Schedule]\nEntry1=1,0,0\n[Thresholds]\nVoltage=1,2\n"},
        MergeCase{"WithoutABaseNothingCountsAsChanged", std::nullopt, "[Logging]\nInterval=300\n",
                  "[Logging]\nInterval=10\n", "[Logging]\nInterval=10\n"},
        MergeCase{"WithoutTheAdministratorsFileNothingIsCarried", "[Users]\nadmin=x\n",
                  std::nullopt, "[Users]\nadmin=x\n", "[Users]\nadmin=x\n"}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST(CarryAdministratorChangesFiles, NewFilesAreTheOwnersOnly)
{
    const MergeFolder folder(std::nullopt, "[Users]\nadmin=secret\n", std::nullopt);
    ASSERT_TRUE(folder.merge());
    for (const char* name : {"working.ini", "base.ini"})
        EXPECT_EQ(QFileInfo(folder.path(name)).permissions() & 0x0077, 0) << name;
}

TEST(CarryAdministratorChangesFiles, AnUnreadableAdministratorsFileChangesNothing)
{
    const MergeFolder folder("[Users]\nadmin=x\n", std::nullopt, "[Users]\nadmin=x\nops=y\n");
    // The administrator's file already has a path but cannot be opened, so the merge must fail
    // before touching the other two files.
    ASSERT_TRUE(brokenfiles::putUnopenable(folder.path("admin.ini")));
    QString why;
    EXPECT_FALSE(folder.merge(&why));
    // The reason has to name the administrator's file so an operator can tell which file failed.
    EXPECT_TRUE(why.contains("admin.ini")) << why.toStdString();
    EXPECT_EQ(folder.read("working.ini"), "[Users]\nadmin=x\nops=y\n");
    EXPECT_EQ(folder.read("base.ini"), "[Users]\nadmin=x\n");
}

} // namespace
