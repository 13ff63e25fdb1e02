/*
 * Reads the engine's settings from a profile (INI-style) file into CEngineSettings, and writes a
 * few of them back. load is the entry point. It reads each numeric key against a range and uses
 * the default when the key is missing or out of range. Refused event definitions and a malformed
 * [UPS] Nominal are collected in warnings. Thresholds have a matching text writer and parser
 * (thresholdText and parseThresholdText), so what saveThresholds stores is what load reads back.
 * Every writer returns false when the settings carry no path. Any text that later travels as an
 * engine message field passes through fieldText, so its commas and bars cannot split a message.
 */
#include "standins/engine/enginesettings.h"

#include "platform/profile/profilefile.h"
#include "standins/engine/settingssafety.h"
#include "standins/engine/wiremessage.h"
#include "wire/flagstring.h"

#include <QDir>

namespace gwserver {

namespace {

const QString kApp = QStringLiteral("Application");
const QString kSim = QStringLiteral("Simulation");
const QString kUps = QStringLiteral("UPS");
const QString kSecurity = QStringLiteral("Security");
const QString kTest = QStringLiteral("Test");
const QString kLogging = QStringLiteral("Logging");
// Upper bound for [Logging] HistoryDays; a larger value, like a missing one, gives 0.
constexpr int kMaxHistoryDays = 3660;
const QString kThresholds = QStringLiteral("Thresholds");

// Values travel as fields of engine messages: separators would split them.
QByteArray fieldText(const QString& value)
{
    // Both separators become spaces rather than being dropped, so the length stays the same: "Rack
    // 1, left|A" becomes "Rack 1  left A".
    QByteArray text = value.toLatin1();
    text.replace(',', ' ').replace('|', ' ');
    return text;
}

// Splits a comma list, trims and lowercases each item and drops empty ones, so the monitor-only
// checks compare case-insensitively: " Alice, ,BOB " gives ["alice", "bob"].
QStringList lowerList(const QString& text)
{
    QStringList out;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const QString t = item.trimmed().toLower(); !t.isEmpty())
            out.append(t);
    return out;
}

double readReal(const platform::ProfileFile& file, const QString& section, const QString& key,
                double fallback, double low, double high)
{
    bool ok = false;
    const double value = file.readString(section, key).toDouble(&ok);
    return ok && value >= low && value <= high ? value : fallback;
}

// A value outside [low, high] is replaced by the fallback rather than clamped. For example,
// Interval=0 gives 600, not 1. The fallback itself is never checked against the range.
int readBounded(const platform::ProfileFile& file, const QString& section, const QString& key,
                int fallback, int low, int high)
{
    if (!file.hasKey(section, key))
        return fallback;
    const int value = file.readInt(section, key, fallback);
    return value >= low && value <= high ? value : fallback;
}

const QString kScheduleSection = QStringLiteral("Schedule");

// [Schedule] Entry1.. as written by the engine; invalid or repeated entries are left out,
// and [ShutdownClients] Static names clients for demonstrations.
void readScheduleSection(const platform::ProfileFile& file, CEngineSettings& s)
{
    // Every slot from Entry1 to Entry500 is tried, and empty slots are skipped rather than ending
    // the scan, so a gap does not hide later entries. When the same entry appears twice, only the
    // first is kept.
    for (int i = 1; i <= 500; ++i) {
        const QString text = file.readString(kScheduleSection, QStringLiteral("Entry%1").arg(i));
        if (text.isEmpty())
            continue;
        const auto entry = wire::ScheduleFields::parse(text.toLatin1().toStdString());
        if (entry && !s.schedule.contains(*entry))
            s.schedule.append(*entry);
    }
    // Each static shutdown-client name is trimmed, cut to 64 characters and made field-safe; blank
    // names between commas are skipped.
    for (const QString& name :
         file.readString(QStringLiteral("ShutdownClients"), QStringLiteral("Static"))
             .split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            s.staticShutdownClients.append(fieldText(name.trimmed().left(64)));
}

} // namespace

// Turns an action-kind bit mask into its flag text; parseFlagString does the reverse and is used
// for the [Actions] keys.
QByteArray flagString(quint32 bits)
{
    return QByteArray::fromStdString(FlagString::write(bits));
}

quint32 parseFlagString(const QByteArray& text)
{
    return FlagString::read(wire::view(text));
}

// Reads Port from portdesk.ini in the given directory. Unlike PortManagerPort in load, 0 is out of
// range here, so a missing value, 0 or one above 65535 gives 53333.
int portManagerPortFrom(const QString& iniDir)
{
    const platform::ProfileFile file(QDir(iniDir).filePath(QStringLiteral("portdesk.ini")));
    return readBounded(file, kApp, QStringLiteral("Port"), 53333, 1, 65535);
}

QList<QByteArray> CEngineSettings::readContacts(const QString& path)
{
    // The result always has eight entries in this order: primary, then secondary, each with name,
    // telephone, mobile and email. Contacts are identified by their position in the list, so the
    // order must not change.
    static const char* const contactKeys[] = {
        "PrimaryName",   "PrimaryTelephone",   "PrimaryMobile",   "PrimaryEmail",
        "SecondaryName", "SecondaryTelephone", "SecondaryMobile", "SecondaryEmail"};
    const platform::ProfileFile file(path);
    QList<QByteArray> contacts;
    for (const char* key : contactKeys)
        contacts.append(fieldText(file.readString(QStringLiteral("Contacts"), QLatin1String(key))));
    return contacts;
}

std::optional<CEventDef> CEngineSettings::parseEventText(const QString& text)
{
    // Expects exactly five parts: set message, cleared message, category, set colour and cleared
    // colour. Messages therefore cannot contain commas, and "Mains lost,Mains back,2,1,0" is
    // accepted.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 5)
        return std::nullopt;
    CEventDef def;
    def.setMessage = fieldText(parts[0].trimmed());
    def.clearedMessage = fieldText(parts[1].trimmed());
    const std::optional<int> category = wire::strictInt(wire::view(parts[2].toLatin1()));
    const std::optional<int> setColour = wire::strictInt(wire::view(parts[3].toLatin1()));
    const std::optional<int> clearedColour = wire::strictInt(wire::view(parts[4].toLatin1()));
    auto within = [](const std::optional<int>& n, int low, int high) {
        return n && *n >= low && *n <= high;
    };
    // If any part is empty or out of range, the whole definition is refused. Categories run 0..3
    // and colours 0..5, so "a,b,4,0,0" fails on its category.
    if (def.setMessage.isEmpty() || def.clearedMessage.isEmpty() || !within(category, 0, 3) ||
        !within(setColour, 0, 5) || !within(clearedColour, 0, 5))
        return std::nullopt;
    def.category = *category;
    def.setColour = *setColour;
    def.clearedColour = *clearedColour;
    return def;
}

QByteArray CEngineSettings::thresholdText(const CThresholds& t)
{
    // Writes the zone count, then each zone's code, with a bound between each pair of neighbouring
    // zones. Zones 3, codes {0,1,2} and bounds {200.5,250} give "3,0,200.5,1,250,2". Bounds keep
    // up to 10 significant digits.
    QByteArray text = QByteArray::number(t.zones);
    for (int i = 0; i < t.zones; ++i) {
        text += ',' + QByteArray::number(t.codes[i]);
        if (i + 1 < t.zones)
            text += ',' + QByteArray::number(t.bounds[i], 'g', 10);
    }
    return text;
}

bool CEngineSettings::parseThresholdText(const QByteArray& text, CThresholds& out)
{
    const CWireFields fields(text);
    CThresholds t;
    // Only 1, 3 or 5 zones are accepted. Code i is read from field 1+2i and bound i from field
    // 2+2i, so for "3,0,200.5,1,250,2" the fields 1, 3 and 5 hold the codes and fields 2 and 4
    // hold the bounds.
    const auto zones = fields.integer(0);
    if (!zones || (*zones != 1 && *zones != 3 && *zones != 5))
        return false;
    t.zones = *zones;
    for (int i = 0; i < t.zones; ++i) {
        const auto code = fields.integer(1 + 2 * i);
        if (!code)
            return false;
        t.codes[i] = *code;
        if (i + 1 < t.zones) {
            const auto bound = fields.real(2 + 2 * i);
            if (!bound)
                return false;
            t.bounds[i] = *bound;
        }
    }
    // out is left untouched unless every field parses and the assembled thresholds also pass
    // valid().
    if (!t.valid())
        return false;
    out = t;
    return true;
}

CEngineSettings CEngineSettings::load(const QString& path, QString* error)
{
    CEngineSettings s;
    s.path = path;
    const platform::ProfileFile file(path);

    s.commMode = file.readInt(kApp, QStringLiteral("CommMode"), 1);
    s.sharedBlockSize = readBounded(file, kApp, QStringLiteral("SharedBlockSize"),
                                    s.sharedBlockSize, 256, 16 * 1024 * 1024);
    s.port = readBounded(file, kApp, QStringLiteral("Port"), s.port, 0, 65535);
    s.bindAddress = file.readString(kApp, QStringLiteral("BindAddress"), s.bindAddress).trimmed();
    s.portManagerPort = readBounded(file, kApp, QStringLiteral("PortManagerPort"), 0, 0, 65535);
    // "12.3.4" gives major 12 and minor 3. A missing or non-numeric part reads as 0, and each part
    // is bounded to 0..99.
    const QStringList version =
        file.readString(kApp, QStringLiteral("EngineVersion"), QStringLiteral("11.0"))
            .split(QLatin1Char('.'));
    s.versionMajor = qBound(0, version.value(0).toInt(), 99);
    s.versionMinor = qBound(0, version.value(1).toInt(), 99);

    // Any nonzero value turns login security on; it is on when the key is missing.
    s.loginSecurity = file.readInt(kSecurity, QStringLiteral("LoginSecurity"), 1) != 0;
    s.monitorOnlyUsers = lowerList(file.readString(kSecurity, QStringLiteral("MonitorOnlyUsers")));
    s.monitorOnlyHosts = lowerList(file.readString(kSecurity, QStringLiteral("MonitorOnlyHosts")));
    const QString users = QStringLiteral("Users");
    // User names are trimmed and lowercased so that the log-in lookup ignores case; passwords are
    // kept exactly as their Latin-1 bytes.
    for (const QString& name : file.keyNames(users)) {
        // A comment such as ";admin=choose-a-password" holds a "=" but names no user.
        if (name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('#')))
            continue;
        s.users.insert(name.trimmed().toLower(), file.readString(users, name).toLatin1());
    }

    // Test knobs: RefuseReason accepts 0..100000 and SlowStartSeconds accepts 0..3600, and both
    // default to 0.
    s.refuseReason = readBounded(file, kTest, QStringLiteral("RefuseReason"), 0, 0, 100000);
    s.slowStartSeconds = readReal(file, kTest, QStringLiteral("SlowStartSeconds"), 0, 0, 3600);

    s.clockSpeed = readReal(file, kSim, QStringLiteral("ClockSpeed"), 1, 0.01, 1000);
    s.scenarioText = file.readString(kSim, QStringLiteral("Scenario"), {}, 4096);
    s.fleet = readBounded(file, kSim, QStringLiteral("Fleet"), 1, 1, 5000);
    s.fleetScenario = file.readString(kSim, QStringLiteral("FleetScenario"), {}, 256);
    s.metricsListen =
        file.readString(QStringLiteral("Metrics"), QStringLiteral("Listen"), {}, 256).trimmed();
    CSimulationConfig& sim = s.simulation;
    // Seed is not range-checked; a negative number wraps when cast to unsigned, so -1 becomes the
    // largest unsigned value.
    sim.seed = static_cast<unsigned>(file.readInt(kSim, QStringLiteral("Seed"), 1));
    sim.baseLoad = readReal(file, kSim, QStringLiteral("BaseLoad"), sim.baseLoad, 0, 150);
    sim.nominalVoltage =
        readReal(file, kSim, QStringLiteral("NominalVoltage"), sim.nominalVoltage, 90, 260);
    sim.nominalFrequency =
        readReal(file, kSim, QStringLiteral("NominalFrequency"), sim.nominalFrequency, 45, 65);
    // A site's mains ("120/60"): what the UPS reports wins, this comes next.
    if (const QString nominal = file.readString(kUps, QStringLiteral("Nominal"));
        !nominal.isEmpty()) {
        const QStringList parts = nominal.split(QLatin1Char('/'));
        bool voltsOk = false, hertzOk = false;
        const double volts = parts.value(0).trimmed().toDouble(&voltsOk);
        const double hertz = parts.value(1).trimmed().toDouble(&hertzOk);
        if (parts.size() == 2 && voltsOk && hertzOk && volts >= 90 && volts <= 500 &&
            hertz >= 45 && hertz <= 65) {
            sim.nominalVoltage = volts;
            sim.nominalFrequency = hertz;
        } else {
            s.warnings.append(QStringLiteral("[UPS] Nominal=%1 is not volts/hertz (such as "
                                             "120/60): %2/%3 stays")
                                  .arg(nominal)
                                  .arg(sim.nominalVoltage)
                                  .arg(sim.nominalFrequency));
        }
    }
    // The default low transfer point follows the final nominal voltage: 230 gives 179.4.
    // TransferLow replaces it only when it lies within 100..250, and the 78% default itself is not
    // range-checked, so for 120 V a default of 93.6 stays.
    sim.transferLow = sim.nominalVoltage * 0.78;
    sim.startCapacity =
        readReal(file, kSim, QStringLiteral("StartCapacity"), sim.startCapacity, 0, 100);
    sim.ambient = readReal(file, kSim, QStringLiteral("Ambient"), sim.ambient, -20, 60);
    sim.fullLoadRuntime =
        readReal(file, kSim, QStringLiteral("FullLoadRuntime"), sim.fullLoadRuntime, 0.5, 600);
    sim.lowBattery = readReal(file, kSim, QStringLiteral("LowBattery"), sim.lowBattery, 0, 100);
    sim.shutdownAfter =
        readReal(file, kSim, QStringLiteral("ShutdownAfter"), sim.shutdownAfter, 0, 86400);
    sim.shutdownDelay =
        readReal(file, kSim, QStringLiteral("ShutdownDelay"), sim.shutdownDelay, 0, 86400);
    sim.transferLow =
        readReal(file, kSim, QStringLiteral("TransferLow"), sim.transferLow, 100, 250);
    sim.sensitivity = readBounded(file, kSim, QStringLiteral("Sensitivity"), 1, 0, 2);
    // The text must be exactly "yyyy-MM-dd HH:mm:ss"; otherwise the default clockStart is kept.
    // The simulation's today is taken from clockStart in either case.
    if (const auto start = parseClockStart(file.readString(kSim, QStringLiteral("ClockStart"))))
        s.clockStart = *start;
    sim.today = s.clockStart.date();
    readScheduleSection(file, s);
    // BatteryDate is written as yyyyMMdd, such as 20200131; an invalid date keeps the default.
    const QDate battery = QDate::fromString(file.readString(kSim, QStringLiteral("BatteryDate")),
                                            QStringLiteral("yyyyMMdd"));
    if (battery.isValid())
        sim.batteryDate = battery;
    // When the scenario fails to parse, the error pointer is handed to CScenario::parse and the
    // simulation's scenario is reset to empty.
    if (!CScenario::parse(s.scenarioText, sim.scenario, error))
        sim.scenario = {};

    // Each identity text defaults to the value the settings already hold, and is made field-safe.
    sim.upsName =
        fieldText(file.readString(kUps, QStringLiteral("Name"), QString::fromLatin1(sim.upsName)));
    sim.model =
        fieldText(file.readString(kUps, QStringLiteral("Model"), QString::fromLatin1(sim.model)));
    sim.firmware = fieldText(
        file.readString(kUps, QStringLiteral("Firmware"), QString::fromLatin1(sim.firmware)));
    s.manufacturer = fieldText(
        file.readString(kUps, QStringLiteral("Manufacturer"), QString::fromLatin1(s.manufacturer)));
    s.upsType = file.readInt(kUps, QStringLiteral("Type"), 0);
    s.driverName = fieldText(
        file.readString(kUps, QStringLiteral("DriverName"), QString::fromLatin1(s.driverName)));
    s.driverVersion = fieldText(file.readString(kUps, QStringLiteral("DriverVersion"),
                                                QString::fromLatin1(s.driverVersion)));
    s.driverDate = fieldText(
        file.readString(kUps, QStringLiteral("DriverDate"), QString::fromLatin1(s.driverDate)));

    s.contacts = readContacts(path);

    // Default summary layout of eleven variables. A SummaryLayout key replaces it with at most its
    // first 11 items. Each bad or out-of-range item becomes -1 and keeps its position, so "2,x,5"
    // gives {2,-1,5}.
    s.layout = {CUpsSimulation::InputVoltage,      CUpsSimulation::OutputLoad,
                CUpsSimulation::BatteryCapacity,   CUpsSimulation::RuntimeRemaining,
                CUpsSimulation::OutputVoltage,     CUpsSimulation::InputFrequency,
                CUpsSimulation::BatteryVoltage,    CUpsSimulation::UpsTemperature,
                CUpsSimulation::BatteryStatus,     CUpsSimulation::OutputCurrent,
                CUpsSimulation::AmbientTemperature};
    if (const QString layout = file.readString(kUps, QStringLiteral("SummaryLayout"));
        !layout.isEmpty()) {
        QList<int> numbers;
        for (const QString& item : layout.split(QLatin1Char(',')).mid(0, 11)) {
            bool ok = false;
            const int v = item.trimmed().toInt(&ok);
            numbers.append(ok && v >= 0 && v < CUpsSimulation::VarCount ? v : -1);
        }
        s.layout = numbers;
    }

    const QString actions = QStringLiteral("Actions");
    // Only the keys that are present replace the defaults; per-event flags are looked up as Event0
    // up to EventCount-1.
    if (file.hasKey(actions, QStringLiteral("GlobalKinds")))
        s.globalActionKinds =
            parseFlagString(file.readString(actions, QStringLiteral("GlobalKinds")).toLatin1());
    if (file.hasKey(actions, QStringLiteral("AvailableKinds")))
        s.availableActionKinds =
            parseFlagString(file.readString(actions, QStringLiteral("AvailableKinds")).toLatin1());
    for (int e = 0; e < CUpsSimulation::EventCount; ++e) {
        const QString key = QStringLiteral("Event%1").arg(e);
        if (file.hasKey(actions, key))
            s.eventActions.insert(e, parseFlagString(file.readString(actions, key).toLatin1()));
    }

    // Each logging value falls back to its default on its own. DataArchive and EventArchive accept
    // -1..2, and Interval accepts 1..86400 seconds.
    s.logging.dataLogging = readBounded(file, kLogging, QStringLiteral("DataLogging"), 1, 0, 1);
    s.logging.dataArchive = readBounded(file, kLogging, QStringLiteral("DataArchive"), 0, -1, 2);
    s.logging.interval = readBounded(file, kLogging, QStringLiteral("Interval"), 600, 1, 86400);
    s.logging.eventArchive = readBounded(file, kLogging, QStringLiteral("EventArchive"), 0, -1, 2);
    s.historyDays =
        readBounded(file, kLogging, QStringLiteral("HistoryDays"), 0, 0, kMaxHistoryDays);
    s.logging.netAlertServer = fieldText(
        file.readString(kLogging, QStringLiteral("NetAlertServer"), QStringLiteral("none")));

    // Each threshold key is named after a variable's definition. An entry that fails
    // parseThresholdText is dropped without a warning, unlike a refused event definition.
    const auto& defs = CUpsSimulation::definitions();
    for (int v = 0; v < defs.size(); ++v) {
        const QString key = QString::fromLatin1(defs[v].name);
        CThresholds t;
        if (file.hasKey(kThresholds, key) &&
            parseThresholdText(file.readString(kThresholds, key).toLatin1(), t))
            s.thresholds.insert(v, t);
    }

    const QString eventSection = QStringLiteral("Events");
    // A refused event definition is not stored, so the built-in event remains in effect and the
    // refusal is reported in warnings.
    for (int e = 0; e < CUpsSimulation::EventCount; ++e) {
        const QString key = QStringLiteral("Event%1").arg(e);
        if (!file.hasKey(eventSection, key))
            continue;
        const QString text = file.readString(eventSection, key);
        if (const std::optional<CEventDef> def = parseEventText(text))
            s.eventDefinitions.insert(e, *def);
        else
            s.warnings.append(
                QStringLiteral("[Events] %1=%2 refused: the built-in event stays").arg(key, text));
    }

    const QString outletSection = QStringLiteral("Outlets");
    // Outlets are numbered from Outlet1 and reading stops at the first missing number or after 32.
    // Protection (default 1, 0..2) and group (default 0, 0..99) are clamped rather than replaced,
    // so "Server,5" gets protection 2. Non-numeric text reads as 0.
    for (int k = 1; k <= 32; ++k) {
        const QString key = QStringLiteral("Outlet%1").arg(k);
        if (!file.hasKey(outletSection, key))
            break;
        const QStringList parts = file.readString(outletSection, key).split(QLatin1Char(','));
        COutlet outlet;
        outlet.id = QByteArray::number(k);
        outlet.name = fieldText(parts.value(0).trimmed());
        outlet.protection = qBound(0, parts.value(1, QStringLiteral("1")).trimmed().toInt(), 2);
        outlet.group = qBound(0, parts.value(2, QStringLiteral("0")).trimmed().toInt(), 99);
        s.outlets.append(outlet);
    }
    return s;
}

// An entry of "*" makes every host monitor-only.
bool CEngineSettings::isMonitorOnlyHost(const QString& host) const
{
    return monitorOnlyHosts.contains(QStringLiteral("*")) ||
           monitorOnlyHosts.contains(host.trimmed().toLower());
}

bool CEngineSettings::isMonitorOnlyUser(const QString& user) const
{
    return monitorOnlyUsers.contains(user.trimmed().toLower());
}

// variable indexes definitions() directly, so it must be a valid variable number. The stored text
// is the one thresholdText produces.
bool CEngineSettings::saveThresholds(int variable, const CThresholds& thresholds) const
{
    if (path.isEmpty())
        return false;
    platform::ProfileFile file = settingsForWriting(path);
    return file.writeString(kThresholds,
                            QString::fromLatin1(CUpsSimulation::definitions()[variable].name),
                            QString::fromLatin1(thresholdText(thresholds)));
}

bool CEngineSettings::saveValue(const QString& section, const QString& key,
                                const QString& value) const
{
    return !path.isEmpty() && settingsForWriting(path).writeString(section, key, value);
}

// The section is removed and rewritten in one batch, numbered Entry1 to EntryN in list order.
// Without the removal, entries numbered above the new count would survive and be read again by
// load.
bool CEngineSettings::saveSchedule() const
{
    if (path.isEmpty())
        return false;
    platform::ProfileFile::Batch batch;
    batch.removeSection(kScheduleSection);
    for (int i = 0; i < schedule.size(); ++i)
        batch.setString(kScheduleSection, QStringLiteral("Entry%1").arg(i + 1),
                        QString::fromLatin1(schedule[i].text()));
    return settingsForWriting(path).apply(batch);
}

// Returns nullopt for empty or malformed text; surrounding spaces are ignored.
std::optional<QDateTime> CEngineSettings::parseClockStart(const QString& text)
{
    const QDateTime start =
        QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!start.isValid())
        return std::nullopt;
    return start;
}

// Only the five fields of l are written; HistoryDays is left as it is in the file.
bool CEngineSettings::saveLogging(const CLoggingSettings& l) const
{
    if (path.isEmpty())
        return false;
    // One rewrite of the file: a failure leaves the whole old section.
    platform::ProfileFile::Batch batch;
    batch.setInt(kLogging, QStringLiteral("DataLogging"), l.dataLogging)
        .setInt(kLogging, QStringLiteral("DataArchive"), l.dataArchive)
        .setInt(kLogging, QStringLiteral("Interval"), l.interval)
        .setInt(kLogging, QStringLiteral("EventArchive"), l.eventArchive)
        .setString(kLogging, QStringLiteral("NetAlertServer"),
                   QString::fromLatin1(l.netAlertServer));
    return settingsForWriting(path).apply(batch);
}

} // namespace gwserver
