#pragma once

#include "standins/engine/upssimulation.h"

#include "wire/schedulerule.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace gwserver {

struct CLoggingSettings {
    int dataLogging = 1;
    int dataArchive = 0;
    int interval = 600;
    int eventArchive = 0;
    QByteArray netAlertServer = "none";
};

// Everything the stand-in reads from its settings file (gwserver.ini). Settings that
// consoles change are written back to the same file so they survive a restart.
struct CEngineSettings {
    QString path;
    // Where the data and event logs go; empty: log/ of the installation around the file.
    QString logDirectory;

    int commMode = 1;
    int sharedBlockSize = 65536; // local mode: the size of each shared block
    int port = 53334;
    QString bindAddress = QStringLiteral("127.0.0.1");
    int portManagerPort = 0; // 0: from the port manager's own settings file
    int versionMajor = 11;
    int versionMinor = 0;

    bool loginSecurity = true;
    QMap<QString, QByteArray> users; // lower-case name -> password
    QStringList monitorOnlyUsers;    // lower case
    QStringList monitorOnlyHosts;    // lower case; "*" for every host

    int refuseReason = 0;
    double slowStartSeconds = 0;

    double clockSpeed = 1;
    // The simulated date and time at simulated second 0.
    QDateTime clockStart = QDateTime::currentDateTime();
    QList<wire::ScheduleFields> schedule; // [Schedule] Entry1 ..
    QList<QByteArray> staticShutdownClients;
    QString scenarioText;
    // [Simulation] Fleet and FleetScenario: how many UPSes one process serves (see fleet.h).
    int fleet = 1;
    QString fleetScenario;
    // [Metrics] Listen: where Prometheus scrapes the engine, "[address:]port"; empty: nowhere.
    QString metricsListen;

    QByteArray manufacturer = "Gridwarden";
    int upsType = 0;
    QByteArray driverName = "Gridwarden Smart Serial Driver";
    QByteArray driverVersion = "3.1";
    QByteArray driverDate = "20240110";

    QList<QByteArray> contacts; // eight texts
    QList<int> layout;          // default summary: four meters, seven rows
    quint32 globalActionKinds = 0x3FF;
    quint32 availableActionKinds = 0x3FF;
    CLoggingSettings logging;
    int historyDays = 0; // days of logs made up before the start ([Logging] HistoryDays)

    CSimulationConfig simulation;
    QMap<int, CThresholds> thresholds; // stored by consoles
    QMap<int, quint32> eventActions;
    QMap<int, CEventDef> eventDefinitions; // [Events]: the site's own names of events
    QStringList warnings;                  // entries refused while reading the file
    QList<COutlet> outlets;                // empty: the simulation's own

    // Reads the file; a missing file gives the defaults. A bad scenario is reported
    // in error and leaves no scenario.
    static CEngineSettings load(const QString& path, QString* error = nullptr);

    bool isMonitorOnlyHost(const QString& host) const;
    bool isMonitorOnlyUser(const QString& user) const;

    bool saveThresholds(int variable, const CThresholds& thresholds) const;
    bool saveLogging(const CLoggingSettings& logging) const;
    // One value that a command changed, kept for the next start.
    bool saveValue(const QString& section, const QString& key, const QString& value) const;
    // The whole schedule, replacing the section.
    bool saveSchedule() const;
    // "YYYY-MM-DD hh:mm:ss"; nothing for any other text.
    static std::optional<QDateTime> parseClockStart(const QString& text);

    // [Contacts] as the file holds it now: eight texts.
    static QList<QByteArray> readContacts(const QString& path);
    // "set message,cleared message,category,set colour,cleared colour"; nothing for a
    // text that does not hold exactly that (action flags stay the built-in ones).
    static std::optional<CEventDef> parseEventText(const QString& text);

    static QByteArray thresholdText(const CThresholds& t);
    static bool parseThresholdText(const QByteArray& text, CThresholds& out);
};

// A set of action kinds as 32 "0"/"1" characters, bit 0 first.
QByteArray flagString(quint32 bits);
quint32 parseFlagString(const QByteArray& text);

// The port manager's port: key "Port" of "[Application]" in portdesk.ini, 53333 when
// the file or key is missing.
int portManagerPortFrom(const QString& iniDir);

} // namespace gwserver
