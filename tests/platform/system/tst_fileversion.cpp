/*
 * Tests platform::fileVersionText, which looks for the mark "@(#)gw-file-version " in a file's
 * bytes and returns the version after it, or "0". The first test reads every built deliverable
 * under GW_ROOT_DIR and expects GW_PROJECT_VERSION. The table writes raw bytes to a scratch file
 * to show which marks count: digits, a dot, digits, then a NUL. A missing file reads "0" while
 * readFileVersion gives no value.
 */
#include "platform/system/fileversion.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FileVersion, EveryDeliverableCarriesTheProjectVersion)
{
    const char* const deliverables[] = {
        "console/gwclient",     "console/qxgauge32.so", "console/libqxtool32.so",
        "console/datefmt32.so", "engine/gwserver",      "engine/portdesk",
        "engine/updatehttpd",
    };
    for (const char* file : deliverables)
        EXPECT_EQ(platform::fileVersionText(QStringLiteral(GW_ROOT_DIR "/") + file),
                  QStringLiteral(GW_PROJECT_VERSION))
            << file;
}

struct MarkCase {
    const char* name;
    QByteArray bytes;
    const char* expected;
};

class FileVersionMarks : public testing::TestWithParam<MarkCase> {};

TEST_P(FileVersionMarks, ReadsTheMarkOrZero)
{
    // Each case gets its own folder under GW_TEST_TMP, removed when dir goes out of scope.
    QTemporaryDir dir(QString(qgetenv("GW_TEST_TMP")) + "/fileversionXXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("file");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().bytes);
    // Closing before the read makes sure all bytes are on disk when fileVersionText opens the
    // file.
    file.close();
    EXPECT_EQ(platform::fileVersionText(path), QString::fromLatin1(GetParam().expected));
}

const QByteArray kMark("@(#)gw-file-version ");
// The explicit length keeps the embedded NUL and the two bytes after it, which a plain literal
// would drop; 70000 0xee bytes keep the mark far from the start of the file.
const QByteArray kBinary = QByteArray(70000, '\xee') + QByteArray("\0\x01\x7f", 3);

INSTANTIATE_TEST_SUITE_P(
    Cases, FileVersionMarks,
    testing::Values(
        MarkCase{"NoMark", kBinary, "0"}, MarkCase{"Empty", QByteArray(), "0"},
        MarkCase{"DeepInside", kBinary + kMark + QByteArray("10.5\0", 5) + kBinary, "10.5"},
        MarkCase{"MinorOfTwoDigits", kMark + QByteArray("11.10\0", 6), "11.10"},
        // A reader holds the mark's text without a version; the real mark follows.
        MarkCase{"TextWithoutVersionFirst",
                 kMark + QByteArray("\0", 1) + kBinary + kMark + QByteArray("9.2\0", 4), "9.2"},
        MarkCase{"NotEnded", kMark + "10.5x", "0"}, MarkCase{"NoMinor", kMark + "10\0", "0"},
        MarkCase{"CutAtTheEnd", kBinary + kMark + "10.", "0"},
        MarkCase{"TooManyDigits", kMark + QByteArray("12345678.1\0", 11), "0"}),
    [](const testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST(FileVersion, MissingFileReadsZero)
{
    EXPECT_EQ(platform::fileVersionText(QStringLiteral("/nonexistent/gwclient")),
              QStringLiteral("0"));
    EXPECT_FALSE(platform::readFileVersion(QStringLiteral("/nonexistent/gwclient")).has_value());
}

} // namespace
