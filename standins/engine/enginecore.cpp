/*
 * Builds the shared engine state from saved settings and turns it into wire messages. The
 * constructor lays the saved thresholds, event definitions, event actions and outlets over the
 * simulation, loads the action and notification settings, and records the first status and outlet
 * texts. advance() drives the UPS source one simulated second at a time, logs the notices, runs
 * pending and scheduled work, then broadcasts changed values, threshold crossings, event changes
 * and status. publishStatus() compares against the last texts sent, so an unchanged status is
 * never repeated. The message builders only read state; the setters change the simulation and
 * settings, and saveEventActions writes them out and tells the consoles.
 */
#include "standins/engine/enginecore.h"

#include "standins/engine/actionrunner.h"
#include "standins/engine/settingssafety.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace gwserver {

namespace {

CSimulationConfig simulationConfig(const CEngineSettings& settings)
{
    return settings.simulation;
}

} // namespace

QString CEngineCore::installationRoot(const QString& settingsPath)
{
    // "/x/ini/gwserver.ini" gives "/x", whatever the case of "ini"; "/x/etc/a.ini" gives "/x/etc".
    const QDir iniDir = QFileInfo(settingsPath).absoluteDir();
    if (iniDir.dirName().compare(QLatin1String("ini"), Qt::CaseInsensitive) == 0)
        return QDir::cleanPath(iniDir.absoluteFilePath(QStringLiteral("..")));
    return iniDir.absolutePath();
}

QString CEngineCore::logDirectoryOf(const CEngineSettings& settings)
{
    // An explicit log directory wins; with neither it nor a settings path the result is empty.
    if (!settings.logDirectory.isEmpty())
        return settings.logDirectory;
    return settings.path.isEmpty() ? QString()
                                   : installationRoot(settings.path) + QStringLiteral("/log");
}

QString CEngineCore::consoleTempFolder() const
{
    return installationRoot(m_settings.path) + QStringLiteral("/console/temp/");
}

// m_settings is declared before m_logs and m_minutes, so both read the moved-in settings, not an
// empty object.
CEngineCore::CEngineCore(CEngineSettings settings, QByteArray computerName)
    : m_settings(std::move(settings)), m_logs(CLogArchive(logDirectoryOf(m_settings))),
      m_minutes(m_settings.clockStart), m_simulation(simulationConfig(m_settings)),
      m_computerName(std::move(computerName))
{
    // Saved thresholds replace the simulation's own, one variable at a time.
    for (auto it = m_settings.thresholds.cbegin(); it != m_settings.thresholds.cend(); ++it)
        m_simulation.setThresholds(it.key(), it.value());
    // Event definitions apply only for keys 0 to eventCount()-1; the event actions below are
    // checked against the upper bound alone.
    for (auto it = m_settings.eventDefinitions.cbegin(); it != m_settings.eventDefinitions.cend();
         ++it)
        if (it.key() >= 0 && it.key() < m_simulation.eventCount())
            m_simulation.setEventDefinition(it.key(), it.value());
    for (auto it = m_settings.eventActions.cbegin(); it != m_settings.eventActions.cend(); ++it)
        if (it.key() < m_simulation.eventCount())
            m_simulation.setEventActions(it.key(), it.value());
    // An empty saved outlet list keeps the simulation's own outlets.
    if (!m_settings.outlets.isEmpty())
        m_simulation.setOutlets(m_settings.outlets);
    m_actions.load(m_settings.path, m_simulation.eventCount());
    m_settings.warnings += m_notifications.load(m_settings.path);
    // Baselines for publishStatus, so it broadcasts only later changes.
    m_lastStatus = statusMessage();
    m_lastOutlets = outletStatusMessage();
}

void CEngineCore::broadcast(const QByteArray& message, const void* except) const
{
    // The session is skipped only when both an except session and BroadcastExcept are set;
    // otherwise every console, that one included, gets the message.
    if (except && m_broadcastExcept)
        m_broadcastExcept(message, except);
    else if (m_broadcast)
        m_broadcast(message);
}

void CEngineCore::setSource(std::unique_ptr<CUpsSource> source)
{
    m_source = std::move(source);
    // What the source reports between seconds is copied into the simulation and sent out at once
    // through advance(0), which steps no seconds.
    m_source->onChanged([this] {
        m_source->refresh(m_simulation);
        advance(0);
    });
    m_source->refresh(m_simulation);
    // Changes from the first refresh are discarded so attaching a source is not broadcast as value
    // changes or events; the status baselines are then reset.
    m_simulation.takeChangedVariables();
    m_simulation.takeNotices();
    m_lastStatus = statusMessage();
    m_lastOutlets = outletStatusMessage();
}

void CEngineCore::advance(int seconds)
{
    // A UPS source may have reported changes since the last second: they are noted now.
    QList<CUpsSimulation::CNotice> notices = m_simulation.takeNotices();
    // Notices gathered before stepping are logged without a new data record (newSecond false) but
    // are still broadcast below with this call's others.
    noteChanges(notices, false);
    for (int i = 0; i < seconds; ++i) {
        // Each second: the simulation's date is set, the source steps, notices are logged, pending
        // actions and the schedule run, then the action runner ticks at the new elapsed time.
        m_simulation.setToday(now().date());
        m_source->step(m_simulation);
        const QList<CUpsSimulation::CNotice> second = m_simulation.takeNotices();
        noteChanges(second, true);
        notices += second;
        runDue();
        if (m_runner)
            m_runner->tick(m_simulation.elapsed());
    }
    if (!m_logs.flush())
        log(QStringLiteral("the log files could not be written"));
    // Changed values go out in one 201 after all the seconds, not once per second.
    const QList<int> changed = m_simulation.takeChangedVariables();
    if (!changed.isEmpty())
        broadcast(valuesMessage(changed));
    for (const auto& notice : notices) {
        if (m_noticeSink)
            m_noticeSink(notice);
        // A threshold crossing sends 403 with the wire number, display value and number to two
        // decimals; every other notice is an event change.
        if (notice.kind == CUpsSimulation::CNotice::ThresholdCrossing) {
            const int v = notice.index;
            broadcast("403," + QByteArray::number(m_simulation.wireNumber(v)) + ',' +
                      m_simulation.displayValue(v) + ',' +
                      QByteArray::number(m_simulation.number(v), 'f', 2));
            continue;
        }
        const int e = notice.index;
        broadcast("402," + QByteArray::number(e) + ',' + QByteArray::number(notice.state));
        const CEventDef& def = m_simulation.event(e);
        // Without an action runner the event's set or cleared message goes out as 650 only when
        // bit 1 is set in both the event's flags and the global kinds.
        if (!m_runner && (def.actionFlags & 1) && (m_settings.globalActionKinds & 1))
            broadcast("650,0," + m_computerName + ',' +
                      (notice.state ? def.setMessage : def.clearedMessage));
    }
    // Status and outlet states are sent last, and only when they changed.
    publishStatus();
}

void CEngineCore::noteChanges(const QList<CUpsSimulation::CNotice>& notices, bool newSecond)
{
    const QDateTime at = now();
    m_logs.second(at.date(), at.time().msecsSinceStartOfDay() / 1000, m_simulation, notices,
                  m_settings.logging, newSecond);
    // The tally is stamped with wall-clock seconds, not the simulated clock.
    if (!notices.isEmpty())
        m_eventTally.note(notices, double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    if (!m_runner)
        return;
    for (const auto& notice : notices) {
        // Only event changes reach the runner; threshold crossings are logged but not passed on.
        if (notice.kind != CUpsSimulation::CNotice::ThresholdCrossing)
            m_runner->eventChanged(notice.index, notice.state != 0, m_simulation.elapsed());
    }
}

void CEngineCore::publishStatus()
{
    // Comparing with the last text sent means repeated calls send nothing until something changes.
    if (const QByteArray status = statusMessage(); status != m_lastStatus) {
        m_lastStatus = status;
        broadcast(status);
    }
    if (const QByteArray outlets = outletStatusMessage(); outlets != m_lastOutlets) {
        m_lastOutlets = outlets;
        broadcast(outlets);
    }
}

QByteArray CEngineCore::definitionsMessage() const
{
    const auto& defs = CUpsSimulation::definitions();
    QList<QByteArray> records;
    for (int v = 0; v < defs.size(); ++v) {
        // Variables without a value are left out; each record has the wire number, name, category,
        // kind, flags, decimals, units, value and state.
        if (!m_simulation.hasValue(v))
            continue;
        const CVariableDef& d = defs[v];
        records.append(QByteArray::number(m_simulation.wireNumber(v)) + ',' + d.name + ',' +
                       d.category + ',' + QByteArray::number(d.kind) + ',' + d.flags + ',' +
                       QByteArray::number(d.decimals) + ',' + d.units + ',' +
                       m_simulation.wireValue(v) + ',' + QByteArray::number(m_simulation.state(v)));
    }
    return "204," + records.join(',');
}

QByteArray CEngineCore::valuesMessage(const QList<int>& variables) const
{
    QList<QByteArray> records;
    for (const int v : variables)
        records.append(QByteArray::number(m_simulation.wireNumber(v)) + ',' +
                       m_simulation.wireValue(v) + ',' + QByteArray::number(m_simulation.state(v)));
    return "201," + records.join(',');
}

QByteArray CEngineCore::allValuesMessage() const
{
    QList<int> all;
    for (int v = 0; v < m_simulation.variableCount(); ++v)
        if (m_simulation.hasValue(v))
            all.append(v);
    // Every variable that has a value, in index order, in one 201.
    return valuesMessage(all);
}

QByteArray CEngineCore::rangesMessage(int variable) const
{
    // Danger, caution, normal for every variable; consoles bound their battery icons
    // with the battery capacity's zones.
    const QList<QByteArray> limits = m_simulation.zoneLimits(variable);
    const auto [low, high] = m_simulation.meterRange(variable);
    // Fields: wire number, meter low and high, then the zone limits.
    return "203," + QByteArray::number(m_simulation.wireNumber(variable)) + ',' +
           QByteArray::number(low) + ',' + QByteArray::number(high) + ',' + limits.join(',');
}

QByteArray CEngineCore::thresholdsMessage(int variable) const
{
    return "221," + QByteArray::number(m_simulation.wireNumber(variable)) + ',' +
           CEngineSettings::thresholdText(m_simulation.thresholds(variable));
}

QByteArray CEngineCore::statusMessage() const
{
    return "301," + QByteArray::number(m_simulation.commLost() ? 1 : 0) + ',' +
           QByteArray::number(m_simulation.onBattery() ? 1 : 0) + ',' +
           QByteArray::number(m_simulation.batteryCode()) + ',' + m_simulation.shutdownText();
}

QByteArray CEngineCore::driverMessage() const
{
    // Driver fields reported by the source replace the settings' date, version and name as a
    // whole.
    const QByteArray reported = m_source->driverFields();
    return "311," + QByteArray::number(m_settings.upsType) + ',' +
           (reported.isEmpty() ? m_settings.driverDate + ',' + m_settings.driverVersion + ',' +
                                     m_settings.driverName
                               : reported);
}

void CEngineCore::reloadContacts()
{
    if (!m_settings.path.isEmpty())
        m_settings.contacts = CEngineSettings::readContacts(m_settings.path);
}

QByteArray CEngineCore::contactsMessage() const
{
    QList<QByteArray> texts = m_settings.contacts;
    // Padding with empty texts and cutting at eight leave exactly eight contact fields after 313.
    while (texts.size() < 8)
        texts.append(QByteArray());
    return "313," + texts.mid(0, 8).join(',');
}

QByteArray CEngineCore::outletConfigMessage() const
{
    const auto& outlets = m_simulation.outlets();
    // At most four columns and rows rounded up: 6 outlets give 4 columns and 2 rows, 3 give 3 and
    // 1, none give 1 column and 0 rows.
    const int columns = outlets.size() > 4 ? 4 : qMax(1, static_cast<int>(outlets.size()));
    const int rows =
        outlets.isEmpty() ? 0 : static_cast<int>((outlets.size() + columns - 1) / columns);
    QByteArray text =
        "315,1," + QByteArray::number(rows) + ',' + QByteArray::number(columns) + ",1";
    // Each outlet adds its id, name, protection and group after the header's fields.
    for (const COutlet& o : outlets)
        text += ',' + o.id + ',' + o.name + ',' + QByteArray::number(o.protection) + ',' +
                QByteArray::number(o.group);
    return text;
}

QByteArray CEngineCore::modelMessage() const
{
    const QByteArray reported = m_source->manufacturer();
    // The source's manufacturer is used when it reports one, else the settings' value.
    return "317," + (reported.isEmpty() ? m_settings.manufacturer : reported) + ',' +
           m_simulation.wireValue(CUpsSimulation::UpsModel);
}

QByteArray CEngineCore::layoutMessage() const
{
    QList<QByteArray> fields;
    for (const int v : m_settings.layout)
        fields.append(QByteArray::number(m_simulation.wireNumber(v)));
    return "321," + fields.join(',');
}

QByteArray CEngineCore::batteryAgeMessage() const
{
    return "207,Battery Age," + QByteArray::number(m_simulation.batteryAgeYears(), 'f', 1) +
           ",Years";
}

QByteArray CEngineCore::eventTableMessage() const
{
    QList<QByteArray> records;
    for (int e = 0; e < m_simulation.eventCount(); ++e) {
        const CEventDef& d = m_simulation.event(e);
        // Each record has nine fields, with a fixed 0 after the cleared colour and the event's
        // state as reported last.
        records.append(QByteArray::number(e) + ',' + d.setMessage + ',' + d.clearedMessage + ',' +
                       QByteArray::number(d.category) + ',' + QByteArray::number(d.setColour) +
                       ',' + QByteArray::number(d.clearedColour) + ",0," +
                       flagString(d.actionFlags) + ',' +
                       QByteArray::number(m_simulation.reportedEventState(e)));
    }
    return "401," + records.join(',');
}

QByteArray CEngineCore::actionKindsMessage(bool monitorOnly) const
{
    quint32 available = m_settings.availableActionKinds;
    if (monitorOnly)
        available &= ~16u; // no UPS shutdown from a console that may only watch
    return "1000," + flagString(m_settings.globalActionKinds) + ',' + flagString(available);
}

QByteArray CEngineCore::eventActionsMessage(int code, int event) const
{
    return QByteArray::number(code) + ',' + QByteArray::number(event) + ',' +
           flagString(m_simulation.event(event).actionFlags);
}

QByteArray CEngineCore::outletStatusMessage() const
{
    return "1375," + m_simulation.outletStates();
}

QByteArray CEngineCore::actionReplyMessage(const CActionKindCodes& kind, int event) const
{
    QByteArray text = QByteArray::number(kind.reply) + ',' + QByteArray::number(event) + ',' +
                      flagString(m_settings.globalActionKinds) + ',' +
                      flagString(m_simulation.event(event).actionFlags);
    // The kind's settings text follows only when the kind has delays or texts.
    if (kind.delays + kind.texts > 0)
        text += ',' + m_actions.settingsText(kind.kind, event);
    return text;
}

QByteArray CEngineCore::outletReplyMessage(int code, int event) const
{
    // Code 1130 passes true to outletText; any other code passes false.
    return QByteArray::number(code) + ',' + QByteArray::number(event) + ',' +
           flagString(m_settings.globalActionKinds) + ',' +
           flagString(m_simulation.event(event).actionFlags) + ',' +
           m_actions.outletText(event, code == 1130);
}

QByteArray CEngineCore::oldSettingsMessage(int event) const
{
    const CEventActionSettings& s = m_actions.at(event);
    auto n = [](int v) { return QByteArray::number(v); };
    // The empty field after the paging delay is kept as ",,".
    return "515," + n(event) + ',' + flagString(m_simulation.event(event).actionFlags) + ',' +
           n(s.pagingDelay) + ",," + n(s.broadcastDelay) + ',' + n(s.broadcastInterval) + ',' +
           n(s.executeDelay) + ',' + s.executeSetFile + ',' + s.executeClearFile + ',' +
           n(s.osShutdownDelay) + ',' + n(s.upsShutdownDelay) + ',' + n(s.remoteShutdownDelay);
}

void CEngineCore::setGlobalKinds(quint32 kinds)
{
    // A change is marked only for new kinds, so saveEventActions broadcasts 1000 once per change.
    if (kinds == m_settings.globalActionKinds)
        return;
    m_settings.globalActionKinds = kinds;
    m_globalKindsChanged = true;
}

void CEngineCore::setEventFlags(int event, quint32 flags)
{
    // Applied to the simulation and the settings map now; the file is written only by
    // saveEventActions.
    m_simulation.setEventActions(event, flags);
    m_settings.eventActions.insert(event, flags);
}

void CEngineCore::saveEventActions(int event, const void* savedBy)
{
    // Without a settings path nothing is written, but the broadcasts below still go out.
    if (!m_settings.path.isEmpty()) {
        const QString actions = QStringLiteral("Actions");
        // Every key goes into one batch applied in one write; a failed write is logged and the
        // consoles are told all the same.
        platform::ProfileFile::Batch batch;
        m_actions.addTo(batch, event);
        batch.setString(actions, QStringLiteral("Event%1").arg(event),
                        QString::fromLatin1(flagString(m_simulation.event(event).actionFlags)));
        batch.setString(actions, QStringLiteral("GlobalKinds"),
                        QString::fromLatin1(flagString(m_settings.globalActionKinds)));
        platform::ProfileFile file = settingsForWriting(m_settings.path);
        if (!file.apply(batch))
            log(QStringLiteral("event %1 actions not written to %2")
                    .arg(event)
                    .arg(m_settings.path));
    }
    // The saving console is left out of 510; new global kinds go to every console as 1000 with the
    // full list of available kinds.
    broadcast(eventActionsMessage(510, event), savedBy);
    if (m_globalKindsChanged) {
        m_globalKindsChanged = false;
        broadcast(actionKindsMessage(false));
    }
}

QByteArray CEngineCore::loggingMessage(int code) const
{
    const CLoggingSettings& l = m_settings.logging;
    // A blank or all-whitespace server is sent as "none".
    return QByteArray::number(code) + ',' + QByteArray::number(l.dataLogging) + ',' +
           QByteArray::number(l.dataArchive) + ',' + QByteArray::number(l.interval) + ',' +
           QByteArray::number(l.eventArchive) + ',' +
           (l.netAlertServer.trimmed().isEmpty() ? QByteArray("none") : l.netAlertServer);
}

} // namespace gwserver
