// The engine stand-in with its UPS behind a real UPS server (upsd with the dummy-ups
// driver), watched and commanded through the console's own engine link.

#include "control/controllink.h"
#include "control/executecommanddlg.h"
#include "enginelink/engineconnection.h"
#include "listctrl/listctrlext.h"
#include "shell/gwmessagebox.h"
#include "shell/sessionstate.h"
#include "tests/support/controlsession.h"
#include "tests/support/nutserver.h"
#include "tests/support/qtprinters.h"
#include "tests/support/rawconsole.h"
#include "tests/support/scriptednutserver.h"
#include "tests/support/standinengine.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

using gwtest::waitFor;

namespace {

// The values the dummy UPS starts with, one "name: value" line each, handed to nut.start and
// nut.setValues. Several tests build other states by replacing whole lines of this text, so each
// replaced line must match a line here exactly. If it does not, QByteArray::replace changes
// nothing and the test waits for a change that never comes.
const QByteArray kOnline = "ups.status: OL\n"
                           "battery.charge: 100\n"
                           "battery.runtime: 1800\n"
                           "input.voltage: 231.0\n"
                           "output.voltage: 230.0\n"
                           "ups.load: 35\n"
                           "ups.temperature: 30.5\n"
                           "ups.mfr: Acme\n"
                           "ups.model: Dummy 1500\n";

// The engine with its UPS from a UPS server, and the console's link to it.
class EngineOfAServer : public ::testing::Test, public gwtest::ControlSession {
protected:
    // Marks the console session as logged in before startEngine makes the link, so the link starts
    // out as a logged-in console.
    void SetUp() override { session().loggedIn = 1; }
    void TearDown() override
    {
        // Kills the engine and waits up to 5 s for it to end, so the next test starts with no
        // engine of this one still running.
        engine.kill();
        engine.waitForFinished(5000);
    }

    // The engine on a free port with its UPS from the server, reading all of it every
    // pollSeconds; extra lines go into [UPS].
    void startEngine(const QByteArray& nutLines, int pollSeconds = 1)
    {
        // The ini lives in the fixture's dir beside the log. NutPoll is written last in [UPS], so
        // nutLines fall into [UPS] unless they open a section of their own, as the countdown test
        // does with "[Simulation]".
        const QString ini = dir.filePath(QStringLiteral("gwserver.ini"));
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Security]\nLoginSecurity=0\n[UPS]\nSource=nut\nNutPoll=" +
                   QByteArray::number(pollSeconds) + '\n' + nutLines);
        file.close();
        // startStandInEngine answers 0 when the engine did not come up, which the next line turns
        // into a failure that prints the engine's log.
        const quint16 port =
            gwtest::startStandInEngine(engine, GWSERVER_PATH, ini, dir.filePath("gwserver.log"));
        ASSERT_NE(port, 0) << engineLog().toStdString();
        enginePort = port;
        // Connects only once the engine's log says it is reading. An engine with no reading of its
        // UPS yet answers a registration with 102 instead of 101 (see registeredConsole).
        ASSERT_TRUE(waitFor([&] { return engineLog().contains("reading"); }));
        ASSERT_TRUE(connectTo(port)) << engineLog().toStdString();
        // Can only be connected once connectTo has made the link. Broadcasts sent before this line
        // are not collected, and the list is never cleared, so later checks see every broadcast
        // since the start.
        QObject::connect(link.get(), &EngineConnection::broadcastReceived,
                         [this](const QString&, const QString& text) { broadcasts << text; });
    }
    // The lines of the engine's event log files.
    QString eventLog() const
    {
        // Joins every file under log/event in the order QDir lists them. A missing directory gives
        // an empty string, and a file that fails to open adds nothing, since readAll on an
        // unopened QFile returns no bytes. Callers only search or count in the joined text.
        QString text;
        const QDir events(dir.filePath(QStringLiteral("log/event")));
        for (const QString& name : events.entryList(QDir::Files)) {
            QFile file(events.filePath(name));
            file.open(QIODevice::ReadOnly);
            text += QString::fromLatin1(file.readAll());
        }
        return text;
    }
    QString engineLog() const
    {
        // Reads the whole log again on each call, so waitFor loops that poll it see lines as the
        // engine writes them. Before the file exists the result is empty.
        QFile file(dir.filePath(QStringLiteral("gwserver.log")));
        file.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(file.readAll());
    }
    QString value(const char* name) const
    {
        // Looks the variable up by its display name in the console model. An unknown name gives an
        // empty string, so an empty result cannot tell an unlisted variable from one with empty
        // text.
        const int v = model.variableNumber(QString::fromLatin1(name));
        return v < 0 ? QString() : model.variables()[v].valueText;
    }
    int state(const char* name) const
    {
        // Gives -1 for a name the model does not know. The tests compare the state with 5, which
        // the test comment calls "not known".
        const int v = model.variableNumber(QString::fromLatin1(name));
        return v < 0 ? -1 : model.variables()[v].state;
    }
    // Owned by the fixture and stopped in TearDown, so an assertion that ends a test early still
    // leaves no engine running.
    QProcess engine;
    // Kept so tests can open raw consoles of their own next to the fixture's link.
    quint16 enginePort = 0;
    QStringList broadcasts;
};

// ... the server being a real upsd with the dummy-ups driver.
class NutSource : public EngineOfAServer {
protected:
    void SetUp() override
    {
        // Skips before the base SetUp and before any server starts when NutServer names something
        // missing, so an environment without the UPS server tools skips these tests instead of
        // failing them.
        if (const QString why = gwtest::NutServer::missing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        EngineOfAServer::SetUp();
        // The server starts with the online values before any engine exists, so the engine's first
        // reading sees the UPS on line.
        ASSERT_TRUE(nut.start(kOnline)) << nut.serverLog().toStdString();
    }
    QByteArray serverLines() const
    {
        // The address contains "dummy@" (a test swaps it for "nosuch@"). The admin/secret pair is
        // what lets instant commands through; tests that want them refused write NutPassword=wrong
        // instead.
        return "Nut=" + nut.address().toLatin1() + "\nNutUser=admin\nNutPassword=secret\n";
    }

    gwtest::NutServer nut;
};

TEST_F(NutSource, TheConsoleShowsTheServersUpsAndFollowsAUtilityFailure)
{
    // A first Input Voltage of 231.0 shows the engine's first reading has reached the console. The
    // checks before the failure rest on that.
    startEngine(serverLines());
    ASSERT_TRUE(waitFor([&] { return value("Input Voltage").startsWith("231.0"); }))
        << engineLog().toStdString();
    EXPECT_TRUE(value("UPS Model").startsWith("Dummy 1500"));
    EXPECT_TRUE(value("Humidity").isEmpty()) << "the dummy UPS reports no humidity";
    EXPECT_EQ(model.status.onBattery, 0);
    EXPECT_EQ(model.status.upsCommunicationLost, 0);

    // "OB DISCHRG" with a charge of 64 puts the UPS on battery. The console then shows the charge
    // itself as its battery state, 64.
    nut.setValues("ups.status: OB DISCHRG\nbattery.charge: 64\ninput.voltage: 0.0\n");
    ASSERT_TRUE(waitFor([&] { return model.status.onBattery == 1; })) << engineLog().toStdString();
    EXPECT_EQ(model.status.batteryState, 64);
    ASSERT_TRUE(waitFor([&] { return broadcasts.contains("Utility Power Failure"); }));
    // The alarms the link keeps, checked by text alongside the broadcast; their texts are joined
    // into the failure message.
    const AlarmList& alarms = link->events().alarms();
    QStringList alarmTexts;
    for (int n = 0; n < alarms.count(); ++n)
        alarmTexts << alarms.at(n).text;
    EXPECT_TRUE(alarmTexts.contains("Utility Power Failure"))
        << alarmTexts.join(", ").toStdString();

    // With LB in the status the battery state becomes kBatteryLow rather than the charge of 12.
    // Returning to kOnline must then clear the on-battery flag and broadcast the restore.
    nut.setValues("ups.status: OB DISCHRG LB\nbattery.charge: 12\ninput.voltage: 0.0\n");
    EXPECT_TRUE(waitFor([&] { return model.status.batteryState == UpsStatus::kBatteryLow; }));
    nut.setValues(kOnline);
    EXPECT_TRUE(waitFor([&] { return model.status.onBattery == 0; }));
    EXPECT_TRUE(waitFor([&] { return broadcasts.contains("Utility Power Restored"); }));
}

// Values that cannot be right leave the last good one on the console, marked as not known
// (state 5) until the server has a good one again; the server's long texts arrive cut.
TEST_F(NutSource, ValuesThatCannotBeRightShowAsUnknownUntilGoodOnesCome)
{
    startEngine(serverLines());
    ASSERT_TRUE(waitFor([&] { return value("Input Voltage").startsWith("231.0"); }))
        << engineLog().toStdString();
    // The five numeric variables each given an impossible value below. Every one must go to state
    // 5 and, once the good values return, every one must leave it.
    const char* const variables[] = {"Input Voltage", "Battery Capacity", "Output Load",
                                     "UPS Temperature", "Runtime Remaining"};
    for (const char* name : variables)
        EXPECT_NE(state(name), 5) << name;

    // Each replacement gives one kind of wrong value: nan, a charge of 150, a load of -5, a
    // temperature of 1e308, an infinite runtime, and a model text of "Dummy " plus 100 X, 106
    // characters.
    QByteArray wrong = kOnline;
    wrong.replace("input.voltage: 231.0", "input.voltage: nan")
        .replace("battery.charge: 100", "battery.charge: 150")
        .replace("ups.load: 35", "ups.load: -5")
        .replace("ups.temperature: 30.5", "ups.temperature: 1e308")
        .replace("battery.runtime: 1800", "battery.runtime: inf")
        .replace("ups.model: Dummy 1500", "ups.model: Dummy " + QByteArray(100, 'X'));
    nut.setValues(wrong);
    // Waits until all five are marked unknown at once, since the driver may take up the new file
    // at its next poll.
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(std::begin(variables), std::end(variables),
                           [&](const char* name) { return state(name) == 5; });
    })) << engineLog().toStdString();
    EXPECT_TRUE(value("Input Voltage").startsWith("231.0")) << "the last good value stays";
    // The charge of 150 was rejected, so the battery state stays kBatteryOk instead of taking the
    // impossible number.
    EXPECT_EQ(model.status.batteryState, UpsStatus::kBatteryOk);
    EXPECT_TRUE(waitFor([&] { return value("UPS Model").startsWith("Dummy XXX"); }));
    // The 106-character model arrives cut: "Dummy " (6 characters) plus 58 X makes 64 characters
    // in all.
    EXPECT_EQ(value("UPS Model"), "Dummy " + QString(58, QLatin1Char('X')));
    // The rejected value is logged by its NUT name with its raw text in quotes.
    EXPECT_TRUE(engineLog().contains("input.voltage value \"nan\""));

    nut.setValues(kOnline);
    EXPECT_TRUE(waitFor([&] {
        return std::none_of(std::begin(variables), std::end(variables),
                            [&](const char* name) { return state(name) == 5; });
    })) << engineLog().toStdString();
    EXPECT_TRUE(value("Input Voltage").startsWith("231.0"));
}

// The status and the few values consoles show are watched between two readings of every
// variable: with an hour between readings, a utility failure still reaches the console,
// while a variable that is not watched keeps its value until the next reading.
TEST_F(NutSource, AStatusChangeReachesTheConsoleBetweenFullReadings)
{
    // With 3600 s between full readings, none can happen during the test. A change seen here must
    // therefore come from the watch between readings.
    startEngine(serverLines(), 3600);
    ASSERT_TRUE(waitFor([&] { return value("Input Voltage").startsWith("231.0"); }))
        << engineLog().toStdString();
    QByteArray failure = kOnline;
    failure.replace("ups.status: OL", "ups.status: OB DISCHRG")
        .replace("battery.charge: 100", "battery.charge: 64")
        .replace("ups.temperature: 30.5", "ups.temperature: 41.0");
    nut.setValues(failure);
    ASSERT_TRUE(waitFor([&] { return model.status.onBattery == 1; })) << engineLog().toStdString();
    EXPECT_TRUE(waitFor([&] { return model.status.batteryState == 64; }));
    // The temperature changed to 41.0 on the server but is not watched, so the console still shows
    // the 30.5 of the first reading.
    EXPECT_TRUE(value("UPS Temperature").startsWith("30.5")) << "not watched";
}

TEST_F(NutSource, ExecuteCommandReachesTheServerAsAnInstantCommand)
{
    startEngine(serverLines());
    // The dialog is made without a parent and held by the test, so it closes when the test ends.
    auto dialog = control->createExecuteDialog(nullptr);
    dialog->show();
    // The dummy UPS offers load.off only: the engine's own two and UPS Shutdown.
    ASSERT_TRUE(waitFor([&] { return dialog->commandBox()->count() == 3; }));
    dialog->commandBox()->setCurrentIndex(1);
    ASSERT_EQ(dialog->commandBox()->currentText(), "UPS Shutdown");
    CListCtrlExt* list = dialog->parameterList();
    // Clicking column 2 of row 0 opens a text editor in the parameter list. Row 1 opens a choice
    // box instead, set to "Never". The same request from a raw console is "600,1,0,0,1,Never".
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cellRect(0, 2).center());
    ASSERT_TRUE(list->editBox());
    list->editBox()->setText("0");
    list->commitEditor();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cellRect(1, 2).center());
    ASSERT_TRUE(list->choiceBox());
    list->choiceBox()->setCurrentText("Never");
    list->commitEditor();
    // Yes is queued before execute, so any GwMessageBox that execute asks is answered without a
    // user.
    GwMessageBox::Script::answerWith({GwMessageBox::IdYes});
    dialog->execute();
    EXPECT_EQ(dialog->result(), 1);

    // upsd logs the command it passed on, and the dummy driver answers it.
    EXPECT_TRUE(waitFor([&] {
        return nut.serverLog().contains("Instant command: admin@127.0.0.1 did load.off on dummy");
    })) << nut.serverLog().toStdString()
        << engineLog().toStdString();
    EXPECT_TRUE(waitFor([&] { return nut.driverLog().contains("load.off"); }))
        << nut.driverLog().toStdString();
    // Written down as carried out once the server said OK, not before.
    ASSERT_TRUE(waitFor([&] { return engineLog().contains("\"UPS Shutdown\" carried out"); }))
        << engineLog().toStdString();
    const QString log = engineLog();
    // The server's OK reply is logged before the command is written down as carried out.
    EXPECT_LT(log.indexOf("INSTCMD load.off: OK"), log.indexOf("\"UPS Shutdown\" carried out"));
    EXPECT_TRUE(eventLog().contains("Command UPS Shutdown carried out"));
}

TEST_F(NutSource, WrongCredentialsAreLoggedAndTheUpsStaysWatched)
{
    // NutPassword=wrong: reading needs no valid login, but the instant command is refused by upsd.
    startEngine("Nut=" + nut.address().toLatin1() + "\nNutUser=admin\nNutPassword=wrong\n");
    // The request is sent straight over the link, without the dialog.
    link->sendRequest("600,Turn All Outlets Off");
    EXPECT_TRUE(waitFor([&] {
        return engineLog().contains("INSTCMD load.off: ERR ACCESS-DENIED");
    })) << engineLog().toStdString();
    EXPECT_FALSE(nut.serverLog().contains("did load.off"));
    // A refused login for a command does not count as losing the UPS.
    EXPECT_EQ(model.status.upsCommunicationLost, 0);
}

TEST_F(NutSource, AStoppedServerIsCommunicationLostAndItsReturnRecovers)
{
    startEngine(serverLines());
    ASSERT_TRUE(waitFor([&] { return value("Input Voltage").startsWith("231.0"); }));
    // The event log has no Communication line after the start: the first contact is not logged as
    // a recovery.
    EXPECT_FALSE(eventLog().contains("Communication")) << "a start is no recovery";
    nut.stopServer();
    ASSERT_TRUE(waitFor([&] { return model.status.upsCommunicationLost == 1; }))
        << engineLog().toStdString();
    // While the server is down, the console keeps the last values it had.
    EXPECT_TRUE(value("Input Voltage").startsWith("231.0")) << "the last values, frozen";

    // The new values are set before the restart, so the returning server reports 228.0 and the
    // recovered reading can be told apart from the frozen one.
    nut.setValues("ups.status: OL\ninput.voltage: 228.0\n");
    ASSERT_TRUE(nut.startServer());
    // Given 20 s rather than waitFor's default, for the engine to find the restarted server.
    EXPECT_TRUE(waitFor([&] { return model.status.upsCommunicationLost == 0; }, 20000))
        << engineLog().toStdString();
    EXPECT_TRUE(waitFor([&] { return value("Input Voltage").startsWith("228.0"); }));
    // Exactly one entry each: the loss and the return are each logged once, however many polls
    // fail in between.
    EXPECT_EQ(eventLog().count("Communication Lost with UPS"), 1) << eventLog().toStdString();
    EXPECT_EQ(eventLog().count("Communication with UPS Established"), 1)
        << eventLog().toStdString();
}

// A console of a raw socket, registered with the engine.
std::unique_ptr<gwtest::RawConsole> registeredConsole(const QString& host, quint16 port)
{
    // The console is registered with "100,...". The answer may be 101 (accepted), 102 (no reading
    // yet) or nothing within 30 s. Only 101 returns the console; the others return nullptr, so
    // callers retry inside waitFor.
    auto console = std::make_unique<gwtest::RawConsole>();
    if (!console->connectTo(host, port))
        return nullptr;
    console->send("100,11,0,1,ENGINE,CONSOLE1,2");
    // 102 while the engine has no reading of its UPS yet.
    const QByteArray answer = console->waitFor(
        [](const QByteArray& m) { return m.startsWith("101,") || m.startsWith("102"); }, 30000);
    return answer.startsWith("101,") ? std::move(console) : nullptr;
}

// The names of the commands of a 351.
QList<QByteArray> commandNames(const QByteArray& list)
{
    // Reads the command names from a 351 list. mid(4) drops "351,". Each command takes its name, a
    // count, one more field, and 7 fields per parameter. Example "351,A,0,x,B,1,y,p1,...,p7": A at
    // 0, B at 0+3=3, next at 3+3+7=13, past the end. Gives [A, B]. An empty answer gives no names,
    // and a last entry with fewer than 3 fields is dropped.
    QList<QByteArray> names;
    const QList<QByteArray> fields = list.mid(4).split(',');
    for (qsizetype i = 0; i + 2 < fields.size();) {
        names.append(fields[i]);
        i += 3 + 7 * fields[i + 1].toInt();
    }
    return names;
}

// The list offers what the UPS lists (LIST CMD, LIST RW) and follows it when the driver
// offers more.
TEST_F(NutSource, TheCommandListIsWhatTheUpsOffers)
{
    // The extra input.sensitivity line is set before the engine starts. The expected "Set Input
    // Sensitivity" entry below follows from it.
    nut.setValues(kOnline + "input.sensitivity: high\n");
    startEngine(serverLines());
    auto console = registeredConsole(QStringLiteral("127.0.0.1"), enginePort);
    ASSERT_TRUE(console);
    // Each call asks the engine again with 350, so waitFor sees the list as it changes.
    const auto offered = [&] {
        console->send("350");
        return commandNames(console->waitForPrefix("351,"));
    };
    // The driver takes its file up at its next poll.
    const QList<QByteArray> expected = {"Operating System Shutdown", "UPS Shutdown",
                                        "Set Input Sensitivity", "Test Alarm"};
    EXPECT_TRUE(waitFor([&] { return offered() == expected; })) << offered().join(", ").constData();

    // Adding ups.id later must add "Set UPS Name" without restarting the engine.
    nut.setValues(kOnline + "input.sensitivity: high\nups.id: Rack A\n");
    EXPECT_TRUE(waitFor([&] { return offered().contains("Set UPS Name"); }))
        << engineLog().toStdString();
}

// A command the UPS refuses is written down as refused, and the console that sent it (no
// other) is told why.
TEST_F(NutSource, ARefusedCommandIsToldToItsConsoleOnly)
{
    // Wrong password again, so upsd refuses the command.
    startEngine("Nut=" + nut.address().toLatin1() + "\nNutUser=admin\nNutPassword=wrong\n");
    auto sender = registeredConsole(QStringLiteral("127.0.0.1"), enginePort);
    // A second registered console that sends nothing. It must see no 650.
    auto other = registeredConsole(QStringLiteral("127.0.0.1"), enginePort);
    ASSERT_TRUE(sender && other);
    sender->send("600,1,0,0,1,Never"); // UPS Shutdown at once and for good: load.off
    const QByteArray told = sender->waitForPrefix("650,", 60000); // after upsd's answer
    EXPECT_TRUE(told.contains("Command UPS Shutdown refused by the UPS of ")) << told.constData();
    EXPECT_TRUE(told.contains("NutPassword is wrong")) << told.constData();
    EXPECT_TRUE(told.contains("ERR ACCESS-DENIED")) << told.constData();
    // The answer to 190 comes after anything the engine sent this console before it, so once it
    // arrives, seen holds any 650 that reached this console.
    other->send("190");
    ASSERT_FALSE(other->waitForPrefix("190", 30000).isEmpty());
    for (const QByteArray& message : other->seen)
        EXPECT_FALSE(message.startsWith("650,")) << message.constData();
    // Neither the engine log nor the event log may claim "carried out". The refusal is logged with
    // its reason.
    EXPECT_TRUE(engineLog().contains("\"UPS Shutdown\" refused by the UPS: access denied"));
    EXPECT_FALSE(engineLog().contains("carried out"));
    EXPECT_TRUE(eventLog().contains("Command UPS Shutdown refused by the UPS: access denied"))
        << eventLog().toStdString();
    EXPECT_FALSE(nut.serverLog().contains("did load.off"));
}

// On battery the engine counts down as it does with its simulation, and leaves the UPS to
// the UPS and the site's shutdown programs.
TEST_F(NutSource, TheEnginesCountdownRunsWithARealUps)
{
    // [Simulation] follows the [UPS] lines. ShutdownDelay=600 makes the countdown start at 10:00,
    // so the shutdown text reads "10:" or, after a tick, "9:".
    startEngine(serverLines() + "[Simulation]\nShutdownAfter=1\nShutdownDelay=600\n");
    nut.setValues("ups.status: OB DISCHRG\nbattery.charge: 64\ninput.voltage: 0.0\n");
    ASSERT_TRUE(waitFor([&] { return broadcasts.contains("Shutdown Pending"); }))
        << engineLog().toStdString();
    ASSERT_TRUE(waitFor([&] { return model.status.shutdownText != "NA"; }));
    EXPECT_TRUE(model.status.shutdownText.startsWith("9:") ||
                model.status.shutdownText.startsWith("10:"))
        << model.status.shutdownText.toStdString();
    nut.setValues(kOnline);
    EXPECT_TRUE(waitFor([&] { return broadcasts.contains("Shutdown Cancelled"); }));
    EXPECT_TRUE(waitFor([&] { return model.status.shutdownText == "NA"; }));
    // No "did " line in upsd's log: the countdown sends no instant command to the server.
    EXPECT_FALSE(nut.serverLog().contains("did ")) << "the engine shuts nothing down itself";
}

// One engine for every UPS of a server: each is a system of its own, on its own address
// and port, with its own values, driver and zones.
TEST(NutFleet, EveryUpsOfAServerIsASystemOfItsOwn)
{
    // A plain test with its own server, directory and engine. It skips on its own, as the
    // NutSource fixture does.
    if (const QString why = gwtest::NutServer::missing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    gwtest::NutServer nut;
    // A second UPS, "second", with 118 V input, 120 V and 60 Hz nominal and a 40% charge, beside
    // the dummy with kOnline.
    ASSERT_TRUE(nut.start(kOnline, {{"second", "ups.status: OL\nbattery.charge: 40\n"
                                               "input.voltage: 118.0\n"
                                               "input.voltage.nominal: 120\n"
                                               "input.frequency.nominal: 60\n"}}))
        << nut.serverLog().toStdString();
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("gwserver.ini"));
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // "*@" asks for every UPS of the server, giving one engine for each. No credentials are
        // written, since only reading is tested.
        file.write("[Security]\nLoginSecurity=0\n[UPS]\nSource=nut\nNutPoll=1\nNut=*@127.0.0.1:" +
                   QByteArray::number(nut.port()) + "\n");
    }
    QProcess engine;
    const QString logPath = dir.filePath(QStringLiteral("gwserver.log"));
    ASSERT_NE(gwtest::startStandInEngine(engine, GWSERVER_PATH, ini, logPath), 0);
    // The log is read again on each call and is empty while the file cannot be opened.
    auto log = [&] {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    };
    EXPECT_TRUE(log().contains("(fleet of 2,")) << log().toStdString();
    // Collects each member's name, address and port from the "listening on" lines. The map keeps
    // the last line for each name.
    static const QRegularExpression member(
        QStringLiteral(R"((dummy|second) listening on ([0-9.]+):(\d+))"));
    QMap<QString, std::pair<QString, quint16>> places;
    for (auto it = member.globalMatch(log()); it.hasNext();) {
        const auto m = it.next();
        places.insert(m.captured(1), {m.captured(2), quint16(m.captured(3).toUInt())});
    }
    ASSERT_EQ(places.size(), 2) << log().toStdString();
    // The two members listen on different loopback addresses, in either order.
    EXPECT_EQ(QSet<QString>({places["dummy"].first, places["second"].first}),
              QSet<QString>({"127.0.0.1", "127.0.0.2"}));

    // What each member's console must report: its voltage field in the 201, the 203 zones of
    // variable 0, the 301 battery answer, and the ending of the 311 answer with its driver.
    const struct {
        const char* ups;
        QByteArray voltage;
        QByteArray voltageZones; // 203 of Input Voltage (variable 0)
        QByteArray batteryCode;
        QByteArray driver;
    } expected[] = {
        {"dummy", "0,231.0,", "203,0,160,280,MIN,MAX,196,264,207,253", "301,0,0,1,NA",
         ",dummy-ups (Acme Dummy 1500)"},
        {"second", "0,118.0,", "203,0,83,147,MIN,MAX,102,138,108,132", "301,0,0,40,NA",
         ",dummy-ups (Dummy Manufacturer Dummy UPS)"},
    };
    for (const auto& e : expected) {
        // Both names are known here, since the map was checked to hold two entries.
        const auto [host, port] = places[e.ups];
        std::unique_ptr<gwtest::RawConsole> console;
        // Each try makes a new raw console until the member answers 101.
        ASSERT_TRUE(waitFor([&] { return (console = registeredConsole(host, port)) != nullptr; }))
            << e.ups << log().toStdString();
        console->send("200");
        const QByteArray values = console->waitForPrefix("201,");
        EXPECT_TRUE(values.contains(e.voltage)) << values.constData();
        // The 201 contains the UPS name as a field of its own.
        EXPECT_TRUE(values.contains(QByteArray(",") + e.ups + ",")) << "named after the UPS";
        console->send("202,0");
        EXPECT_EQ(console->waitForPrefix("203,"), e.voltageZones) << e.ups;
        console->send("300");
        EXPECT_EQ(console->waitForPrefix("301,"), e.batteryCode) << e.ups;
        console->send("310");
        // The 311 answer begins with the driver's version and ends with the driver name with the
        // UPS maker and model.
        EXPECT_TRUE(console->waitForPrefix("311,").startsWith("311,0,,2."))
            << "the UPS's driver and its version";
        EXPECT_TRUE(console->seen.last().endsWith(e.driver)) << console->seen.last().constData();
    }
    // The fleet engine is not the fixture's, so the test stops it itself.
    engine.terminate();
    EXPECT_TRUE(engine.waitForFinished(10000));
}

TEST_F(NutSource, AUpsTheServerDoesNotHaveIsCommunicationLost)
{
    // The address names a UPS the server does not have, by swapping "dummy@" for "nosuch@". The
    // engine is started by hand because this test only reads its log.
    const QString wrong =
        nut.address().replace(QStringLiteral("dummy@"), QStringLiteral("nosuch@"));
    const QString ini = dir.filePath(QStringLiteral("gwserver.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[UPS]\nSource=nut\nNutPoll=1\nNut=" + wrong.toLatin1() + '\n');
    file.close();
    ASSERT_NE(gwtest::startStandInEngine(engine, GWSERVER_PATH, ini, dir.filePath("gwserver.log")),
              0);
    EXPECT_TRUE(waitFor([&] { return engineLog().contains("ERR UNKNOWN-UPS"); }))
        << engineLog().toStdString();
}

// NutTls=required against the real server: refused with the reason in the log while the
// server offers no TLS; followed over TLS once it offers it with the certificate trusted.
TEST_F(NutSource, RequiredTlsIsRefusedWithoutTlsAndFollowsTheUpsWithIt)
{
    // The first phase runs against the plain server from SetUp: with NutTls=required, the engine
    // must refuse it and log why.
    const QString ini = dir.filePath(QStringLiteral("gwserver.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[UPS]\nSource=nut\nNutTls=required\n" + serverLines());
    file.close();
    ASSERT_NE(gwtest::startStandInEngine(engine, GWSERVER_PATH, ini, dir.filePath("gwserver.log")),
              0);
    EXPECT_TRUE(waitFor([&] {
        return engineLog().contains("out of reach: TLS is required and the server offers none");
    })) << engineLog().toStdString();
    // The first engine is stopped before the skip check, so a run without TLS support leaves no
    // engine behind. startEngine then reuses the same process object and ini path.
    engine.kill();
    engine.waitForFinished(5000);
    if (const QString why = gwtest::NutServer::tlsMissing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();

    gwtest::NutServer secure;
    // TLS is offered before the server starts. NutCaFile points the engine at this server's
    // certificate.
    ASSERT_TRUE(secure.offerTls());
    ASSERT_TRUE(secure.start(kOnline)) << secure.serverLog().toStdString();
    startEngine("Nut=" + secure.address().toLatin1() +
                "\nNutUser=admin\nNutPassword=secret\nNutTls=required\nNutCaFile=" +
                secure.certificateFile().toLocal8Bit() + '\n');
    EXPECT_TRUE(waitFor([&] { return value("Input Voltage").startsWith("231.0"); }))
        << engineLog().toStdString();
    EXPECT_TRUE(engineLog().contains("certificate verified")) << engineLog().toStdString();
    // upsd's own log confirms the TLS handshake.
    EXPECT_TRUE(secure.serverLog().contains("SSL handshake done successfully"));
}

// A server that answers the reading but never the watch: the engine's consoles are served
// all along (a console registers meanwhile) and the silent server is out of reach.
TEST_F(EngineOfAServer, AServerThatStallsWhileWatchedHoldsUpNoConsole)
{
    // Answers LIST VAR with two variables, other LIST requests with empty lists, and all else with
    // OK, except GET VAR, which gets no answer. The watch of ups.status therefore stalls while the
    // full reading works.
    gwtest::ScriptedNutServer server;
    server.script = [](QTcpSocket& peer, const QByteArray& request) {
        if (request.startsWith("LIST VAR"))
            peer.write("BEGIN LIST VAR ups\nVAR ups ups.status \"OL\"\n"
                       "VAR ups input.voltage \"229.0\"\nEND LIST VAR ups\n");
        else if (request.startsWith("LIST "))
            peer.write("BEGIN " + request + "\nEND " + request + '\n');
        else if (!request.startsWith("GET VAR"))
            peer.write("OK\n");
    };
    // With an hour between full readings, the only request left during the test is the watch that
    // never gets an answer.
    startEngine("Nut=ups@127.0.0.1:" + QByteArray::number(server.port()) + '\n', 3600);
    // Waits until the engine has sent the unanswered GET VAR, so the reconnect below happens while
    // it stalls.
    ASSERT_TRUE(
        waitFor([&] { return server.requests.contains("GET VAR \"ups\" \"ups.status\""); }));
    // The session is renewed and connects again while the server is still silent. The registration
    // must not wait on it.
    renew();
    ASSERT_TRUE(connectTo(enginePort)) << engineLog().toStdString();
    // The console is served the value from the one full reading.
    EXPECT_TRUE(value("Input Voltage").startsWith("229.0"));
    EXPECT_TRUE(waitFor([&] { return engineLog().contains("no answer within"); }))
        << engineLog().toStdString();
}

// Bytes a terminal takes for control, from a server that drivers do not filter: consoles
// get printable texts, and the engine's log shows such bytes escaped.
TEST_F(EngineOfAServer, ControlBytesOfTheServerReachNeitherConsolesNorTheLog)
{
    // The model holds ESC, BEL and byte 0x9b; the charge holds ESC and BEL around printable text.
    gwtest::ScriptedNutServer server;
    server.script = [](QTcpSocket& peer, const QByteArray& request) {
        if (request.startsWith("LIST VAR"))
            peer.write("BEGIN LIST VAR ups\n"
                       "VAR ups ups.status \"OL\"\n"
                       "VAR ups ups.model \"Evil\x1b[2J\x07 Model\x9b\"\n"
                       "VAR ups battery.charge \"\x1b]0;owned\x07\"\n"
                       "END LIST VAR ups\n");
        else if (request.startsWith("LIST "))
            peer.write("BEGIN " + request + "\nEND " + request + '\n');
        else
            peer.write("OK\n");
    };
    startEngine("Nut=ups@127.0.0.1:" + QByteArray::number(server.port()) + '\n');
    ASSERT_TRUE(waitFor([&] { return value("UPS Model").startsWith("Evil"); }))
        << engineLog().toStdString();
    // ESC and BEL each show as a space: "Evil", space, "[2J", space, the server's own space,
    // "Model". The trailing 0x9b leaves nothing.
    EXPECT_EQ(value("UPS Model"), "Evil [2J  Model");
    // A charge made of control bytes is no number, so it is marked unknown.
    EXPECT_EQ(state("Battery Capacity"), 5);

    // Read as raw bytes rather than through engineLog, so the checks below look for ESC and BEL
    // bytes themselves.
    QFile file(dir.filePath(QStringLiteral("gwserver.log")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    // The rejected value is logged with its control bytes written out as \x escapes.
    EXPECT_TRUE(log.contains("battery.charge value \"\\x1b]0;owned\\x07\"")) << log.constData();
    EXPECT_FALSE(log.contains('\x1b'));
    EXPECT_FALSE(log.contains('\x07'));
}

} // namespace
