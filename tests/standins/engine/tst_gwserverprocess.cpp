// Starts the real gwserver program on a free port with its own settings file and
// talks to it over loopback sockets, as a console does.

#include "platform/shm/sharedblock.h"
#include "standins/engine/credentials.h"
#include "standins/engine/sharedmemoryconsole.h"
#include "tests/support/connectionholder.h"
#include "tests/support/rawconsole.h"
#include "tests/support/terminateprocess.h"
#include "wire/sharedblocktext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using Console = gwtest::RawConsole;

class GwServerProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString base = qEnvironmentVariable("GW_TEST_TMP", QDir::tempPath());
        QDir().mkpath(base);
        m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/gwserver-XXXXXX"));
        ASSERT_TRUE(m_dir->isValid());
    }
    void TearDown() override
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void start(const QByteArray& ini, const QStringList& extra = {},
               QFileDevice::Permissions permissions = {})
    {
        const QString path = m_dir->filePath(QStringLiteral("gwserver.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ini);
        file.close();
        if (permissions) {
            ASSERT_TRUE(file.setPermissions(permissions));
        }
        m_process.setProgram(QStringLiteral(GWSERVER_PATH));
        m_process.setArguments(QStringList{QStringLiteral("--ini"), path, QStringLiteral("-v")} +
                               extra);
        // The log goes to a file: a pipe nobody drains would stall the engine.
        m_logPath = m_dir->filePath(QStringLiteral("gwserver.log"));
        m_process.setStandardErrorFile(m_logPath);
        m_process.start();
        ASSERT_TRUE(m_process.waitForStarted(5000));
        static const QRegularExpression listening(
            QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        QString found;
        ASSERT_TRUE(waitForLog(listening, &found)) << log().toStdString();
        m_port = static_cast<quint16>(found.toUInt());
    }

    QString log() const
    {
        QFile file(m_logPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    bool waitForLog(const QRegularExpression& pattern, QString* captured = nullptr, int ms = 10000)
    {
        QDeadlineTimer deadline(ms);
        do {
            if (const auto m = pattern.match(log()); m.hasMatch()) {
                if (captured)
                    *captured = m.captured(1);
                return true;
            }
            m_process.waitForFinished(20);
        } while (!deadline.hasExpired());
        return false;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
    QString m_logPath;
    quint16 m_port = 0;
};

const QByteArray kIni = R"([Application]
CommMode=1
Port=0
[Simulation]
Scenario=fail 40 0
ClockSpeed=20
ShutdownAfter=10
[Security]
LoginSecurity=1
[Users]
admin=gridwarden
)";

TEST_F(GwServerProcess, ConsoleConversationOverARealSocket)
{
    start(kIni);
    ASSERT_NE(m_port, 0);

    Console console;
    ASSERT_TRUE(console.connectTo(m_port));
    console.send("100,11,0,1,ENGINE,CONSOLE1,2");
    EXPECT_EQ(console.waitForPrefix("10"), QByteArray("101,11,0,0,0,0,0"));

    console.send("205");
    EXPECT_TRUE(console.waitForPrefix("204,").startsWith("204,0,Input Voltage,Input,1,111,1,V,"));

    console.send("104," + gwserver::encodeCredentials("admin,wrong"));
    EXPECT_EQ(
        console.waitFor([](const QByteArray& m) { return m.startsWith("105") || m == "106"; }),
        QByteArray("106"));
    console.send("104," + gwserver::encodeCredentials("admin,gridwarden"));
    EXPECT_EQ(
        console.waitFor([](const QByteArray& m) { return m.startsWith("105") || m == "106"; }),
        QByteArray("105,1"));

    console.send("190");
    EXPECT_EQ(console.waitForPrefix("190"), QByteArray("190"));

    // The scenario cuts the utility at simulated second 40, two seconds from the
    // start at 20x: late enough for the console to have registered.
    EXPECT_FALSE(console.waitForPrefix("402,0,1").isEmpty());
    EXPECT_FALSE(console.waitForPrefix("301,0,1,").isEmpty());
    EXPECT_FALSE(console
                     .waitFor([](const QByteArray& m) {
                         return m.startsWith("301,0,1,") && !m.endsWith(",NA");
                     })
                     .isEmpty());

    // Malformed input: the engine shrugs it off and still answers.
    console.sendRaw(QByteArray(300000, 'g'));
    console.sendRaw("||abc,1||202,99999999999999999999||202,-4||205,,,,||600,Turn Outlet x On||"
                    "221,7,3,3,x,2||104,||,,,,||\x01\x02\x7f||");
    console.sendRaw("300||");
    EXPECT_TRUE(console.waitForPrefix("301,").startsWith("301,0,1,"));
    console.send("202,9");
    EXPECT_EQ(console.waitForPrefix("203,"), QByteArray("203,9,0,100,MIN,20,20,50,50,MAX"));

    // A second console at the same time gets its own answers and the broadcasts.
    Console second;
    ASSERT_TRUE(second.connectTo(m_port));
    second.send("100,11,0,1,ENGINE,CONSOLE2,2");
    EXPECT_EQ(second.waitForPrefix("10"), QByteArray("101,11,0,0,0,0,0"));
    EXPECT_FALSE(second.waitForPrefix("201,").isEmpty());

    // Stopping the engine says goodbye to every console.
    m_process.terminate();
    EXPECT_EQ(console.waitForPrefix("103", 5000), QByteArray("103"));
    EXPECT_EQ(second.waitForPrefix("103", 5000), QByteArray("103"));
    EXPECT_TRUE(console.waitClosed(5000));
    ASSERT_TRUE(m_process.waitForFinished(5000));
    EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_process.exitCode(), 0);
    EXPECT_TRUE(waitForLog(QRegularExpression(QStringLiteral("<- 100,11,0,1,ENGINE,CONSOLE1,2"))));
    EXPECT_TRUE(waitForLog(QRegularExpression(QStringLiteral("-> 101,11,0,0,0,0,0"))));
    EXPECT_TRUE(waitForLog(QRegularExpression(QStringLiteral("over-long message"))));
}

TEST_F(GwServerProcess, ConsoleThatFloodsWithoutReadingIsDroppedAndOthersAreServed)
{
    start(kIni);
    Console flooder;
    ASSERT_TRUE(flooder.connectTo(m_port));
    flooder.send("100,11,0,1,ENGINE,FLOOD,2");
    flooder.waitForPrefix("101");
    QByteArray burst;
    for (int i = 0; i < 2000; ++i)
        burst += "205||";
    // Ask for far more than the engine will queue for one console, never reading.
    for (int i = 0; i < 20 && flooder.socket().state() == QAbstractSocket::ConnectedState; ++i) {
        flooder.socket().write(burst);
        flooder.socket().waitForBytesWritten(200);
    }
    Console other;
    ASSERT_TRUE(other.connectTo(m_port));
    other.send("100,11,0,1,ENGINE,OTHER,2");
    EXPECT_EQ(other.waitForPrefix("10", 10000), QByteArray("101,11,0,0,0,0,0"));
    other.send("316");
    EXPECT_EQ(other.waitForPrefix("317", 10000), QByteArray("317,Gridwarden,GW Smart 3000"));
    EXPECT_TRUE(waitForLog(QRegularExpression(QStringLiteral("closed: does not read"))));
    EXPECT_EQ(m_process.state(), QProcess::Running);
}

TEST_F(GwServerProcess, ConsolesBeyondTheLimitAreTurnedAway)
{
    start(kIni);
    std::vector<std::unique_ptr<Console>> consoles;
    for (int i = 0; i < 64; ++i) {
        consoles.push_back(std::make_unique<Console>());
        ASSERT_TRUE(consoles.back()->connectTo(m_port));
        consoles.back()->send("100,11,0,1,ENGINE,CONSOLE" + QByteArray::number(i) + ",2");
        ASSERT_EQ(consoles.back()->waitForPrefix("10"), QByteArray("101,11,0,0,0,0,0")) << i;
    }
    Console turnedAway;
    ASSERT_TRUE(turnedAway.connectTo(m_port));
    EXPECT_TRUE(turnedAway.waitClosed(5000));
    EXPECT_TRUE(waitForLog(QRegularExpression(QStringLiteral("refused: 64 consoles connected"))));
    // Room again once consoles leave.
    consoles.erase(consoles.begin() + 1, consoles.begin() + 20);
    ASSERT_TRUE(waitForLog(QRegularExpression(QStringLiteral("closed: connection ended"))));
    Console late;
    ASSERT_TRUE(late.connectTo(m_port));
    late.send("100,11,0,1,ENGINE,LATE,2");
    EXPECT_EQ(late.waitForPrefix("10"), QByteArray("101,11,0,0,0,0,0"));
}

// A peer that holds more connections than the engine takes, never registers and opens a
// new connection for every one dropped or refused: consoles still get in one after the
// other, and the engine's log grows by a few lines a second however fast the peer churns.
TEST_F(GwServerProcess, PeersHoldingConnectionsOpenKeepNoConsoleOut)
{
    start(kIni);
    QElapsedTimer flooded;
    int registered = 0;
    int churned = 0;
    {
        gwtest::ConnectionHolder holder(m_port, 80);
        flooded.start();
        // The peer holds what it can and churns before the first console comes.
        const QDeadlineTimer churning(10000);
        while (holder.opened() < 160 && !churning.hasExpired())
            QThread::msleep(5);
        ASSERT_GE(holder.opened(), 160);
        for (int i = 0; i < 10; ++i) {
            Console console;
            if (!console.connectTo(m_port))
                continue;
            console.send("100,11,0,1,ENGINE,CONSOLE" + QByteArray::number(i) + ",2");
            if (console.waitForPrefix("10", 10000) == "101,11,0,0,0,0,0")
                ++registered;
        }
        churned = holder.opened();
    }
    const qint64 seconds = flooded.elapsed() / 1000 + 1;
    EXPECT_EQ(registered, 10) << churned << " connections of the peer";

    // Of each kind of connection line, at most the first of a second and one count.
    static const QRegularExpression connectionLine(
        QStringLiteral("console connected|refused|closed: |more in \\d+ s, the last"));
    const qsizetype lines = log().split(QLatin1Char('\n')).filter(connectionLine).size();
    const int kinds = 5; // connected, refused, dropped, ended, not registered in time
    EXPECT_LE(lines, 2 * kinds * (seconds + 1))
        << churned << " connections of the peer in " << seconds << " s";
}

// This process and the engines it starts use shared blocks of their own, gone with the test.
struct OwnSharedBlocks {
    OwnSharedBlocks()
    {
        qputenv("GW_SHM_PREFIX",
                "gwtest-" + QByteArray::number(QCoreApplication::applicationPid()) + "-engines-");
    }
    ~OwnSharedBlocks()
    {
        for (const char* name : {wire::sharedblock::kServerBlock, wire::sharedblock::kClientBlock,
                                 gwserver::CSharedMemoryConsole::kLockName})
            platform::SharedBlock::remove(QLatin1String(name));
        qunsetenv("GW_SHM_PREFIX");
    }
};

// The console of this computer through the shared blocks of the prefix this process has.
class LocalConsole {
public:
    // Registers through the blocks; false when no engine answers them.
    bool registers()
    {
        int error = 0;
        m_server =
            platform::SharedBlock::open(QLatin1String(wire::sharedblock::kServerBlock), &error);
        m_client =
            platform::SharedBlock::open(QLatin1String(wire::sharedblock::kClientBlock), &error);
        if (!m_server || !m_client)
            return false;
        {
            const platform::SharedBlock::Lock lock(*m_server);
            wire::sharedblock::append(m_server->data(), m_server->size(),
                                      "100,11,0,1,ENGINE,LOCAL,2");
        }
        const QDeadlineTimer deadline(10000);
        std::string answers;
        while (answers.find("101,") == std::string::npos && !deadline.hasExpired()) {
            QThread::msleep(10);
            const platform::SharedBlock::Lock lock(*m_client);
            answers += wire::sharedblock::take(m_client->data(), m_client->size());
        }
        return answers.find("101,") != std::string::npos;
    }
    // What the engine writes next, once it writes something (empty after 10 s of nothing).
    std::string next()
    {
        const QDeadlineTimer deadline(10000);
        std::string text;
        while (text.empty() && !deadline.hasExpired()) {
            QThread::msleep(10);
            const platform::SharedBlock::Lock lock(*m_client);
            text = wire::sharedblock::take(m_client->data(), m_client->size());
        }
        return text;
    }

private:
    std::unique_ptr<platform::SharedBlock> m_server;
    std::unique_ptr<platform::SharedBlock> m_client;
};

// The shared blocks' names are the machine's: an engine of another session (another IPC
// folder) finds them served and stops, an engine that was killed leaves nothing that
// keeps the next one out, and an engine removes no blocks but its own.
TEST_F(GwServerProcess, SharedBlocksBelongToOneEngineOfTheMachine)
{
    const OwnSharedBlocks blocks;
    auto session = [&](const char* folder) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GW_IPC_DIR"), m_dir->filePath(QLatin1String(folder)));
        QDir().mkpath(environment.value(QStringLiteral("GW_IPC_DIR")));
        return environment;
    };
    const QStringList local = {QStringLiteral("--shm")};
    auto second = [&] {
        auto engine = std::make_unique<QProcess>();
        engine->setProcessEnvironment(session("second"));
        engine->start(QStringLiteral(GWSERVER_PATH),
                      {QStringLiteral("--ini"), m_dir->filePath(QStringLiteral("gwserver.ini")),
                       QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--shm")});
        return engine;
    };

    m_process.setProcessEnvironment(session("first"));
    start(kIni, local);
    const auto other = second();
    ASSERT_TRUE(other->waitForFinished(10000));
    EXPECT_EQ(other->exitCode(), 2);
    EXPECT_TRUE(
        other->readAllStandardError().contains("another engine already serves the shared blocks"));
    EXPECT_TRUE(LocalConsole().registers()) << "the first engine's blocks were taken over";

    // Killed, the first engine leaves its blocks; the next one replaces them.
    m_process.kill();
    ASSERT_TRUE(m_process.waitForFinished(5000));
    const auto next = second();
    ASSERT_TRUE(next->waitForStarted(5000));
    QByteArray said;
    const QDeadlineTimer deadline(10000);
    while (!said.contains("listening on") && next->state() == QProcess::Running &&
           !deadline.hasExpired()) {
        next->waitForReadyRead(100);
        said += next->readAllStandardError();
    }
    ASSERT_TRUE(said.contains("listening on")) << said.toStdString();
    EXPECT_TRUE(LocalConsole().registers());

    // Blocks someone else made under the names meanwhile are not the engine's to remove.
    for (const char* name : {wire::sharedblock::kServerBlock, wire::sharedblock::kClientBlock}) {
        int error = 0;
        platform::SharedBlock::remove(QLatin1String(name));
        ASSERT_NE(platform::SharedBlock::create(QLatin1String(name), 4096, &error), nullptr);
    }
    EXPECT_EQ(gwtest::terminateProcess(*next), 0);
    for (const char* name : {wire::sharedblock::kServerBlock, wire::sharedblock::kClientBlock}) {
        int error = 0;
        EXPECT_NE(platform::SharedBlock::open(QLatin1String(name), &error), nullptr) << name;
    }
}

// An engine with nothing to say (its simulated clock all but stopped) still writes to its
// local console every second, so the console can tell a quiet engine from a gone one.
TEST_F(GwServerProcess, AQuietEngineTellsItsLocalConsoleThatItLives)
{
    const OwnSharedBlocks blocks;
    QByteArray ini = kIni;
    start(ini.replace("ClockSpeed=20", "ClockSpeed=0.01"), {QStringLiteral("--shm")});
    LocalConsole console;
    ASSERT_TRUE(console.registers()) << log().toStdString();
    std::string said = console.next();
    if (said != "190||") // the rest of the registration's answers
        said = console.next();
    EXPECT_EQ(said, "190||");
    EXPECT_EQ(console.next(), "190||");
}

// Settings a site must not run with are named at every start; own passwords in a file only
// its owner reads are not.
TEST_F(GwServerProcess, DemoPasswordsAndAFileEveryoneReadsAreWarnedOf)
{
    const QRegularExpression demo(QStringLiteral("warning: user \"admin\" still has a password "
                                                 "of the demo settings"));
    const QRegularExpression exposed(
        QStringLiteral("warning: .*gwserver.ini may hold passwords and "
                       "every user of this computer may read it"));
    start(kIni, {}, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    EXPECT_TRUE(waitForLog(demo)) << log().toStdString();
    EXPECT_TRUE(waitForLog(exposed)) << log().toStdString();
    m_process.kill();
    m_process.waitForFinished(5000);

    QByteArray own = kIni;
    start(own.replace("admin=gridwarden", "admin=tr0ub4dor&3"), {},
          QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(log().contains(QLatin1String("warning:"))) << log().toStdString();
}

TEST_F(GwServerProcess, GoodbyeFromTheConsoleClosesItsConnection)
{
    start(kIni);
    Console console;
    ASSERT_TRUE(console.connectTo(m_port));
    console.send("100,11,0,1,ENGINE,CONSOLE1,2");
    console.waitForPrefix("101");
    console.send("103");
    EXPECT_TRUE(console.waitClosed(5000));
    EXPECT_TRUE(waitForLog(QRegularExpression(QStringLiteral("closed: said goodbye"))));
}

TEST_F(GwServerProcess, BadScenarioOnTheCommandLineStopsTheStart)
{
    const QString path = m_dir->filePath(QStringLiteral("gwserver.ini"));
    for (const char* scenario : {"fail soon", "event 5 12 10", "event 5 x 10"}) {
        QProcess process;
        process.start(QStringLiteral(GWSERVER_PATH),
                      {QStringLiteral("--ini"), path, QStringLiteral("--port"), QStringLiteral("0"),
                       QStringLiteral("--scenario"), QString::fromLatin1(scenario)});
        ASSERT_TRUE(process.waitForFinished(5000));
        EXPECT_EQ(process.exitCode(), 2) << scenario;
        EXPECT_TRUE(process.readAllStandardError().contains("bad scenario step")) << scenario;
    }
}

TEST_F(GwServerProcess, SiteEventsAreRaisedByAnEventStep)
{
    start(R"([Application]
Port=0
[Simulation]
Scenario=event 40 3 0
ClockSpeed=20
[Events]
Event3=Server Room Hot,Server Room Cool,1,2,4
Event5=broken
)");
    Console console;
    ASSERT_TRUE(console.connectTo(m_port));
    console.send("100,11,0,1,ENGINE,CONSOLE1,2");
    ASSERT_EQ(console.waitForPrefix("10"), QByteArray("101,11,0,0,0,0,0"));
    console.send("400");
    const QByteArray table = console.waitForPrefix("401,");
    EXPECT_TRUE(table.contains(",3,Server Room Hot,Server Room Cool,1,2,4,0,")) << table.data();
    EXPECT_TRUE(table.contains(",5,Shutdown Pending,Shutdown Cancelled,")) << table.data();
    EXPECT_EQ(console.waitForPrefix("402,3,"), QByteArray("402,3,1"));
    EXPECT_TRUE(waitForLog(QRegularExpression(QStringLiteral("Event5=broken refused"))));
}

} // namespace
