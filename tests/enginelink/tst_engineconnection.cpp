// The engine connection against scripted engines and the engine stand-in, over loopback.
#include "shell/consolesettings.h"
#include "shell/gwmessagebox.h"
#include "shell/sessionstate.h"
#include "enginelink/engineconnection.h"
#include "enginelink/enginelinkhost.h"
#include "enginelink/logindlg.h"
#include "enginelink/selectsystemdlg.h"
#include "enginelink/upsdatamodel.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <functional>

namespace {

bool waitFor(const std::function<bool()>& condition, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class RecordingHost : public EngineLinkHost {
public:
    void engineLevelChanged() override { ++levelChanges; }
    void exitConsole() override { ++exits; }
    void endMainWindow(int result) override { endResult = result; }
    void rearmSplash(int ms) override { splashRearmedWith = ms; }
    void variableChanged(int) override { ++variableChanges; }
    int levelChanges = 0;
    int exits = 0;
    int endResult = -1;
    int splashRearmedWith = 0;
    int variableChanges = 0;
};

// An engine whose answers the test scripts; it keeps every message it receives.
class ScriptedEngine : public QTcpServer {
public:
    ScriptedEngine()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                peer = s;
                connect(s, &QTcpSocket::readyRead, this, [this, s] { receive(s); });
            }
        });
    }
    void receive(QTcpSocket* s)
    {
        pending += s->readAll();
        int end;
        while ((end = pending.indexOf("||")) >= 0) {
            const QByteArray message = pending.left(end);
            pending.remove(0, end + 2);
            messages << message;
            if (onMessage)
                onMessage(message);
        }
    }
    void send(const QByteArray& message)
    {
        if (peer) {
            peer->write(message + "||");
            peer->flush();
        }
    }
    QList<int> codes() const
    {
        QList<int> result;
        for (const QByteArray& m : messages)
            result << m.left(m.indexOf(',') < 0 ? m.size() : m.indexOf(',')).toInt();
        return result;
    }
    int count(int code) const { return int(codes().count(code)); }

    std::function<void(const QByteArray&)> onMessage;
    QList<QByteArray> messages;
    QByteArray pending;
    QTcpSocket* peer = nullptr;
};

class EngineConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SessionState& s = session();
        s.socketMode = 1;
        s.registered = 0;
        s.registrationRetries = 0;
        s.monitorOnly = 0;
        s.engineLevel = 2;
        s.loggedIn = 0;
        s.loginEnabled = 1;
        s.availableActionKinds = 1;
        GwMessageBox::Script::answerWith({});
        GwMessageBox::Script::clearShown();
        // A Select System dialog that opens is cancelled; its exit question gets no "No".
        dialogCloser.setInterval(20);
        QObject::connect(&dialogCloser, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<CSelectSystemDlg*>(QApplication::activeModalWidget()))
                dialog->cancel();
        });
        dialogCloser.start();
    }
    void TearDown() override
    {
        connection.reset();
        GwMessageBox::Script::stop();
    }
    void makeConnection()
    {
        EngineConnection::Timing timing;
        timing.keepAlivePeriodMs = 40;
        timing.registrationRetryDelayMs = 5;
        timing.portManagerRounds = 2;
        timing.portManagerPeriodMs = 20;
        connection = std::make_unique<EngineConnection>(host, model, settings, timing);
    }
    bool registerWith(const QByteArray& reply)
    {
        makeConnection();
        if (!connection->connectTo("127.0.0.1", engine.serverPort()))
            return false;
        if (!waitFor([&] { return engine.count(100) == 1; }))
            return false;
        engine.send(reply);
        return true;
    }
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto& box : GwMessageBox::Script::shown())
            texts << box.text;
        return texts;
    }

    QTemporaryDir dir;
    ConsoleSettings settings{dir.filePath("gwclient.ini")};
    UpsDataModel model;
    RecordingHost host;
    ScriptedEngine engine;
    QTimer dialogCloser;
    std::unique_ptr<EngineConnection> connection;
};

TEST_F(EngineConnectionTest, RegistrationSendsTheInitialBatchInOrder)
{
    ASSERT_TRUE(registerWith("101,11,0,0,0,0,0"));
    ASSERT_TRUE(waitFor([&] { return engine.count(150) == 1; }));
    EXPECT_EQ(engine.codes(),
              QList<int>({100, 1001, 310, 300, 400, 205, 320, 312, 314, 1376, 150}));
    EXPECT_TRUE(engine.messages[0].startsWith("100,11,0,1,127.0.0.1,"));
    EXPECT_EQ(session().registered, 1);
    EXPECT_EQ(session().availableActionKinds & 0xFFFF, 0x3Du);
    EXPECT_EQ(host.splashRearmedWith, 1500);
    EXPECT_EQ(settings.connectPortOf("127.0.0.1"), engine.serverPort());
}

TEST_F(EngineConnectionTest, OldEngineGetsOnlyTheOldRequests)
{
    ASSERT_TRUE(registerWith("101,9,5"));
    ASSERT_TRUE(waitFor([&] { return engine.count(150) == 1; }));
    EXPECT_EQ(engine.codes(), QList<int>({100, 310, 300, 400, 205, 320, 150}));
    EXPECT_EQ(session().engineLevel, -1);
    EXPECT_EQ(host.levelChanges, 1);
}

TEST_F(EngineConnectionTest, Engine10_1IsRefusedAndAskedNothing)
{
    ASSERT_TRUE(registerWith("101,10,1,0,0,0,0"));
    ASSERT_TRUE(waitFor([&] { return !GwMessageBox::Script::shown().isEmpty(); }));
    EXPECT_EQ(shownTexts(), QStringList({"Gridwarden 11.0 cannot connect to Engine 10.1"}));
    waitFor([] { return false; }, 200);
    EXPECT_EQ(engine.codes(), QList<int>({100}));
    EXPECT_TRUE(connection->isConnected()) << "the link stays open";
}

TEST_F(EngineConnectionTest, MonitorOnlyRemovesUpsShutdown)
{
    ASSERT_TRUE(registerWith("101,11,0,0,0,0,1"));
    ASSERT_TRUE(waitFor([&] { return session().registered == 1; }));
    EXPECT_EQ(session().monitorOnly, 1);
    EXPECT_EQ(session().availableActionKinds & 0xFFFF, 0x2Du);
}

TEST_F(EngineConnectionTest, InitializingEngineIsAskedThirtyTimesMore)
{
    engine.onMessage = [&](const QByteArray& m) {
        if (m.startsWith("100,"))
            engine.send("102,101");
    };
    makeConnection();
    ASSERT_TRUE(connection->connectTo("127.0.0.1", engine.serverPort()));
    ASSERT_TRUE(waitFor([&] { return host.exits == 1; }, 15000));
    EXPECT_EQ(engine.count(100), 31);
    EXPECT_EQ(shownTexts().first(),
              "Error: Failed to register with the server, which is still initializing.\n\n"
              "You will need to select another system to continue.");
    EXPECT_EQ(shownTexts().count(shownTexts().first()), 1);
}

TEST_F(EngineConnectionTest, VersionConflictIsNotRetried)
{
    engine.onMessage = [&](const QByteArray& m) {
        if (m.startsWith("100,"))
            engine.send("102,100");
    };
    makeConnection();
    ASSERT_TRUE(connection->connectTo("127.0.0.1", engine.serverPort()));
    ASSERT_TRUE(waitFor([&] { return host.exits == 1; }));
    EXPECT_EQ(engine.count(100), 1);
    EXPECT_TRUE(shownTexts().first().startsWith(
        "Error: Failed to register with the server due to version"));
}

TEST_F(EngineConnectionTest, EngineExitEndsTheConsoleWhenNoOtherSystemIsChosen)
{
    ASSERT_TRUE(registerWith("101,11,0,0,0,0,0"));
    ASSERT_TRUE(waitFor([&] { return engine.count(150) == 1; }));
    engine.send("103");
    ASSERT_TRUE(waitFor([&] { return host.exits == 1; }));
    EXPECT_FALSE(connection->isConnected());
    EXPECT_TRUE(session().communicationLost());
    EXPECT_TRUE(shownTexts().contains(
        "The server has exited.  You will need to select another system to continue"));
}

TEST_F(EngineConnectionTest, SilenceIsNoticedExactlyOnce)
{
    ASSERT_TRUE(registerWith("101,11,0,0,0,0,0"));
    ASSERT_TRUE(waitFor([&] { return host.exits == 1; }));
    waitFor([] { return false; }, 400); // more ticks pass without any answer
    EXPECT_EQ(host.exits, 1);
    EXPECT_EQ(engine.count(190), 4);
    EXPECT_EQ(
        shownTexts().count(
            "The server is not responding.  You will need to select another system to continue"),
        1);
}

TEST_F(EngineConnectionTest, DataKeepsTheEngineAlive)
{
    ASSERT_TRUE(registerWith("101,11,0,0,0,0,0"));
    engine.onMessage = [&](const QByteArray& m) {
        if (m == "190")
            engine.send("190");
    };
    waitFor([] { return false; }, 600);
    EXPECT_EQ(host.exits, 0);
    EXPECT_GT(engine.count(190), 5);
}

TEST_F(EngineConnectionTest, FailedConnectExplainsAndOffersAnotherSystem)
{
    quint16 closedPort;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        closedPort = probe.serverPort();
    }
    makeConnection();
    session().setCurrentSystemName("127.0.0.1");
    session().connectPort = closedPort;
    EXPECT_FALSE(connection->firstConnection());
    EXPECT_EQ(host.endResult, 2);
    ASSERT_FALSE(shownTexts().isEmpty());
    EXPECT_EQ(shownTexts().first(),
              QString("Failed to connect with specified server and port (127.0.0.1, %1)  "
                      "You will need to select another system to continue.")
                  .arg(closedPort));
}

TEST_F(EngineConnectionTest, SelectSystemConnectsOnTheStoredPort)
{
    makeConnection();
    settings.saveLastSystem("127.0.0.1", engine.serverPort());
    dialogCloser.stop();
    QStringList steps;
    QTimer chooser;
    chooser.setInterval(20);
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CSelectSystemDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (steps.isEmpty()) {
            steps << "empty";
            EXPECT_FALSE(dialog->chooseSystem("   "));
        } else if (steps.size() == 1) {
            steps << "chosen";
            EXPECT_TRUE(dialog->chooseSystem("  127.0.0.1"));
        }
    });
    chooser.start();
    EXPECT_TRUE(connection->selectSystem());
    EXPECT_EQ(steps, QStringList({"empty", "chosen"}));
    EXPECT_EQ(shownTexts(), QStringList({"Please specify a system with which to connect"}));
    EXPECT_TRUE(connection->isConnected());
    EXPECT_EQ(session().currentSystemName(), "127.0.0.1");
    EXPECT_TRUE(waitFor([&] { return engine.count(100) == 1; }));
    EXPECT_TRUE(settings.systemNames().contains("127.0.0.1")) << "the box offers the list";
}

// The engine stand-in, started on a free port with its own settings.
class StandInEngine : public EngineConnectionTest {
protected:
    void SetUp() override
    {
        EngineConnectionTest::SetUp();
        QFile base(QStringLiteral(GW_ROOT_DIR "/ini/gwserver.ini"));
        ASSERT_TRUE(base.open(QIODevice::ReadOnly));
        QByteArray ini = base.readAll();
        ini.replace("Scenario=", "Scenario=;");
        QFile copy(dir.filePath("gwserver.ini"));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(ini);
        copy.close();
        gwserver.setStandardErrorFile(dir.filePath("gwserver.log"));
        gwserver.start(GWSERVER_PATH, {"--ini", dir.filePath("gwserver.ini"), "--port", "0"});
        ASSERT_TRUE(gwserver.waitForStarted(5000));
        static const QRegularExpression listening("listening on 127\\.0\\.0\\.1:(\\d+)");
        ASSERT_TRUE(waitFor([&] {
            QFile log(dir.filePath("gwserver.log"));
            log.open(QIODevice::ReadOnly);
            const auto match = listening.match(QString::fromLocal8Bit(log.readAll()));
            port = match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
            return port != 0;
        }));
        makeConnection();
        ASSERT_TRUE(connection->connectTo("127.0.0.1", port));
        ASSERT_TRUE(waitFor([] { return session().registered == 1; }));
    }
    void TearDown() override
    {
        if (gwserver.state() != QProcess::NotRunning) {
            gwserver.kill();
            gwserver.waitForFinished(5000);
        }
        EngineConnectionTest::TearDown();
    }
    QProcess gwserver;
    quint16 port = 0;
};

TEST_F(StandInEngine, HoldsTheLiveVariableTable)
{
    ASSERT_TRUE(waitFor([&] { return model.variableCount() > 10; }));
    const int capacity = model.batteryCapacityVariable();
    ASSERT_GE(capacity, 0);
    EXPECT_TRUE(waitFor([&] { return model.batteryRanges != BatteryRanges{}; }))
        << "the ranges of the battery capacity were asked for and applied";
    EXPECT_FALSE(model.identity.upsName.isEmpty());
    EXPECT_FALSE(model.identity.driverName.isEmpty());
    EXPECT_FALSE(model.contacts[0].isEmpty());
    const int before = host.variableChanges;
    EXPECT_TRUE(waitFor([&] { return host.variableChanges > before; }, 5000))
        << "values keep coming";
}

TEST_F(StandInEngine, LogInThroughTheDialogsRefusedThenAccepted)
{
    int step = 0;
    QTimer typist;
    typist.setInterval(20);
    QDeadlineTimer giveUp(10000);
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
    EXPECT_EQ(connection->logIn(), QDialog::Accepted);
    EXPECT_EQ(step, 2) << "the refused small dialog was followed by the larger one";
    EXPECT_EQ(session().loggedIn, 1);
    EXPECT_EQ(session().loginEnabled, 1);

    GwMessageBox::Script::answerWith({GwMessageBox::IdYes});
    connection->logOut();
    EXPECT_EQ(session().loggedIn, 0);
}

TEST_F(StandInEngine, EmptyFieldsAreRefusedBeforeSending)
{
    CLogInDlg dialog(*connection, QString());
    dialog.nameEdit()->setText("operator");
    dialog.submit();
    EXPECT_EQ(shownTexts(), QStringList({"A password is required"}));
    EXPECT_EQ(CLogInDlg::missingField("", "x"), "A name is required");
}

TEST_F(StandInEngine, CredentialsTheMessageCannotCarryAreRefusedBeforeSending)
{
    CLogInDlg dialog(*connection, QString());
    dialog.nameEdit()->setText("admin");
    dialog.passwordEdit()->setText("pwahg"); // its encoding holds "||"
    dialog.submit();
    EXPECT_EQ(shownTexts(), QStringList({"This name and password cannot be sent to the server, "
                                         "please use another password"}));
}

TEST_F(StandInEngine, EngineStoppingIsTheServerExiting)
{
    ::kill(pid_t(gwserver.processId()), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return host.exits == 1; }));
    EXPECT_TRUE(shownTexts().contains(
        "The server has exited.  You will need to select another system to continue"));
}

} // namespace
