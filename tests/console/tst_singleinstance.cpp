// Two real console processes on their own installation tree and session namespace.
#include "platform/ipc/windowchannel.h"

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace {

const QString kController = "Gridwarden Controller";

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* dir : {"console", "ini", "language", "ipc"})
            QDir(root.path()).mkpath(dir);
        ASSERT_TRUE(QFile::copy(GWCLIENT_PATH, root.filePath("console/gwclient")));
        qputenv("GW_IPC_DIR", root.filePath("ipc").toUtf8());
        writeFile("ini/gwclient.ini",
                  "[Application]\nServer Name=ups-a\n[ups-a]\nConnect Port=4000\n");
    }
    void TearDown() override {
        for (QProcess* p : processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
            delete p;
        }
    }
    void writeFile(const QString& name, const QByteArray& contents) {
        QFile f(root.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    QProcess* start(const QStringList& arguments) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("GW_IPC_DIR", root.filePath("ipc"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_LOGGING_RULES", "gw.console.info=true");
        env.insert("FAKESTATMON_LOG", root.filePath("statmon.log"));
        p->setProcessEnvironment(env);
        p->start(root.filePath("console/gwclient"), arguments);
        processes << p;
        return p;
    }
    QProcess* startFirst() {
        QProcess* first = start({});
        EXPECT_TRUE(waitFor([] { return platform::windowExists(kController); }, 15000));
        return first;
    }
    // Waits until the process has written the text to its standard error.
    bool said(QProcess* p, const QByteArray& text, int timeoutMs = 8000) {
        QByteArray& seen = output[p];
        return waitFor(
            [&] {
                p->waitForReadyRead(10);
                seen += p->readAllStandardError();
                return seen.contains(text);
            },
            timeoutMs);
    }
    bool closeConsole(QProcess* p) {
        platform::WindowMessage close;
        close.message = 1224;
        platform::sendWindowMessage(kController, close, 5000);
        return p->waitForFinished(8000) && p->exitCode() == 0;
    }

    QTemporaryDir root;
    QList<QProcess*> processes;
    QHash<QProcess*, QByteArray> output;
};

TEST_F(SingleInstance, SecondStartWithoutSwitchesActivatesTheFirst) {
    QProcess* first = startFirst();
    QElapsedTimer clock;
    clock.start();
    QProcess* second = start({});
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_LT(clock.elapsed(), 4000) << "the second start waits for the mutex about 2 seconds";
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_TRUE(said(first, "activate requested"));
    EXPECT_TRUE(closeConsole(first));
}

TEST_F(SingleInstance, SecondStartHandsOverSystemAndPort) {
    QProcess* first = startFirst();
    QProcess* second = start({"/SYSTEM=host2", "-PORT=4321"});
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_TRUE(said(first, "pending system \"host2\""));
    EXPECT_TRUE(said(first, "current system \"host2\" port 4321"));

    // Naming the system now connected, without a port, only brings it to the front.
    QProcess* third = start({"/system=HOST2"});
    ASSERT_TRUE(third->waitForFinished(10000));
    EXPECT_TRUE(said(first, "switch to the current system: activate only"));
    EXPECT_TRUE(closeConsole(first));
}

TEST_F(SingleInstance, SystemWithoutPortAsksThePortManager) {
    QProcess* first = startFirst();
    QProcess* second = start({"/SYSTEM=host3"});
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_TRUE(said(first, "switch system \"host3\" port 0"));
    EXPECT_TRUE(closeConsole(first));
}

TEST_F(SingleInstance, MalformedMessagesAreIgnored) {
    QProcess* first = startFirst();
    {
        QLocalSocket raw;
        raw.connectToServer(root.filePath("ipc/" + kController + ".window"));
        ASSERT_TRUE(raw.waitForConnected(2000));
        raw.write(QByteArray("GWWM") + QByteArray(32, '\xff') + QByteArray(1000, 'x'));
        raw.waitForBytesWritten(2000);
        EXPECT_TRUE(raw.waitForDisconnected(5000)) << "a malformed frame closes the connection";
    }
    platform::WindowMessage other;
    other.message = 0x004A;
    other.hasCopyData = true;
    other.copyDataKind = 2;
    other.copyData = "evil";
    EXPECT_EQ(platform::sendWindowMessage(kController, other, 5000), 0);
    platform::WindowMessage switchToPending;
    switchToPending.message = 1225;
    EXPECT_EQ(platform::sendWindowMessage(kController, switchToPending, 5000), 0);
    EXPECT_TRUE(said(first, "switch to the current system: activate only"))
        << "no pending name: the current system stays";
    EXPECT_TRUE(closeConsole(first));
}

TEST_F(SingleInstance, LocalModeReleasesAndRestartsTheStatusMonitor) {
    ASSERT_TRUE(QFile::copy(FAKESTATMON_PATH, root.filePath("console/statmon")));
    writeFile("ini/gwserver.ini", "[Application]\nCommMode=0\n");
    QProcess* monitor = new QProcess;
    processes << monitor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GW_IPC_DIR", root.filePath("ipc"));
    env.insert("FAKESTATMON_LOG", root.filePath("statmon.log"));
    monitor->setProcessEnvironment(env);
    monitor->start(root.filePath("console/statmon"));
    ASSERT_TRUE(waitFor([] { return platform::windowExists("Gridwarden Status"); }, 10000));

    QProcess* console = startFirst();
    EXPECT_TRUE(monitor->waitForFinished(5000)) << "the monitor let go of the engine";
    EXPECT_TRUE(closeConsole(console));
    auto log = [&] {
        QFile f(root.filePath("statmon.log"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    EXPECT_TRUE(waitFor([&] { return log() == "started\ncommand 32776\nstarted\n"; }, 8000))
        << log().constData();
    platform::WindowMessage release;
    release.message = 0x0111;
    release.wParam = 32776;
    platform::sendWindowMessage("Gridwarden Status", release, 5000);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
