// What the operator sees of the engine link: messages and the Select System dialog,
// shown after the link's handlers return and never stacked by a hostile peer.
#include "console/linksupervisor.h"
#include "console/logindlg.h"
#include "console/selectsystemdlg.h"
#include "enginelink/sharedmemorylink.h"
#include "enginelink/upsdatamodel.h"
#include "platform/system/systeminfo.h"
#include "shell/consolesettings.h"
#include "shell/gwmessagebox.h"
#include "shell/sessionstate.h"
#include "tests/support/brokenfiles.h"
#include "tests/support/qtprinters.h"
#include "tests/support/scriptedengine.h"
#include "tests/support/shownboxes.h"
#include "tests/support/standinengine.h"
#include "tests/support/waitfor.h"
#include "wire/sharedblocktext.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <memory>

using gwtest::ScriptedEngine;
using gwtest::waitFor;

namespace {

// Listens on a free localhost port and reads its number. The probe server closes when it goes out
// of scope, so nothing listens on the returned port.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Counts or records each call the supervisor makes on its host, so tests can wait on them. A null
// dialog parent makes the supervisor's dialogs top-level.
class RecordingHost : public LinkSupervisor::Host {
public:
    QWidget* dialogParent() override { return nullptr; }
    void destroySplash() override { ++splashDestroyed; }
    void armSplash(int ms) override { splashArmedWith = ms; }
    void bringToFront() override {}
    void closeAllToolDialogs() override { ++toolDialogsClosed; }
    void exitConsole() override { ++exits; }
    void endMainWindow(int result) override { endResult = result; }
    int splashDestroyed = 0;
    int splashArmedWith = 0;
    int toolDialogsClosed = 0;
    int exits = 0;
    // Starts at -1, so a test can tell a call to endMainWindow from none.
    int endResult = -1;
};

class SupervisorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // session() is shared state across tests, so every field the tests read is reset here.
        SessionState& s = session();
        s.socketMode = 1;
        s.registered = 0;
        s.registrationRetries = 0;
        s.loggedIn = 0;
        s.setCurrentSystemName("127.0.0.1");
        // Box answers are scripted and the record of shown boxes cleared, so shownTexts lists only
        // this test's boxes.
        GwMessageBox::Script::answerWith({});
        GwMessageBox::Script::clearShown();
        EngineConnection::Timing timing;
        // Short retry and port-manager timings make failures arrive quickly. The hour-long
        // keep-alive period keeps keep-alive traffic out of the tests.
        timing.registrationRetryDelayMs = 5;
        timing.portManagerRounds = 2;
        timing.portManagerPeriodMs = 50;
        timing.keepAlivePeriodMs = 3600 * 1000;
        link = std::make_unique<EngineConnection>(model, settings, timing);
        QFile ini(dir.filePath("nobody.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The port-manager settings name a port where nothing listens, so any attempt through the
        // port manager fails.
        ini.write("[Application]\nPort=" + QByteArray::number(closedPort()) + "\n");
        ini.close();
        link->setPortManagerSettingsFile(dir.filePath("nobody.ini"));
        // Built after the link because it holds a reference to it. TearDown destroys the two in
        // reverse order.
        supervisor = std::make_unique<LinkSupervisor>(*link, settings, host);
        // A Select System dialog that opens is cancelled, unless a test holds it open.
        dialogCloser.setInterval(20);
        // Polls every 20 ms for a modal CSelectSystemDlg and cancels it, so tests that reach the
        // dialog do not block.
        QObject::connect(&dialogCloser, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<CSelectSystemDlg*>(QApplication::activeModalWidget());
            if (dialog && !holdSelectSystem)
                dialog->cancel();
        });
        dialogCloser.start();
    }
    void TearDown() override
    {
        // The supervisor goes before the link it refers to.
        supervisor.reset();
        link.reset();
        GwMessageBox::Script::stop();
    }
    // Connects, waits until the engine has counted exactly one message under 100, then sends the
    // given reply. It returns false on any failure so callers can assert on it.
    bool registerWith(const QByteArray& reply)
    {
        if (!link->connectTo("127.0.0.1", engine.serverPort()) ||
            !waitFor([&] { return engine.count(100) == 1; }))
            return false;
        engine.send(reply);
        return true;
    }
    static QStringList shownTexts() { return gwtest::shownBoxTexts(); }

    QTemporaryDir dir;
    ConsoleSettings settings{dir.filePath("gwclient.ini")};
    UpsDataModel model;
    RecordingHost host;
    ScriptedEngine engine;
    std::unique_ptr<EngineConnection> link;
    std::unique_ptr<LinkSupervisor> supervisor;
    QTimer dialogCloser;
    bool holdSelectSystem = false;
};

TEST_F(SupervisorTest, AFailedFirstConnectionExplainsAndOffersAnotherSystem)
{
    // Nothing listens on this port, so the first connection fails.
    const quint16 port = closedPort();
    session().connectPort = port;
    supervisor->firstConnection();
    // The host is asked to end the main window with result 2 once the failure is told.
    ASSERT_TRUE(waitFor([&] { return host.endResult == 2; }));
    ASSERT_FALSE(shownTexts().isEmpty());
    EXPECT_EQ(shownTexts().first(),
              QString("Failed to connect with specified server and port (127.0.0.1, %1)  "
                      "You will need to select another system to continue.")
                  .arg(port));
    EXPECT_TRUE(session().communicationLost());
}

TEST_F(SupervisorTest, EngineExitOffersAnotherSystemAndEndsWhenNoneIsChosen)
{
    // A reply the supervisor accepts as a registration.
    ASSERT_TRUE(registerWith("101,11,0,0,0,0,0"));
    // The splash is armed with 1500 ms after registering.
    ASSERT_TRUE(waitFor([&] { return host.splashArmedWith == 1500; }));
    // The message this test sends as the engine's exit.
    engine.send("103");
    ASSERT_TRUE(waitFor([&] { return host.exits == 1; }));
    // Open tool dialogs are closed before the console exits.
    EXPECT_GE(host.toolDialogsClosed, 1);
    EXPECT_TRUE(shownTexts().contains(
        "The server has exited.  You will need to select another system to continue"));
}

TEST_F(SupervisorTest, ALossWhileTheOperatorChoosesIsOnlyTold)
{
    ASSERT_TRUE(registerWith("101,11,0,0,0,0,0"));
    ASSERT_TRUE(waitFor([&] { return session().registered == 1; }));
    // The dialog stays open until the watcher releases it.
    holdSelectSystem = true;
    const QString exited =
        "The server has exited.  You will need to select another system to continue";
    // The steps run while the dialog waits for the operator.
    bool stillOpenWhenTold = false;
    // The exit arrives 50 ms in, while selectSystem is inside its dialog.
    QTimer::singleShot(50, [&] { engine.send("103"); });
    QTimer watcher;
    // When the exit box has been shown, the watcher records whether the dialog still exists. It
    // then releases the hold so the closer cancels the dialog and selectSystem returns false.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (holdSelectSystem && shownTexts().contains(exited)) {
            stillOpenWhenTold = supervisor->selectSystemDialog() != nullptr;
            holdSelectSystem = false;
        }
    });
    watcher.start(10);
    EXPECT_FALSE(supervisor->selectSystem());
    EXPECT_TRUE(stillOpenWhenTold) << "the open dialog stays";
    // Told exactly once, even though the dialog was open.
    EXPECT_EQ(shownTexts().count(exited), 1);
    EXPECT_EQ(host.exits, 0) << "the dialog's own caller decides";
}

// An engine that answers every registration with a refused version, as fast as it
// can: while the operator reads the first box nothing else is stacked on it.
TEST_F(SupervisorTest, AFloodOfRefusalsNeverStacksBoxes)
{
    // depth counts box answers nested inside one another. Any nesting would raise deepest above 1.
    int depth = 0;
    int deepest = 0;
    int asked = 0;
    GwMessageBox::Script::answerBy([&](const GwMessageBox::Shown&) {
        ++asked;
        deepest = std::max(deepest, ++depth);
        // The event loop runs inside the answer, so more refusals arrive while the box is open.
        gwtest::serveBriefly(30); // the operator takes a moment
        --depth;
        return int(GwMessageBox::IdOk);
    });
    engine.onMessage = [&](const QByteArray& m) {
        if (!m.startsWith("100,"))
            return;
        // 1000 refusal replies joined by "||"; the chop removes the trailing separator.
        QByteArray flood;
        for (int i = 0; i < 1000; ++i)
            flood += "101,10,1,0,0,0,0||";
        flood.chop(2);
        engine.send(flood);
    };
    ASSERT_TRUE(link->connectTo("127.0.0.1", engine.serverPort()));
    ASSERT_TRUE(waitFor([&] { return asked >= 1; }));
    gwtest::serveBriefly(200);
    EXPECT_EQ(deepest, 1);
    // Fewer than 1000 boxes shows that refusals arriving while a box is open are not each told.
    EXPECT_LT(asked, 1000);
}

TEST_F(SupervisorTest, ARefusalIsToldOnceAndOffersAnotherSystem)
{
    // Every registration is answered with this refusal.
    engine.onMessage = [&](const QByteArray& m) {
        if (m.startsWith("100,"))
            engine.send("102,102");
    };
    ASSERT_TRUE(link->connectTo("127.0.0.1", engine.serverPort()));
    ASSERT_TRUE(waitFor([&] { return host.exits == 1; }));
    EXPECT_EQ(shownTexts().first(),
              "Error: Failed to register with the server, which is unable to communicate with "
              "the UPS.\n\nYou will need to select another system to continue.");
    // The splash is destroyed before the refusal is told.
    EXPECT_GE(host.splashDestroyed, 1);
}

// Switch requests that keep coming while the failure of the first is shown: the first
// is refused while it connects, later ones fail without further boxes or dialogs.
TEST_F(SupervisorTest, SwitchRequestsForAnUnreachableSystemDoNotStack)
{
    int depth = 0;
    int deepest = 0;
    GwMessageBox::Script::answerBy([&](const GwMessageBox::Shown&) {
        deepest = std::max(deepest, ++depth);
        // Each box answer fires 20 more switch requests to unreachable ports, pumping events
        // between them.
        for (int i = 0; i < 20; ++i) {
            supervisor->switchSystem("127.0.0.1", closedPort());
            gwtest::serveBriefly(5);
        }
        --depth;
        return int(GwMessageBox::IdOk);
    });
    // The first switch is taken; a second while it still connects is refused.
    EXPECT_TRUE(supervisor->switchSystem("127.0.0.1", closedPort()));
    EXPECT_FALSE(supervisor->switchSystem("127.0.0.1", closedPort())) << "still connecting";
    ASSERT_TRUE(waitFor([&] { return host.exits >= 1; }));
    gwtest::serveBriefly(100);
    EXPECT_EQ(deepest, 1);
}

TEST_F(SupervisorTest, BroadcastBoxesAreBoundedInNumberAndSize)
{
    // Scripting stops, so real boxes are shown and can be measured.
    GwMessageBox::Script::stop(); // real boxes
    ASSERT_TRUE(registerWith("101,11,0,0,0,0,0"));
    ASSERT_TRUE(waitFor([&] { return session().registered == 1; }));
    // A 1 MiB body (1 << 20 bytes of 'A') followed by 40 short messages.
    engine.send("650,0,ENGINE1," + QByteArray(1 << 20, 'A'));
    for (int i = 0; i < 40; ++i)
        engine.send("650,0,ENGINE1,Message " + QByteArray::number(i));
    // Waits until the last message sent appears in some top-level widget's label.
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (QLabel* label : top->findChildren<QLabel*>()) {
                if (label->text().contains("Message 39"))
                    return true;
            }
        }
        return false;
    }));
    EXPECT_LE(supervisor->openBroadcastBoxes(), LinkSupervisor::kMaxBroadcastBoxes);
    int visible = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        ++visible;
        // A huge body must not stretch a box beyond 2000 pixels either way.
        EXPECT_LT(top->width(), 2000);
        EXPECT_LT(top->height(), 2000);
    }
    // Every visible top-level widget counts, not only boxes.
    EXPECT_LE(visible, LinkSupervisor::kMaxBroadcastBoxes);
}

// A settings file the console cannot write: the connection stands, and the operator
// hears once that the choice will not be remembered.
TEST_F(SupervisorTest, ASettingsFileThatCannotBeWrittenIsTold)
{
    ConsoleSettings unwritable(dir.filePath("socket.ini"));
    // The settings file is made unopenable after its ConsoleSettings object exists.
    ASSERT_TRUE(brokenfiles::putUnopenable(dir.filePath("socket.ini")));
    supervisor.reset();
    link.reset();
    // Link and supervisor are rebuilt with the unwritable settings and default timing, supervisor
    // first to go.
    link = std::make_unique<EngineConnection>(model, unwritable);
    supervisor = std::make_unique<LinkSupervisor>(*link, unwritable, host);
    ASSERT_TRUE(registerWith("101,11,0,0,0,0,0"));
    ASSERT_TRUE(waitFor([&] { return !shownTexts().isEmpty(); }));
    EXPECT_EQ(shownTexts(), QStringList({"Error: Settings update failed"}));
    // The connection stands and the settings error is the only box.
    EXPECT_TRUE(link->isConnected());
}

TEST_F(SupervisorTest, SelectSystemConnectsOnTheStoredPort)
{
    // Stores the engine's port as the last system's, so choosing a name alone connects there.
    settings.saveLastSystem("127.0.0.1", engine.serverPort());
    // The chooser below drives the dialog instead of cancelling it.
    dialogCloser.stop();
    QStringList steps;
    QTimer chooser;
    chooser.setInterval(20);
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CSelectSystemDlg*>(QApplication::activeModalWidget());
        // Ticks are skipped while the dialog is connecting.
        if (!dialog || dialog->isConnecting())
            return;
        if (steps.isEmpty()) {
            steps << "empty";
            // A blank name is refused with a box and the dialog stays.
            EXPECT_FALSE(dialog->chooseSystem("   "));
        } else if (steps.size() == 1) {
            steps << "chosen";
            // Leading spaces are accepted; the stored name checked below has none.
            EXPECT_TRUE(dialog->chooseSystem("  127.0.0.1"));
        }
    });
    chooser.start();
    EXPECT_TRUE(supervisor->selectSystem());
    EXPECT_EQ(steps, QStringList({"empty", "chosen"}));
    EXPECT_EQ(shownTexts(), QStringList({"Please specify a system with which to connect"}));
    EXPECT_TRUE(link->isConnected());
    EXPECT_FALSE(session().communicationLost());
    EXPECT_EQ(session().currentSystemName(), "127.0.0.1");
    EXPECT_TRUE(waitFor([&] { return engine.count(100) == 1; }));
}

// The engine stand-in, started on a free port with its own settings.
class StandInEngine : public SupervisorTest {
protected:
    void SetUp() override
    {
        SupervisorTest::SetUp();
        QFile base(QStringLiteral(GW_ROOT_DIR "/ini/gwserver.ini"));
        ASSERT_TRUE(base.open(QIODevice::ReadOnly));
        QByteArray ini = base.readAll();
        // Every "Scenario=" in the copy becomes "Scenario=;".
        ini.replace("Scenario=", "Scenario=;");
        QFile copy(dir.filePath("gwserver.ini"));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(ini);
        copy.close();
        // A port of 0 means the engine did not start.
        port = gwtest::startStandInEngine(gwserver, GWSERVER_PATH, dir.filePath("gwserver.ini"),
                                          dir.filePath("gwserver.log"));
        ASSERT_NE(port, 0);
        ASSERT_TRUE(link->connectTo("127.0.0.1", port));
        // Each test starts registered with the running engine.
        ASSERT_TRUE(waitFor([] { return session().registered == 1; }));
    }
    void TearDown() override
    {
        if (gwserver.state() != QProcess::NotRunning) {
            gwserver.kill();
            // The engine is killed and waited for before the base teardown resets the link.
            gwserver.waitForFinished(5000);
        }
        SupervisorTest::TearDown();
    }
    QProcess gwserver;
    quint16 port = 0;
};

TEST_F(StandInEngine, HoldsTheLiveVariableTable)
{
    ASSERT_TRUE(waitFor([&] { return model.variableCount() > 10; }));
    EXPECT_GE(model.batteryCapacityVariable(), 0);
    // The default BatteryRanges compares unequal only once ranges were applied.
    EXPECT_TRUE(waitFor([&] { return model.batteryRanges != BatteryRanges{}; }))
        << "the ranges of the battery capacity were asked for and applied";
    EXPECT_FALSE(model.identity.upsName.isEmpty());
    EXPECT_FALSE(model.identity.driverName.isEmpty());
    EXPECT_FALSE(model.contacts[0].isEmpty());
    int changes = 0;
    // Counts the variables in each model change.
    QObject::connect(link.get(), &EngineConnection::modelChanged,
                     [&](const ModelChanges& c) { changes += int(c.variables.size()); });
    EXPECT_TRUE(waitFor([&] { return changes > 0; })) << "values keep coming";
}

TEST_F(StandInEngine, LogInThroughTheDialogsRefusedThenAccepted)
{
    int step = 0;
    QTimer typist;
    typist.setInterval(20);
    QDeadlineTimer giveUp(10000);
    // Fills each login dialog once, marked by the typed property. The first attempt uses the wrong
    // password and the next the accepted one.
    QObject::connect(&typist, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CLogInDlg*>(QApplication::activeModalWidget());
        if (dialog && giveUp.hasExpired())
            dialog->reject(); // an engine that never answers must not hang the test
        if (!dialog || dialog->property("typed").toBool())
            return;
        dialog->setProperty("typed", true);
        dialog->nameEdit()->setText("operator");
        dialog->passwordEdit()->setText(step++ == 0 ? "wrong" : "power24");
        dialog->submit();
    });
    typist.start();
    EXPECT_EQ(CLogInDlg::offer(*link, QString(), nullptr), QDialog::Accepted);
    EXPECT_EQ(step, 2) << "the refused small dialog was followed by the larger one";
    // The session records the successful login.
    EXPECT_EQ(session().loggedIn, 1);
    EXPECT_EQ(session().loginEnabled, 1);
}

TEST_F(StandInEngine, EmptyFieldsAreRefusedBeforeSending)
{
    CLogInDlg dialog(*link, QString());
    dialog.nameEdit()->setText("operator");
    // Only a name is filled, so the dialog refuses before anything is sent.
    dialog.submit();
    EXPECT_EQ(shownTexts(), QStringList({"A password is required"}));
    // The name is checked before the password.
    EXPECT_EQ(CLogInDlg::missingField("", "x"), "A name is required");
}

TEST_F(StandInEngine, CredentialsTheMessageCannotCarryAreRefusedBeforeSending)
{
    CLogInDlg dialog(*link, QString());
    dialog.nameEdit()->setText("admin");
    dialog.passwordEdit()->setText("pwahg"); // its encoding holds "||"
    dialog.submit();
    // The refusal is shown before anything is sent.
    EXPECT_EQ(shownTexts(), QStringList({"This name and password cannot be sent to the server, "
                                         "please use another password"}));
}

TEST_F(StandInEngine, EngineStoppingIsTheServerExiting)
{
    ::kill(pid_t(gwserver.processId()), SIGTERM);
    // A terminated engine is handled like the exit message: the console exits after telling.
    ASSERT_TRUE(waitFor([&] { return host.exits == 1; }));
    EXPECT_TRUE(shownTexts().contains(
        "The server has exited.  You will need to select another system to continue"));
}

} // namespace

namespace {

TEST_F(SupervisorTest, MissingLocalBlocksEndTheConsoleWithBothErrors)
{
    // The prefix is unique to this process, and no engine serves blocks under it.
    qputenv("GW_SHM_PREFIX",
            "gwtest-" + QByteArray::number(QCoreApplication::applicationPid()) + "-none-");
    // Selects the shared-memory path instead of the socket.
    session().socketMode = 0;
    supervisor->firstConnection();
    EXPECT_TRUE(waitFor([&] { return host.endResult == 2; }));
    // One box carries both errors before the main window ends with result 2.
    EXPECT_EQ(shownTexts(), QStringList({"Connection to Gridwarden UPS Engine failed.  S=2 C=2"}));
    EXPECT_TRUE(session().communicationLost());
    // The shared mode and the variable are restored for later tests.
    session().socketMode = 1;
    qunsetenv("GW_SHM_PREFIX");
}

// The engine stand-in serving this computer's console through shared memory.
class StandInLocalEngine : public SupervisorTest {
protected:
    void SetUp() override
    {
        SupervisorTest::SetUp();
        // Unique per process and test, so concurrent runs do not share blocks.
        prefix = "gwtest-" + QByteArray::number(QCoreApplication::applicationPid()) + '-' +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + '-';
        // Set here for the console and in the child's environment for the engine.
        qputenv("GW_SHM_PREFIX", prefix);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("GW_SHM_PREFIX", QString::fromLatin1(prefix));
        environment.insert("GW_IPC_DIR", dir.path());
        gwserver.setProcessEnvironment(environment);
        gwserver.setStandardErrorFile(dir.filePath("gwserver.log"));
        gwserver.start(GWSERVER_PATH, {"--ini", QStringLiteral(GW_ROOT_DIR "/ini/gwserver.ini"),
                                       "--port", "0", "--shm"});
        ASSERT_TRUE(gwserver.waitForStarted(5000));
        // The engine is ready once its log says it is listening; the log is printed on failure.
        ASSERT_TRUE(waitFor([&] { return log().find("listening on") != std::string::npos; }))
            << log();
        // Shared memory is chosen only after the engine is ready.
        session().socketMode = 0;
    }
    void TearDown() override
    {
        if (gwserver.state() != QProcess::NotRunning) {
            gwserver.kill();
            gwserver.waitForFinished(5000);
        }
        // A killed engine leaves its blocks behind.
        platform::SharedBlock::remove(wire::sharedblock::kServerBlock);
        platform::SharedBlock::remove(wire::sharedblock::kClientBlock);
        SupervisorTest::TearDown();
        session().socketMode = 1;
        qunsetenv("GW_SHM_PREFIX");
    }
    // Rereads the whole log each time; it is empty if the file cannot be opened.
    std::string log() const
    {
        QFile file(dir.filePath("gwserver.log"));
        file.open(QIODevice::ReadOnly);
        return file.readAll().toStdString();
    }
    QByteArray prefix;
    QProcess gwserver;
};

TEST_F(StandInLocalEngine, ConsoleRunsThroughSharedMemoryUntilTheEngineStops)
{
    supervisor->firstConnection();
    ASSERT_TRUE(waitFor([] { return session().registered == 1; })) << log();
    // Over shared memory the system name is this computer's name.
    EXPECT_EQ(session().currentSystemName(), platform::computerName());
    EXPECT_TRUE(waitFor([&] { return model.variableCount() > 10; }));
    EXPECT_FALSE(model.identity.upsName.isEmpty());

    // A second engine cannot take the blocks over.
    QProcess second;
    // Same prefix as the running engine, so both address the same blocks.
    second.setProcessEnvironment(gwserver.processEnvironment());
    second.start(GWSERVER_PATH, {"--ini", QStringLiteral(GW_ROOT_DIR "/ini/gwserver.ini"), "--port",
                                 "0", "--shm"});
    ASSERT_TRUE(second.waitForFinished(10000));
    // The second engine exits with code 2 and explains why on its standard error.
    EXPECT_EQ(second.exitCode(), 2);
    EXPECT_TRUE(second.readAllStandardError().contains("already serves the shared blocks"));

    ::kill(pid_t(gwserver.processId()), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return host.exits == 1; })) << log();
    // The exit box names this computer.
    EXPECT_EQ(shownTexts(), QStringList({"The server has exited - " + platform::computerName()}));
}

} // namespace
