// gwserver: a simulated smart UPS engine that consoles reach over TCP.

#include "platform/profile/profilemerge.h"
#include "platform/system/installlayout.h"
#include "platform/system/servicenotify.h"
#include "platform/system/systeminfo.h"
#include "platform/system/terminationsignals.h"
#include "standins/engine/actionrunner.h"
#include "standins/engine/enginecore.h"
#include "standins/engine/enginelog.h"
#include "standins/engine/engineserver.h"
#include "standins/engine/fleetserver.h"
#include "standins/engine/loghistory.h"
#include "standins/engine/metricscollector.h"
#include "standins/engine/metricshttpserver.h"
#include "standins/engine/nalfeeder.h"
#include "standins/engine/nutsource.h"
#include "standins/engine/settingssafety.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using platform::InstallLayout;

void say(const QString& text)
{
    gwserver::writeLogLine(text);
}

// <root>/engine/gwserver reads <root>/ini/gwserver.ini. An installed engine cannot write
// the administrator's file: it works on its own copy, which takes up at each start what
// the administrator changed since the last one.
QString defaultIniPath(const InstallLayout& layout)
{
    const QString name = QStringLiteral("gwserver.ini");
    // Outside an installation, the engine reads and writes the shared settings file directly.
    if (!layout.isInstalled())
        return layout.filePath(InstallLayout::SharedSettings, name);
    const QString working = layout.filePath(InstallLayout::DaemonState, name);
    QString why;
    // When the state folder cannot be made, the working copy's path is still returned and the
    // reason is logged.
    if (!QDir().mkpath(layout.folder(InstallLayout::DaemonState)))
        why = QStringLiteral("cannot create %1").arg(layout.folder(InstallLayout::DaemonState));
    else
        platform::carryAdministratorChanges(layout.filePath(InstallLayout::SharedSettings, name),
                                            working, working + QStringLiteral(".base"), &why);
    if (!why.isEmpty())
        say(QStringLiteral("the administrator's settings were not taken up: %1").arg(why));
    return working;
}

// SIGTERM and SIGINT say goodbye to the consoles and end the event loop.
bool stopOnSignals(platform::TerminationSignals& termination, std::function<void()> shutdown)
{
    // The handler logs, tells the service manager STOPPING=1, lets the servers say goodbye, and
    // then ends the event loop. If install fails, the caller exits with 1.
    if (termination.install([shutdown] {
            say(QStringLiteral("stopping"));
            platform::notifyServiceManager("STOPPING=1");
            shutdown();
            QCoreApplication::quit();
        }))
        return true;
    say(QStringLiteral("cannot set up signal handling"));
    return false;
}

// Serves the metrics where the settings or the command line say; nothing when neither
// does, and nothing (with the reason logged) when the address is bad or taken.
std::unique_ptr<gwserver::CMetricsHttpServer>
serveMetrics(const QString& where, const gwserver::CMetricsCollector& collector)
{
    // parse returns an empty optional for an address it cannot use.
    const auto listen = gwserver::CMetricsListen::parse(where);
    if (!listen) {
        say(QStringLiteral("bad metrics address \"%1\"").arg(where));
        return nullptr;
    }
    gwserver::CMetricsHttpServer::Options options;
    options.address = listen->address;
    options.port = listen->port;
    auto server = std::make_unique<gwserver::CMetricsHttpServer>(
        options, [&collector] { return collector.render(); });
    if (!server->listen()) {
        say(QStringLiteral("cannot serve metrics on %1: %2").arg(where, server->errorString()));
        return nullptr;
    }
    say(QStringLiteral("metrics on http://%1:%2/metrics")
            .arg(options.address.protocol() == QAbstractSocket::IPv6Protocol
                     ? QLatin1Char('[') + options.address.toString() + QLatin1Char(']')
                     : options.address.toString())
            .arg(server->port()));
    return server;
}

double processStartSeconds()
{
    // Wall-clock seconds since the epoch, with the milliseconds as the fraction.
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// Serves the fleet until a termination signal; the members' events only broadcast.
// prepare gives each member its UPS before the members listen, and says which members
// have a UPS server (for the metrics).
using FleetSources = std::vector<const gwserver::CNutSource*>;
int serveFleet(QCoreApplication& app, const gwserver::CEngineSettings& settings,
               const gwserver::CFleetPlan& plan, const gwserver::CEngineServer::Options& options,
               double startSeconds,
               const std::function<FleetSources(gwserver::CFleetServer&)>& prepare)
{
    // Every member listens and every console holds a descriptor.
    platform::raiseOpenFileLimit();
    gwserver::CFleetServer fleet(plan, platform::computerName().toLatin1(), options);
    // prepare runs before listen. It may return fewer sources than there are members.
    const FleetSources sources = prepare(fleet);
    QString error;
    if (!fleet.listen(&error)) {
        say(error);
        return 1;
    }
    gwserver::CMetricsCollector collector(GW_BUILD_VERSION, startSeconds);
    // Sources are matched to members by index. A member past the end of the list has no source in
    // the metrics.
    for (int i = 0; i < fleet.size(); ++i)
        collector.add({&fleet.core(i), &fleet.server(i),
                       size_t(i) < sources.size() ? sources[size_t(i)] : nullptr});
    std::unique_ptr<gwserver::CMetricsHttpServer> metrics;
    // A metrics address that cannot be served ends the process with 1 instead of running without
    // metrics.
    if (!settings.metricsListen.isEmpty() &&
        !(metrics = serveMetrics(settings.metricsListen, collector)))
        return 1;
    platform::TerminationSignals termination;
    // The fleet says goodbye through shutdown before quit ends app.exec.
    if (!stopOnSignals(termination, [&] { fleet.shutdown(); }))
        return 1;
    say(QStringLiteral("settings %1").arg(QFileInfo(settings.path).absoluteFilePath()));
    for (const QString& warning : settings.warnings)
        say(QStringLiteral("%1: %2").arg(settings.path, warning));
    for (int i = 0; i < fleet.size(); ++i)
        say(QStringLiteral("%1 listening on %2:%3")
                .arg(QString::fromLatin1(plan.member(i).simulation.upsName),
                     plan.member(i).bindAddress)
                .arg(fleet.port(i)));
    QStringList failing;
    // failing holds member indexes, and memberName turns each into its name among plan.size()
    // members.
    for (int member : plan.failing())
        failing.append(QString::fromLatin1(gwserver::CFleetPlan::memberName(member, plan.size())));
    if (!failing.isEmpty())
        say(QStringLiteral("fleet scenario \"%1\": %2 fail")
                .arg(settings.fleetScenario, failing.join(QLatin1Char(' '))));
    // %2 appears twice and takes the first member's port both times. %4 is the last member's port.
    const QString listening = QStringLiteral("listening on %1:%2 (fleet of %3, ports %2-%4)")
                                  .arg(options.address.toString())
                                  .arg(fleet.port(0))
                                  .arg(fleet.size())
                                  .arg(fleet.port(fleet.size() - 1));
    say(listening);
    // READY=1 goes out only after every member listens, with the listening text as STATUS.
    platform::notifyServiceManager("READY=1\nSTATUS=" + listening.toUtf8());
    return app.exec();
}

// Every UPS the settings name, "*" standing for every UPS of its server (LIST UPS).
std::optional<QList<gwserver::CNutClient::Options>>
expandServers(const QList<gwserver::CNutClient::Options>& named)
{
    QList<gwserver::CNutClient::Options> all;
    for (const gwserver::CNutClient::Options& one : named) {
        // Any named UPS other than "*" is kept as it is.
        if (one.address.ups != "*") {
            all.append(one);
            continue;
        }
        QString error;
        const QList<QByteArray> upses =
            gwserver::CNutSource::listUps(one.address, one.replyTimeoutMs, &error);
        // An empty list, whether or not the query failed, stops the whole start. The message says
        // "empty list" when no error text came back.
        if (upses.isEmpty()) {
            say(QStringLiteral("UPS server %1:%2 names no UPS: %3")
                    .arg(one.address.host)
                    .arg(one.address.port)
                    .arg(error.isEmpty() ? QStringLiteral("empty list") : error));
            return std::nullopt;
        }
        for (const QByteArray& ups : upses) {
            gwserver::CNutClient::Options each = one;
            each.address.ups = ups;
            all.append(each);
        }
    }
    // Expansion can go past the cap. Only the first kMaxUpses are served, in the order named and
    // listed.
    if (all.size() > gwserver::CNutSource::kMaxUpses) {
        say(QStringLiteral("%1 UPSes named: this engine serves the first %2")
                .arg(all.size())
                .arg(gwserver::CNutSource::kMaxUpses));
        all = all.mid(0, gwserver::CNutSource::kMaxUpses);
    }
    return all;
}

} // namespace

int main(int argc, char* argv[])
{
    // Taken before anything else, so the start time in the metrics covers the whole start-up.
    const double startSeconds = processStartSeconds();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gwserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated smart UPS engine"));
    parser.addHelpOption();
    const QCommandLineOption iniOption(QStringLiteral("ini"), QStringLiteral("Settings file."),
                                       QStringLiteral("path"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("TCP port (0: any free port)."),
                                        QStringLiteral("port"));
    const QCommandLineOption scenarioOption(QStringLiteral("scenario"),
                                            QStringLiteral("Scenario, e.g. \"fail 10 60\"."),
                                            QStringLiteral("steps"));
    const QCommandLineOption speedOption(QStringLiteral("speed"),
                                         QStringLiteral("Simulated seconds per real second."),
                                         QStringLiteral("factor"));
    const QCommandLineOption clockOption(
        QStringLiteral("clock-start"),
        QStringLiteral("Simulated date and time at start, \"YYYY-MM-DD hh:mm:ss\"."),
        QStringLiteral("when"));
    const QCommandLineOption historyOption(
        QStringLiteral("history"),
        QStringLiteral("Days of data and event logs to make up before the start."),
        QStringLiteral("days"));
    const QCommandLineOption verboseOption({QStringLiteral("v"), QStringLiteral("verbose")},
                                           QStringLiteral("Log every message."));
    const QCommandLineOption shmOption(
        QStringLiteral("shm"),
        QStringLiteral("Serve the console of this computer through shared memory too "
                       "(as CommMode 0 does)."));
    const QCommandLineOption nutOption(
        QStringLiteral("nut"), QStringLiteral("Take the UPS from a UPS server (as Source=nut)."),
        QStringLiteral("upsname@host[:port]"));
    const QCommandLineOption fleetOption(
        QStringLiteral("fleet"),
        QStringLiteral("Serve this many simulated UPSes on consecutive ports (as Fleet=N)."),
        QStringLiteral("count"));
    const QCommandLineOption fleetScenarioOption(
        QStringLiteral("fleet-scenario"),
        QStringLiteral("Failures spread over the fleet, e.g. \"fail 3% every 600\"."),
        QStringLiteral("spread"));
    const QCommandLineOption metricsOption(
        QStringLiteral("metrics"),
        QStringLiteral("Serve Prometheus metrics at http://[address:]port/metrics, the address "
                       "127.0.0.1 unless given (as [Metrics] Listen)."),
        QStringLiteral("[address:]port"));
    parser.addOptions({iniOption, portOption, scenarioOption, speedOption, clockOption,
                       verboseOption, shmOption, historyOption, nutOption, fleetOption,
                       fleetScenarioOption, metricsOption});
    // process exits on --help or on an option it does not know.
    parser.process(app);

    // The layout tells whether the program sits in an installation and where that installation's
    // folders are.
    const InstallLayout layout = InstallLayout::around(platform::programPath());
    const QString iniPath =
        parser.isSet(iniOption) ? parser.value(iniOption) : defaultIniPath(layout);
    // The port manager's settings are the administrator's, beside the engine's own.
    const QString settingsFolder = layout.isInstalled() && !parser.isSet(iniOption)
                                       ? layout.folder(InstallLayout::SharedSettings)
                                       : QFileInfo(iniPath).absolutePath();
    QString error;
    gwserver::CEngineSettings settings = gwserver::CEngineSettings::load(iniPath, &error);
    // A load error is logged, and the start goes on with the settings that were returned.
    if (!error.isEmpty())
        say(QStringLiteral("%1: %2").arg(iniPath, error));
    // An installed engine always logs into the installation's log folder, whatever the settings
    // file says.
    if (layout.isInstalled())
        settings.logDirectory = layout.folder(InstallLayout::Logs);
    // Command-line values override the settings file, and each bad value ends the start with exit
    // code 2.
    if (parser.isSet(scenarioOption)) {
        settings.scenarioText = parser.value(scenarioOption);
        if (!gwserver::CScenario::parse(settings.scenarioText, settings.simulation.scenario,
                                        &error)) {
            say(error);
            return 2;
        }
    }
    if (parser.isSet(portOption)) {
        bool ok = false;
        settings.port = parser.value(portOption).toInt(&ok);
        // Port 0 is accepted and means any free port.
        if (!ok || settings.port < 0 || settings.port > 65535) {
            say(QStringLiteral("bad port \"%1\"").arg(parser.value(portOption)));
            return 2;
        }
    }
    if (parser.isSet(speedOption)) {
        bool ok = false;
        settings.clockSpeed = parser.value(speedOption).toDouble(&ok);
        // The speed must lie between 0.01 and 1000 simulated seconds per real second.
        if (!ok || settings.clockSpeed < 0.01 || settings.clockSpeed > 1000) {
            say(QStringLiteral("bad speed \"%1\"").arg(parser.value(speedOption)));
            return 2;
        }
    }

    if (parser.isSet(clockOption)) {
        const auto start = gwserver::CEngineSettings::parseClockStart(parser.value(clockOption));
        if (!start) {
            say(QStringLiteral("bad clock start \"%1\"").arg(parser.value(clockOption)));
            return 2;
        }
        settings.clockStart = *start;
        // The simulation's calendar starts on the clock start's date.
        settings.simulation.today = start->date();
    }

    if (parser.isSet(historyOption)) {
        bool ok = false;
        settings.historyDays = parser.value(historyOption).toInt(&ok);
        // Up to 3660 days of history are allowed. 0 writes none.
        if (!ok || settings.historyDays < 0 || settings.historyDays > 3660) {
            say(QStringLiteral("bad history \"%1\"").arg(parser.value(historyOption)));
            return 2;
        }
    }

    if (parser.isSet(fleetOption)) {
        bool ok = false;
        settings.fleet = parser.value(fleetOption).toInt(&ok);
        // A fleet of 1 is served as a single UPS, because only a size above 1 takes the fleet
        // branch below.
        if (!ok || settings.fleet < 1 || settings.fleet > gwserver::CFleetPlan::kMaxMembers) {
            say(QStringLiteral("bad fleet \"%1\"").arg(parser.value(fleetOption)));
            return 2;
        }
    }
    if (parser.isSet(metricsOption))
        settings.metricsListen = parser.value(metricsOption);
    // This is checked even when the address comes from the settings file, so a bad address fails
    // before anything starts.
    if (!settings.metricsListen.isEmpty() &&
        !gwserver::CMetricsListen::parse(settings.metricsListen)) {
        say(QStringLiteral("bad metrics address \"%1\"").arg(settings.metricsListen));
        return 2;
    }
    if (parser.isSet(fleetScenarioOption))
        settings.fleetScenario = parser.value(fleetScenarioOption);
    // These files are checked for passwords: the one read and, in an installation without --ini,
    // the administrator's file too.
    QStringList withPasswords{iniPath};
    if (layout.isInstalled() && !parser.isSet(iniOption))
        withPasswords << layout.filePath(InstallLayout::SharedSettings,
                                         QStringLiteral("gwserver.ini"));
    for (const QString& warning : gwserver::safetyWarnings(settings, withPasswords))
        say(QStringLiteral("warning: %1").arg(warning));
    QString nutError;
    auto nutNamed = gwserver::CNutSource::optionsFrom(iniPath, parser.value(nutOption), &nutError);
    // Any error text from optionsFrom ends the start with 2, whatever it returned.
    if (!nutError.isEmpty()) {
        say(nutError);
        return 2;
    }
    // More than one named UPS, or "*" for every UPS of a server, makes a fleet of real UPSes.
    const bool nutFleet =
        nutNamed && (nutNamed->size() > 1 || nutNamed->front().address.ups == "*");
    if (settings.fleet > 1 || nutFleet) {
        // A simulated fleet cannot also take UPS servers, and no fleet serves shared memory.
        if ((settings.fleet > 1 && nutNamed) || parser.isSet(shmOption)) {
            say(QStringLiteral("a fleet is served over TCP only, of simulated UPSes or of the "
                               "UPSes of UPS servers"));
            return 2;
        }
        gwserver::CEngineServer::Options options;
        options.clockSpeed = settings.clockSpeed;
        options.verbose = parser.isSet(verboseOption);
        // The bind address is checked in this branch as well as in the single-UPS path below.
        if (!options.address.setAddress(settings.bindAddress)) {
            say(QStringLiteral("bad bind address \"%1\"").arg(settings.bindAddress));
            return 2;
        }
        // A simulated fleet spreads failures according to the fleet scenario and passes no sources
        // to the metrics.
        if (!nutFleet) {
            gwserver::CFleetScenario spread;
            QString error;
            if (!gwserver::CFleetScenario::parse(settings.fleetScenario, spread, &error)) {
                say(error);
                return 2;
            }
            return serveFleet(app, settings, gwserver::CFleetPlan(settings, settings.fleet, spread),
                              options, startSeconds,
                              [](gwserver::CFleetServer&) { return FleetSources(); });
        }
        // Expanding "*" asks each server for its UPS list now, before anything listens.
        const auto upses = expandServers(*nutNamed);
        // A server that names no UPS has already been logged in expandServers, and the start ends
        // with 1.
        if (!upses)
            return 1;
        QList<QByteArray> names;
        for (const auto& ups : *upses)
            names.append(ups.address.ups);
        return serveFleet(app, settings, gwserver::CFleetPlan(settings, names), options,
                          startSeconds, [&upses](gwserver::CFleetServer& fleet) {
                              FleetSources sources;
                              for (int i = 0; i < fleet.size(); ++i) {
                                  const QString name =
                                      QString::fromLatin1(upses->at(i).address.ups);
                                  // Watching between readings is for one UPS per engine
                                  // until its fleet members are seen to take it.
                                  gwserver::CNutClient::Options member = upses->at(i);
                                  // Setting watchMs to 0 turns watching off for this member's copy
                                  // only. upses keeps its own value.
                                  member.watchMs = 0;
                                  auto source = std::make_unique<gwserver::CNutSource>(
                                      member, [name](const QString& line) {
                                          say(name + QStringLiteral(": ") + line);
                                      });
                                  // The raw pointer is taken before ownership moves to the
                                  // member's core, and it stays valid for as long as that core
                                  // holds the source.
                                  sources.push_back(source.get());
                                  source->start();
                                  say(QStringLiteral("%1: UPS from the UPS server %2")
                                          .arg(name, upses->at(i).address.text()));
                                  fleet.core(i).setSource(std::move(source));
                              }
                              return sources;
                          });
    }
    // From here on a single UPS is served: a simulated one, or the only entry of nutNamed.
    const std::optional<gwserver::CNutClient::Options> nut =
        nutNamed ? std::optional(nutNamed->front()) : std::nullopt;
    if (nut) // a real UPS follows no scenario
        settings.simulation.scenario = {};
    // The core is built after every command-line override has been applied to settings.
    gwserver::CEngineCore core(settings, platform::computerName().toLatin1());
    for (const QString& warning : core.settings().warnings)
        say(QStringLiteral("%1: %2").arg(iniPath, warning));
    // History is written before the server listens, so the start waits for it. The time it took is
    // logged.
    if (settings.historyDays > 0) {
        QElapsedTimer filling;
        filling.start();
        // The fill uses the core's archive root, so the history lands where the running engine
        // writes its logs.
        const int written = gwserver::fillLogHistory(
            settings, core.logArchive().root(), settings.clockStart, settings.historyDays, say);
        say(QStringLiteral("history: %1 of %2 days written in %3 ms")
                .arg(written)
                .arg(settings.historyDays)
                .arg(filling.elapsed()));
    }
    QElapsedTimer uptime;
    uptime.start();
    // Uptime counts from here, after any history fill.
    core.setUptime([&uptime] { return static_cast<double>(uptime.elapsed()) / 1000.0; });
    // The events' actions; default places are those of the installation around the program.
    const QString commandDir =
        layout.isInstalled()
            ? layout.filePath(InstallLayout::SharedSettings, QStringLiteral("commands"))
            : QDir(layout.root()).filePath(QStringLiteral("engine/commands"));
    // Action sinks are read from the same settings file. Without an installation, commands default
    // to engine/commands under the layout's root.
    gwserver::CActionRunner runner(
        core,
        gwserver::CActionSinks::load(iniPath, layout.folder(InstallLayout::Logs), commandDir));
    // The core calls into runner for event actions. runner lives until main returns.
    core.setActionRunner(&runner);
    const gwserver::CNutSource* nutSource = nullptr;
    if (nut) {
        // Unlike fleet members, the single source keeps its watch setting and logs its lines
        // without a name prefix.
        auto source = std::make_unique<gwserver::CNutSource>(*nut, say);
        nutSource = source.get();
        source->start();
        say(QStringLiteral("UPS from the UPS server %1").arg(nut->address.text()));
        // Ownership moves to the core, and nutSource is kept only for the metrics.
        core.setSource(std::move(source));
    }

    gwserver::CEngineServer::Options options;
    options.port = settings.port;
    options.clockSpeed = settings.clockSpeed;
    options.verbose = parser.isSet(verboseOption);
    if (!options.address.setAddress(settings.bindAddress)) {
        say(QStringLiteral("bad bind address \"%1\"").arg(settings.bindAddress));
        return 2;
    }

    gwserver::CEngineServer server(core, options);
    // A port that is taken or not allowed ends the start with 1, before shared memory or signals
    // are set up.
    if (!server.listen()) {
        say(QStringLiteral("cannot listen on port %1: %2")
                .arg(settings.port)
                .arg(server.errorString()));
        return 1;
    }
    gwserver::CMetricsCollector collector(GW_BUILD_VERSION, startSeconds);
    collector.add({&core, &server, nutSource});
    std::unique_ptr<gwserver::CMetricsHttpServer> metrics;
    if (!settings.metricsListen.isEmpty() &&
        !(metrics = serveMetrics(settings.metricsListen, collector)))
        return 1;
    // The shared blocks come once the TCP side is up, so a start that fails leaves none.
    // One engine of the machine at a time serves them; the lock goes with its process.
    if (parser.isSet(shmOption) || settings.commMode <= 0) {
        int error = 0;
        auto local = gwserver::CSharedMemoryConsole::create(
            core, size_t(settings.sharedBlockSize),
            [verbose = options.verbose](const QString& line) {
                // Lines starting with "local <-" are logged only with --verbose. Every other line
                // is always logged.
                if (verbose || !line.startsWith(QLatin1String("local <-")))
                    say(line);
            },
            &error);
        // EWOULDBLOCK or EACCES from create means another engine holds the machine-wide lock,
        // which ends with 2. Any other error ends with 1.
        if (!local && (error == EWOULDBLOCK || error == EACCES)) {
            say(QStringLiteral("another engine already serves the shared blocks"));
            return 2;
        }
        if (!local) {
            say(QStringLiteral("cannot create the shared blocks: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(error))));
            return 1;
        }
        say(QStringLiteral("shared blocks of %1 bytes").arg(settings.sharedBlockSize));
        // The server takes the shared-memory console, so local consoles are served beside TCP
        // ones.
        server.setLocalConsole(std::move(local));
    }

    platform::TerminationSignals termination;
    // Signals are handled only once every server is up, so a failed start simply returns.
    if (!stopOnSignals(termination, [&] { server.shutdown(); }))
        return 1;

    say(QStringLiteral("settings %1").arg(QFileInfo(iniPath).absoluteFilePath()));
    // With a real UPS the scenario was cleared earlier, so only this note is logged.
    if (nut && !settings.scenarioText.trimmed().isEmpty())
        say(QStringLiteral("scenario left aside: the UPS is a real one"));
    else if (!settings.scenarioText.trimmed().isEmpty())
        say(QStringLiteral("scenario \"%1\" at %2x speed")
                .arg(settings.scenarioText)
                .arg(settings.clockSpeed));
    // A port manager port of 0 in the settings means it is read from the port manager's settings
    // in settingsFolder.
    const int portManager = settings.portManagerPort != 0
                                ? settings.portManagerPort
                                : gwserver::portManagerPortFrom(settingsFolder);
    say(QStringLiteral("port manager expected on port %1").arg(portManager));
    // The feeder gets the port through a function. Here that function always returns the value
    // found at start.
    gwserver::CNalFeeder alertFeeder(core, [portManager] { return portManager; });
    // From here on every notice of the core goes to the alert feeder, which lives until main
    // returns.
    core.setNoticeSink([&alertFeeder](const gwserver::CUpsSimulation::CNotice& notice) {
        alertFeeder.notice(notice);
    });
    const QString listening =
        QStringLiteral("listening on %1:%2").arg(options.address.toString()).arg(server.port());
    say(listening);
    // READY=1 is sent last, once TCP, metrics, shared memory and signal handling are all in place.
    platform::notifyServiceManager("READY=1\nSTATUS=" + listening.toUtf8());
    return app.exec();
}
