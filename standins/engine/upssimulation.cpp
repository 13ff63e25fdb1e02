/*
 * Models a UPS second by second, or mirrors a real one. step() advances a simulation scripted by
 * the configured scenario, and follow() copies a real UPS's readings into the same numbers, texts
 * and event states. Both end in updateStates, which turns each metered number into a zone code
 * through its thresholds and queues crossing notices beside the event changes setEvent queues.
 * Callers drain the results with takeChangedVariables and takeNotices and format them with
 * wireValue, displayValue and the status texts. Commands such as outlet switching, tests and
 * shutdowns only set times or flags that later steps act on.
 */
#include "standins/engine/upssimulation.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace gwserver {

namespace {

// Three zones with the caller's codes, split at b1 and b2. For load, zones3(kNormal, 80, kWarning,
// 95, kDanger) means normal below 80, warning from 80 up to 95, and danger from 95 on.
CThresholds zones3(int c1, double b1, int c2, double b2, int c3)
{
    CThresholds t;
    t.zones = 3;
    t.codes = {c1, c2, c3, 0, 0};
    t.bounds = {b1, b2, 0, 0};
    return t;
}

// Five zones around a normal band: with 196, 207, 253 and 264, a reading of 200 is a warning and
// 265 is a danger.
CThresholds zones5(double b1, double b2, double b3, double b4)
{
    CThresholds t;
    t.zones = 5;
    t.codes = {kDanger, kWarning, kNormal, kWarning, kDanger};
    t.bounds = {b1, b2, b3, b4};
    return t;
}

QByteArray limitText(double value)
{
    // Up to ten significant digits without trailing zeros, so 80 prints as "80" and 47.5 as
    // "47.5".
    return QByteArray::number(value, 'g', 10);
}

} // namespace

bool CThresholds::valid() const
{
    // Accepts 1, 3 or 5 zones, each code from kDanger to kNormal inclusive, and zones - 1 finite
    // bounds that strictly rise. Bounds past that count are ignored.
    if (zones != 1 && zones != 3 && zones != 5)
        return false;
    for (int i = 0; i < zones; ++i)
        if (codes[i] < kDanger || codes[i] > kNormal)
            return false;
    for (int i = 0; i + 1 < zones; ++i)
        if (!std::isfinite(bounds[i]) || (i > 0 && bounds[i] <= bounds[i - 1]))
            return false;
    return true;
}

int CThresholds::zoneOf(double value) const
{
    int zone = 0;
    // The zone climbs while the value reaches the next bound, so a value equal to a bound is in
    // the upper zone: 207 under zones5(196, 207, 253, 264) is normal. A NaN fails every comparison
    // and stays in zone 0.
    while (zone + 1 < zones && value >= bounds[zone])
        ++zone;
    return codes[zone];
}

const QList<CVariableDef>& CUpsSimulation::definitions()
{
    // The class indexes this table by the variable enumerators, so its order must follow them. For
    // kChoice the units field holds the choices separated by '|', and the stored number is an
    // index into them. The last two numbers are the meter range at the default nominal values.
    static const QList<CVariableDef> defs = {
        {"Input Voltage", "Input", kReal, "111", 1, "V", 160, 280},
        {"Input Frequency", "Input", kReal, "111", 1, "Hz", 40, 70},
        {"Input Sensitivity", "Input", kChoice, "000", 0, "Low|Medium|High", 0, 0},
        {"Transfers to Battery", "Input", kInteger, "100", 0, "", 0, 100},
        {"Last Transfer Reason", "Input", kText, "000", 0, "", 0, 0},
        {"Output Voltage", "Output", kReal, "111", 1, "V", 160, 280},
        {"Output Frequency", "Output", kReal, "111", 1, "Hz", 40, 70},
        {"Output Load", "Output", kInteger, "111", 0, "%", 0, 125},
        {"Output Current", "Output", kReal, "111", 1, "A", 0, 20},
        {"Battery Capacity", "Battery", kInteger, "111", 0, "%", 0, 100},
        {"Battery Voltage", "Battery", kReal, "111", 1, "V", 40, 60},
        {"Runtime Remaining", "Battery", kInteger, "111", 0, "Min", 0, 120},
        {"Battery Status", "Battery", kChoice, "100", 0, "Fully Charged|Charging|Discharging|Low",
         0, 0},
        {"Battery Install Date", "Battery", kDate, "000", 0, "", 0, 0},
        {"UPS Temperature", "Environment", kReal, "111", 1, "C", 0, 70},
        {"Ambient Temperature", "Environment", kReal, "111", 1, "C", 0, 50},
        {"Humidity", "Environment", kInteger, "111", 0, "%", 0, 100},
        {"UPS Name", "System", kText, "000", 0, "", 0, 0},
        {"UPS Model", "System", kText, "000", 0, "", 0, 0},
        {"Firmware Revision", "System", kText, "000", 0, "", 0, 0},
        {"Self Test Result", "System", kChoice, "000", 0, "Not Run|Passed|Failed", 0, 0},
        {"Last Self Test", "System", kDate, "100", 0, "", 0, 0},
    };
    return defs;
}

const QList<CEventDef>& CUpsSimulation::defaultEvents()
{
    // Action flags: broadcast 1, paging 2, execute 4, OS shutdown 8, UPS shutdown 16,
    // remote shutdown 32, SNMP 64, e-mail 128, OS event log 256, outlet control 512.
    static const QList<CEventDef> events = {
        {"Utility Power Failure", "Utility Power Restored", 2, 1, 3, 1 | 64 | 128 | 256},
        {"Low Battery", "Battery Capacity Normal", 1, 1, 3, 1 | 8 | 32 | 64 | 256},
        {"UPS Overload", "UPS Overload Cleared", 1, 1, 3, 1 | 64 | 256},
        {"High UPS Temperature", "UPS Temperature Normal", 1, 2, 3, 1 | 256},
        {"Communication Lost with UPS", "Communication with UPS Established", 1, 5, 3, 1 | 256},
        {"Shutdown Pending", "Shutdown Cancelled", 1, 1, 3, 1 | 128 | 256},
        {"UPS Output Off", "UPS Output On", 2, 5, 3, 256},
        {"Replace Battery", "Battery Replaced", 0, 2, 3, 128 | 256},
    };
    return events;
}

CThresholds CUpsSimulation::defaultThresholds(int variable)
{
    // These figures suit a 230 V, 50 Hz supply; setNominal replaces the voltage and frequency ones
    // for other supplies.
    switch (variable) {
    case InputVoltage:
    case OutputVoltage:
        return zones5(196, 207, 253, 264);
    case InputFrequency:
    case OutputFrequency:
        return zones5(47, 48, 52, 53);
    case OutputLoad:
        return zones3(kNormal, 80, kWarning, 95, kDanger);
    case OutputCurrent:
        return zones3(kNormal, 10, kWarning, 12, kDanger);
    case BatteryCapacity:
        return zones3(kDanger, 20, kWarning, 50, kNormal);
    case BatteryVoltage:
        return zones5(42, 44, 56, 58);
    case RuntimeRemaining:
        return zones3(kDanger, 5, kWarning, 10, kNormal);
    case UpsTemperature:
        return zones3(kNormal, 40, kWarning, 50, kDanger);
    case AmbientTemperature:
        return zones3(kNormal, 30, kWarning, 35, kDanger);
    case Humidity:
        return zones5(15, 25, 70, 85);
    default:
        return {};
    }
}

CThresholds CUpsSimulation::nominalThresholds(int variable, double nominal)
{
    switch (variable) {
    case InputVoltage:
    case OutputVoltage: {
        // Rescales the 230 V bounds to the nominal and rounds them: at 120 V they become 102, 108,
        // 132 and 138.
        auto at = [nominal](double at230) { return std::round(nominal * at230 / 230.0); };
        return zones5(at(196), at(207), at(253), at(264));
    }
    case InputFrequency:
    case OutputFrequency:
        // At 60 Hz these are 57, 58, 62 and 63.
        return zones5(nominal - 3, nominal - 2, nominal + 2, nominal + 3);
    default:
        return defaultThresholds(variable);
    }
}

std::pair<int, int> CUpsSimulation::nominalRange(int variable, double nominal)
{
    switch (variable) {
    case InputVoltage:
    case OutputVoltage:
        // Widens outward from the table's 160 to 280 V span: at 120 V the meter runs from 83 to
        // 147.
        return {int(std::floor(nominal * 160 / 230)), int(std::ceil(nominal * 280 / 230))};
    case InputFrequency:
    case OutputFrequency:
        // At 50 Hz this gives the table's 40 to 70 Hz.
        return {int(std::floor(nominal - 10)), int(std::ceil(nominal + 20))};
    default:
        return {definitions()[variable].rangeMin, definitions()[variable].rangeMax};
    }
}

std::pair<int, int> CUpsSimulation::meterRange(int variable) const
{
    return nominalRange(variable, m_nominal[variable]);
}

void CUpsSimulation::setNominal(double inputVolts, double outputVolts, double hertz)
{
    const std::pair<int, double> nominals[] = {{InputVoltage, inputVolts},
                                               {OutputVoltage, outputVolts},
                                               {InputFrequency, hertz},
                                               {OutputFrequency, hertz}};
    for (const auto& [v, nominal] : nominals) {
        // An unchanged nominal leaves the thresholds alone. A changed one recomputes them, but
        // only where setThresholds has not installed the user's own.
        if (m_nominal[v] == nominal)
            continue;
        m_nominal[v] = nominal;
        if (!m_ownThresholds[v])
            m_thresholds[v] = nominalThresholds(v, nominal);
    }
}

CUpsSimulation::CUpsSimulation(CSimulationConfig config)
    : m_config(std::move(config)), m_rng(m_config.seed)
{
    // Every variable is sent while simulating; follow() narrows this to what the real UPS reports.
    m_defined.fill(true);
    m_events = defaultEvents();
    for (int e = 0; e < m_events.size(); ++e)
        m_eventState.append(0);
    // Defaults come first, because setNominal only replaces the voltage and frequency thresholds.
    for (int v = 0; v < VarCount; ++v)
        m_thresholds[v] = defaultThresholds(v);
    setNominal(m_config.nominalVoltage, m_config.nominalVoltage, m_config.nominalFrequency);
    // Each outlet has an id, a name, a protection and a control group. Outlets with protection 0
    // read as off on battery, group 0 outlets refuse outlet commands, and outlets sharing a group
    // switch together.
    setOutlets({{"1", "File Server", 1, 1},
                {"2", "Disk Array", 1, 1},
                {"3", "Router", 1, 2},
                {"4", "Network Switch", 1, 2},
                {"5", "Monitor", 0, 3},
                {"6", "Laser Printer", 0, 4},
                {"7", "Desk Lamp", 0, 0},
                {"8", "Service", 2, 0}});

    m_capacity = std::clamp(m_config.startCapacity, 0.0, 100.0);
    m_ambient = m_config.ambient;
    // Starts at the temperature step() drifts toward on utility at the base load, so it does not
    // creep at the start.
    m_upsTemp = m_ambient + 6 + m_config.baseLoad * 0.08;
    setNumber(InputSensitivity, std::clamp(m_config.sensitivity, 0, 2));
    setNumber(TransferCount, 0);
    setText(LastTransferReason, "None");
    setText(BatteryDate, m_config.batteryDate.toString(QStringLiteral("yyyyMMdd")).toLatin1());
    setText(UpsName, m_config.upsName);
    setText(UpsModel, m_config.model);
    setText(FirmwareRevision, m_config.firmware);
    setNumber(SelfTestResult, 0);
    setText(LastSelfTest, "None");
    m_eventState[EvReplaceBattery] = batteryAgeYears() >= 4 ? 1 : 0;
    // One step fills every value. m_time is then reset, so the next step() runs at scenario time 0
    // again.
    step();
    m_time = 0;
    // The first picture is what consoles get on request; only later steps count as changes.
    takeChangedVariables();
    m_notices.clear();
}

double CUpsSimulation::noise(double spread)
{
    // Each noise() call takes draws from the engine seeded by the config. Adding or reordering
    // calls in step() changes what a given seed produces.
    std::normal_distribution<double> dist(0.0, spread);
    return dist(m_rng);
}

void CUpsSimulation::setNumber(int variable, double value)
{
    m_number[variable] = value;
}

void CUpsSimulation::setText(int variable, const QByteArray& text)
{
    // A text value travels as a field of its own: no separators inside.
    QByteArray clean = text;
    // "A,B|C" becomes "A B C".
    clean.replace(',', ' ').replace('|', ' ');
    m_text[variable] = clean;
}

void CUpsSimulation::setEvent(int e, bool set)
{
    // A scenario's event step holds the event set; afterwards its condition decides.
    const int state = set || m_config.scenario.eventForced(e, m_time) ? 1 : 0;
    // A notice is queued only when the stored state changes, so repeating a state each second is
    // silent.
    if (m_eventState[e] == state)
        return;
    m_eventState[e] = state;
    m_notices.append({CNotice::EventChange, e, state});
}

void CUpsSimulation::step()
{
    // m_time advances only at the end, so every scenario query and deadline comparison in this
    // step uses the same second.
    const double t = m_time;
    const CScenario& scenario = m_config.scenario;

    m_commLost = scenario.commLost(t);
    setEvent(EvCommLost, m_commLost);

    const bool failed = scenario.utilityFailed(t);
    const double sag = scenario.lowVoltage(t);
    // A failure reads exactly 0 V and 0 Hz, without noise. A sag value of 0 or more replaces the
    // nominal voltage before noise is added.
    const double inputV = failed ? 0.0 : (sag >= 0 ? sag : m_config.nominalVoltage) + noise(1.2);
    const double inputF = failed ? 0.0 : m_config.nominalFrequency + noise(0.03);
    const bool wasOnBattery = m_onBattery;
    // A failure's 0 Hz is more than 5 Hz off any nominal above 5 Hz, so it always counts as bad
    // utility there.
    const bool utilityBad =
        inputV < m_config.transferLow || std::abs(inputF - m_config.nominalFrequency) > 5;
    // stepTests may end or cancel a test this second, and it runs before testing() is read on the
    // next line.
    stepTests(t, utilityBad);
    m_onBattery = utilityBad || testing();
    // A transfer is counted only on the change to battery. The reason is Utility Failure for a
    // failure, Low Utility Voltage for a sag or bad frequency, and Self Test otherwise.
    if (m_onBattery && !wasOnBattery) {
        m_onBatterySince = t;
        setNumber(TransferCount, m_number[TransferCount] + 1);
        setText(LastTransferReason, failed       ? "Utility Failure"
                                    : utilityBad ? "Low Utility Voltage"
                                                 : "Self Test");
    }
    if (!m_onBattery) {
        m_onBatterySince = -1;
        // A countdown from startShutdown survives the utility's return; an automatic one is
        // dropped.
        if (!m_commandedShutdown)
            m_shutdownAt = -1;
        if (!m_outputOn && m_outputOffByShutdown && m_restartAfterShutdown) {
            m_outputOn = true; // utility back: the UPS restarts its output
            m_outputOffByShutdown = false;
            setEvent(EvOutputOff, false);
        }
    }

    // Load is the scenario's latest Load value (else the base load) plus noise, held within 0 to
    // 150 %.
    double load = std::clamp(
        scenario.lastValue(CScenarioStep::Load, t, m_config.baseLoad) + noise(0.6), 0.0, 150.0);
    if (!m_outputOn)
        load = 0;
    // Minutes from full at this load: the full-load runtime times 100 / load, with load at least 5
    // % and the result capped at 600. With fullLoadRuntime 10 at 50 % load this is 20 minutes, and
    // the battery loses 100 / 1200, about 0.083 % per second.
    const double fullRuntime =
        std::min(600.0, m_config.fullLoadRuntime * 100.0 / std::max(load, 5.0));
    if (m_onBattery && m_outputOn)
        m_capacity -= 100.0 / (fullRuntime * 60.0);
    else if (!m_onBattery)
        m_capacity += 100.0 / (m_config.rechargeHours * 3600.0);
    m_capacity = std::clamp(m_capacity, 0.0, 100.0);

    const double ambientTarget = scenario.lastValue(CScenarioStep::Ambient, t, m_config.ambient);
    // Ambient moves 5 % of the way to its target each second and the UPS temperature 2 %; the UPS
    // target is 4 degrees higher on battery.
    m_ambient += (ambientTarget - m_ambient) * 0.05 + noise(0.02);
    const double tempTarget = m_ambient + 6 + load * 0.08 + (m_onBattery ? 4 : 0);
    m_upsTemp += (tempTarget - m_upsTemp) * 0.02;
    m_humidity = std::clamp(m_humidity + noise(0.05), 5.0, 95.0);

    // With the UPS out of reach the engine has nothing new to report.
    if (!m_commLost) {
        setNumber(InputVoltage, inputV);
        setNumber(InputFrequency, inputF);
        setNumber(OutputVoltage, m_outputOn ? m_config.nominalVoltage + noise(0.4) : 0.0);
        setNumber(OutputFrequency,
                  m_outputOn ? (m_onBattery ? m_config.nominalFrequency : inputF) : 0.0);
        setNumber(OutputLoad, load);
        setNumber(OutputCurrent,
                  m_outputOn ? load / 100.0 * m_config.ratingVA / m_config.nominalVoltage : 0.0);
        // Capacity and runtime are reported rounded down, while m_capacity keeps the fraction.
        setNumber(BatteryCapacity, std::floor(m_capacity));
        // On battery, the voltage falls linearly from 52 V full to 44 V empty, less 0.02 V per
        // load percent. On utility it reads 54 V while charging and 54.6 V once full.
        const double battV = m_onBattery ? 44.0 + 8.0 * m_capacity / 100.0 - load * 0.02
                                         : (m_capacity < 99.5 ? 54.0 : 54.6) + noise(0.05);
        setNumber(BatteryVoltage, battV);
        setNumber(RuntimeRemaining, std::floor(m_capacity / 100.0 * fullRuntime));
        setNumber(UpsTemperature, m_upsTemp);
        setNumber(AmbientTemperature, m_ambient);
        setNumber(Humidity, m_humidity);
    }

    // Runtime is read back from m_number, so while communication is lost it is the frozen value.
    const bool low = m_capacity < m_config.lowBattery ||
                     (m_onBattery && m_number[RuntimeRemaining] < m_config.lowRuntime);
    if (low)
        setEvent(EvLowBattery, true);
    else if (!m_onBattery && m_capacity >= m_config.lowBattery + 5)
        setEvent(EvLowBattery, false); // a low battery stays low until it recharges
    // There is a gap between set and clear: overload sets above 100 % and clears below 95 %, and
    // in between the state holds. Temperature works the same way with 45 and 42.
    if (load > 100)
        setEvent(EvOverload, true);
    else if (load < 95)
        setEvent(EvOverload, false);
    if (m_upsTemp > 45)
        setEvent(EvHighTemperature, true);
    else if (m_upsTemp < 42)
        setEvent(EvHighTemperature, false);
    // A test runs on battery with the utility present: that is no failure of the utility.
    setEvent(EvUtilityFailure, utilityBad);

    // These are indices into the Battery Status choices: 0 Fully Charged, 1 Charging, 2
    // Discharging, 3 Low.
    int batteryStatus = m_capacity >= 99.5 ? 0 : 1;
    if (m_onBattery)
        batteryStatus = m_eventState[EvLowBattery] ? 3 : 2;
    setNumber(BatteryStatus, batteryStatus);

    // Shutdown countdown: after a while on battery, or at once on a low battery.
    if (m_onBattery && !testing() && m_outputOn && m_shutdownAt < 0 &&
        (t - m_onBatterySince >= m_config.shutdownAfter || m_eventState[EvLowBattery]))
        m_shutdownAt = t + m_config.shutdownDelay;
    if (m_shutdownAt >= 0 && t >= m_shutdownAt) {
        m_shutdownAt = -1;
        m_outputOn = false;
        m_outputOffByShutdown = true;
        // An automatic shutdown always restarts when the utility returns; a commanded one keeps
        // startShutdown's choice.
        if (!m_commandedShutdown)
            m_restartAfterShutdown = true;
        m_commandedShutdown = false;
        setEvent(EvOutputOff, true);
    }
    // This is the end of a "Cycle All Outlets" pause.
    if (m_outputOnAt >= 0 && t >= m_outputOnAt) {
        m_outputOnAt = -1;
        m_outputOn = true;
        setEvent(EvOutputOff, false);
    }
    setEvent(EvShutdownPending, m_shutdownAt >= 0);

    // Conditions that are not re-checked above, so that a forced event ends when its step does.
    setEvent(EvOutputOff, !m_outputOn);
    setEvent(EvReplaceBattery, batteryAgeYears() >= 4);
    for (int e = 0; e < EventCount; ++e)
        if (scenario.eventForced(e, t))
            setEvent(e, true);

    // Outlets whose cycle pause has ended switch back on.
    for (int k = 0; k < m_outlets.size(); ++k)
        if (m_outletOnAt[k] >= 0 && t >= m_outletOnAt[k]) {
            m_outletOnAt[k] = -1;
            m_outletState[k] = 1;
        }

    // States are decided once all of this second's numbers are set, and only then does the clock
    // advance.
    updateStates();
    m_time += 1;
}

int CUpsSimulation::wireNumber(int variable) const
{
    // Wire numbers count only defined variables. With variables 0, 3 and 5 defined, variable 5 is
    // number 2 and variable 4 gives -1.
    if (variable < 0 || variable >= VarCount || !m_defined[variable])
        return -1;
    return static_cast<int>(std::count(m_defined.cbegin(), m_defined.cbegin() + variable, true));
}

int CUpsSimulation::variableAt(int number) const
{
    // This is the inverse of wireNumber, returning -1 for numbers past the last defined variable.
    for (int v = 0; v < VarCount; ++v)
        if (m_defined[v] && number-- == 0)
            return v;
    return -1;
}

void CUpsSimulation::follow(const CUpsReadings& readings, int seconds)
{
    // The first call clears every definition. The first reachable reading then fixes which
    // variables exist: TransferCount, UpsName and each variable the UPS reported as a number, a
    // text or unknown. Later readings cannot add any, so wire numbers stay stable.
    if (!m_following) {
        m_following = true;
        m_defined.fill(false);
    }
    if (readings.reachable && !m_definitionsFixed) {
        m_definitionsFixed = true;
        m_defined[TransferCount] = true;
        m_defined[UpsName] = true; // the UPS's ups.id, else the configured name
        for (const int v :
             readings.numbers.keys() + readings.texts.keys() + readings.unknown.values())
            m_defined[v] = true;
    }
    // While the UPS is out of reach, values stay as last read; only the communication event and
    // the clock move.
    m_commLost = !readings.reachable;
    // Waiting for the first answer after the start is no loss: only a loss is an event,
    // and only a recovery from one.
    if (!readings.pending)
        setEvent(EvCommLost, m_commLost);
    if (readings.reachable) {
        // A missing output nominal falls back to the input's, which falls back to the configured
        // voltage.
        const double inputVolts = readings.nominalInputVoltage > 0 ? readings.nominalInputVoltage
                                                                   : m_config.nominalVoltage;
        setNominal(inputVolts,
                   readings.nominalOutputVoltage > 0 ? readings.nominalOutputVoltage : inputVolts,
                   readings.nominalFrequency > 0 ? readings.nominalFrequency
                                                 : m_config.nominalFrequency);
        // Values for variables outside the fixed set are dropped. An arriving value clears its
        // unknown mark.
        for (auto it = readings.numbers.cbegin(); it != readings.numbers.cend(); ++it)
            if (m_defined[it.key()]) {
                setNumber(it.key(), it.value());
                m_unknown[it.key()] = false;
            }
        for (auto it = readings.texts.cbegin(); it != readings.texts.cend(); ++it)
            if (m_defined[it.key()]) {
                setText(it.key(), it.value());
                m_unknown[it.key()] = false;
            }
        for (const int v : readings.unknown)
            m_unknown[v] = m_defined[v];
        // A missing or malformed date parses as invalid and leaves the battery date, and so the
        // battery age, as it was.
        if (const auto date = QDate::fromString(
                QString::fromLatin1(readings.texts.value(BatteryDate)), QStringLiteral("yyyyMMdd"));
            date.isValid())
            m_config.batteryDate = date;
        if (readings.numbers.contains(BatteryCapacity))
            m_capacity = std::clamp(readings.numbers[BatteryCapacity], 0.0, 100.0);
        // Counted only on the change to battery, as in step().
        if (readings.onBattery && !m_onBattery)
            setNumber(TransferCount, m_number[TransferCount] + 1);
        m_onBattery = readings.onBattery;
        m_outputOn = !readings.outputOff;
        setEvent(EvUtilityFailure, m_onBattery);
        setEvent(EvLowBattery, readings.lowBattery);
        setEvent(EvOverload, readings.overload);
        // Uses the last stored UPS temperature, with the same 45 / 42 gap as the simulation.
        if (m_number[UpsTemperature] > 45)
            setEvent(EvHighTemperature, true);
        else if (m_number[UpsTemperature] < 42)
            setEvent(EvHighTemperature, false);
        // This must run first, because the shutdown pending event below reads m_countdownAt.
        followCountdown();
        setEvent(EvShutdownPending,
                 readings.forcedShutdown || readings.shutdownSeconds >= 0 || m_countdownAt >= 0);
        setEvent(EvOutputOff, !m_outputOn);
        setEvent(EvReplaceBattery, readings.replaceBattery);
        followOutlets(readings);
        updateStates();
    }
    // The clock advances before the shutdown time is set. With m_time 100 and seconds 5 it becomes
    // 105, and a UPS timer of 30 gives m_shutdownAt 134. shutdownText then shows ceil(134 - 104) =
    // 30, as "0:30".
    m_time += seconds;
    // The shutdown text counts from the second just passed; a timer the UPS runs wins.
    if (readings.reachable)
        m_shutdownAt =
            readings.shutdownSeconds >= 0 ? m_time - 1 + readings.shutdownSeconds : m_countdownAt;
}

void CUpsSimulation::followCountdown()
{
    // As in the simulation: after a while on battery, or at once on a low battery. The
    // engine switches nothing off when it runs out: the UPS and the site's own shutdown
    // programs decide; the countdown stays at 0:00 until the utility returns.
    if (!m_onBattery) {
        m_onBatterySince = -1;
        m_countdownAt = -1;
        return;
    }
    // Uses m_time before follow() advances it, so the first reading on battery marks the start.
    if (m_onBatterySince < 0)
        m_onBatterySince = m_time;
    // The end time is fixed once set, and it stays until the UPS leaves battery.
    if (m_countdownAt < 0 &&
        (m_time - m_onBatterySince >= m_config.shutdownAfter || m_eventState[EvLowBattery]))
        m_countdownAt = m_time + m_config.shutdownDelay;
}

void CUpsSimulation::followOutlets(const CUpsReadings& readings)
{
    // The UPS's own outlets only: one that reports none has none.
    QList<COutlet> outlets;
    // The outlet number becomes the id, the protection is 1, and a switchable outlet's group is
    // its own number, so commands switch it alone. A non-switchable outlet gets group 0 and
    // refuses commands.
    for (auto it = readings.outlets.cbegin(); it != readings.outlets.cend(); ++it)
        outlets.append({QByteArray::number(it.key()), it.value().name, 1,
                        it.value().switchable ? it.key() : 0});
    // The list is replaced only when ids, names or groups differ, because setOutlets resets every
    // state and pending cycle.
    if (outlets.size() != m_outlets.size() ||
        !std::equal(outlets.cbegin(), outlets.cend(), m_outlets.cbegin(),
                    [](const COutlet& a, const COutlet& b) {
                        return a.id == b.id && a.name == b.name && a.group == b.group;
                    }))
        setOutlets(outlets);
    // States are copied in outlet-number order, the order of the list above, up to the 32 outlets
    // setOutlets keeps.
    qsizetype k = 0;
    for (auto it = readings.outlets.cbegin();
         it != readings.outlets.cend() && k < m_outletState.size(); ++it)
        m_outletState[k++] = it.value().on ? 1 : 0;
}

void CUpsSimulation::updateStates()
{
    // The state is 0 when undefined and the zone code when metered. For Battery Status it is
    // danger when Low and warning when Discharging.
    const auto& defs = definitions();
    for (int v = 0; v < VarCount; ++v) {
        int state = 0;
        if (!m_defined[v])
            state = 0;
        else if (defs[v].hasMeter())
            state = m_thresholds[v].zoneOf(m_number[v]);
        else if (v == BatteryStatus)
            state = m_number[v] == 3 ? kDanger : m_number[v] == 2 ? kWarning : 0;
        // Battery Status is a list, but a change of its state is reported as a crossing.
        const bool crossing = defs[v].hasMeter()
                                  ? m_state[v] != 0 && state != 0 && state != m_state[v]
                                  : v == BatteryStatus && state != m_state[v];
        if (crossing)
            m_notices.append({CNotice::ThresholdCrossing, v, state});
        m_state[v] = state;
    }
}

int CUpsSimulation::reportedEventState(int e) const
{
    static constexpr int kNotKnown = 2;
    // While communication is lost, events taken from the UPS's own readings report 2; the rest
    // report their stored state.
    const bool readsUps = e == EvUtilityFailure || e == EvLowBattery || e == EvOverload ||
                          e == EvHighTemperature || e == EvOutputOff;
    return m_commLost && readsUps ? kNotKnown : m_eventState[e];
}

void CUpsSimulation::setEventDefinition(int e, const CEventDef& def)
{
    // A new definition replaces everything but the event's action flags.
    const quint32 actions = m_events[e].actionFlags;
    m_events[e] = def;
    m_events[e].actionFlags = actions;
}

QByteArray CUpsSimulation::wireValue(int variable) const
{
    if (!m_defined[variable])
        return {};
    const CVariableDef& def = definitions()[variable];
    // Integers and choices are rounded, so a load of 80.6 is sent as "81". Reals keep their
    // decimals, so 229.96 V with one decimal is "230.0". Texts and dates go as stored.
    switch (def.kind) {
    case kInteger:
    case kChoice:
        return QByteArray::number(static_cast<qlonglong>(std::llround(m_number[variable])));
    case kReal:
        return QByteArray::number(m_number[variable], 'f', def.decimals);
    default:
        return m_text[variable];
    }
}

QByteArray CUpsSimulation::displayValue(int variable) const
{
    const CVariableDef& def = definitions()[variable];
    if (def.kind == kChoice) {
        const QList<QByteArray> choices = def.units.split('|');
        const auto index = std::llround(m_number[variable]);
        // An index outside the choice list shows as nothing.
        return index >= 0 && index < choices.size() ? choices[index] : QByteArray();
    }
    if (def.kind == kText || def.kind == kDate || def.units.isEmpty())
        return wireValue(variable);
    // For example, "230.0 V".
    return wireValue(variable) + ' ' + def.units;
}

bool CUpsSimulation::setThresholds(int variable, const CThresholds& thresholds)
{
    // Only valid thresholds for metered variables are taken. They are marked as the user's own, so
    // a later change of nominal values leaves them.
    if (variable < 0 || variable >= VarCount || !definitions()[variable].hasMeter() ||
        !thresholds.valid())
        return false;
    m_thresholds[variable] = thresholds;
    m_ownThresholds[variable] = true;
    return true;
}

QList<QByteArray> CUpsSimulation::zoneLimits(int variable) const
{
    // A meter shows one span of each kind, the normal span over the caution span over the
    // danger span, as its zones are decided. Each span reaches from the first zone of its
    // kind to the last, so the five zones of a voltage (danger, caution, normal, caution,
    // danger) are drawn and decided as the engine decides them.
    const CThresholds& t = m_thresholds[variable];
    QList<QByteArray> limits;
    // This yields six entries: minimum and maximum for danger, warning and normal. zones5(196,
    // 207, 253, 264) gives MIN MAX, 196 264, 207 253.
    for (const int code : {kDanger, kWarning, kNormal}) {
        int first = 0;
        while (first < t.zones && t.codes[first] != code)
            ++first;
        if (first == t.zones) {
            limits << "MIN"
                   << "MIN";
            continue;
        }
        int last = t.zones - 1;
        while (t.codes[last] != code)
            --last;
        // The load's zones3(kNormal, 80, kWarning, 95, kDanger) yields 95 MAX, 80 95 and MIN 80.
        limits << (first == 0 ? QByteArray("MIN") : limitText(t.bounds[first - 1]));
        limits << (last == t.zones - 1 ? QByteArray("MAX") : limitText(t.bounds[last]));
    }
    return limits;
}

int CUpsSimulation::batteryCode() const
{
    // Low battery (3) outranks a battery to replace (2). Code 1 means on utility and full, or on
    // utility while simulating.
    if (m_eventState[EvLowBattery])
        return 3;
    if (m_eventState[EvReplaceBattery])
        return 2;
    // A real UPS's battery that is not fully charged shows its charge on utility too.
    const bool notFull = m_following && m_defined[BatteryCapacity] && m_defined[BatteryStatus] &&
                         std::llround(m_number[BatteryStatus]) != 0;
    if (!m_onBattery && !notFull)
        return 1;
    // On battery the capacity itself is reported; 0 to 3 are taken by the codes.
    return std::max(4, static_cast<int>(m_capacity));
}

QByteArray CUpsSimulation::shutdownText() const
{
    if (m_shutdownAt < 0)
        return "NA";
    // The time left as minutes and seconds; consoles put "shutdown in:" before it.
    const int seconds = std::max(0, static_cast<int>(std::ceil(m_shutdownAt - (m_time - 1))));
    return QByteArray::number(seconds / 60) + ':' +
           QByteArray::number(seconds % 60).rightJustified(2, '0');
}

double CUpsSimulation::batteryAgeYears() const
{
    if (!m_config.batteryDate.isValid() || !m_config.today.isValid())
        return 0;
    // A date after today counts as new. 1461 days gives exactly 4 years, which sets Replace
    // Battery.
    return std::max<qint64>(0, m_config.batteryDate.daysTo(m_config.today)) / 365.25;
}

void CUpsSimulation::setOutlets(const QList<COutlet>& outlets)
{
    // At most 32 outlets are kept, each starting on with no cycle pending.
    m_outlets = outlets.mid(0, 32);
    m_outletState = QList<int>(m_outlets.size(), 1);
    m_outletOnAt = QList<double>(m_outlets.size(), -1.0);
}

QByteArray CUpsSimulation::outletStates() const
{
    // The first digit is the output itself. An outlet digit is 1 only while the output is on, the
    // outlet is on, and the outlet is not a protection-0 outlet on battery.
    QByteArray digits(1, m_outputOn ? '1' : '0');
    for (int k = 0; k < m_outlets.size(); ++k) {
        const bool on =
            m_outputOn && m_outletState[k] == 1 && !(m_onBattery && m_outlets[k].protection == 0);
        digits.append(on ? '1' : '0');
    }
    return digits;
}

bool CUpsSimulation::outletCommand(const QByteArray& command)
{
    static const QRegularExpression single(
        QStringLiteral("^(Turn Outlet (\\d{1,4}) (On|Off)|Cycle Outlet (\\d{1,4}))$"));
    static const QRegularExpression all(
        QStringLiteral("^(Turn All Outlets (On|Off)|Cycle All Outlets)$"));
    const QString text = QString::fromLatin1(command.trimmed());
    const double now = m_time;
    // "Cycle All Outlets" captures no On or Off. It turns the output off and restarts it after
    // cycleSeconds. Any switch-off drops a shutdown countdown, and On or Off cancels a pending
    // restart.
    if (const auto m = all.match(text); m.hasMatch()) {
        // The "all outlets" commands switch the UPS output as a whole.
        const bool cycle = m.captured(2).isEmpty();
        const bool on = m.captured(2) == QLatin1String("On");
        m_outputOnAt = cycle ? now + m_config.cycleSeconds : -1;
        m_outputOffByShutdown = false;
        if (on) {
            for (int k = 0; k < m_outlets.size(); ++k) {
                m_outletState[k] = 1;
                m_outletOnAt[k] = -1;
            }
        }
        m_outputOn = on;
        if (!on)
            m_shutdownAt = -1;
        setEvent(EvOutputOff, !on);
        return true;
    }
    const auto m = single.match(text);
    if (!m.hasMatch())
        return false;
    const bool cycle = !m.captured(4).isEmpty();
    // Ids compare as numbers, so "Turn Outlet 03 On" finds outlet "3". An unknown id or a group-0
    // outlet is refused, and if ids repeat, the last one's group counts.
    const int id = (cycle ? m.captured(4) : m.captured(2)).toInt();
    const bool on = m.captured(3) == QLatin1String("On");
    int group = 0;
    for (const COutlet& outlet : m_outlets)
        if (outlet.id.toInt() == id)
            group = outlet.group;
    if (group == 0)
        return false;
    // Outlets of one control group are switched together.
    for (int k = 0; k < m_outlets.size(); ++k) {
        if (m_outlets[k].group != group)
            continue;
        // A cycle turns the whole group off now and on after cycleSeconds; On or Off cancels a
        // pending cycle.
        m_outletState[k] = (on && !cycle) ? 1 : 0;
        m_outletOnAt[k] = cycle ? now + m_config.cycleSeconds : -1;
    }
    return true;
}

void CUpsSimulation::stepTests(double t, bool utilityBad)
{
    if (utilityBad) {
        // A real failure ends a test; the test's result is then unknown.
        m_testUntil = -1;
        m_calibrating = false;
        return;
    }
    // A finished test fails below 50 % capacity or with a battery over four years old, storing 2
    // (Failed) or 1 (Passed). It is dated with the configured today, not simulated time.
    if (m_testUntil >= 0 && t >= m_testUntil) {
        m_testUntil = -1;
        const bool failed = m_capacity < 50 || batteryAgeYears() > 4;
        setNumber(SelfTestResult, failed ? 2 : 1);
        setText(LastSelfTest, m_config.today.toString(QStringLiteral("yyyyMMdd")).toLatin1());
    }
    // Calibration ends once the capacity has come down to 25 %.
    if (m_calibrating && !m_calibrationDischarged && m_capacity <= 25) {
        m_calibrationDischarged = true;
        m_calibrating = false; // back on utility: the battery recharges
    }
}

void CUpsSimulation::startSelfTest()
{
    // A test starts only from utility and lasts 10 simulated seconds.
    if (!m_onBattery)
        m_testUntil = m_time + 10;
}

void CUpsSimulation::startCalibration()
{
    if (!m_onBattery) {
        m_calibrating = true;
        m_calibrationDischarged = false;
    }
}

void CUpsSimulation::startShutdown(int delay, bool restart)
{
    m_commandedShutdown = true;
    m_restartAfterShutdown = restart;
    // A negative delay counts as 0. The output goes off in the step whose time reaches
    // m_shutdownAt.
    m_shutdownAt = m_time + std::max(0, delay);
}

void CUpsSimulation::setSensitivity(int index)
{
    // Indices 0 to 2 are Low, Medium and High.
    setNumber(InputSensitivity, std::clamp(index, 0, 2));
}

void CUpsSimulation::setTransferLow(double volts)
{
    // Takes effect at the next step's utility check.
    m_config.transferLow = volts;
}

void CUpsSimulation::setBatteryDate(const QDate& date)
{
    m_config.batteryDate = date;
    // This keeps the battery age and the sent text in step.
    setText(BatteryDate, date.toString(QStringLiteral("yyyyMMdd")).toLatin1());
}

void CUpsSimulation::setUpsName(const QByteArray& name)
{
    setText(UpsName, name);
}

bool CUpsSimulation::cycleOutlet(int id, int offSeconds)
{
    // Borrows cycleSeconds for one command, then restores it. An id of 0 cycles the whole output.
    const double saved = m_config.cycleSeconds;
    m_config.cycleSeconds = offSeconds;
    const bool done = outletCommand(id == 0 ? QByteArray("Cycle All Outlets")
                                            : "Cycle Outlet " + QByteArray::number(id));
    m_config.cycleSeconds = saved;
    return done;
}

QList<int> CUpsSimulation::takeChangedVariables()
{
    QList<int> changed;
    for (int v = 0; v < VarCount; ++v) {
        if (!m_defined[v])
            continue;
        const QByteArray value = wireValue(v);
        // Compared as sent text, so a change hidden by rounding counts as none: 230.04 V and
        // 230.01 V both send "230.0".
        if (value != m_sentValue[v] || state(v) != m_sentState[v]) {
            changed.append(v);
            m_sentValue[v] = value;
            m_sentState[v] = state(v);
        }
    }
    return changed;
}

QList<CUpsSimulation::CNotice> CUpsSimulation::takeNotices()
{
    QList<CNotice> notices;
    // Leaves the list empty, so each notice is taken once.
    notices.swap(m_notices);
    return notices;
}

} // namespace gwserver
