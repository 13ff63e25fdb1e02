#include "platform/profile/profilefile.h"

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <thread>
#include <vector>

using platform::ProfileFile;

namespace {

class ProfileFileTest : public ::testing::Test {
protected:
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
    garbage += QByteArray("\nbin=a\0b\xff\n[T]\nk=v\n", 18);
    ProfileFile ini(write(garbage));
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
    EXPECT_EQ(contents(), "[First]\na=10\nC=3\n\n[Second]\nB=2\n");
    ASSERT_TRUE(ini.removeKey("First", "C"));
    ASSERT_TRUE(ini.removeSection("second"));
    EXPECT_EQ(contents(), "[First]\na=10\n\n");
    EXPECT_FALSE(ini.writeString("Bad]", "k", "v"));
    EXPECT_FALSE(ini.writeString("S", "k=1", "v"));
    EXPECT_FALSE(ini.writeString("S", "k", "two\nlines"));
}

TEST_F(ProfileFileTest, KeepsWindowsLineEndings)
{
    ProfileFile ini(write("[S]\r\na=1\r\n"));
    ASSERT_TRUE(ini.writeString("S", "b", "2"));
    EXPECT_EQ(contents(), "[S]\r\na=1\r\nb=2\r\n");
}

TEST_F(ProfileFileTest, ConcurrentWritersLoseNothing)
{
    // Each writer opens the file on its own, as separate processes do.
    const QString path = dir.filePath("shared.ini");
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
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
