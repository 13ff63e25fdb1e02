/*
 * Tests ProfileFile, a reader and writer for sectioned key=value files. Each test writes raw bytes
 * to test.ini in a temporary directory, reads and edits the file through ProfileFile, and checks
 * the exact bytes with contents(). Reads match section and key names without regard to case and
 * stop at the first match. Writes keep every line they do not change, and a batch of edits lands
 * whole or not at all. Failure tests break the file or its directory and then compare the file's
 * identity and the directory listing.
 */
#include "platform/profile/profilefile.h"

#include "tests/support/brokenfiles.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <thread>
#include <vector>

using platform::ProfileFile;

namespace {

class ProfileFileTest : public ::testing::Test {
protected:
    // Creates or truncates test.ini with the given bytes and returns its path.
    QString write(const QByteArray& content)
    {
        const QString path = dir.filePath("test.ini");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    QByteArray contents() const
    {
        QFile f(dir.filePath("test.ini"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QTemporaryDir dir;
};

// A line before any section is skipped, and names and values are trimmed. Within [Alpha] the first
// key wins over key=two, and [ALPHA] is a separate section that these reads never reach. Quotes
// come off only when both ends have one, and an empty value comes back empty, not as the default.
TEST_F(ProfileFileTest, ReadsWithCaseInsensitiveNamesAndFirstMatchWins)
{
    ProfileFile ini(write("junk line\n[Alpha]\n  Key = one \nkey=two\n[ALPHA]\nkey=three\n"
                          "[Beta]\nQuoted=\"  spaced  \"\nHalf=\"open\nEmpty=\n"));
    EXPECT_EQ(ini.readString("alpha", "KEY"), "one");
    EXPECT_EQ(ini.readString(" Beta ", "quoted"), "  spaced  ");
    EXPECT_EQ(ini.readString("Beta", "Half"), "\"open");
    EXPECT_EQ(ini.readString("Beta", "Empty", "dflt"), "");
    EXPECT_EQ(ini.readString("Beta", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.readString("Gamma", "key", "dflt"), "dflt");
    EXPECT_EQ(ini.sectionNames(), QStringList({"Alpha", "ALPHA", "Beta"}));
}

// readInt reads an optional sign and leading digits after spaces: -7xyz is -7, no digits or an
// empty value give 0, too many digits give INT_MAX, and the default comes back only for a missing
// key.
TEST_F(ProfileFileTest, IntegerReadsFollowLeadingDigits)
{
    ProfileFile ini(write("[S]\na=42\nb= -7xyz\nc=abc\nd=99999999999999\ne=\n"));
    EXPECT_EQ(ini.readInt("S", "a", 5), 42);
    EXPECT_EQ(ini.readInt("S", "b", 5), -7);
    EXPECT_EQ(ini.readInt("S", "c", 5), 0);
    EXPECT_EQ(ini.readInt("S", "d", 5), INT_MAX);
    EXPECT_EQ(ini.readInt("S", "e", 5), 0);
    EXPECT_EQ(ini.readInt("S", "missing", 5), 5);
}

TEST_F(ProfileFileTest, LongValuesAreCutAndBinaryBytesSurvive)
{
    QByteArray garbage("[S]\nlong=");
    garbage += QByteArray(100000, 'x');
    // The explicit length of 18 bytes keeps the NUL and the 0xff byte in the value.
    garbage += QByteArray("\nbin=a\0b\xff\n[T]\nk=v\n", 18);
    ProfileFile ini(write(garbage));
    // Reads cut the 100000-character value to 512, but writing another key keeps the long line and
    // the binary bytes unchanged in the file.
    EXPECT_EQ(ini.readString("S", "long").size(), 512);
    EXPECT_EQ(ini.readString("T", "k"), "v");
    ASSERT_TRUE(ini.writeString("T", "k", "w"));
    const QByteArray after = contents();
    EXPECT_TRUE(after.contains(QByteArray(100000, 'x')));
    EXPECT_TRUE(after.contains(QByteArray("bin=a\0b\xff", 8)));
    EXPECT_TRUE(after.contains("k=w"));
}

TEST_F(ProfileFileTest, WritesReplaceInPlaceAppendAndCreate)
{
    ProfileFile ini(dir.filePath("test.ini"));
    ASSERT_TRUE(ini.writeString("First", "A", "1"));
    ASSERT_TRUE(ini.writeString("Second", "B", "2"));
    ASSERT_TRUE(ini.writeString("first", "C", "3"));
    ASSERT_TRUE(ini.writeString("FIRST", "a", "10"));
    // New sections are appended after a blank line. Writes to First in any case reach the first
    // section, and a key already there is replaced in place under the write's spelling, so A=1
    // becomes a=10, still ahead of C.
    EXPECT_EQ(contents(), "[First]\na=10\nC=3\n\n[Second]\nB=2\n");
    ASSERT_TRUE(ini.removeKey("First", "C"));
    ASSERT_TRUE(ini.removeSection("second"));
    EXPECT_EQ(contents(), "[First]\na=10\n\n");
    // A ] in a section name, an = in a key or a line break in a value could not be read back, so
    // such writes are refused.
    EXPECT_FALSE(ini.writeString("Bad]", "k", "v"));
    EXPECT_FALSE(ini.writeString("S", "k=1", "v"));
    EXPECT_FALSE(ini.writeString("S", "k", "two\nlines"));
}

// A file that holds passwords is left to its owner by every write, whatever its mode was;
// other files keep the mode they had.
TEST_F(ProfileFileTest, WritesLeaveTheModeOrTheOwnerAlone)
{
    constexpr QFileDevice::Permissions kOwner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    constexpr QFileDevice::Permissions kShared =
        kOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const struct {
        const char* what;
        ProfileFile::Access access;
        std::optional<QFileDevice::Permissions> before; // nothing: a new file
        QFileDevice::Permissions after;
    } cases[] = {
        {"shared file, kept", ProfileFile::Access::AsItWas, kShared, kShared},
        {"shared file, owner only", ProfileFile::Access::OwnerOnly, kShared, kOwner},
        {"new file, owner only", ProfileFile::Access::OwnerOnly, std::nullopt, kOwner},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dir.filePath("test.ini"));
        if (c.before) {
            write("[S]\nk=1\n");
            ASSERT_TRUE(QFile::setPermissions(dir.filePath("test.ini"), *c.before));
        }
        ProfileFile ini(dir.filePath("test.ini"), c.access);
        ASSERT_TRUE(ini.writeString("S", "k", "2")) << ini.errorString().toStdString();
        // The user bits describe this process's own access and are masked out, leaving the owner,
        // group and other bits to compare.
        constexpr QFileDevice::Permissions kUser =
            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        EXPECT_EQ(QFile::permissions(dir.filePath("test.ini")) & ~kUser, c.after);
        EXPECT_EQ(contents(), "[S]\nk=2\n");
    }
}

TEST_F(ProfileFileTest, AllValuesOfAKeyInFileOrder)
{
    ProfileFile ini(write("[A]\nPort=1\nX=9\n port = 2 \n[a]\nPort=3\n[B]\nPort=4\n"));
    // Only the first section named a counts, with its values in file order and trimmed; the later
    // [a] is not searched.
    EXPECT_EQ(ini.readValues("a", "PORT"), QStringList({"1", "2"}));
    EXPECT_EQ(ini.readValues("A", "Missing"), QStringList());
    EXPECT_EQ(ini.readValues("C", "Port"), QStringList());
    // With 0 as the last argument, the one value comes back empty.
    EXPECT_EQ(ini.readValues("B", "Port", 0), QStringList({""}));
}

TEST_F(ProfileFileTest, BatchLandsWholeOrNotAtAll)
{
    const QByteArray before = "[List]\nServer0=old\nDesc0=x\n[old]\nConnect Port=1\n";
    const QString path = write(before);
    ProfileFile ini(path);
    ProfileFile::Batch batch;
    batch.removeSection("list")
        .setString("List", "Server0", "a")
        .setString("List", "Desc0", "da")
        .setInt("a", "Connect Port", 4001)
        .setString("List", "Server1", "b")
        .removeKey("old", "connect port");
    // removeSection takes out [List] in any case, and the later setString calls build a new [List]
    // at the end of the file; removing the only key of [old] leaves its header in place.
    ASSERT_TRUE(ini.apply(batch));
    const QByteArray batched = contents();
    EXPECT_EQ(batched,
              "[old]\n\n[List]\nServer0=a\nDesc0=da\nServer1=b\n\n[a]\nConnect Port=4001\n");

    // The same edits one by one give the same file.
    write(before);
    ASSERT_TRUE(ini.removeSection("list"));
    ASSERT_TRUE(ini.writeString("List", "Server0", "a"));
    ASSERT_TRUE(ini.writeString("List", "Desc0", "da"));
    ASSERT_TRUE(ini.writeInt("a", "Connect Port", 4001));
    ASSERT_TRUE(ini.writeString("List", "Server1", "b"));
    ASSERT_TRUE(ini.removeKey("old", "connect port"));
    EXPECT_EQ(contents(), batched);

    // One edit that could not be read back refuses the whole batch.
    ProfileFile::Batch refused;
    // The first two edits are valid, but the bad section name in the third refuses all three and
    // leaves the file byte for byte as before.
    refused.removeSection("List").setString("List", "Server0", "c").setString("Bad]", "k", "v");
    EXPECT_FALSE(ini.apply(refused));
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_EQ(contents(), batched);
    EXPECT_TRUE(ini.apply(ProfileFile::Batch()));
    EXPECT_EQ(contents(), batched);
}

TEST_F(ProfileFileTest, LaterSectionOfTheSameNameAnswersOnceTheFirstIsRemoved)
{
    ProfileFile ini(write("[S]\nk=1\n[T]\nk=t\n[s]\nk=2\n"));
    ProfileFile::Batch batch;
    // Removing S takes only the first matching section. Then [s] is the first match, so the new
    // key is appended to it with no blank line.
    batch.removeSection("S").setString("S", "j", "3");
    ASSERT_TRUE(ini.apply(batch));
    EXPECT_EQ(contents(), "[T]\nk=t\n[s]\nk=2\nj=3\n");
    EXPECT_EQ(ini.readString("S", "k"), "2");
}

// A file the writer cannot read, or cannot replace: the write fails, says why, and
// leaves the file as it was.
enum class Fault { NoReadPermission, NotARegularFile, ReadOnlyDirectory, FullDisk };

struct FaultCase {
    const char* name;
    Fault fault;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProfileFileFault : public ProfileFileTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ProfileFileFault, WriteFailsAndLeavesTheFile)
{
    const Fault fault = GetParam().fault;
    // Root can read and write whatever the mode, so these two faults cannot be produced.
    if (brokenfiles::runningAsRoot() &&
        (fault == Fault::NoReadPermission || fault == Fault::ReadOnlyDirectory))
        GTEST_SKIP() << "file modes do not stop root";
    // The original holds over 4000 bytes, more than the 1024 given to FileSizeLimit in the
    // FullDisk case.
    const QByteArray original = "[Keep]\n" + QByteArray(4000, 'k') + "=1\n";
    const QString path = dir.filePath("test.ini");
    if (fault == Fault::NotARegularFile) {
        ASSERT_TRUE(brokenfiles::putUnopenable(path));
    } else {
        write(original);
    }
    if (fault == Fault::NoReadPermission)
        QFile::setPermissions(path, {});
    if (fault == Fault::ReadOnlyDirectory)
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const brokenfiles::Identity before = brokenfiles::identityOf(path);
    const QStringList entriesBefore = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);
    {
        std::optional<brokenfiles::FileSizeLimit> fullDisk;
        if (fault == Fault::FullDisk)
            fullDisk.emplace(1024);
        ProfileFile ini(path);
        ProfileFile::Batch batch;
        batch.setString("New", "key", "value");
        EXPECT_FALSE(ini.apply(batch));
        EXPECT_FALSE(ini.errorString().isEmpty());
        EXPECT_FALSE(ini.writeString("New", "key", "value"));
    }
    // Permissions are restored before checking, so the file can be read and the temporary
    // directory removed.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(brokenfiles::identityOf(path), before);
    QStringList entriesAfter = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);
    // The .test.ini.lock entry may remain and is left out; any other new entry would be a leftover
    // temporary file.
    entriesAfter.removeAll(".test.ini.lock");
    EXPECT_EQ(entriesAfter, entriesBefore) << "no temporary file is left behind";
    if (fault != Fault::NotARegularFile) {
        EXPECT_EQ(contents(), original);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ProfileFileFault,
                         ::testing::Values(FaultCase{"NoReadPermission", Fault::NoReadPermission},
                                           FaultCase{"NotARegularFile", Fault::NotARegularFile},
                                           FaultCase{"ReadOnlyDirectory", Fault::ReadOnlyDirectory},
                                           FaultCase{"FullDisk", Fault::FullDisk}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileFileTest, KeepsWindowsLineEndings)
{
    ProfileFile ini(write("[S]\r\na=1\r\n"));
    ASSERT_TRUE(ini.writeString("S", "b", "2"));
    // The appended line takes the file's CRLF ending.
    EXPECT_EQ(contents(), "[S]\r\na=1\r\nb=2\r\n");
}

TEST_F(ProfileFileTest, ConcurrentWritersLoseNothing)
{
    // Each writer opens the file on its own, as separate processes do.
    const QString path = dir.filePath("shared.ini");
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        // Each pair of writers shares a section, W0 or W1, and writes 25 keys of its own. All 100
        // keys must be there afterwards, with -1 marking a lost key.
        writers.emplace_back([path, w] {
            ProfileFile ini(path);
            for (int k = 0; k < 25; ++k)
                ini.writeInt(QString("W%1").arg(w % 2), QString("key%1_%2").arg(w).arg(k), k);
        });
    }
    for (auto& t : writers)
        t.join();
    ProfileFile ini(path);
    for (int w = 0; w < 4; ++w) {
        for (int k = 0; k < 25; ++k)
            EXPECT_EQ(ini.readInt(QString("W%1").arg(w % 2), QString("key%1_%2").arg(w).arg(k), -1),
                      k);
    }
}

} // namespace
