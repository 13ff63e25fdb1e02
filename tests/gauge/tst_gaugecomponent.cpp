// The component as a client meets it: a freshly laid installation tree, registration by
// the module's own entry point, and gaugectl creating the gauge by class identifier in a
// separate process.
#include "support/componenttree.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using gwtest::ProcessRun;

// Each test gets a new tree, copies the built tools, module, library and ini into it, and
// registers the module with gwregsvr; a failed copy or registration stops the test in SetUp.
class FreshTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.isValid());
        for (const char* file : {"console/gaugectl", "console/gwregsvr", "console/qxgauge32.so",
                                 "console/libqxtool32.so", "ini/QXTools.ini"})
            ASSERT_TRUE(tree.copyFromBuild(file)) << file;
        // A non-zero exit here means every later gaugectl run would fail at creation.
        ASSERT_EQ(run("gwregsvr", {tree.filePath("console/qxgauge32.so")}).exitCode, 0);
    }

    ProcessRun run(const QString& program, const QStringList& args)
    {
        return tree.run(program, args);
    }
    ProcessRun gaugectl(const QStringList& args) { return run("gaugectl", args); }

    // A member of the fixture, so no test sees another's files or registry.
    gwtest::ComponentTree tree;
};

// Registration writes the class identifier section, an InprocServer32 path into this tree, and the
// programmatic name section to ini/classreg.ini.
TEST_F(FreshTree, RegistrationNamesTheModuleOfThisTree)
{
    QFile registry(tree.filePath("ini/classreg.ini"));
    ASSERT_TRUE(registry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(registry.readAll());
    EXPECT_TRUE(text.contains("[CLSID\\{6D2F4A80-3B17-11D4-8C55-00A0C91E7B30}]"));
    EXPECT_TRUE(text.contains("InprocServer32=" + tree.filePath("console/qxgauge32.so")));
    EXPECT_TRUE(text.contains("[QXTools.GaugeCtrl.1]"));
}

// The stream is saved at 80 x 160 with four properties, dumped as name=value lines, and rendered
// at a different size.
TEST_F(FreshTree, SaveDumpAndRender)
{
    const QString stream = tree.filePath("meter.qxg");
    const ProcessRun save = gaugectl({"save", stream, "--size=80x160", "GaugeType=3",
                                      "Caption=Output Load", "DisplayCaption=0", "NeedleWidth=1"});
    ASSERT_EQ(save.exitCode, 0) << save.err.toStdString();

    const ProcessRun dump = gaugectl({"dump", stream});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    const QStringList lines = dump.out.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 2 + 5 + 208);
    EXPECT_EQ(lines.value(0), "_ExtentX=2117");
    EXPECT_TRUE(lines.contains("Caption=Output Load"));
    EXPECT_TRUE(lines.contains("GaugeType=3"));
    // A NeedleWidth of 1 comes back as 2.
    EXPECT_TRUE(lines.contains("NeedleWidth=2"));
    EXPECT_TRUE(lines.contains("LDVER=5"));
    EXPECT_TRUE(lines.contains("ZBVERSION=4096"));
    EXPECT_EQ(lines.last(), "Scale2String=");

    const QString png = tree.filePath("meter.png");
    const ProcessRun render = gaugectl({"render", stream, png, "120x90"});
    ASSERT_EQ(render.exitCode, 0) << render.err.toStdString();
    // The picture takes the size asked for by render, not the saved extent.
    EXPECT_EQ(QImage(png).size(), QSize(120, 90));
}

// One gaugectl call that must fail: the arguments, the exit code and text the error output must
// contain.
struct Failure {
    const char* name;
    QStringList args;
    int exitCode;
    const char* message;
};

// Combines the fixture with parameters, so each case also gets a freshly registered tree.
class GaugectlFailures : public FreshTree, public ::testing::WithParamInterface<Failure> {};

TEST_P(GaugectlFailures, EndWithTheirCodeAndSayWhy)
{
    QFile junk(tree.filePath("junk.qxg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Eleven bytes that the dump case must refuse as an invalid format; the length is given
    // because they contain a zero byte.
    junk.write("\x04\x00\x01\x00garbage", 11);
    junk.close();
    QStringList args;
    for (const QString& a : GetParam().args)
        args << (a.startsWith('@') ? tree.filePath(a.mid(1)) : a);
    const ProcessRun r = gaugectl(args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode);
    EXPECT_TRUE(r.err.contains(GetParam().message)) << r.err.toStdString();
}

// Usage errors end with 2 and failures of a valid command with 1.
INSTANTIATE_TEST_SUITE_P(
    Table, GaugectlFailures,
    ::testing::Values(
        Failure{"no_verb", {}, 2, "usage:"}, Failure{"unknown_verb", {"paint"}, 2, "usage:"},
        Failure{"save_without_value", {"save", "@out.qxg", "GaugeType"}, 2, "usage:"},
        Failure{"render_bad_size", {"render", "@junk.qxg", "@x.png", "0x10"}, 2, "usage:"},
        Failure{"bad_property_value",
                {"save", "@out.qxg", "GaugeType=circle"},
                1,
                "cannot set GaugeType"},
        Failure{"unknown_property", {"save", "@out.qxg", "Colour=1"}, 1, "cannot set Colour"},
        Failure{"stream_that_does_not_load",
                {"dump", "@junk.qxg"},
                1,
                "0x800A0141 Invalid file format"},
        Failure{"missing_stream", {"dump", "@none.qxg"}, 1, "cannot read"}),
    [](const auto& info) { return std::string(info.param.name); });

// A named pipe that a thread fills with the given bytes once a reader opens it, as a
// file that tells no size; the thread gives up when the reader goes away.
class FilledPipe {
public:
    // The writer thread starts only if the pipe was made, so made must be checked.
    FilledPipe(const QString& path, QByteArray bytes) : m_path(path.toStdString())
    {
        m_made = ::mkfifo(m_path.c_str(), 0600) == 0;
        if (m_made)
            m_writer = std::thread([this, bytes = std::move(bytes)] { fill(bytes); });
    }
    // Setting the stop flag before the join ends the writer even when no reader ever opened the
    // pipe.
    ~FilledPipe()
    {
        m_stop = true;
        if (m_writer.joinable())
            m_writer.join();
    }
    bool made() const { return m_made; }

private:
    void fill(const QByteArray& bytes)
    {
        // A reader that is gone makes the write fail instead of ending the test.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        int fd = -1;
        // Opening for writing with O_NONBLOCK fails while no reader has the pipe open, so the
        // thread polls every 5 ms instead of blocking and can still see the stop flag.
        while (!m_stop && (fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK)) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETFL, 0);
        for (qsizetype done = 0; done < bytes.size() && !m_stop;) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            // With SIGPIPE blocked, a reader that closed early makes write fail with EPIPE and
            // ends the loop; an interrupted write is retried.
            if (n <= 0 && errno != EINTR)
                break;
            // A failed write counts as nothing written.
            done += std::max<ssize_t>(n, 0);
        }
        ::close(fd);
    }

    std::string m_path;
    bool m_made = false;
    std::atomic<bool> m_stop = false;
    std::thread m_writer;
};

// Devices and pipes tell no size: what comes from them is read up to the largest stream
// gaugectl takes, and more is refused rather than read without end.
TEST_F(FreshTree, AFileThatTellsNoSizeIsReadUpToTheLimit)
{
    const QString stream = tree.filePath("meter.qxg");
    ASSERT_EQ(gaugectl({"save", stream, "GaugeType=3"}).exitCode, 0);
    QFile saved(stream);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray meter = saved.readAll();
    // One byte past the 64 MiB limit.
    const QByteArray tooMuch(64 * 1024 * 1024 + 1, 'x');
    const QString pipe = tree.filePath("pipe");
    const struct {
        const char* name;
        QByteArray piped;
        QStringList args;
        int exitCode;
        const char* said;
    } cases[] = {
        {"a stream through a pipe", meter, {"dump", pipe}, 0, ""},
        {"a stream past the limit", tooMuch, {"dump", pipe}, 1, "holds more than 64 MiB"},
        {"a property value past the limit",
         tooMuch,
         {"save", tree.filePath("out.qxg"), "Caption=@" + pipe},
         1,
         "holds more than 64 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // mkfifo fails when the path exists, so each case removes the previous pipe first.
        QFile::remove(pipe);
        FilledPipe filled(pipe, c.piped);
        ASSERT_TRUE(filled.made());
        // A property value given as @path is read from that file, here the pipe.
        const ProcessRun r = gaugectl(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
        if (c.exitCode == 0) {
            EXPECT_TRUE(r.out.contains("GaugeType=3"));
        }
    }
    // The refused property value leaves no output stream behind.
    EXPECT_FALSE(QFile::exists(tree.filePath("out.qxg")));
}

// After gwregsvr -u the class is no longer registered, so creation fails before the module is
// loaded.
TEST_F(FreshTree, UnregisteredGaugeFailsAtTheRegistryEntry)
{
    ASSERT_EQ(run("gwregsvr", {"-u", tree.filePath("console/qxgauge32.so")}).exitCode, 0);
    const ProcessRun r = gaugectl({"save", tree.filePath("out.qxg")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("creation failed at registry entry")) << r.err.toStdString();
}

// The registration still names the removed module, so creation fails when it is loaded.
TEST_F(FreshTree, MissingModuleFailsAtTheModuleLoad)
{
    ASSERT_TRUE(QFile::remove(tree.filePath("console/qxgauge32.so")));
    const ProcessRun r = gaugectl({"save", tree.filePath("out.qxg")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("creation failed at module load")) << r.err.toStdString();
}

} // namespace
