#pragma once

#include "standins/engine/commandcatalog.h"
#include "standins/engine/enginesettings.h"
#include "standins/engine/eventactionstore.h"
#include "standins/engine/eventtally.h"
#include "standins/engine/localminutes.h"
#include "standins/engine/logrecorder.h"
#include "standins/engine/notificationsettings.h"
#include "standins/engine/upssimulation.h"
#include "standins/engine/upssource.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

namespace gwserver {

class CActionRunner;

// The state that every console of the engine shares: settings, the simulated UPS,
// and the messages that describe them. It knows nothing of sockets; what must go
// to every registered console is handed to the broadcast function.
class CEngineCore {
public:
    using Broadcast = std::function<void(const QByteArray& message)>;
    // Sends to every registered console but the one whose session is given.
    using BroadcastExcept = std::function<void(const QByteArray& message, const void* except)>;

    CEngineCore(CEngineSettings settings, QByteArray computerName);

    CEngineSettings& settings() { return m_settings; }
    const CEngineSettings& settings() const { return m_settings; }
    CUpsSimulation& simulation() { return m_simulation; }
    const CUpsSimulation& simulation() const { return m_simulation; }
    const QByteArray& computerName() const { return m_computerName; }
    // Where the UPS comes from (the simulation unless set); what the source learns
    // between seconds is sent at once.
    void setSource(std::unique_ptr<CUpsSource> source);

    void setBroadcast(Broadcast broadcast) { m_broadcast = std::move(broadcast); }
    // Gets every event change and threshold crossing as it is broadcast.
    using NoticeSink = std::function<void(const CUpsSimulation::CNotice& notice)>;
    void setNoticeSink(NoticeSink sink) { m_noticeSink = std::move(sink); }
    void setBroadcastExcept(BroadcastExcept broadcast) { m_broadcastExcept = std::move(broadcast); }
    void broadcast(const QByteArray& message, const void* except = nullptr) const;
    // Sends to the one console whose session has the id given (CEngineSession::id), when
    // it is still there.
    using SendTo = std::function<void(const QByteArray& message, quint64 session)>;
    void setSendTo(SendTo sendTo) { m_sendTo = std::move(sendTo); }

    // Carries out the events' actions; without one, events only broadcast their messages.
    void setActionRunner(CActionRunner* runner) { m_runner = runner; }

    // Seconds since the engine started, in real time; the slow-start switch uses it.
    void setUptime(std::function<double()> uptime) { m_uptime = std::move(uptime); }
    double uptime() const { return m_uptime ? m_uptime() : 1e9; }

    // Runs the simulation for some simulated seconds and broadcasts what changed:
    // values (201), threshold crossings (403), event changes (402) with their
    // broadcasts (650), the status (301) and the outlet states (1375).
    void advance(int seconds);
    // Broadcasts the status and outlet states when they differ from the last sent.
    void publishStatus();

    QByteArray definitionsMessage() const;                       // 204
    QByteArray valuesMessage(const QList<int>& variables) const; // 201
    QByteArray allValuesMessage() const;
    QByteArray rangesMessage(int variable) const;     // 203
    QByteArray thresholdsMessage(int variable) const; // 221
    QByteArray statusMessage() const;                 // 301
    QByteArray driverMessage() const;                 // 311
    QByteArray contactsMessage() const;               // 313
    // Reads [Contacts] of the settings file again, so edits show at the next request.
    void reloadContacts();
    QByteArray outletConfigMessage() const;                    // 315
    QByteArray modelMessage() const;                           // 317
    QByteArray layoutMessage() const;                          // 321
    QByteArray batteryAgeMessage() const;                      // 207
    QByteArray eventTableMessage() const;                      // 401
    QByteArray actionKindsMessage(bool monitorOnly) const;     // 1000
    QByteArray eventActionsMessage(int code, int event) const; // 1010 or 510
    QByteArray outletStatusMessage() const;                    // 1375

    // How e-mail, traps and pages are sent; the actions read them as they are now.
    CNotificationSettings& notifications() { return m_notifications; }
    const CNotificationSettings& notifications() const { return m_notifications; }

    // The events' action settings and the messages that carry them.
    CEventActionStore& actions() { return m_actions; }
    QByteArray actionReplyMessage(const CActionKindCodes& kind, int event) const;
    QByteArray outletReplyMessage(int code, int event) const; // 1130 or 1133
    QByteArray oldSettingsMessage(int event) const;           // 515
    void setGlobalKinds(quint32 kinds);
    void setEventFlags(int event, quint32 flags);
    // Writes the event's settings, its flags and the global kinds in one go; the other
    // consoles hear of the event's flags (510) and every console of new global kinds.
    void saveEventActions(int event, const void* savedBy);
    QByteArray loggingMessage(int code) const; // 151 or 152

    // The simulated date and time: the clock's start plus the simulated seconds. The clock
    // runs in UTC; now() is its local time.
    QDateTime now() const;
    QDateTime nowUtc() const;
    // The command list as it is now (defaults follow the simulated UPS).
    CCommandCatalog catalog() const;
    // Runs a command of the list; its effects are simulated, never done on the host. A
    // command the UPS carries out is written down when the UPS has answered; a refusal
    // also goes to the console whose session id is origin (0: none, as for the schedule).
    void runCommand(const CCommandRun& run, quint64 origin = 0);
    // Runs a command by name with its defaults, or an outlet command by name.
    bool runCommandNamed(const QByteArray& name, quint64 origin = 0);

    // The schedule: 702 adds (false for a duplicate), 703 removes (false when absent).
    const QList<wire::ScheduleFields>& schedule() const { return m_settings.schedule; }
    bool addScheduleEntry(const wire::ScheduleFields& entry);
    bool removeScheduleEntry(const wire::ScheduleFields& entry);

    // Remote shutdown clients registered now, and the static ones: "121,name,...".
    void addShutdownClient(const QString& name) { m_shutdownClients.append(name); }
    void removeShutdownClient(const QString& name) { m_shutdownClients.removeOne(name); }
    QByteArray shutdownClientsMessage() const;

    // The log files: the settings' log directory, or <root>/log beside
    // <root>/ini/gwserver.ini (or beside a settings file elsewhere); and the temp folder of
    // a console of the same installation.
    const CLogArchive& logArchive() const { return m_logs.archive(); }
    QString consoleTempFolder() const;
    static QString installationRoot(const QString& settingsPath);
    static QString logDirectoryOf(const CEngineSettings& settings);

    // Events raised so far, for the metrics.
    const CEventTally& eventTally() const { return m_eventTally; }

    // Lines for the engine's log (standard error in the program).
    void setLog(std::function<void(const QString&)> log) { m_log = std::move(log); }
    void log(const QString& text) const;

private:
    // Writes the notices into the logs and hands event changes to the action runner;
    // newSecond: they belong to a new second of the clock (with its data record).
    void noteChanges(const QList<CUpsSimulation::CNotice>& notices, bool newSecond);
    struct Pending {
        double at; // simulated second
        std::function<void()> action;
    };
    void after(double seconds, std::function<void()> action);
    // What became of a command: the log, the event log, and a refusal to its console.
    void commandDone(const QByteArray& name, const QByteArray& refusal, quint64 origin);
    CUpsSource::Outcome outcomeOf(const QByteArray& name, quint64 origin);
    void runDue();
    void runSchedule(const CLocalMinute& minute);

    CEngineSettings m_settings;
    CEventActionStore m_actions;
    CNotificationSettings m_notifications;
    CActionRunner* m_runner = nullptr;
    bool m_globalKindsChanged = false;
    CLogRecorder m_logs;
    QList<Pending> m_pending;
    QStringList m_shutdownClients;
    std::function<void(const QString&)> m_log;
    CEventTally m_eventTally;
    CLocalMinutes m_minutes; // the schedule's
    CUpsSimulation m_simulation;
    QByteArray m_computerName;
    Broadcast m_broadcast;
    NoticeSink m_noticeSink;
    BroadcastExcept m_broadcastExcept;
    SendTo m_sendTo;
    std::function<double()> m_uptime;
    std::unique_ptr<CUpsSource> m_source = std::make_unique<CSimulatedSource>();
    QByteArray m_lastStatus;
    QByteArray m_lastOutlets;
};

} // namespace gwserver
