// Downloads that replace installed files, against the update server stand-in.
#include "tests/support/brokenfiles.h"
#include "tests/support/shownboxes.h"
#include "tests/webupdate/updateserverprocess.h"
#include "tests/webupdate/updatetree.h"
#include "webupdate/updatecatalog.h"
#include "webupdate/updatefetcher.h"
#include "webupdate/updateinstaller.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using gwtest::UpdateTree;

// Disk state while installing: normal, the console folder made read-only, or writes capped by a
// size limit.
enum class Disk { Writable, ReadOnlyFolder, Full };

// One row of the replacement table. name also becomes the test name, and replaced says whether the
// installed file must end up as the new program.
struct ReplaceCase {
    const char* name;
    QString file;       // "File" of the list
    QStringList faults; // of the server
    bool rightDigest;   // the list's SHA256 matches the served file
    Disk disk;
    bool replaced;
    QByteArray size = {}; // "Size" of the list; none when empty
};

// kOld is the installed program. kOlder already sits in the .old backup, so the test can tell
// whether the backup was overwritten; only a success may overwrite it.
const QByteArray kOld = UpdateTree::program("1.0");
const QByteArray kOlder = "the backup of an earlier update";
// A real program holds "html" in its first block (a string, a symbol).
const QByteArray kNew = UpdateTree::program("2.0", "\x7f"
                                                   "ELF\x02 html_escape text/html <html>");

// Each case starts with no queued answers and an empty record of shown boxes, and ends with the
// scripted answers stopped.
class FileReplacement : public testing::TestWithParam<ReplaceCase> {
protected:
    void SetUp() override
    {
        GwMessageBox::Script::answerWith({});
        GwMessageBox::Script::clearShown();
    }
    void TearDown() override { GwMessageBox::Script::stop(); }
};

TEST_P(FileReplacement, ReplacesOnlyWithAWholeCheckedFile)
{
    const ReplaceCase& c = GetParam();
    // A read-only folder does not stop root, so that row is skipped there.
    if (c.disk == Disk::ReadOnlyFolder && brokenfiles::runningAsRoot())
        GTEST_SKIP() << "file modes do not stop root; the full disk row covers a write failure";
    UpdateTree tree;
    ASSERT_TRUE(tree.isValid());
    // target is the installed copy, and tree.site holds the copy the server hands out.
    const QString target = tree.root("console/prog");
    ASSERT_TRUE(UpdateTree::write(tree.site("console/prog"), kNew));
    ASSERT_TRUE(UpdateTree::write(target, kOld));
    ASSERT_TRUE(UpdateTree::write(target + ".old", kOlder));
    // A wrong digest is the hash of "x", so even a whole, correct download fails the check.
    const QByteArray digest = c.rightDigest ? UpdateTree::sha256(kNew) : UpdateTree::sha256("x");
    // The list names one component, Prog. Its File value comes from the case, and a Size line is
    // added only when the case sets one.
    ASSERT_TRUE(UpdateTree::write(
        tree.programDir() + "/component.ini",
        "[Prog]\nFile=" + c.file.toUtf8() + "\nVersion=2.0\nMinimumFileOnlyVersion=0.5\nSHA256=" +
            digest + (c.size.isEmpty() ? QByteArray() : "\nSize=" + c.size) + "\n"));
    // An empty driver list keeps drivers out of the catalog.
    ASSERT_TRUE(UpdateTree::write(tree.programDir() + "/driver.ini", ""));

    // The server process logs outside the served folder. The case's faults tell it how to
    // misbehave.
    gwtest::UpdateServerProcess server(tree.site("../updatehttpd.log"));
    ASSERT_TRUE(server.start(tree.site(), c.faults));
    const UpdatePlaces places = tree.places(server.baseUrl());
    const UpdateCatalog catalog(places, "EN");
    ASSERT_EQ(catalog.components().size(), 1);
    UpdateFetcher fetcher;
    // Short only where the stall is the fault: elsewhere a loaded machine must not fail
    // the download in its stead.
    fetcher.setStallTimeoutMs(c.faults.contains("stall") ? 300 : 20000);
    UpdateInstaller installer(places, fetcher, {});

    QString message;
    {
        // The optional holds the size limit only in the full-disk case, and the limit ends with
        // the block. Permissions are restored inside the block, whatever the case, so the checks
        // below can read the folder and the temporary tree can be removed.
        std::optional<brokenfiles::FileSizeLimit> fullDisk;
        if (c.disk == Disk::Full)
            fullDisk.emplace(1000);
        if (c.disk == Disk::ReadOnlyFolder)
            QFile::setPermissions(tree.root("console"), QFile::ReadOwner | QFile::ExeOwner);
        // Installs component 0 of the catalog, the only one listed.
        message = installer.install(catalog, {0}, {});
        QFile::setPermissions(tree.root("console"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // On success the new program is in place, the old one has replaced kOlder as the backup, the
    // closing text asks for a restart of Prog, and no box is shown. On failure both files are
    // untouched, the text is empty, and exactly one download-failure box is shown.
    if (c.replaced) {
        EXPECT_EQ(UpdateTree::read(target), kNew);
        EXPECT_EQ(UpdateTree::read(target + ".old"), kOld);
        EXPECT_EQ(message, "You have chosen to update:\nProg\nTo apply these updates, you "
                           "must:\nrestart Prog\n");
        EXPECT_TRUE(GwMessageBox::Script::shown().isEmpty());
    } else {
        EXPECT_EQ(UpdateTree::read(target), kOld);
        EXPECT_EQ(UpdateTree::read(target + ".old"), kOlder);
        EXPECT_EQ(message, "");
        EXPECT_EQ(gwtest::shownBoxTexts(), QStringList{"Prog failed to download properly."});
    }
    // Neither outcome may leave anything behind in the console folder, as UpdateTree::leftovers
    // finds it.
    EXPECT_TRUE(UpdateTree::leftovers(tree.root("console")).isEmpty());
    // Nothing was written outside the installation.
    EXPECT_FALSE(QFile::exists(tree.root("../x")));
    EXPECT_FALSE(QFile::exists(tree.root("../x.old")));
}

// A backslash path reaches the same file. Each server fault, a wrong listed digest, and any path
// that climbs out or is absolute must fail with the same box. A Size equal to the program's
// length, or 6 KB (6144 bytes), is enough. One byte less fails. An endless body fails whether a
// size is listed or the default limit applies.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileReplacement,
    testing::Values(
        ReplaceCase{"Success", "console/prog", {}, true, Disk::Writable, true},
        ReplaceCase{"BackslashPath", "console\\prog", {}, true, Disk::Writable, true},
        ReplaceCase{"NotFound", "console/prog", {"404"}, true, Disk::Writable, false},
        ReplaceCase{"HtmlPageWith200", "console/prog", {"html"}, true, Disk::Writable, false},
        ReplaceCase{"Truncated", "console/prog", {"truncate"}, true, Disk::Writable, false},
        ReplaceCase{"Stalled", "console/prog", {"stall"}, true, Disk::Writable, false},
        ReplaceCase{"WrongDigest", "console/prog", {"corrupt"}, true, Disk::Writable, false},
        ReplaceCase{"DigestOfTheListDiffers", "console/prog", {}, false, Disk::Writable, false},
        ReplaceCase{"ParentPath", "../x", {}, true, Disk::Writable, false},
        ReplaceCase{"DotDotInside", "console/../../x", {}, true, Disk::Writable, false},
        ReplaceCase{"AbsolutePath", "/etc/x", {}, true, Disk::Writable, false},
        ReplaceCase{"ReadOnlyFolder", "console/prog", {}, true, Disk::ReadOnlyFolder, false},
        ReplaceCase{"FullDisk", "console/prog", {}, true, Disk::Full, false},
        ReplaceCase{"ExactlyTheListedSize",
                    "console/prog",
                    {},
                    true,
                    Disk::Writable,
                    true,
                    QByteArray::number(kNew.size())},
        ReplaceCase{
            "WithinTheListedKilobytes", "console/prog", {}, true, Disk::Writable, true, "6 KB"},
        ReplaceCase{"AByteMoreThanTheListedSize",
                    "console/prog",
                    {},
                    true,
                    Disk::Writable,
                    false,
                    QByteArray::number(kNew.size() - 1)},
        ReplaceCase{"EndlessBodyPastTheListedSize",
                    "console/prog",
                    {"endless"},
                    true,
                    Disk::Writable,
                    false,
                    "6 KB"},
        ReplaceCase{"EndlessBodyWithoutAListedSize",
                    "console/prog",
                    {"endless"},
                    true,
                    Disk::Writable,
                    false}),
    [](const testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

// A body without end is cut at the limit, as too large (not as a stall), and holds back
// no more than the network layer's read-ahead.
TEST(FileReplacementLimit, AnEndlessBodyIsTooLargeAtTheLimit)
{
    UpdateTree tree;
    ASSERT_TRUE(UpdateTree::write(tree.site("console/prog"), kNew));
    gwtest::UpdateServerProcess server(tree.site("../updatehttpd.log"));
    ASSERT_TRUE(server.start(tree.site(), {"endless"}));
    UpdateFetcher fetcher;
    fetcher.setStallTimeoutMs(20000);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    // The limit is 8 MiB. The sink may never pass it, and it must hold more than 6 MiB, so the cut
    // happens near the limit rather than early.
    constexpr qint64 kLimit = 8 * 1024 * 1024;
    const QUrl url = tree.places(server.baseUrl()).urlOf("console/prog");
    EXPECT_EQ(fetcher.fetch({url, {}, kLimit}, sink), UpdateFetcher::Outcome::TooLarge);
    EXPECT_LE(sink.size(), kLimit);
    EXPECT_GT(sink.size(), kLimit - 2 * 1024 * 1024);
}

// A download the operator cancels fails its item, keeps the installed file, and the
// items after it are skipped.
TEST(FileReplacementCancel, CancelFailsTheItemAndSkipsTheRest)
{
    GwMessageBox::Script::answerWith({});
    GwMessageBox::Script::clearShown();
    UpdateTree tree;
    ASSERT_TRUE(UpdateTree::write(tree.site("console/a"), kNew));
    ASSERT_TRUE(UpdateTree::write(tree.site("console/b"), kNew));
    ASSERT_TRUE(UpdateTree::write(tree.root("console/a"), kOld));
    ASSERT_TRUE(UpdateTree::write(tree.root("console/b"), kOld));
    ASSERT_TRUE(UpdateTree::write(tree.programDir() + "/component.ini",
                                  "[A]\nFile=console/a\nVersion=2.0\n"
                                  "[B]\nFile=console/b\nVersion=2.0\n"));
    gwtest::UpdateServerProcess server(tree.site("../updatehttpd.log"));
    // Only the first file stalls. The catalog has two components, A then B.
    ASSERT_TRUE(server.start(tree.site(), {"stall:console/a"}));
    const UpdatePlaces places = tree.places(server.baseUrl());
    const UpdateCatalog catalog(places, "EN");
    ASSERT_EQ(catalog.components().size(), 2);
    UpdateFetcher fetcher;
    // The cancel is queued, so it runs from the event loop once the fetch has begun waiting, not
    // inside the emission of started.
    QObject::connect(&fetcher, &UpdateFetcher::started, &fetcher, [&fetcher] {
        QMetaObject::invokeMethod(&fetcher, &UpdateFetcher::cancel, Qt::QueuedConnection);
    });
    UpdateInstaller installer(places, fetcher, {});
    // Cancelling fails A, and B is skipped rather than fetched. Both installed files keep the old
    // program, the closing text is empty, and only A's failure is shown.
    EXPECT_EQ(installer.install(catalog, {0, 1}, {}), "");
    EXPECT_EQ(UpdateTree::read(tree.root("console/a")), kOld);
    EXPECT_EQ(UpdateTree::read(tree.root("console/b")), kOld);
    EXPECT_EQ(gwtest::shownBoxTexts(), QStringList{"A failed to download properly."});
    EXPECT_TRUE(UpdateTree::leftovers(tree.root("console")).isEmpty());
    GwMessageBox::Script::stop();
}

} // namespace
