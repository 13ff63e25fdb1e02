// The engine stand-in carries out event actions: delays, repeats, cancelling, commands
// from its sandbox and outlet switching.
#include "standins/engine/actionrunner.h"
#include "standins/engine/enginecore.h"
#include "standins/engine/snmptrap.h"
#include "tests/support/waitfor.h"

#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <gtest/gtest.h>

using namespace gwserver;
using gwtest::waitFor;

namespace {

// The fixture puts the action, OS event and paging logs and the command sandbox in a temporary
// directory, collects every broadcast the core sends into a list, and registers the runner with
// the core. Tests that change a sink field later build and register a new runner.
class ActionRunner : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(dir.filePath("commands"));
        sinks.actionLog = dir.filePath("actions.log");
        sinks.osEventLog = dir.filePath("oseventlog.txt");
        sinks.pagingLog = dir.filePath("paging.log");
        sinks.commandDirectory = dir.filePath("commands");
        sinks.syslog = false;
        core.setBroadcast([this](const QByteArray& m) { broadcasts.append(m); });
        runner = std::make_unique<CActionRunner>(core, sinks);
        core.setActionRunner(runner.get());
    }
    // Fails the test with the core's own error text when the settings text for that kind is
    // refused.
    void settings(quint32 kind, const QByteArray& text)
    {
        QString error;
        ASSERT_TRUE(core.actions().takeSettings(kind, 0, text, &error)) << qPrintable(error);
    }
    // Reads the whole action log again on each call and drops empty lines. A log that does not
    // exist yet gives an empty list, because the failed open leaves readAll empty.
    QStringList logLines() const
    {
        QFile f(sinks.actionLog);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Strips everything up to the first ": ", so a line "<prefix>: OS event log: written" gives
    // "OS event log: written". value() returns an empty string for an index past the end.
    QString logLine(int i) const { return logLines().value(i).section(": ", 1); }
    void notification(int code, const QByteArray& body)
    {
        QString why;
        ASSERT_TRUE(core.notifications().change(code, body, &why)) << qPrintable(why);
    }
    // Only the owner-execute bit is added; passing false leaves it off, which produces the
    // not-executable case.
    void script(const char* name, const QByteArray& text, bool executable = true)
    {
        QFile f(QDir(sinks.commandDirectory).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
    }

    QTemporaryDir dir;
    CActionSinks sinks;
    CEngineCore core{CEngineSettings(), "ENGINEHOST"};
    std::unique_ptr<CActionRunner> runner;
    QList<QByteArray> broadcasts;
};

// With "10,5", a set at time 0 sends nothing at tick 9, then sends at 10 and again at 15. The
// clearing at 16 sends the restore message at once, and tick 30 adds no further failure message,
// so there are three broadcasts in all.
TEST_F(ActionRunner, BroadcastsWaitRepeatAndStopWhenTheEventClears)
{
    core.setEventFlags(0, Kind::Broadcast);
    settings(Kind::Broadcast, "10,5");
    runner->eventChanged(0, true, 0);
    runner->tick(9);
    EXPECT_TRUE(broadcasts.isEmpty());
    runner->tick(10);
    runner->tick(15);
    EXPECT_EQ(broadcasts, QList<QByteArray>(2, "650,0,ENGINEHOST,Utility Power Failure"));
    runner->eventChanged(0, false, 16);
    runner->tick(30);
    ASSERT_EQ(broadcasts.size(), 3);
    EXPECT_EQ(broadcasts.last(), "650,0,ENGINEHOST,Utility Power Restored") << "at once";

    // A clearing before the delay ran cancels the set side; an interval of 0 sends once.
    broadcasts.clear();
    // Trace: the set at 100 would fire at 110, but the clearing at 105 comes first, so only the
    // restore message goes out. The set at 200 fires at 210, and tick 400 adds nothing.
    settings(Kind::Broadcast, "10,0");
    runner->eventChanged(0, true, 100);
    runner->eventChanged(0, false, 105);
    runner->tick(120);
    EXPECT_EQ(broadcasts, QList<QByteArray>{"650,0,ENGINEHOST,Utility Power Restored"});
    runner->eventChanged(0, true, 200);
    runner->tick(210);
    runner->tick(400);
    EXPECT_EQ(broadcasts.count("650,0,ENGINEHOST,Utility Power Failure"), 1);
}

TEST_F(ActionRunner, KindsOffForAllEventsAreNotCarriedOut)
{
    core.setEventFlags(0, Kind::Broadcast | Kind::OsEventLog);
    // The global mask is 0x3FF with the Broadcast bit cleared, so broadcasting is off for every
    // event even though event 0 asks for it. Only the OS event log runs, which gives exactly one
    // action log line.
    core.setGlobalKinds(0x3FF & ~Kind::Broadcast);
    runner->eventChanged(0, true, 0);
    runner->tick(1);
    EXPECT_TRUE(broadcasts.isEmpty());
    EXPECT_EQ(logLines().size(), 1);
    EXPECT_EQ(logLine(0), "OS event log: written");
    QFile os(sinks.osEventLog);
    ASSERT_TRUE(os.open(QIODevice::ReadOnly));
    // Only the end of the OS event log line is checked: the host name followed by the message.
    EXPECT_TRUE(os.readAll().endsWith(" ENGINEHOST Utility Power Failure\n"));
}

TEST_F(ActionRunner, CommandsRunOnlyFromTheirDirectory)
{
    core.setEventFlags(0, Kind::Execute);
    script("not-executable.sh", "#!/bin/sh\n", false);
    const QList<QPair<QByteArray, QString>> refused = {
        {"", "refused: no file to execute"},
        {"../notify.sh", "refused: not a plain file name"},
        {"sub/notify.sh", "refused: not a plain file name"},
        {"missing.sh", "refused: no such file in " + sinks.commandDirectory},
        {"not-executable.sh", "refused: not executable"},
    };
    // Each refusal gets its own event change and tick at time i, so log line i belongs to case i.
    // The second section(": ", 1) strips the action's own prefix.
    for (int i = 0; i < refused.size(); ++i) {
        settings(Kind::Execute, "0," + refused[i].first + ",x");
        runner->eventChanged(0, true, i);
        runner->tick(i);
        EXPECT_EQ(logLine(i).section(": ", 1), refused[i].second) << refused[i].first.constData();
    }
    // A refused command never starts a process, so nothing stays busy.
    EXPECT_EQ(runner->busy(), 0);

    // The script writes its working directory and the three event variables to "seen" with ">", so
    // the file ends up holding only the last run. The expected canonical command directory shows
    // that commands run inside their sandbox.
    script("record.sh",
           "#!/bin/sh\necho \"$PWD|$GW_EVENT|$GW_EVENT_STATE|$GW_EVENT_MESSAGE\" > seen\n");
    settings(Kind::Execute, "0,record.sh,record.sh");
    runner->eventChanged(0, true, 10);
    runner->tick(10);
    // Waiting for the set run to finish before clearing keeps the two runs apart, so the cleared
    // state is the one written last.
    ASSERT_TRUE(waitFor([&] { return runner->busy() == 0; }));
    runner->eventChanged(0, false, 11);
    ASSERT_TRUE(waitFor([&] { return runner->busy() == 0; }));
    QFile seen(QDir(sinks.commandDirectory).filePath("seen"));
    ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
    EXPECT_EQ(seen.readAll().trimmed(), QDir(sinks.commandDirectory).canonicalPath().toUtf8() +
                                            "|0|cleared|Utility Power Restored");
    EXPECT_TRUE(logLines().last().endsWith("ran, exit code 0"));
}

// The log says how long the command was given, below a second too.
TEST_F(ActionRunner, ALongCommandIsKilled)
{
    core.setEventFlags(0, Kind::Execute);
    script("hang.sh", "#!/bin/sh\nexec sleep 30\n");
    settings(Kind::Execute, "0,hang.sh,");
    // The two limits check the unit in the log: 200 becomes "200 ms", while 1500 is shown as "1.5
    // s".
    const QList<QPair<int, QString>> limits = {
        {200, "failed: killed after 200 ms"},
        {1500, "failed: killed after 1.5 s"},
    };
    for (int i = 0; i < limits.size(); ++i) {
        sinks.commandTimeoutMs = limits[i].first;
        // The time-out is set in the sinks before the runner is built, so a new runner is made and
        // registered for each limit.
        runner = std::make_unique<CActionRunner>(core, sinks);
        core.setActionRunner(runner.get());
        runner->eventChanged(0, true, 0);
        runner->tick(0);
        ASSERT_TRUE(waitFor([&] { return runner->busy() == 0; }));
        // section(": ", 2) skips two prefixes and leaves only the outcome text.
        EXPECT_EQ(logLines().last().section(": ", 2), limits[i].second);
    }
}

TEST_F(ActionRunner, OutletsSwitchTheirGroupAfterTheDelay)
{
    core.setEventFlags(0, Kind::Outlet);
    QString error;
    ASSERT_TRUE(core.actions().takeOutletList(0, true, ",,,-30S", &error));
    const QByteArray before = core.simulation().outletStates();
    runner->eventChanged(0, true, 0);
    // Tick 29 leaves every outlet as it was and tick 30 switches it, so the delay comes from this
    // outlet list.
    runner->tick(29);
    EXPECT_EQ(core.simulation().outletStates(), before);
    runner->tick(30);
    // Outlet 3 and its group partner 4 are off.
    EXPECT_EQ(core.simulation().outletStates().mid(3, 2), "00");
    EXPECT_EQ(logLine(0), "outlet control: done: Turn Outlet 3 Off");
}

TEST_F(ActionRunner, PagesNameTheRecipientsPagerAndPinAsTheyAreNow)
{
    core.setEventFlags(0, Kind::Paging);
    settings(Kind::Paging, "0,0,123,456");
    notification(1112, "Duty Engineer,5551234567,42,2,10");
    notification(1122, "Duty Engineer,");
    runner->eventChanged(0, true, 0);
    runner->tick(0);
    // A change a console makes applies to the next page, without a restart.
    notification(1113, "Duty Engineer,5550000000,,2,10");
    // The clearing page is sent after the 1113 change, and its log line shows pager 5550000000
    // with an empty pin. This shows the recipient is read when the page is sent, not when the
    // runner was built.
    runner->eventChanged(0, false, 1);
    QFile log(sinks.pagingLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    // split('\n') leaves an empty element after the last newline, so two pages give three parts.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(" Duty Engineer pager=5551234567 pin=42 123")) << lines[0].data();
    EXPECT_TRUE(lines[1].endsWith(" Duty Engineer pager=5550000000 pin= 456")) << lines[1].data();
    EXPECT_EQ(logLine(0), "page: paged Duty Engineer at 5551234567");

    // A chosen name the file holds without an entry of its own is not paged.
    QFile ini(dir.filePath("gwserver.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Paging]\nRecipient2=Ghost\n");
    ini.close();
    // The new file chooses Ghost but gives it no entry, so the next page is refused with the name
    // in the log.
    core.notifications().load(ini.fileName());
    runner->eventChanged(0, true, 2);
    runner->tick(2);
    EXPECT_EQ(logLines().last().section(": ", 1),
              "page: refused: no recipient Ghost in [Recipients]");
}

// A mail server that is not there, says no, closes or says nothing: the mail is given
// up and logged, and the clock never waits for it.
TEST_F(ActionRunner, AMailServerThatMisbehavesIsLoggedWithoutStallingTheClock)
{
    // The short mail time-out keeps the Hangs case at about 300 ms; the runner is rebuilt so that
    // it uses this value.
    sinks.mailTimeoutMs = 300;
    runner = std::make_unique<CActionRunner>(core, sinks);
    core.setActionRunner(runner.get());
    core.setEventFlags(0, Kind::Email);
    enum Behaviour { Absent, Refuses, Closes, Hangs };
    const QList<QPair<Behaviour, QString>> cases = {
        {Absent, "failed: Connection refused"},
        {Refuses, "failed: the server answered \"554 no service\""},
        {Closes, "failed: The remote host closed the connection"},
        {Hangs, "failed: no answer in time"},
    };
    for (int i = 0; i < cases.size(); ++i) {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        const quint16 port = server.serverPort();
        const Behaviour behaviour = cases[i].first;
        // Absent closes the listener before any connection, so the connection is refused. Refuses
        // sends a 554 greeting, Closes drops the socket, and Hangs holds the socket open and stays
        // silent.
        if (behaviour == Absent)
            server.close();
        QList<QTcpSocket*> held;
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            QTcpSocket* s = server.nextPendingConnection();
            if (behaviour == Refuses)
                s->write("554 no service\r\n");
            else if (behaviour == Closes)
                s->close();
            held.append(s);
        });
        notification(1302, "127.0.0.1:" + QByteArray::number(port) + ",ops@example.com,");
        // Each case uses times 10 * i so that its set does not fall on an earlier case's times. A
        // busy count of 1 right after the tick shows the mail is still running after tick returns.
        runner->eventChanged(0, true, 10 * i);
        runner->tick(10 * i);
        EXPECT_EQ(runner->busy(), 1) << "the mail goes on beside the clock";
        runner->tick(10 * i + 1);
        ASSERT_TRUE(waitFor([&] { return runner->busy() == 0; }));
        EXPECT_TRUE(logLines().last().endsWith(cases[i].second)) << qPrintable(logLines().last());
    }
}

// A mail still under way when the runner goes ends with it: its connection closes, and
// nothing reports back to the runner that is gone.
TEST_F(ActionRunner, AMailUnderWayEndsWithTheRunner)
{
    // The accepted socket is kept in a QPointer, which becomes null if the socket is deleted.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QPointer<QTcpSocket> held;
    QObject::connect(&server, &QTcpServer::newConnection,
                     [&] { held = server.nextPendingConnection(); });
    sinks.mailTimeoutMs = 60000;
    runner = std::make_unique<CActionRunner>(core, sinks);
    core.setActionRunner(runner.get());
    core.setEventFlags(0, Kind::Email);
    notification(1302,
                 "127.0.0.1:" + QByteArray::number(server.serverPort()) + ",ops@example.com,");
    runner->eventChanged(0, true, 0);
    runner->tick(0);
    ASSERT_TRUE(waitFor([&] { return !held.isNull(); }));

    // The core is detached first so that it no longer holds the pointer to the runner that reset()
    // destroys.
    core.setActionRunner(nullptr);
    runner.reset();
    EXPECT_TRUE(waitFor([&] { return held->state() == QAbstractSocket::UnconnectedState; }))
        << "the mail's connection outlived its runner";
    // The server's greeting and its closing reach no mail that could call back.
    held->write("220 ready\r\n");
    held->close();
    // Running the loop briefly gives any late callback a chance to write to the log; an empty log
    // shows that none did.
    gwtest::serveBriefly(50);
    EXPECT_TRUE(logLines().isEmpty()) << qPrintable(logLines().join('\n'));
}

TEST_F(ActionRunner, TrapsGoToNamedDestinationsAndUnknownNamesAreLogged)
{
    core.setEventFlags(0, Kind::Snmp);
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(QHostAddress::LocalHost, 0));
    // Two destinations: localhost on the receiver's port, and a name in the reserved .invalid
    // domain, which cannot resolve. So one datagram is expected, plus two log lines, one of them
    // the lookup failure.
    notification(1352, "localhost,private," + QByteArray::number(receiver.localPort()) +
                           ",no-such-host.invalid,,162,,,,,,");
    runner->eventChanged(0, true, 0);
    runner->tick(0);
    ASSERT_TRUE(waitFor([&] { return logLines().size() == 2; }));
    EXPECT_EQ(logLines()
                  .filter(QRegularExpression(
                      "set: SNMP trap: failed: no address for no-such-host.invalid:162$"))
                  .size(),
              1)
        << qPrintable(logLines().join('\n'));
    ASSERT_TRUE(waitFor([&] { return receiver.hasPendingDatagrams(); }));
    EXPECT_TRUE(receiver.receiveDatagram().data().contains("\x04\x07private"));
}

TEST(SnmpTrap, EncodesItsFieldsInBer)
{
    const QByteArray p = snmpTrapPacket("public", 1, 300, 2, true, "Low Battery");
    ASSERT_GE(p.size(), 2);
    EXPECT_EQ(p[0], '\x30');
    // A long form length: one byte follows the 0x81.
    EXPECT_EQ(p[1], '\x81');
    // The byte after the long-form marker must equal the packet size minus its three header bytes.
    EXPECT_EQ(int(quint8(p[2])), p.size() - 3);
    EXPECT_TRUE(p.contains(QByteArray("\x02\x01\x01\x04\x06public\xa7", 12)));
    EXPECT_TRUE(p.contains(QByteArray("\x04\x0bLow Battery", 13)));
    // The arc 1.3.6.1.4.1.32473.1, 32473 in base-128 digits.
    EXPECT_TRUE(p.contains(QByteArray("\x2b\x06\x01\x04\x01\x81\xfd\x59\x01", 9)));
}

} // namespace
