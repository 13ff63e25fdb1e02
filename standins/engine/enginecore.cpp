#include "standins/engine/enginecore.h"

#include <QSet>

namespace gwserver {

namespace {

CSimulationConfig simulationConfig(const CEngineSettings& settings)
{
    return settings.simulation;
}

} // namespace

CEngineCore::CEngineCore(CEngineSettings settings, QByteArray computerName)
    : m_settings(std::move(settings)), m_simulation(simulationConfig(m_settings)),
      m_computerName(std::move(computerName))
{
    for (auto it = m_settings.thresholds.cbegin(); it != m_settings.thresholds.cend(); ++it)
        m_simulation.setThresholds(it.key(), it.value());
    for (auto it = m_settings.eventDefinitions.cbegin(); it != m_settings.eventDefinitions.cend();
         ++it)
        if (it.key() >= 0 && it.key() < m_simulation.eventCount())
            m_simulation.setEventDefinition(it.key(), it.value());
    for (auto it = m_settings.eventActions.cbegin(); it != m_settings.eventActions.cend(); ++it)
        if (it.key() < m_simulation.eventCount())
            m_simulation.setEventActions(it.key(), it.value());
    if (!m_settings.outlets.isEmpty())
        m_simulation.setOutlets(m_settings.outlets);
    m_lastStatus = statusMessage();
    m_lastOutlets = outletStatusMessage();
}

void CEngineCore::broadcast(const QByteArray& message) const
{
    if (m_broadcast)
        m_broadcast(message);
}

void CEngineCore::setSource(std::unique_ptr<CUpsSource> source)
{
    m_source = std::move(source);
    m_source->onChanged([this] {
        m_source->refresh(m_simulation);
        advance(0);
    });
    m_source->refresh(m_simulation);
    m_simulation.takeChangedVariables();
    m_simulation.takeNotices();
    m_lastStatus = statusMessage();
    m_lastOutlets = outletStatusMessage();
}

void CEngineCore::advance(int seconds)
{
    QList<CUpsSimulation::CNotice> notices = m_simulation.takeNotices();
    for (int i = 0; i < seconds; ++i) {
        m_simulation.setToday(now().date());
        m_source->step(m_simulation);
        notices += m_simulation.takeNotices();
        runDue();
    }
    const QList<int> changed = m_simulation.takeChangedVariables();
    if (!changed.isEmpty())
        broadcast(valuesMessage(changed));
    for (const auto& notice : notices) {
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
        if ((def.actionFlags & 1) && (m_settings.globalActionKinds & 1))
            broadcast("650,0," + m_computerName + ',' +
                      (notice.state ? def.setMessage : def.clearedMessage));
    }
    publishStatus();
}

void CEngineCore::publishStatus()
{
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
    return valuesMessage(all);
}

QByteArray CEngineCore::rangesMessage(int variable) const
{
    const CVariableDef& d = CUpsSimulation::definitions()[variable];
    // Danger, caution, normal for every variable; consoles bound their battery icons
    // with the battery capacity's zones.
    const QList<QByteArray> limits = m_simulation.zoneLimits(variable);
    return "203," + QByteArray::number(m_simulation.wireNumber(variable)) + ',' +
           QByteArray::number(d.rangeMin) + ',' + QByteArray::number(d.rangeMax) + ',' +
           limits.join(',');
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
    return "311," + QByteArray::number(m_settings.upsType) + ',' + m_settings.driverDate + ',' +
           m_settings.driverVersion + ',' + m_settings.driverName;
}

void CEngineCore::reloadContacts()
{
    if (!m_settings.path.isEmpty())
        m_settings.contacts = CEngineSettings::readContacts(m_settings.path);
}

QByteArray CEngineCore::contactsMessage() const
{
    QList<QByteArray> texts = m_settings.contacts;
    while (texts.size() < 8)
        texts.append(QByteArray());
    return "313," + texts.mid(0, 8).join(',');
}

QByteArray CEngineCore::outletConfigMessage() const
{
    const auto& outlets = m_simulation.outlets();
    const int columns = outlets.size() > 4 ? 4 : qMax(1, static_cast<int>(outlets.size()));
    const int rows =
        outlets.isEmpty() ? 0 : static_cast<int>((outlets.size() + columns - 1) / columns);
    QByteArray text =
        "315,1," + QByteArray::number(rows) + ',' + QByteArray::number(columns) + ",1";
    for (const COutlet& o : outlets)
        text += ',' + o.id + ',' + o.name + ',' + QByteArray::number(o.protection) + ',' +
                QByteArray::number(o.group);
    return text;
}

QByteArray CEngineCore::modelMessage() const
{
    const QByteArray reported = m_source->manufacturer();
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

QByteArray CEngineCore::loggingMessage(int code) const
{
    const CLoggingSettings& l = m_settings.logging;
    return QByteArray::number(code) + ',' + QByteArray::number(l.dataLogging) + ',' +
           QByteArray::number(l.dataArchive) + ',' + QByteArray::number(l.interval) + ',' +
           QByteArray::number(l.eventArchive) + ',' + l.netAlertServer;
}

} // namespace gwserver
