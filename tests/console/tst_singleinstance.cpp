// Two real console processes on their own installation tree and session namespace.
#include "platform/ipc/windowchannel.h"

#include "tests/support/listeningport.h"
#include "tests/support/qtprinters.h"
#include "tests/support/waitfor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <csignal>
#include <functional>

namespace {

// Used as the window name for windowExists and sendWindowMessage. It also names the local socket
// "ipc/<name>.window" under the test's IPC directory.
const QString kController = "Gridwarden Controller";

using gwtest::waitFor;

// A listening engine that keeps what consoles send it.
class FakeEngine : public QTcpServer {
public:
    FakeEngine()
    {
        // Listens on a free port chosen by the system, so each engine's port is known only after
        // construction.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Takes every pending connection, since several can arrive before the signal is
            // handled. Each socket is a child of the server and adds its bytes to one shared
            // buffer.
            while (QTcpSocket* s = nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { received += s->readAll(); });
        });
    }
    QByteArray received;
};

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Everything the consoles read and write lives in this temporary tree, which is removed
        // when the fixture ends.
        ASSERT_TRUE(root.isValid());
        for (const char* dir : {"console", "ini", "language", "ipc"})
            QDir(root.path()).mkpath(dir);
        // The console runs from its own copy under root/console, so a test can place files such as
        // the status monitor beside it.
        ASSERT_TRUE(QFile::copy(GWCLIENT_PATH, root.filePath("console/gwclient")));
        // Set in this process too, so this process's windowExists and sendWindowMessage look in
        // the same directory as the consoles that start() launches.
        qputenv("GW_IPC_DIR", root.filePath("ipc").toUtf8());
        // Shared blocks of a local engine on this machine are none of these consoles' business.
        qputenv("GW_SHM_PREFIX",
                "gwtest-" + QByteArray::number(QCoreApplication::applicationPid()) + "-none-");
        // engineA was constructed with the fixture, before SetUp, so its port is already valid
        // here.
        writeFile("ini/gwclient.ini", QString("[Application]\nServer Name=127.0.0.1\n[127.0.0.1]\n"
                                              "Connect Port=%1\n")
                                          .arg(engineA.serverPort())
                                          .toUtf8());
        // A port manager port where nothing listens, unless a test starts one.
        writeFile("ini/portdesk.ini", QString("[Application]\nPort=%1\n").arg(freePort()).toUtf8());
    }
    // Kills any process still running, including the ones that tests add to processes themselves,
    // waits up to 5 s for each, and then frees it.
    void TearDown() override
    {
        for (QProcess* p : processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
            delete p;
        }
    }
    void writeFile(const QString& name, const QByteArray& contents)
    {
        QFile f(root.filePath(name));
        // An ASSERT inside a void helper ends only this helper; the calling test keeps running.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    QProcess* start(const QStringList& arguments)
    {
        auto* p = new QProcess;
        // Starts from this process's environment, so the GW_SHM_PREFIX set in SetUp reaches the
        // console.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("GW_IPC_DIR", root.filePath("ipc"));
        // The offscreen platform lets the console run without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Turns on the info categories whose standard error lines said() looks for.
        env.insert("QT_LOGGING_RULES", "gw.console.info=true\ngw.engine.info=true");
        env.insert("FAKESTATMON_LOG", root.filePath("statmon.log"));
        env.insert("GW_MESSAGEBOX_TIMEOUT_MS", "300");
        p->setProcessEnvironment(env);
        p->start(root.filePath("console/gwclient"), arguments);
        processes << p;
        return p;
    }
    QProcess* startFirst()
    {
        QProcess* first = start({});
        // An EXPECT rather than an ASSERT, so the process is returned and cleaned up even if the
        // window never appears within 15 s.
        EXPECT_TRUE(waitFor([] { return platform::windowExists(kController); }, 15000));
        return first;
    }
    // Waits until the process has written the text to its standard error.
    bool said(QProcess* p, const QByteArray& text, int timeoutMs = 8000)
    {
        // The buffer is kept per process across calls, so text read while waiting for an earlier
        // message still counts for a later one.
        QByteArray& seen = output[p];
        return waitFor(
            [&] {
                // Polls in 10 ms slices until the text appears or the timeout runs out.
                p->waitForReadyRead(10);
                seen += p->readAllStandardError();
                return seen.contains(text);
            },
            timeoutMs);
    }
    bool closeConsole(QProcess* p)
    {
        platform::WindowMessage close;
        // Message 1224 sent to the controller window. Success means the process ends within 8 s
        // with exit code 0.
        close.message = 1224;
        platform::sendWindowMessage(kController, close, 5000);
        return p->waitForFinished(8000) && p->exitCode() == 0;
    }

    static quint16 freePort()
    {
        QTcpServer probe;
        // The probe closes when it goes out of scope. The port was free a moment ago, and nothing
        // listens on it after the return.
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }

    FakeEngine engineA;
    FakeEngine engineB;
    QTemporaryDir root;
    QList<QProcess*> processes;
    QHash<QProcess*, QByteArray> output;
};

TEST_F(SingleInstance, SecondStartWithoutSwitchesActivatesTheFirst)
{
    QProcess* first = startFirst();
    QElapsedTimer clock;
    clock.start();
    QProcess* second = start({});
    // It waits for the mutex about 2 seconds and then ends by itself; how much longer a
    // start takes on a loaded machine is not this test's business.
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitCode(), 0);
    // The lower bound checks that the second console really waited before ending; the upper bound
    // is only the 10 s wait above.
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_TRUE(said(first, "activate requested"));
    EXPECT_TRUE(closeConsole(first));
}

TEST_F(SingleInstance, FirstStartConnectsAndRegisters)
{
    QProcess* first = startFirst();
    // The first bytes must begin with this prefix, which carries the host name from gwclient.ini.
    EXPECT_TRUE(waitFor([&] { return engineA.received.startsWith("100,11,0,1,127.0.0.1,"); }, 8000))
        << engineA.received.constData();
    EXPECT_TRUE(closeConsole(first));
    // Closing must leave "103||" as the last bytes received.
    EXPECT_TRUE(waitFor([&] { return engineA.received.endsWith("103||"); }, 5000))
        << "a closing console says goodbye";
}

TEST_F(SingleInstance, SecondStartHandsOverSystemAndPort)
{
    QProcess* first = startFirst();
    // The "/SYSTEM=" and "-PORT=" prefixes are both accepted, and the port given points the first
    // console at engineB instead of engineA.
    QProcess* second = start({"/SYSTEM=localhost", QString("-PORT=%1").arg(engineB.serverPort())});
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_TRUE(said(first, "pending system \"localhost\""));
    EXPECT_TRUE(said(first, QString("current system \"localhost\" port %1 connected")
                                .arg(engineB.serverPort())
                                .toUtf8()));
    EXPECT_TRUE(
        waitFor([&] { return engineB.received.startsWith("100,11,0,1,localhost,"); }, 5000));

    // Naming the system now connected, without a port, only brings it to the front.
    QProcess* third = start({"/system=LOCALHOST"});
    ASSERT_TRUE(third->waitForFinished(10000));
    EXPECT_TRUE(said(first, "switch to the current system: activate only"));
    EXPECT_TRUE(closeConsole(first));
}

TEST_F(SingleInstance, SystemWithoutPortAsksThePortManager)
{
    const quint16 managerPort = freePort();
    // Overwrites the SetUp file with a port manager that accepts registration and has service 0
    // mapped to engineB's port.
    writeFile("ini/portdesk.ini",
              QString("[Application]\nPort=%1\nRegistration=Accept\n[Services]\n0=%2\n")
                  .arg(managerPort)
                  .arg(engineB.serverPort())
                  .toUtf8());
    QProcess* portdesk = new QProcess;
    processes << portdesk;
    portdesk->start(PORTDESK_PATH, {"--settings", root.filePath("ini/portdesk.ini")});
    // Waits until the manager accepts connections before any console asks it for a port.
    ASSERT_TRUE(waitFor(
        [&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, managerPort);
            return probe.waitForConnected(100);
        },
        10000));

    QProcess* first = startFirst();
    QProcess* second = start({"/SYSTEM=localhost"});
    ASSERT_TRUE(second->waitForFinished(10000));
    // Without a port, the switch is logged with port 0; engineB then receives the registration,
    // which shows that its port came from the manager.
    EXPECT_TRUE(said(first, "switch system \"localhost\" port 0"));
    EXPECT_TRUE(said(first, "connected"));
    EXPECT_TRUE(waitFor([&] { return engineB.received.startsWith("100,11,0,1,localhost,"); }, 8000))
        << "the engine port came from the port manager";
    EXPECT_TRUE(closeConsole(first));
}

TEST_F(SingleInstance, MainWindowFollowsTheEngineStandIn)
{
    QFile base(QStringLiteral(GW_ROOT_DIR "/ini/gwserver.ini"));
    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    // The copied settings differ from the shipped file only in that each "Scenario=" becomes
    // "Scenario=;".
    writeFile("ini/gwserver.ini", base.readAll().replace("Scenario=", "Scenario=;"));
    QProcess* engine = new QProcess;
    processes << engine;
    engine->setStandardErrorFile(root.filePath("gwserver.log"));
    // Port 0 lets the engine choose its port; the chosen number is read back from its standard
    // error log.
    engine->start(GWSERVER_PATH, {"--ini", root.filePath("ini/gwserver.ini"), "--port", "0"});
    quint16 port = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            port = gwtest::listeningPortInFile(root.filePath("gwserver.log"));
            return port != 0;
        },
        10000));
    writeFile("ini/gwclient.ini",
              QString("[Application]\nServer Name=127.0.0.1\n[127.0.0.1]\nConnect Port=%1\n")
                  .arg(port)
                  .toUtf8());

    QProcess* console = startFirst();
    EXPECT_TRUE(said(console, "caption \"Gridwarden - Server Room UPS (127.0.0.1)\""));
    EXPECT_TRUE(said(console, "status icons QList(1, 5, 6)"))
        << "logged out, on utility, battery OK";

    ::kill(pid_t(engine->processId()), SIGTERM);
    EXPECT_TRUE(said(console, "status icons QList(0)")) << "the lost server";
    EXPECT_TRUE(said(console, "Select System dialog open"));
    EXPECT_TRUE(closeConsole(console)) << "a close request also ends the Select System dialog";
}

TEST_F(SingleInstance, MalformedMessagesAreIgnored)
{
    QProcess* first = startFirst();
    {
        QLocalSocket raw;
        raw.connectToServer(root.filePath("ipc/" + kController + ".window"));
        ASSERT_TRUE(raw.waitForConnected(2000));
        // Sends a frame that starts with "GWWM" and is followed by 32 bytes of 0xff and 1000
        // filler bytes; the console must drop the connection.
        raw.write(QByteArray("GWWM") + QByteArray(32, '\xff') + QByteArray(1000, 'x'));
        raw.waitForBytesWritten(2000);
        EXPECT_TRUE(raw.waitForDisconnected(5000)) << "a malformed frame closes the connection";
    }
    platform::WindowMessage other;
    other.message = 0x004A;
    other.hasCopyData = true;
    other.copyDataKind = 2;
    other.copyData = "evil";
    // A message carrying copy data of kind 2 is answered with 0.
    EXPECT_EQ(platform::sendWindowMessage(kController, other, 5000), 0);
    platform::WindowMessage switchToPending;
    // Message 1225 with no pending system name is answered with 0 and keeps the current system.
    switchToPending.message = 1225;
    EXPECT_EQ(platform::sendWindowMessage(kController, switchToPending, 5000), 0);
    EXPECT_TRUE(said(first, "switch to the current system: activate only"))
        << "no pending name: the current system stays";
    EXPECT_TRUE(closeConsole(first));
}

TEST_F(SingleInstance, LocalModeReleasesAndRestartsTheStatusMonitor)
{
    ASSERT_TRUE(QFile::copy(FAKESTATMON_PATH, root.filePath("console/statmon")));
    // CommMode=0 in gwserver.ini selects the local mode that this test is about.
    writeFile("ini/gwserver.ini", "[Application]\nCommMode=0\n");
    QProcess* monitor = new QProcess;
    processes << monitor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GW_IPC_DIR", root.filePath("ipc"));
    env.insert("FAKESTATMON_LOG", root.filePath("statmon.log"));
    monitor->setProcessEnvironment(env);
    monitor->start(root.filePath("console/statmon"));
    // The console is started only once the monitor's window exists.
    ASSERT_TRUE(waitFor([] { return platform::windowExists("Gridwarden Status"); }, 10000));

    // Without a local engine the console reports the failed link and ends by itself.
    QProcess* console = start({});
    EXPECT_TRUE(monitor->waitForFinished(8000)) << "the monitor let go of the engine";
    EXPECT_TRUE(console->waitForFinished(15000));
    EXPECT_EQ(console->exitCode(), 0);
    auto log = [&] {
        QFile f(root.filePath("statmon.log"));
        // A missing log file reads as empty, so waitFor simply keeps polling.
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    // The monitor must have started, received command 32776 once, and then started a second time.
    EXPECT_TRUE(waitFor([&] { return log() == "started\ncommand 32776\nstarted\n"; }, 8000))
        << log().constData();
    // The second monitor was not started through start() or added to processes, so TearDown does
    // not reach it; this message goes to its window instead.
    platform::WindowMessage release;
    release.message = 0x0111;
    release.wParam = 32776;
    platform::sendWindowMessage("Gridwarden Status", release, 5000);
}

} // namespace
