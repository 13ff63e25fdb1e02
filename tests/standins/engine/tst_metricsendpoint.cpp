// The real gwserver program with --metrics: what a scrape gets, and what hostile HTTP
// clients cannot do to it. Through every hostile case the engine keeps answering
// scrapers and consoles, and its clock keeps running (a console keeps receiving values).

#include "platform/system/systeminfo.h"
#include "tests/standins/engine/metricsengine.h"
#include "tests/support/connectionholder.h"
#include "tests/support/httpexchange.h"
#include "tests/support/nutserver.h"
#include "tests/support/rawconsole.h"
#include "tests/support/terminateprocess.h"
#include "tests/support/waitfor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using gwtest::HttpAnswer;
using gwtest::HttpExchange;
using gwtest::MetricsEngine;

// Connects, sends the registration message and waits up to 30 s for a reply starting "101,". It
// returns false if either the connection or the reply fails.
bool registerConsole(gwtest::RawConsole& console, quint16 port)
{
    if (!console.connectTo(port))
        return false;
    console.send("100,11,0,1,ENGINE,CONSOLE1,2");
    return console.waitForPrefix("101,", 30000).startsWith("101,");
}

// Pipes the scrape into "promtool check metrics" on stdin and returns its stdout and stderr
// together, to be shown on failure. If promtool is not found or does not start, *exitCode is left
// as the caller set it, so a caller starting from -1 fails its check for 0. The result of
// waitForFinished is not checked; the exit code is read either way.
QByteArray promtoolCheck(const QByteArray& scrape, int* exitCode)
{
    QProcess check;
    check.start(QStandardPaths::findExecutable(QStringLiteral("promtool")),
                {QStringLiteral("check"), QStringLiteral("metrics")});
    if (!check.waitForStarted(10000))
        return "promtool did not start";
    check.write(scrape);
    check.closeWriteChannel();
    check.waitForFinished(60000);
    *exitCode = check.exitCode();
    return check.readAllStandardOutput() + check.readAllStandardError();
}

TEST(MetricsEndpoint, ServesTheEngineInTheTextFormatThatPromtoolAccepts)
{
    MetricsEngine engine;
    ASSERT_TRUE(engine.start());
    gwtest::RawConsole console;
    // A registered console makes gridwarden_consoles_connected read 1 in the scrape below.
    ASSERT_TRUE(registerConsole(console, engine.enginePort));

    const HttpAnswer answer = gwtest::httpGet(engine.metricsPort, "/metrics");
    ASSERT_EQ(answer.status, 200) << answer.head.toStdString();
    EXPECT_EQ(answer.header("Content-Type"), "text/plain; version=0.0.4");
    const QList<QByteArray> lines = answer.body.split('\n');
    // The whole line must match. The quotes and backslash in the UPS name must come out escaped
    // inside the label.
    EXPECT_TRUE(lines.contains(
        "gridwarden_ups_status{ups=\"Rack \\\"7\\\" \\\\ caf\xc3\xa9\",state=\"online\"} 1"))
        << answer.body.toStdString();
    EXPECT_TRUE(lines.contains("gridwarden_consoles_connected 1")) << answer.body.toStdString();
    // GW_PROJECT_VERSION is joined to the surrounding literals at compile time, so the label must
    // carry the version this build was made with.
    EXPECT_TRUE(lines.contains("gridwarden_build_info{version=\"" GW_PROJECT_VERSION "\"} 1"));
    // The console's registration has been received, so the counter must no longer read exactly 0.
    EXPECT_FALSE(answer.body.contains("gridwarden_messages_received_total 0\n"));
    int exitCode = -1;
    const QByteArray said = promtoolCheck(answer.body, &exitCode);
    EXPECT_EQ(exitCode, 0) << said.toStdString();

    // HEAD: the same head, no body; the connection stays for the next request.
    HttpExchange http;
    ASSERT_TRUE(http.connectTo(engine.metricsPort));
    // Both requests go in one write, so the second is only answered if the connection stays open
    // after HEAD.
    http.send(
        "HEAD /metrics HTTP/1.1\r\nHost: x\r\n\r\nGET /metrics?x=1 HTTP/1.1\r\nHost: x\r\n\r\n");
    const HttpAnswer head = http.read(true);
    EXPECT_EQ(head.status, 200);
    // A HEAD answer carries the Content-Length a GET body would have. Over 1000 bytes shows it is
    // the full scrape's size and not zero.
    EXPECT_GT(head.header("Content-Length").toInt(), 1000);
    // The GET's query string does not stop /metrics from being served.
    EXPECT_EQ(http.read().status, 200);
}

TEST(MetricsEndpoint, ShowsEveryUpsOfAFleetFromTheOneEndpoint)
{
    MetricsEngine engine;
    // "--fleet 3" gives three UPSes, named UPS-001 to UPS-003 as the loop below expects.
    ASSERT_TRUE(engine.start({QStringLiteral("--fleet"), QStringLiteral("3")}));
    const HttpAnswer answer = gwtest::httpGet(engine.metricsPort, "/metrics");
    ASSERT_EQ(answer.status, 200);
    const QList<QByteArray> lines = answer.body.split('\n');
    for (const char* ups : {"UPS-001", "UPS-002", "UPS-003"}) {
        EXPECT_TRUE(lines.contains(QByteArray("gridwarden_ups_status{ups=\"") + ups +
                                   "\",state=\"online\"} 1"))
            << ups << "\n"
            << answer.body.toStdString();
        EXPECT_TRUE(answer.body.contains(QByteArray("gridwarden_ups_battery_charge_ratio{ups=\"") +
                                         ups + "\"} "));
    }
    int exitCode = -1;
    const QByteArray said = promtoolCheck(answer.body, &exitCode);
    EXPECT_EQ(exitCode, 0) << said.toStdString();
}

// With its UPS from a real UPS server, the engine says whether the server answers and
// when it last did; while it does not, the UPS's values and states are left out.
TEST(MetricsEndpoint, ShowsWhetherTheUpsServerAnswers)
{
    // Skipped, not failed, when NutServer::missing() gives a reason.
    if (const QString why = gwtest::NutServer::missing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    gwtest::NutServer nut;
    // These values set up the checks below: status OB must show as on_battery, and charge 64 as
    // the ratio 0.64.
    ASSERT_TRUE(nut.start("ups.status: OB\nbattery.charge: 64\ninput.voltage: 0\n"));
    MetricsEngine engine;
    ASSERT_TRUE(engine.start({QStringLiteral("--nut"), nut.address()}))
        << engine.log().toStdString();
    // The label set in braces. It is reused with the closing brace chopped off so that an event
    // label can be added inside.
    const QByteArray ups = "{ups=\"Rack \\\"7\\\" \\\\ caf\xc3\xa9\"}";
    QByteArray scrape;
    // Each call takes a fresh scrape and keeps it in scrape, so failure messages show the last one
    // seen.
    const auto scraped = [&](const QByteArray& line) {
        scrape = gwtest::httpGet(engine.metricsPort, "/metrics").body;
        return scrape.split('\n').contains(line);
    };
    // The engine polls the UPS server, so the first scrapes may come before any answer; waitFor
    // retries until one shows it up.
    EXPECT_TRUE(gwtest::waitFor([&] { return scraped("gridwarden_nut_source_up" + ups + " 1"); }))
        << scrape.toStdString();
    EXPECT_TRUE(scraped("gridwarden_ups_battery_charge_ratio" + ups + " 0.64"))
        << scrape.toStdString();
    // Checks only that the timestamp's text starts with 1, not its exact value.
    EXPECT_TRUE(scrape.contains("gridwarden_nut_source_last_poll_timestamp_seconds" + ups + " 1"));
    EXPECT_TRUE(scrape.contains("gridwarden_ups_status{ups=\"Rack \\\"7\\\" \\\\ caf\xc3\xa9\","
                                "state=\"on_battery\"} 1"));

    // Once the UPS server stops, the engine must notice on its own and show the source as down.
    nut.stopServer();
    EXPECT_TRUE(gwtest::waitFor([&] { return scraped("gridwarden_nut_source_up" + ups + " 0"); }))
        << scrape.toStdString();
    // While the server does not answer, no UPS status or value series is rendered at all.
    EXPECT_FALSE(scrape.contains("gridwarden_ups_status{")) << scrape.toStdString();
    EXPECT_FALSE(scrape.contains("gridwarden_ups_battery_charge_ratio{")) << scrape.toStdString();
    const QByteArray lost =
        "gridwarden_ups_events_total" + ups.chopped(1) + ",event=\"communication_lost\"} ";
    // The event line has the form gridwarden_ups_events_total{ups="…",event="communication_lost"}
    // N, and the text after the prefix up to the newline is N.
    const qsizetype at = scrape.indexOf(lost);
    ASSERT_GE(at, 0) << scrape.toStdString();
    // The loss must have been counted at least once.
    EXPECT_GE(scrape.mid(at + lost.size()).split('\n').value(0).toInt(), 1);
}

// Every UPS of a UPS server, each a member of a fleet: each member's server is shown.
TEST(MetricsEndpoint, ShowsTheServerOfEachUpsOfAFleetOfServers)
{
    if (const QString why = gwtest::NutServer::missing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    gwtest::NutServer nut;
    ASSERT_TRUE(nut.start("ups.status: OL\nbattery.charge: 81\n"));
    MetricsEngine engine;
    // Replacing "dummy@" with "*@" in the server address asks for every UPS of that server. The
    // server's one UPS, "dummy", must then appear under its own name, with charge 81 as 0.81.
    ASSERT_TRUE(
        engine.start({QStringLiteral("--nut"),
                      nut.address().replace(QStringLiteral("dummy@"), QStringLiteral("*@"))}))
        << engine.log().toStdString();
    QByteArray scrape;
    EXPECT_TRUE(gwtest::waitFor([&] {
        scrape = gwtest::httpGet(engine.metricsPort, "/metrics").body;
        return scrape.contains("gridwarden_nut_source_up{ups=\"dummy\"} 1\n") &&
               scrape.contains("gridwarden_ups_battery_charge_ratio{ups=\"dummy\"} 0.81\n");
    })) << scrape.toStdString();
}

TEST(MetricsEndpoint, IsOffUnlessAsked)
{
    QTemporaryDir dir;
    QProcess process;
    process.setStandardErrorFile(dir.filePath(QStringLiteral("log")));
    // Without --metrics. Port 0 asks for any free port, so the test clashes with no other engine.
    process.start(QStringLiteral(GWSERVER_PATH),
                  {QStringLiteral("--ini"), dir.filePath(QStringLiteral("gwserver.ini")),
                   QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_TRUE(process.waitForStarted(10000));
    QFile log(dir.filePath(QStringLiteral("log")));
    // Waits for "listening on" so startup has finished before the log is checked for "metrics on".
    ASSERT_TRUE(gwtest::waitFor([&] {
        log.open(QIODevice::ReadOnly);
        const bool listening = log.readAll().contains("listening on");
        log.close();
        return listening;
    }));
    log.open(QIODevice::ReadOnly);
    EXPECT_FALSE(log.readAll().contains("metrics on"));
    gwtest::terminateProcess(process);
}

TEST(MetricsEndpoint, RefusesABadAddress)
{
    QTemporaryDir dir;
    QProcess process;
    // "nowhere" is no host this test expects to resolve, and 99999 is beyond the largest port,
    // 65535.
    process.start(QStringLiteral(GWSERVER_PATH),
                  {QStringLiteral("--ini"), dir.filePath(QStringLiteral("gwserver.ini")),
                   QStringLiteral("--metrics"), QStringLiteral("nowhere:99999")});
    ASSERT_TRUE(process.waitForFinished(30000));
    // A bad metrics address makes the program exit with code 2 instead of starting.
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains("bad metrics address"));
}

// What the hostile client does and sees; the engine's other clients are checked after.
struct HostileCase {
    const char* what;
    // Runs against the started engine. Failed expectations inside it fail the test case.
    std::function<void(const MetricsEngine&)> act;
};

class HostileHttpClient : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileHttpClient, LeavesScrapersConsolesAndTheClockServed)
{
    MetricsEngine engine;
    ASSERT_TRUE(engine.start());
    gwtest::RawConsole console;
    // The console registers before the hostile client acts, so its connection must outlive
    // whatever the client does.
    ASSERT_TRUE(registerConsole(console, engine.enginePort));

    GetParam().act(engine);

    // First, the engine process must still be alive.
    ASSERT_TRUE(engine.running());
    const HttpAnswer scrape = gwtest::httpGet(engine.metricsPort, "/metrics");
    EXPECT_EQ(scrape.status, 200);
    EXPECT_TRUE(scrape.body.contains("gridwarden_ups_battery_charge_ratio{"));
    // The clock runs: values keep coming to the console, and it is answered.
    console.seen.clear();
    EXPECT_TRUE(console.waitForPrefix("201,", 30000).startsWith("201,"));
    // The console's "205" must be answered with a message starting "204,".
    console.send("205");
    EXPECT_TRUE(console.waitForPrefix("204,", 30000).startsWith("204,"));
}

// Scrapers and the console are served while the hostile client is at it.
void expectServed(const MetricsEngine& engine)
{
    // Called while a hostile client is still connected or sending, so the engine has to serve
    // others at the same time.
    EXPECT_EQ(gwtest::httpGet(engine.metricsPort, "/metrics").status, 200);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileHttpClient,
    ::testing::Values(
        HostileCase{"over_8_KiB",
                    [](const MetricsEngine& engine) {
                        HttpExchange http;
                        ASSERT_TRUE(http.connectTo(engine.metricsPort));
                        // 9000 bytes of padding in a single header push the head past the 8 KiB
                        // limit the case is named for.
                        http.send("GET /metrics HTTP/1.1\r\nX-Pad: " + QByteArray(9000, 'a') +
                                  "\r\n\r\n");
                        EXPECT_EQ(http.read().status, 431);
                        EXPECT_TRUE(http.waitClosed());
                    }},
        HostileCase{"garbage",
                    [](const MetricsEngine& engine) {
                        HttpExchange http;
                        ASSERT_TRUE(http.connectTo(engine.metricsPort));
                        http.send(
                            QByteArray("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03\r\n\r\n", 15));
                        // Bytes that are not an HTTP request get 400, and then the connection is
                        // closed.
                        EXPECT_EQ(http.read().status, 400);
                        EXPECT_TRUE(http.waitClosed());
                    }},
        HostileCase{"HTTP_1_0_answered_and_closed",
                    [](const MetricsEngine& engine) {
                        HttpExchange http;
                        ASSERT_TRUE(http.connectTo(engine.metricsPort));
                        http.send("GET /metrics HTTP/1.0\r\n\r\n");
                        const HttpAnswer answer = http.read();
                        EXPECT_EQ(answer.status, 200);
                        EXPECT_TRUE(answer.body.contains("gridwarden_ups_status{"));
                        // HTTP/1.0 gets the full answer, then the server closes; it does not keep
                        // the connection alive.
                        EXPECT_TRUE(http.waitClosed());
                    }},
        HostileCase{"pipelined_requests_answered_in_order",
                    [](const MetricsEngine& engine) {
                        HttpExchange http;
                        ASSERT_TRUE(http.connectTo(engine.metricsPort));
                        http.send("GET /metrics HTTP/1.1\r\n\r\nGET /other HTTP/1.1\r\n\r\n"
                                  "DELETE /metrics HTTP/1.1\r\n\r\nGET /metrics HTTP/1.1\r\n\r\n");
                        // Answers come in request order: 200 for /metrics, 404 for an unknown
                        // path, 405 with an Allow header for a method other than GET or HEAD, then
                        // 200 again.
                        EXPECT_EQ(http.read().status, 200);
                        EXPECT_EQ(http.read().status, 404);
                        const HttpAnswer refused = http.read();
                        EXPECT_EQ(refused.status, 405);
                        EXPECT_EQ(refused.header("Allow"), "GET, HEAD");
                        EXPECT_EQ(http.read().status, 200);
                        // Kept alive for more.
                        http.send("GET /metrics HTTP/1.1\r\n\r\n");
                        EXPECT_EQ(http.read().status, 200);
                    }},
        HostileCase{"slowloris_a_byte_a_second",
                    [](const MetricsEngine& engine) {
                        HttpExchange http;
                        ASSERT_TRUE(http.connectTo(engine.metricsPort));
                        http.send("GET /metrics HTTP/1.1\r\nX-Slow: ");
                        // Far longer than the engine gives a request; it ends it first.
                        bool closed = false;
                        // Up to 120 rounds of one byte each. waitClosed(1000) both paces the bytes
                        // about a second apart and notices when the engine ends the request.
                        for (int i = 0; i < 120 && !closed; ++i) {
                            http.send("a");
                            // Each round checks that a scrape is still served while the slow
                            // request stays open.
                            expectServed(engine);
                            closed = http.waitClosed(1000);
                        }
                        EXPECT_TRUE(closed);
                    }},
        HostileCase{"1000_connections_held_and_reopened",
                    [](const MetricsEngine& engine) {
                        // The test process opens 1000 sockets at once, which can exceed the
                        // default limit on open files.
                        platform::raiseOpenFileLimit();
                        gwtest::ConnectionHolder flood(engine.metricsPort, 1000);
                        // Waits until opened() reaches 2000, twice the 1000 held, as the case name
                        // says the connections are held and reopened.
                        ASSERT_TRUE(gwtest::waitFor([&] { return flood.opened() >= 2000; }));
                        for (int i = 0; i < 5; ++i)
                            expectServed(engine);
                    }},
        HostileCase{"a_client_that_never_reads",
                    [](const MetricsEngine& engine) {
                        // About 100 KiB of pipelined requests per connection. The answers pile up
                        // on connections that never read them.
                        QByteArray requests;
                        for (int i = 0; i < 4000; ++i)
                            requests += "GET /metrics HTTP/1.1\r\n\r\n";
                        std::vector<std::unique_ptr<HttpExchange>> greedy;
                        for (int i = 0; i < 8; ++i) {
                            greedy.push_back(std::make_unique<HttpExchange>());
                            ASSERT_TRUE(greedy.back()->connectTo(engine.metricsPort));
                            greedy.back()->socket().write(requests); // and never reads
                        }
                        for (int i = 0; i < 5; ++i) {
                            for (auto& g : greedy)
                                g->socket().waitForBytesWritten(100);
                            expectServed(engine);
                        }
                    }}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
