// The UPS server client against servers that misbehave, on loopback sockets: each is
// out of reach with a reason, and the client comes back by itself once the server
// answers properly again. Then its watching between readings, and TLS against a real
// UPS server with a certificate made here.

#include "standins/engine/enginecore.h"
#include "standins/engine/nutclient.h"
#include "standins/engine/nutsource.h"
#include "tests/support/nutserver.h"
#include "tests/support/scriptednutserver.h"
#include "tests/support/waitfor.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

using gwserver::CNutClient;
using gwtest::ScriptedNutServer;
using gwtest::waitFor;

// A server that answers like a healthy one with one variable.
void healthy(QTcpSocket& peer, const QByteArray& request)
{
    // Plays a working UPS server: each LIST answer is a complete BEGIN…END block, LIST VAR with
    // battery.charge at 87 and LIST CMD with load.off. Any other request, INSTCMD, SET VAR and GET
    // VAR included, gets a bare OK. The misbehaving scripts below hand most requests to it, so the
    // client gets as far as the one request they spoil.
    if (request.startsWith("LIST VAR"))
        peer.write("BEGIN LIST VAR ups\nVAR ups battery.charge \"87\"\nEND LIST VAR ups\n");
    else if (request.startsWith("LIST CMD"))
        peer.write("BEGIN LIST CMD ups\nCMD ups load.off\nEND LIST CMD ups\n");
    else if (request.startsWith("LIST RW"))
        peer.write("BEGIN LIST RW ups\nEND LIST RW ups\n");
    else
        peer.write("OK\n");
}

// Each test calls start() once per scenario. The client reports into the three lists, which tests
// poll with waitFor, and the server's script, connections and requests are read or changed between
// waits.
class NutClient : public ::testing::Test {
protected:
    // Short timings keep polls, timeouts and retries within a test's waits: a reading every 20 ms,
    // a silent server given up after 300 ms, and a retry 10 to 40 ms later. adjust runs after
    // these defaults, so a test overrides only what it names. watchMs stays 0 unless a watching
    // test raises it.
    void start(const std::function<void(CNutClient::Options&)>& adjust = {})
    {
        CNutClient::Options options;
        // parse gives an optional that is dereferenced unchecked; the text always carries the
        // scripted server's own port.
        options.address =
            *gwserver::CNutAddress::parse(QStringLiteral("ups@127.0.0.1:%1").arg(server.port()));
        options.pollMs = 20;
        options.watchMs = 0;
        options.retryMinMs = 10;
        options.retryMaxMs = 40;
        options.replyTimeoutMs = 300;
        if (adjust)
            adjust(options);
        // The new client is built before the assignment destroys the previous one, so in the
        // looping tests each case gets a fresh client.
        client =
            std::make_unique<CNutClient>(options, [this](const QString& line) { log << line; });
        // The handlers are set before start(), so they are in place for everything the client
        // reports once started.
        client->onReadings([this](const CNutClient::Variables& v) { readings << v; });
        client->onUnreachable([this](const QString& reason) { reasons << reason; });
        client->start();
    }

    // Declared before client, so it is destroyed after it: members go in reverse order of
    // declaration.
    ScriptedNutServer server;
    std::unique_ptr<CNutClient> client;
    QList<CNutClient::Variables> readings;
    QStringList reasons;
    QStringList log;
};

// The 20 ms poll soon gives a second reading. connections staying at 1 shows that both readings
// and the command list came over one connection, not one per poll.
TEST_F(NutClient, ReadsTheUpsAndItsCommands)
{
    server.script = healthy;
    start();
    ASSERT_TRUE(waitFor([&] { return readings.size() >= 2; }));
    EXPECT_EQ(readings.first().value("battery.charge"), "87");
    EXPECT_TRUE(client->reachable());
    EXPECT_TRUE(client->commands().contains("load.off"));
    EXPECT_TRUE(reasons.isEmpty());
    EXPECT_EQ(server.connections, 1);
}

// Each case scripts one misbehaviour and checks the reason the client gives for going out of
// reach. For some cases it checks that the client keeps reconnecting. Then it switches the same
// server to healthy answers and expects the client to recover on its own, with no new start().
TEST_F(NutClient, MisbehavingServersAreOutOfReachUntilTheyAnswerProperly)
{
    // 1 << 20 is 1048576 bytes, far past the 8192-byte limit that the expected reason names.
    const QByteArray huge(1 << 20, 'x');
    const struct {
        const char* what;
        ScriptedNutServer::Script script;
        const char* reason;
        // Marks the cases where the test waits for new connections; the ERR case does not wait for
        // them.
        bool reconnects;
    } cases[] = {
        {"ERR to everything",
         [](QTcpSocket& p, const QByteArray&) { p.write("ERR UNKNOWN-UPS\n"); }, "ERR UNKNOWN-UPS",
         false},
        {"dropped mid-line",
         [](QTcpSocket& p, const QByteArray& r) {
             // Everything before LIST VAR is answered properly, so the failure hits the reading
             // itself.
             if (!r.startsWith("LIST VAR"))
                 return healthy(p, r);
             // The line is cut inside a word, with no newline. flush pushes these bytes out before
             // the close, so the client sees a partial line and then the end of the connection.
             p.write("BEGIN LIST VAR ups\nVAR ups battery.ch");
             p.flush();
             p.disconnectFromHost();
         },
         "closed", true},
        {"a 1 MB line",
         [huge](QTcpSocket& p, const QByteArray& r) {
             if (!r.startsWith("LIST VAR"))
                 return healthy(p, r);
             // No END LIST VAR follows, so the client must give up because of the one line's
             // length, not because the list never ends.
             p.write("BEGIN LIST VAR ups\nVAR ups x \"" + huge + "\"\n");
         },
         "longer than 8192", true},
        {"a list that never ends",
         [](QTcpSocket& p, const QByteArray& r) {
             if (!r.startsWith("LIST VAR"))
                 return healthy(p, r);
             // The list is opened but never closed, and the connection stays up. Only the 300 ms
             // reply timeout ends the wait, which gives the reason "no answer".
             p.write("BEGIN LIST VAR ups\nVAR ups a \"1\"\n");
         },
         "no answer", true},
        {"an answer nobody asked for",
         [](QTcpSocket& p, const QByteArray& r) {
             // Each proper answer is followed by one extra OK, which arrives when no request is
             // waiting for it.
             healthy(p, r);
             p.write("OK\n");
         },
         "answered with \"OK\"", true},
        {"TLS accepted, then plain text instead of the handshake",
         [](QTcpSocket& p, const QByteArray& r) {
             // Only an exact STARTTLS request is diverted. The OK STARTTLS accepts it, and the
             // plain LIST VAR block then lands where the client expects the TLS handshake.
             if (r != "STARTTLS")
                 return healthy(p, r);
             p.write("OK STARTTLS\n");
             p.write("BEGIN LIST VAR ups\nVAR ups battery.charge \"1\"\nEND LIST VAR ups\n");
         },
         "TLS handshake failed", true},
    };
    // Readings, reasons and connections are reset for each case, so the count of three below
    // belongs to this case alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.script = c.script;
        readings.clear();
        reasons.clear();
        server.connections = 0;
        start();
        ASSERT_TRUE(waitFor([&] { return !reasons.isEmpty(); }));
        EXPECT_TRUE(reasons.first().contains(QLatin1String(c.reason), Qt::CaseInsensitive))
            << reasons.first().toStdString();
        EXPECT_FALSE(client->reachable());
        if (c.reconnects) {
            // Three connections means the first plus at least two retries, which the 10 to 40 ms
            // retry bounds make quick.
            EXPECT_TRUE(waitFor([&] { return server.connections >= 3; })) << "tries again";
        }
        // The same client now meets healthy answers on its retries. It must become reachable and
        // read again, which it can only do by reconnecting by itself.
        server.script = healthy;
        EXPECT_TRUE(waitFor([&] { return client->reachable() && !readings.isEmpty(); }));
        // 87 comes only from the healthy script, so this reading was taken after recovery, not
        // left over from the misbehaving server; the TLS case sent 1.
        EXPECT_EQ(readings.last().value("battery.charge"), "87");
    }
}

// Between two readings of every variable, the watched ones the UPS has are asked for
// together; a change among them is reported at once, no change is not reported at all.
TEST_F(NutClient, WatchingReportsChangesOfTheWatchedVariablesBetweenReadings)
{
    // Captured by reference in the script, so changing this map later changes what the server
    // answers, both to LIST VAR and to GET VAR.
    QMap<QByteArray, QByteArray> values{
        {"ups.status", "OL"}, {"battery.charge", "87"}, {"ups.temperature", "30"}};
    server.script = [&values](QTcpSocket& peer, const QByteArray& request) {
        // A request GET VAR "ups" "name" splits on spaces into four words. words[3] is the quoted
        // name, and its quotes are stripped below.
        const QList<QByteArray> words = request.split(' ');
        if (request.startsWith("LIST VAR")) {
            peer.write("BEGIN LIST VAR ups\n");
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                peer.write("VAR ups " + it.key() + " \"" + it.value() + "\"\n");
            peer.write("END LIST VAR ups\n");
        } else if (request.startsWith("GET VAR") && words.size() == 4) {
            const QByteArray name = QByteArray(words[3]).replace('"', "");
            // Names the map lacks are refused with ERR VAR-NOT-SUPPORTED.
            peer.write(values.contains(name) ? "VAR ups " + name + " \"" + values[name] + "\"\n"
                                             : "ERR VAR-NOT-SUPPORTED\n");
        } else {
            healthy(peer, request);
        }
    };
    // A poll interval of an hour allows only one full reading during the test, so a second reading
    // can come only from watching every 10 ms.
    start([](CNutClient::Options& o) {
        o.pollMs = 3600 * 1000;
        o.watchMs = 10;
    });
    ASSERT_TRUE(waitFor([&] { return readings.size() == 1; }));
    // Five unchanged GET VARs of ups.status give the client time to report a change it should not
    // report.
    ASSERT_TRUE(
        waitFor([&] { return server.requests.count("GET VAR \"ups\" \"ups.status\"") >= 5; }));
    EXPECT_EQ(readings.size(), 1) << "nothing changed";

    // One watched variable and one that, as the request checks below show, is never asked for are
    // changed together.
    values["ups.status"] = "OB DISCHRG";
    values["ups.temperature"] = "45";
    // The second reading comes from watching, since the next full reading is an hour away.
    ASSERT_TRUE(waitFor([&] { return readings.size() == 2; }));
    EXPECT_EQ(readings.last().value("ups.status"), "OB DISCHRG");
    // The reading carries every variable: the watched ones fresh, and the rest as the full reading
    // left them, so ups.temperature is still 30.
    EXPECT_EQ(readings.last().value("ups.temperature"), "30") << "not watched: the next reading";
    EXPECT_EQ(readings.last().value("battery.charge"), "87");
    // Of the three listed variables, only ups.status and battery.charge may be asked for, so
    // ups.temperature must never appear in a GET VAR.
    for (const QByteArray& request : server.requests) {
        if (request.startsWith("GET VAR")) {
            EXPECT_TRUE(request.endsWith("\"ups.status\"") ||
                        request.endsWith("\"battery.charge\""))
                << "only watched variables the UPS has: " << request.constData();
        }
    }
    // One LIST VAR in all: watching never falls back to a full reading.
    EXPECT_EQ(server.requests.count("LIST VAR \"ups\""), 1);
}

// A server that stops answering in the middle of a watch is never asked again until the
// answer is overdue; then it is out of reach like any silent server.
TEST_F(NutClient, AServerThatStallsWhileWatchedIsAskedOnceThenOutOfReach)
{
    // Of the two listed variables, only ups.status is answered. GET VAR of ups.load, or of
    // anything else, gets no answer, so a watch round asking for both never completes.
    server.script = [](QTcpSocket& peer, const QByteArray& request) {
        if (request.startsWith("LIST VAR"))
            peer.write("BEGIN LIST VAR ups\nVAR ups ups.status \"OL\"\n"
                       "VAR ups ups.load \"20\"\nEND LIST VAR ups\n");
        else if (request == "GET VAR \"ups\" \"ups.status\"")
            peer.write("VAR ups ups.status \"OL\"\n"); // and nothing for ups.load
        else if (!request.startsWith("GET VAR"))
            healthy(peer, request);
    };
    // With a watch tick every 5 ms and a 500 ms reply timeout, about 100 ticks pass while the
    // answer for ups.load is overdue. Retries an hour apart keep a second connection, and its
    // requests, out of the counts.
    start([](CNutClient::Options& o) {
        o.pollMs = 3600 * 1000;
        o.watchMs = 5;
        o.replyTimeoutMs = 500;
        o.retryMinMs = o.retryMaxMs = 3600 * 1000;
    });
    ASSERT_TRUE(waitFor([&] { return !reasons.isEmpty(); }));
    EXPECT_TRUE(reasons.first().contains(QLatin1String("no answer")))
        << reasons.first().toStdString();
    // One request each despite those ticks: while a watch round is still waiting, the client sends
    // no new one.
    EXPECT_EQ(server.requests.count("GET VAR \"ups\" \"ups.load\""), 1);
    EXPECT_EQ(server.requests.count("GET VAR \"ups\" \"ups.status\""), 1);
    // The unfinished watch round adds no reading to the first full one.
    EXPECT_EQ(readings.size(), 1);
}

TEST_F(NutClient, CommandsCarryCredentialsAndQuotedValues)
{
    server.script = healthy;
    start();
    ASSERT_TRUE(waitFor([&] { return client->reachable(); }));
    client->instantCommand("load.off");
    // The value holds quotes, then a newline and LOGOUT. That text would become a request of its
    // own if the newline went through.
    client->setVariable("ups.id", "Rack \"A\"\nLOGOUT");
    // Requests arrive in order on one connection. The test waits for the GET VAR of ups.id and
    // then expects the INSTCMD and SET VAR already received.
    ASSERT_TRUE(waitFor([&] { return server.requests.contains("GET VAR \"ups\" \"ups.id\""); }));
    EXPECT_TRUE(server.requests.contains("INSTCMD \"ups\" \"load.off\""));
    // The quotes arrive escaped as \" and the newline is dropped, so LOGOUT stays inside the
    // quoted value.
    EXPECT_TRUE(server.requests.contains("SET VAR \"ups\" \"ups.id\" \"Rack \\\"A\\\"LOGOUT\""));
    EXPECT_FALSE(server.requests.contains("LOGOUT"));
    // Destroying the client is what sends LOGOUT.
    client.reset();
    EXPECT_TRUE(waitFor([&] { return server.requests.contains("LOGOUT"); }));
}

TEST_F(NutClient, AnOutletSwitchesOnTheUpsAfterTheOperatorsDelay)
{
    // The UPS lists outlet 2 as on and switchable, and offers outlet.2.load.off.
    server.script = [](QTcpSocket& peer, const QByteArray& request) {
        if (request.startsWith("LIST VAR"))
            peer.write("BEGIN LIST VAR ups\nVAR ups ups.status \"OL\"\n"
                       "VAR ups outlet.2.status \"on\"\nVAR ups outlet.2.switchable \"yes\"\n"
                       "END LIST VAR ups\n");
        else if (request.startsWith("LIST CMD"))
            peer.write("BEGIN LIST CMD ups\nCMD ups outlet.2.load.off\nEND LIST CMD ups\n");
        else
            healthy(peer, request);
    };
    CNutClient::Options options;
    options.address =
        *gwserver::CNutAddress::parse(QStringLiteral("ups@127.0.0.1:%1").arg(server.port()));
    // The source builds its own client from these options; its log lines go nowhere.
    auto source = std::make_unique<gwserver::CNutSource>(options, [](const QString&) {});
    source->start();
    // Taken before the move below. Moving the unique_ptr hands the source to core without
    // relocating the object, so this reference stays valid as long as core owns the source.
    const CNutClient& nut = source->client();
    gwserver::CEngineCore core(gwserver::CEngineSettings{}, "HOST");
    core.setSource(std::move(source));
    ASSERT_TRUE(waitFor([&] { return nut.commands().contains("outlet.2.load.off"); }));
    ASSERT_TRUE(waitFor([&] { return core.simulation().outletStates() == "11"; }));

    // Outlet 2 is to be turned off after a delay of 3. After advance(2) the delay has not run out;
    // one more step brings the total to 3, and the INSTCMD must go out.
    core.runCommand({gwserver::kOutletOff, {"2 Outlet 2", "3"}});
    core.advance(2);
    // Requests leave in order on the one connection: a reading asked for later arrives
    // after anything sent before it.
    const qsizetype asked = server.requests.size();
    ASSERT_TRUE(waitFor([&] { return server.requests.mid(asked).contains("LIST VAR \"ups\""); }));
    // This check relies on the LIST VAR just seen: anything sent before it would already be in
    // requests.
    EXPECT_FALSE(server.requests.contains("INSTCMD \"ups\" \"outlet.2.load.off\""));
    core.advance(1);
    EXPECT_TRUE(
        waitFor([&] { return server.requests.contains("INSTCMD \"ups\" \"outlet.2.load.off\""); }));
}

// The settings of a UPS behind a server: what they give the client, and the ones refused.
TEST(NutSettings, TheServerSettingsBecomeTheClientsOptions)
{
    using Tls = CNutClient::Tls;
    // Each case appends its lines to the same base settings. With no lines, the defaults are
    // Preferred and 200. NutFastPollMs feeds watchMs, and both 0 and -5 give 0. A lower-case off
    // is taken as Off, while an unknown mode refuses the settings.
    const struct {
        const char* lines;
        bool accepted;
        Tls tls;
        int watchMs;
        const char* error;
    } cases[] = {
        {"", true, Tls::Preferred, 200, ""},
        {"NutTls=Required\nNutFastPollMs=150\n", true, Tls::Required, 150, ""},
        {"NutTls=off\nNutFastPollMs=0\n", true, Tls::Off, 0, ""},
        {"NutFastPollMs=-5\n", true, Tls::Preferred, 0, ""},
        {"NutTls=maybe\n", false, Tls::Preferred, 0, "NutTls=\"maybe\" is not"},
    };
    // One temporary directory serves all cases. Truncate rewrites the file each time, so no case
    // sees the previous case's lines.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("gwserver.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The base names one UPS and a CA file. Every accepted case must carry that CA file into
        // its options, whatever its TLS mode.
        file.write(QByteArray("[UPS]\nSource=nut\nNut=ups@127.0.0.1\nNutCaFile=/etc/ca.pem\n") +
                   c.lines);
        file.close();
        QString error;
        const auto options = gwserver::CNutSource::optionsFrom(ini, {}, &error);
        ASSERT_EQ(options.has_value(), c.accepted) << error.toStdString();
        if (!c.accepted) {
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
            continue;
        }
        ASSERT_EQ(options->size(), 1);
        EXPECT_EQ(options->front().tls, c.tls);
        EXPECT_EQ(options->front().watchMs, c.watchMs);
        EXPECT_EQ(options->front().caFile, "/etc/ca.pem");
    }
}

// STARTTLS against real UPS servers, one offering TLS with a certificate made here and one
// without: what each mode does with each, and what the log says.
class NutClientTls : public ::testing::Test {
protected:
    // Runs once for the whole suite. Without a real server or its TLS support it starts nothing
    // and leaves both pointers null; SetUp then skips each test before either pointer is used.
    static void SetUpTestSuite()
    {
        if (!gwtest::NutServer::missing().isEmpty() || !gwtest::NutServer::tlsMissing().isEmpty())
            return;
        s_tls = new gwtest::NutServer;
        s_plain = new gwtest::NutServer;
        // The && stops at the first failure and leaves s_started false. The two servers report
        // different charges, 91 and 92, so a reading shows which one answered.
        s_started = s_tls->offerTls() && s_tls->start("ups.status: OL\nbattery.charge: 91\n") &&
                    s_plain->start("ups.status: OL\nbattery.charge: 92\n");
        // A certificate made in the suite's folder that the TLS server does not use, trusted in
        // place of the server's own.
        s_other = gwtest::NutServer::makeCertificate(s_folder.path(), QStringLiteral("other"));
    }
    static void TearDownTestSuite()
    {
        delete s_tls;
        delete s_plain;
        s_tls = s_plain = nullptr;
    }
    void SetUp() override
    {
        for (const QString& why : {gwtest::NutServer::missing(), gwtest::NutServer::tlsMissing()})
            if (!why.isEmpty())
                GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(s_started) << s_tls->serverLog().toStdString();
        ASSERT_FALSE(s_other.isEmpty());
    }
    // Builds a client with fixed credentials and the given TLS mode and CA file. It reads every
    // 200 ms and retries every 200 ms, and its log and readings go to this test's lists.
    std::unique_ptr<CNutClient> client(const gwtest::NutServer& server, CNutClient::Tls tls,
                                       const QString& caFile)
    {
        CNutClient::Options options;
        options.address = *gwserver::CNutAddress::parse(server.address());
        options.user = "admin";
        options.password = "secret";
        options.tls = tls;
        options.caFile = caFile;
        options.pollMs = 200;
        options.retryMinMs = options.retryMaxMs = 200;
        auto nut =
            std::make_unique<CNutClient>(options, [this](const QString& line) { log << line; });
        nut->onReadings([this](const CNutClient::Variables& v) { readings << v; });
        nut->start();
        return nut;
    }

    // Owned by the suite: made in SetUpTestSuite and deleted in TearDownTestSuite, while s_folder
    // lives for the whole run.
    static inline gwtest::NutServer* s_tls = nullptr;
    static inline gwtest::NutServer* s_plain = nullptr;
    static inline bool s_started = false;
    static inline QTemporaryDir s_folder;
    static inline QString s_other; // a certificate that is not the server's
    QStringList log;
    QList<CNutClient::Variables> readings;
};

TEST_F(NutClientTls, EachModeWithEachServer)
{
    using Tls = CNutClient::Tls;
    // Own trusts the TLS server's certificate file, Other the certificate the server does not use,
    // and System passes an empty CA file.
    enum Ca { Own, Other, System };
    const struct {
        const char* what;
        Tls tls;
        bool serverOffersTls;
        Ca ca;
        bool reads;
        bool encrypted;
        const char* logged;
    } cases[] = {
        {"required, the server's certificate trusted", Tls::Required, true, Own, true, true,
         "certificate verified"},
        {"required, another certificate trusted", Tls::Required, true, Other, false, false,
         "TLS is required and the server's certificate does not verify"},
        {"required, the system's authorities", Tls::Required, true, System, false, false,
         "TLS is required and the server's certificate does not verify"},
        {"required, a server without TLS", Tls::Required, false, Own, false, false,
         "TLS is required and the server offers none"},
        {"preferred, a server without TLS", Tls::Preferred, false, Own, true, false,
         "no TLS offered"},
        {"preferred, a certificate that does not verify", Tls::Preferred, true, Other, true, true,
         "certificate NOT verified"},
        {"off, a server with TLS", Tls::Off, true, Own, true, false, "connected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        readings.clear();
        // Cases whose server offers no TLS run against the plain server.
        const gwtest::NutServer& server = c.serverOffersTls ? *s_tls : *s_plain;
        const QString ca = c.ca == Own     ? s_tls->certificateFile()
                           : c.ca == Other ? s_other
                                           : QString();
        // A new client for each case. It is destroyed when the iteration ends, before the next
        // case builds its own.
        const auto nut = client(server, c.tls, ca);
        // A case ends either with a reading or with the client going out of reach, whichever its
        // mode and server lead to.
        ASSERT_TRUE(waitFor([&] {
            return !readings.isEmpty() || log.filter(QLatin1String("out of reach")).size() > 0;
        })) << log.join('\n').toStdString();
        EXPECT_EQ(!readings.isEmpty(), c.reads) << log.join('\n').toStdString();
        if (c.reads) {
            EXPECT_EQ(readings.first().value("battery.charge"), c.serverOffersTls ? "91" : "92");
            EXPECT_EQ(nut->encrypted(), c.encrypted);
        }
        // Each case names the log line its outcome must leave. For example, a preferred session
        // that goes on without verification must log "certificate NOT verified".
        EXPECT_FALSE(log.filter(QLatin1String(c.logged)).isEmpty()) << log.join('\n').toStdString();
    }
}

// The server goes away in the middle of an encrypted session and comes back: the client
// is out of reach meanwhile and encrypted again afterwards, never falling back to plain text.
TEST_F(NutClientTls, ASessionCutMidwayComesBackEncrypted)
{
    // Required mode with the server's own certificate trusted, so the first session must be
    // encrypted and verified.
    const auto nut = client(*s_tls, CNutClient::Tls::Required, s_tls->certificateFile());
    ASSERT_TRUE(waitFor([&] { return nut->reachable(); })) << log.join('\n').toStdString();
    EXPECT_TRUE(nut->encrypted());
    // Stopping the server cuts the session. The client must go out of reach, not carry on in plain
    // text.
    s_tls->stopServer();
    ASSERT_TRUE(waitFor([&] { return !nut->reachable(); }));
    ASSERT_TRUE(s_tls->startServer());
    readings.clear();
    ASSERT_TRUE(waitFor([&] { return nut->reachable() && !readings.isEmpty(); }))
        << log.join('\n').toStdString();
    EXPECT_TRUE(nut->encrypted());
    // Two verified handshakes: one for the first session and one after the restart.
    EXPECT_EQ(log.filter(QLatin1String("certificate verified")).size(), 2);
    EXPECT_TRUE(s_tls->serverLog().contains("SSL handshake done successfully"));
}

// The engine over servers that offer what they then refuse, or refuse everything: each
// command's refusal goes to the console that sent it, nothing is written as carried out,
// and the list offers only what the UPS lists.
TEST(NutCommands, RefusalsReachTheirConsoleAndTheListFollowsTheServer)
{
    // In the first case the UPS offers Self Test but refuses it when sent. In the second, the
    // refused LIST CMD leaves no instant commands, so Self Test is not offered and the engine
    // refuses it itself. Besides the UPS's commands, the offered list holds the engine's own two.
    const struct {
        const char* what;
        ScriptedNutServer::Script script;
        QList<QByteArray> offered;
        QByteArray refusal; // of a Self Test sent by console 7
    } cases[] = {
        {"lists a command it refuses",
         [](QTcpSocket& peer, const QByteArray& request) {
             if (request.startsWith("LIST CMD"))
                 peer.write("BEGIN LIST CMD ups\nCMD ups test.battery.start\nEND LIST CMD ups\n");
             else if (request.startsWith("INSTCMD"))
                 peer.write("ERR INSTCMD-FAILED\n");
             else
                 healthy(peer, request);
         },
         {"Self Test", "Operating System Shutdown", "Test Alarm"},
         "Command Self Test refused by the UPS of HOST: the UPS's driver could not carry it out "
         "(ERR INSTCMD-FAILED)"},
        {"answers ERR to everything but the reading",
         [](QTcpSocket& peer, const QByteArray& request) {
             if (request.startsWith("LIST VAR"))
                 healthy(peer, request);
             else
                 peer.write("ERR ACCESS-DENIED\n");
         },
         {"Operating System Shutdown", "Test Alarm"},
         "Command Self Test refused by the UPS of HOST: the UPS offers no instant command "
         "test.battery.start"},
    };
    for (const auto& c : cases) {
        ScriptedNutServer server;
        server.script = c.script;
        CNutClient::Options options;
        options.address =
            *gwserver::CNutAddress::parse(QStringLiteral("ups@127.0.0.1:%1").arg(server.port()));
        // told gathers each message sent to one console, with that console's number; broadcasts
        // gathers messages sent to all.
        QList<std::pair<QByteArray, quint64>> told;
        QList<QByteArray> broadcasts, log;
        auto source = std::make_unique<gwserver::CNutSource>(options, [](const QString&) {});
        source->start();
        gwserver::CEngineCore core(gwserver::CEngineSettings{}, "HOST");
        core.setSource(std::move(source));
        core.setSendTo([&](const QByteArray& m, quint64 to) { told.append({m, to}); });
        core.setBroadcast([&](const QByteArray& m) { broadcasts.append(m); });
        core.setLog([&](const QString& line) { log.append(line.toLatin1()); });
        // The first reading must have arrived before the catalog is read.
        ASSERT_TRUE(waitFor([&] { return !core.simulation().commLost(); })) << c.what;

        QList<QByteArray> names;
        const gwserver::CCommandCatalog catalog = core.catalog();
        for (const gwserver::CCommandDef& command : catalog.commands())
            names.append(command.name);
        EXPECT_EQ(names, c.offered) << c.what;

        // Self Test is sent from console 7 even where it is not offered, so both kinds of refusal
        // are tried.
        core.runCommand({gwserver::kSelfTest, {}}, 7);
        ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); })) << c.what;
        // The first message to any console must be the refusal, sent to console 7 only. No
        // broadcast and no log line may show the command as carried out.
        EXPECT_EQ(told.front(), std::make_pair("650,0,HOST," + c.refusal, quint64(7))) << c.what;
        for (const QByteArray& message : broadcasts)
            EXPECT_FALSE(message.startsWith("650")) << c.what << message.constData();
        EXPECT_FALSE(log.join('\n').contains("carried out")) << c.what;
    }
}

// "*@host": the UPSes a server names, within the engine's bound however many it names,
// and a clear reason when it names none.
TEST(NutUpsList, AServerNamesItsUpsesWithinABound)
{
    // When answer is set it is sent as is; otherwise the script names count UPSes. 10000 names are
    // cut to kMaxUpses, an ERR gives none with the ERR as the reason, and an empty list gives
    // none.
    const struct {
        int count;
        QByteArray answer; // empty: count UPSes named ups0, ups1 …
        qsizetype expected;
        const char* reason;
    } cases[] = {
        {2, {}, 2, ""},
        {10000, {}, gwserver::CNutSource::kMaxUpses, ""},
        {0, "ERR ACCESS-DENIED\n", 0, "ERR ACCESS-DENIED"},
        {0, "BEGIN LIST UPS\nEND LIST UPS\n", 0, ""},
    };
    for (const auto& c : cases) {
        ScriptedNutServer server;
        // Captures the case by reference; the case outlives this iteration's server. Requests
        // other than LIST UPS get no answer.
        server.script = [&c](QTcpSocket& peer, const QByteArray& request) {
            if (!request.startsWith("LIST UPS"))
                return;
            if (!c.answer.isEmpty()) {
                peer.write(c.answer);
                return;
            }
            QByteArray list = "BEGIN LIST UPS\n";
            for (int i = 0; i < c.count; ++i)
                list += "UPS ups" + QByteArray::number(i) + " \"a UPS\"\n";
            peer.write(list + "END LIST UPS\n");
        };
        // The server answers on this thread's event loop: the blocking list runs beside it.
        QString error;
        QList<QByteArray> names;
        std::atomic<bool> answered = false;
        const auto address =
            *gwserver::CNutAddress::parse(QStringLiteral("x@127.0.0.1:%1").arg(server.port()));
        // listUps blocks until it is answered or 30000 ms pass. It runs on its own thread because
        // the server answers only while this thread's event loop turns.
        std::thread asking([&] {
            names = gwserver::CNutSource::listUps(address, 30000, &error);
            answered = true;
        });
        // waitFor turns the event loop so that the server can answer. join then makes names and
        // error, written on the other thread, visible here.
        waitFor([&] { return answered.load(); });
        asking.join();
        EXPECT_EQ(names.size(), c.expected) << c.count;
        if (c.expected > 0) {
            // The first name kept is the first one named, ups0, also when the list is cut to the
            // bound.
            EXPECT_EQ(names.front(), "ups0");
        }
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

} // namespace
