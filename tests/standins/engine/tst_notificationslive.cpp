// The real gwserver program over loopback: what a console sets for e-mail, SNMP traps and
// paging is kept across a restart, and a utility failure reaches exactly those receivers.
#include "standins/engine/credentials.h"
#include "tests/support/notificationsinks.h"
#include "tests/support/rawconsole.h"
#include "tests/support/standinprocess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using gwtest::waitFor;

// The temporary directory holds the server's files. It is declared before gwserver, so its path
// already exists when the process object is built, and a stop followed by a start reads the same
// settings.
class NotificationsLive : public ::testing::Test {
protected:
    // A console of the engine, logged in when asked (the shipped users).
    std::unique_ptr<gwtest::RawConsole> console(bool logIn)
    {
        // Connects, registers with message 100 and waits for the 101 reply. When asked, it also
        // logs in and expects "105,1".
        auto c = std::make_unique<gwtest::RawConsole>();
        EXPECT_TRUE(c->connectTo(gwserver.port()));
        c->send("100,11,0,1,127.0.0.1,TESTCONSOLE,0");
        EXPECT_FALSE(c->waitForPrefix("101,").isEmpty());
        if (logIn) {
            c->send("104," + gwserver::encodeCredentials("admin,gridwarden"));
            EXPECT_EQ(c->waitForPrefix("105"), "105,1");
        }
        return c;
    }
    // Sends a change and returns the engine's reply of that code, or nothing: a keep-alive
    // sent behind it tells that no reply is coming.
    static QByteArray change(gwtest::RawConsole& c, const QByteArray& message,
                             const QByteArray& replyCode)
    {
        // The keep-alive is sent right behind the change. The test counts on replies coming in
        // order: if 190 comes back first, no reply to the change is coming.
        c.send(message);
        c.send("190");
        const QByteArray reply = c.waitFor(
            [&](const QByteArray& m) { return m.startsWith(replyCode + ',') || m == "190"; });
        if (reply == "190")
            return {};
        // When a reply did come, the 190 that follows it is read as well, so a later wait does not
        // take a stale 190.
        EXPECT_FALSE(c.waitForPrefix("190").isEmpty());
        return reply;
    }
    static QByteArray ask(gwtest::RawConsole& c, const QByteArray& request,
                          const QByteArray& replyCode)
    {
        // Waits only for the reply's prefix, because a read request is answered and needs no
        // keep-alive behind it.
        c.send(request);
        return c.waitForPrefix(replyCode + ',');
    }

    QTemporaryDir dir;
    gwtest::StandInProcess gwserver{GWSERVER_PATH, dir.path()};
};

TEST_F(NotificationsLive, SettingsAreStoredAndAnsweredAfterARestart)
{
    ASSERT_TRUE(gwserver.start());
    {
        auto c = console(true);
        EXPECT_EQ(change(*c, "1302,127.0.0.1:2525,ops@example.com,", "1302"),
                  "1302,127.0.0.1:2525,ops@example.com,");
        EXPECT_EQ(change(*c, "1352,127.0.0.1,,16162,,,162,,,162,,,162", "1352"),
                  "1352,127.0.0.1,public,16162,,public,162,,public,162,,public,162");
        EXPECT_EQ(change(*c, "1112,Duty Engineer,5551234567,42,2,10", "1112"),
                  "1112,Duty Engineer,5551234567,42,2,10");
        EXPECT_EQ(change(*c, "1112,Facilities,5559876543,,1,10", "1112"),
                  "1112,Facilities,5559876543,,1,10");
        // A pager of six digits is below the seven-digit minimum, so the change gets no reply.
        EXPECT_EQ(change(*c, "1112,Night,555111,,1,10", "1112"), "") << "six digits";
        // Choosing the recipients to page is answered with the 1120 list: the two chosen names,
        // then every recipient's name.
        EXPECT_EQ(change(*c, "1122,Duty Engineer,Facilities", "1120"),
                  "1120,Duty Engineer,Facilities,Duty Engineer,Facilities");
        EXPECT_EQ(change(*c, "1113,Facilities,5559876543,7,3,20", "1113"),
                  "1113,Facilities,5559876543,7,3,20");
        // A console that is not logged in changes nothing.
        auto watcher = console(false);
        // This console is registered but not logged in, so its delete gets no reply and is logged
        // as refused.
        EXPECT_EQ(change(*watcher, "1114,Facilities", "1114"), "");
    }
    EXPECT_TRUE(gwserver.log().contains("notification settings 1112 refused: the pager number"));
    EXPECT_TRUE(gwserver.log().contains(
        "notification settings 1114 refused: the console may not change settings"));

    // After the restart, a console that is not logged in reads back each setting, which shows they
    // were kept in the file.
    gwserver.stop();
    ASSERT_TRUE(gwserver.start());
    auto c = console(false);
    EXPECT_EQ(ask(*c, "1301", "1300"), "1300,127.0.0.1:2525,ops@example.com,");
    EXPECT_EQ(ask(*c, "1351", "1350"),
              "1350,127.0.0.1,public,16162,,public,162,,public,162,,public,162");
    EXPECT_EQ(ask(*c, "1121", "1120"), "1120,Duty Engineer,Facilities,Duty Engineer,Facilities");
    // The lookup ignores case and returns the values set by the later 1113 change.
    EXPECT_EQ(ask(*c, "1111,facilities", "1110"), "1110,Facilities,5559876543,7,3,20");
}

TEST_F(NotificationsLive, AUtilityFailureReachesTheReceiversAConsoleSet)
{
    // The receivers; traps of another community are not taken.
    gwtest::NotificationSinks receivers(dir.path(), "gw-traps");
    // start returns the name of whatever could not be started, so an empty string means every
    // receiver is up.
    const QString missing = receivers.start();
    ASSERT_TRUE(missing.isEmpty()) << qPrintable(missing);
    const QString pagingLog = dir.filePath("paging.log");
    // Utility Power Failure pages, traps and mails (kinds 1, 6 and 7).
    ASSERT_TRUE(gwserver.start(
        {}, "[Actions]\nEvent0=0100001100\nSyslog=0\nPagingLog=" + pagingLog.toUtf8() + "\n"));
    {
        auto c = console(true);
        const QByteArray smtp = "127.0.0.1:" + QByteArray::number(receivers.smtpPort);
        const QByteArray traps = "127.0.0.1,gw-traps," + QByteArray::number(receivers.trapPort);
        // The mail goes to the local SMTP sink, and the trap goes to the sink's port with the
        // community the sink accepts. Only Duty Engineer is chosen for paging.
        ASSERT_FALSE(change(*c, "1302," + smtp + ",ops@example.com,", "1302").isEmpty());
        ASSERT_FALSE(change(*c, "1352," + traps + ",,,162,,,162,,,162", "1352").isEmpty());
        ASSERT_FALSE(change(*c, "1112,Duty Engineer,5551234567,42,2,10", "1112").isEmpty());
        ASSERT_FALSE(change(*c, "1122,Duty Engineer,", "1120").isEmpty());
    }
    gwserver.stop();
    // The second run reads the settings the first run wrote, and the scenario and speed arguments
    // drive the failure.
    ASSERT_TRUE(gwserver.start({"--scenario", "fail 1 600", "--speed", "5"}));

    EXPECT_TRUE(receivers.mailArrives("Utility Power Failure", "ops@example.com"));
    EXPECT_TRUE(receivers.trapArrives("Utility Power Failure"));
    EXPECT_TRUE(waitFor([&] {
        // The paging log line shows the chosen recipient's name, pager and PIN.
        return gwtest::fileBytes(pagingLog).contains(" Duty Engineer pager=5551234567 pin=42 0\n");
    })) << gwtest::fileBytes(pagingLog).constData();
}

} // namespace
