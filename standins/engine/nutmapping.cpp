/*
 * Translates a UPS server's variables into the engine's readings, and the engine's commands into
 * the server's instant commands and variable writes. readingsFrom walks every variable once,
 * converting table-driven ones through kVariables and handling status flags, identity texts,
 * nominal values, the shutdown timer and outlet fields by hand; a value that does not convert
 * marks its engine variable unknown, and names that are unmapped or unconvertible go to the
 * caller's notes. requestFor and outletRequest build a CServerRequest, while offers and
 * narrowCommands match commands against the abilities learned from the server. refusalReason turns
 * the server's ERR answers into readable reasons.
 */
#include "standins/engine/nutmapping.h"

#include "standins/engine/upssimulation.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace gwserver::nut {

namespace {

using Ups = CUpsSimulation;

// The longest texts of the UPS that go to consoles: values and the manufacturer, outlet
// names.
constexpr qsizetype kMaxText = 64;
constexpr qsizetype kMaxOutletName = 32;

// How a server value becomes the engine's: Number keeps it within bounds, Minutes turns seconds
// into whole minutes, Text and Date land in the texts, Sensitivity and TestResult become small
// indexes.
enum class Conversion { Number, Minutes, Text, Date, Sensitivity, TestResult };

// Used as open bounds, so a row without limits accepts any number plainNumber lets through.
constexpr double kNone = std::numeric_limits<double>::infinity();
constexpr double kAbsoluteZero = -273.15;

// One row of the mapping; low and high default to unbounded, and only Number and Minutes rows read
// them.
struct CVariableMap {
    const char* name;
    int variable;
    Conversion conversion;
    // What the variable can physically be, as the server reports it (runtime in seconds).
    double low = -kNone;
    double high = kNone;
};

// The UPS server's variables that mean one of the engine's.
constexpr CVariableMap kVariables[] = {
    {"battery.charge", Ups::BatteryCapacity, Conversion::Number, 0, 100},
    {"battery.runtime", Ups::RuntimeRemaining, Conversion::Minutes, 0},
    {"battery.voltage", Ups::BatteryVoltage, Conversion::Number, 0},
    {"battery.date", Ups::BatteryDate, Conversion::Date},
    {"input.voltage", Ups::InputVoltage, Conversion::Number, 0},
    {"input.frequency", Ups::InputFrequency, Conversion::Number, 0},
    {"input.sensitivity", Ups::InputSensitivity, Conversion::Sensitivity},
    {"input.transfer.reason", Ups::LastTransferReason, Conversion::Text},
    {"output.voltage", Ups::OutputVoltage, Conversion::Number, 0},
    {"output.frequency", Ups::OutputFrequency, Conversion::Number, 0},
    {"output.current", Ups::OutputCurrent, Conversion::Number, 0},
    {"ups.load", Ups::OutputLoad, Conversion::Number, 0},
    {"ups.temperature", Ups::UpsTemperature, Conversion::Number, kAbsoluteZero},
    {"ambient.temperature", Ups::AmbientTemperature, Conversion::Number, kAbsoluteZero},
    {"ambient.humidity", Ups::Humidity, Conversion::Number, 0, 100},
    {"ups.id", Ups::UpsName, Conversion::Text},
    {"ups.model", Ups::UpsModel, Conversion::Text},
    {"ups.firmware", Ups::FirmwareRevision, Conversion::Text},
    {"ups.test.result", Ups::SelfTestResult, Conversion::TestResult},
    {"ups.test.date", Ups::LastSelfTest, Conversion::Date},
};

// A text that travels as a message field of its own: printable characters only (the
// wire carries nothing else), no separators inside, bounded.
QByteArray fieldText(const QByteArray& text, qsizetype limit)
{
    // Trimmed first so outer whitespace does not count against the limit; control bytes, DEL,
    // bytes above 127 (negative or above '~' depending on char's signedness), ',' and '|' all
    // become spaces.
    QByteArray clean = text.trimmed();
    for (char& c : clean)
        if (c < ' ' || c > '~' || c == ',' || c == '|')
            c = ' ';
    // Trimmed again because replaced bytes may sit at the edges, e.g. "  A,B\n" gives "A B";
    // left() then cuts to at most limit bytes.
    return clean.trimmed().left(limit);
}

std::optional<double> plainNumber(const QByteArray& text)
{
    bool ok = false;
    // Text that does not parse, is infinite or NaN, or is larger than 1e9 in size counts as no
    // number at all.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > 1e9)
        return std::nullopt;
    return value;
}

std::optional<double> numberWithin(const QByteArray& text, double low, double high)
{
    const std::optional<double> value = plainNumber(text);
    // Bounds are inclusive: battery.charge "100" is taken, "100.5" is not.
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return value;
}

// "2023/03/15", "2023-03-15" or "03/15/23" as the engine's "yyyyMMdd".
std::optional<QByteArray> compactDate(const QByteArray& text)
{
    const QString t = QString::fromLatin1(text.trimmed());
    // Formats are tried in order and the first valid date wins; "03/15/23" fails the first two and
    // matches "MM/dd/yy", which QDate reads as 1923.
    for (const char* format : {"yyyy/MM/dd", "yyyy-MM-dd", "MM/dd/yy", "MM/dd/yyyy"}) {
        QDate date = QDate::fromString(t, QLatin1String(format));
        if (!date.isValid())
            continue;
        // Any year before 1970 moves one century on, so the 1923 above becomes 20230315.
        if (date.year() < 1970)
            date = date.addYears(100);
        return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    }
    return std::nullopt;
}

std::optional<double> sensitivityIndex(const QByteArray& text)
{
    // Case-insensitive, whole words or initials: 0 low, 1 medium or normal, 2 high; anything else
    // leaves the variable unknown.
    const QByteArray t = text.trimmed().toLower();
    if (t == "low" || t == "l")
        return 0;
    if (t == "medium" || t == "normal" || t == "m" || t == "n")
        return 1;
    if (t == "high" || t == "h")
        return 2;
    return std::nullopt;
}

// Not Run, Passed, Failed.
double testResultIndex(const QByteArray& text)
{
    // Substring tests, failure words first, so "passed with warning" counts as Failed (2);
    // anything unmatched, the empty text included, is Not Run (0), so this conversion never fails.
    const QByteArray t = text.toLower();
    if (t.contains("fail") || t.contains("abort") || t.contains("warning"))
        return 2;
    if (t.contains("pass") || t.startsWith("ok") || t.contains("done"))
        return 1;
    return 0;
}

// Applies one mapped variable; false when its value does not convert (the variable's
// value is then unknown).
bool apply(const CVariableMap& map, const QByteArray& value, CUpsReadings& r)
{
    // Only the numeric conversions fill this; Text and Date store texts and return from inside the
    // switch.
    std::optional<double> number;
    switch (map.conversion) {
    case Conversion::Number:
        number = numberWithin(value, map.low, map.high);
        break;
    case Conversion::Minutes:
        // Seconds floored to minutes, e.g. "3599" gives 59; a negative runtime fails the low bound
        // of 0.
        if ((number = numberWithin(value, map.low, map.high)))
            number = std::floor(*number / 60.0);
        break;
    case Conversion::Sensitivity:
        number = sensitivityIndex(value);
        break;
    case Conversion::TestResult:
        number = testResultIndex(value);
        break;
    case Conversion::Text:
        // Always converts, even to an empty text.
        r.texts.insert(map.variable, fieldText(value, kMaxText));
        return true;
    case Conversion::Date: {
        const auto date = compactDate(value);
        if (date)
            r.texts.insert(map.variable, *date);
        return date.has_value();
    }
    }
    // A failed numeric conversion stores nothing; the caller then marks the variable unknown.
    if (number)
        r.numbers.insert(map.variable, *number);
    return number.has_value();
}

void markUnknown(const CVariableMap& map, CUpsReadings& r)
{
    // Clears whatever an earlier variable stored under the same engine index, so the unknown mark
    // is not contradicted by a stale value.
    r.numbers.remove(map.variable);
    r.texts.remove(map.variable);
    r.unknown.insert(map.variable);
}

// "outlet.3.status" as outlet 3 and "status"; the outlet fields the engine knows only.
std::optional<std::pair<int, QByteArray>> outletField(const QByteArray& name)
{
    // Static so the pattern is built once; outlet numbers run 1 to 99 without a leading zero, and
    // only these three fields match.
    static const QRegularExpression field(
        QStringLiteral("^outlet\\.([1-9]\\d?)\\.(status|desc|switchable)$"));
    const auto match = field.match(QString::fromLatin1(name));
    if (!match.hasMatch())
        return std::nullopt;
    return std::make_pair(match.captured(1).toInt(), match.captured(2).toLatin1());
}

bool applyOutlet(int number, const QByteArray& field, const QByteArray& value, CUpsReadings& r)
{
    // operator[] creates the outlet on its first field; it is named "Outlet N" until a non-empty
    // desc arrives.
    CUpsReadings::COutlet& outlet = r.outlets[number];
    if (outlet.name.isEmpty())
        outlet.name = "Outlet " + QByteArray::number(number);
    const QByteArray v = value.trimmed().toLower();
    if (field == "desc") {
        if (!value.trimmed().isEmpty())
            outlet.name = fieldText(value, kMaxOutletName);
        // A desc always counts as converted, an empty one just keeps the default name.
        return true;
    }
    if (field == "switchable") {
        // Anything but "yes" or "1" switches it off, yet only yes, no, 1 and 0 count as converted.
        outlet.switchable = v == "yes" || v == "1";
        return v == "yes" || v == "no" || v == "1" || v == "0";
    }
    // The status field: any value other than "off" reads as on, but only "on" and "off" count as
    // converted.
    outlet.on = v != "off";
    return v == "on" || v == "off";
}

void applyStatus(const QByteArray& value, CUpsReadings& r, QList<QByteArray>* notes)
{
    const CStatusFlags flags = parseStatus(value);
    // Overrides the reachable that readingsFrom set before the loop.
    if (flags.waiting)
        r.reachable = false; // nothing to show until the driver delivers
    // On battery only when OB comes without OL.
    r.onBattery = flags.onBattery && !flags.onLine;
    r.lowBattery = flags.lowBattery;
    r.charging = flags.charging;
    r.overload = flags.overload;
    r.outputOff = flags.off;
    r.replaceBattery = flags.replaceBattery;
    r.forcedShutdown = flags.forcedShutdown;
    // Bypass wins over trim, trim over boost; QMap iterates names in order and
    // "input.transfer.reason" sorts before "ups.status", so a flag here replaces that variable's
    // text.
    if (flags.bypass || flags.trim || flags.boost)
        r.texts.insert(Ups::LastTransferReason, flags.bypass ? "Bypass"
                                                : flags.trim ? "Voltage Trim"
                                                             : "Voltage Boost");
    // Each unknown flag is noted once, cut to 32 bytes.
    for (const QByteArray& flag : flags.unknown)
        notes->append("ups.status flag " + flag.left(32));
}

CServerRequest instant(const QByteArray& name, int shutdownDelay = -1)
{
    return {CServerRequest::Instant, name, {}, shutdownDelay};
}

CServerRequest setting(const QByteArray& name, const QByteArray& value)
{
    return {CServerRequest::Set, name, value, -1};
}

} // namespace

// simplified() collapses runs of whitespace so split yields plain words; matching is
// case-sensitive, e.g. "OL CHRG  XYZ XYZ" sets onLine and charging and lists XYZ once as unknown.
CStatusFlags parseStatus(const QByteArray& status)
{
    CStatusFlags f;
    const struct {
        const char* flag;
        bool CStatusFlags::*field;
    } known[] = {
        {"OL", &CStatusFlags::onLine},     {"OB", &CStatusFlags::onBattery},
        {"LB", &CStatusFlags::lowBattery}, {"RB", &CStatusFlags::replaceBattery},
        {"CHRG", &CStatusFlags::charging}, {"DISCHRG", &CStatusFlags::discharging},
        {"BYPASS", &CStatusFlags::bypass}, {"OVER", &CStatusFlags::overload},
        {"TRIM", &CStatusFlags::trim},     {"BOOST", &CStatusFlags::boost},
        {"OFF", &CStatusFlags::off},       {"FSD", &CStatusFlags::forcedShutdown},
        {"WAIT", &CStatusFlags::waiting},
    };
    for (const QByteArray& flag : status.simplified().split(' ')) {
        if (flag.isEmpty())
            continue;
        bool found = false;
        for (const auto& k : known)
            if (flag == k.flag) {
                f.*(k.field) = true;
                found = true;
            }
        if (!found && !f.unknown.contains(flag))
            f.unknown.append(flag);
    }
    return f;
}

CUpsReadings readingsFrom(const QMap<QByteArray, QByteArray>& variables, QList<QByteArray>* notes)
{
    // Reachable unless the status carries WAIT.
    CUpsReadings r;
    r.reachable = true;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        const QByteArray& name = it.key();
        const QByteArray& value = it.value();
        bool mapped = false;
        bool convertible = true;
        // Each name in the table is distinct, so at most one row matches; convertible keeps that
        // row's result.
        for (const CVariableMap& map : kVariables)
            if (name == map.name) {
                mapped = true;
                if (!(convertible = apply(map, value, r)))
                    markUnknown(map, r);
            }
        if (name == "ups.status") {
            applyStatus(value, r, notes);
            mapped = true;
        } else if (name == "ups.mfr") {
            r.manufacturer = fieldText(value, kMaxText);
            mapped = true;
        } else if (name == "driver.name" || name == "driver.version") {
            (name == "driver.name" ? r.driverName : r.driverVersion) = fieldText(value, kMaxText);
            mapped = true;
        } else if (double* nominal = name == "input.voltage.nominal"    ? &r.nominalInputVoltage
                                     : name == "output.voltage.nominal" ? &r.nominalOutputVoltage
                                     : name == "input.frequency.nominal" ? &r.nominalFrequency
                                                                         : nullptr) {
            // A nominal value outside what mains can be is not taken: the zones it would
            // give would colour every reading.
            const bool volts = nominal != &r.nominalFrequency;
            // Mains limits: 50 to 500 V for voltages, 40 to 70 Hz for frequency; a value outside
            // them is stored as 0 and noted.
            const auto taken = volts ? numberWithin(value, 50, 500) : numberWithin(value, 40, 70);
            *nominal = taken.value_or(0);
            convertible = taken.has_value();
            mapped = true;
        } else if (name == "battery.charge.low") {
            // Only checked here; its value is read again below for the battery status.
            convertible = numberWithin(value, 0, 100).has_value();
            mapped = true;
        } else if (name == "ups.timer.shutdown") {
            const auto seconds = plainNumber(value);
            // A negative or unparseable timer gives -1 and a fraction is cut, e.g. "30.7" gives
            // 30; only an unparseable one is noted.
            r.shutdownSeconds = seconds && *seconds >= 0 ? static_cast<int>(*seconds) : -1;
            convertible = seconds.has_value();
            mapped = true;
        } else if (const auto outlet = outletField(name)) {
            mapped = true;
            convertible = applyOutlet(outlet->first, outlet->second, value, r);
        }
        // Unmapped names are noted alone, unconvertible ones with their value cut to 32 bytes.
        if (!mapped)
            notes->append(name.left(64));
        else if (!convertible)
            notes->append(name.left(64) + " value \"" + value.left(32) + '"');
    }
    // Derived only when a status is present; it reads the raw variables, so a charge outside 0 to
    // 100 counts as absent.
    if (const auto status = variables.find("ups.status"); status != variables.cend()) {
        const auto battery =
            batteryStatus(parseStatus(*status), numberWithin(variables.value("battery.charge"), 0, 100),
                          numberWithin(variables.value("battery.charge.low"), 0, 100));
        if (battery)
            r.numbers.insert(Ups::BatteryStatus, *battery);
    }
    return r;
}

std::optional<int> batteryStatus(const CStatusFlags& f, std::optional<double> charge,
                                 std::optional<double> chargeLow)
{
    // Order matters: discharging (OB without OL, or DISCHRG) first, then low, then charging; e.g.
    // on line with charge 20 and low threshold 20 gives Low, with no flags and no charge gives
    // nothing.
    enum { Full, Charging, Discharging, Low };
    if ((f.onBattery && !f.onLine) || f.discharging)
        return f.lowBattery ? Low : Discharging;
    if (f.lowBattery || (charge && chargeLow && *charge <= *chargeLow))
        return Low;
    if (f.charging)
        return Charging;
    // Without the CHRG flag the charge alone decides, against kFullCharge.
    if (charge)
        return *charge >= kFullCharge ? Full : Charging;
    return std::nullopt;
}

CServerRequest requestFor(const CCommandRun& run, const CAbilities& abilities)
{
    const QList<QByteArray>& v = run.values;
    // The outlet id is the first word of the first value, e.g. "3 Router" gives "3".
    const QByteArray outlet = v.value(0).split(' ').value(0);
    switch (run.command) {
    case kSelfTest:
        return instant("test.battery.start");
    case kCalibration:
        return instant("calibrate.start");
    case kUpsShutdown: {
        // A value that is not a number gives a delay of 0.
        const int delay = v.value(0).toInt();
        if (v.value(1) == "When Utility Returns")
            return instant("shutdown.return", delay);
        // At once and for good: load.off, unless the UPS only knows its own stay-off.
        if (delay == 0 &&
            (abilities.commands.contains("load.off") || !abilities.commands.contains("shutdown.stayoff")))
            return instant("load.off");
        return instant("shutdown.stayoff", delay);
    }
    case kOutletCycle:
        return instant("outlet." + outlet + ".load.cycle");
    case kSetSensitivity:
        return setting("input.sensitivity", v.value(0).toLower());
    case kSetTransferLow:
        return setting("input.transfer.low", v.value(0));
    case kSetBatteryDate: {
        // The engine's "yyyyMMdd" is written as "yyyy/MM/dd"; an invalid date yields an empty
        // request.
        const QDate date =
            QDate::fromString(QString::fromLatin1(v.value(0)), QStringLiteral("yyyyMMdd"));
        if (!date.isValid())
            return {};
        return setting("battery.date", date.toString(QStringLiteral("yyyy/MM/dd")).toLatin1());
    }
    case kSetUpsName:
        return setting("ups.id", v.value(0));
    // Commands the engine carries out itself, or does not map, yield an empty request.
    default:
        return {};
    }
}

namespace {

// The outlets of a list parameter's choices ("3 Router") for which the UPS offers the
// instant command outlet.<id>.<action>.
QByteArray outletsOffered(const QByteArray& choices, const char* action, const CAbilities& a)
{
    QList<QByteArray> kept;
    // Each choice is kept when the UPS offers outlet.<first word>.<action>, e.g. "3 Router" with
    // "load.on" needs outlet.3.load.on.
    for (const QByteArray& choice : choices.split('|'))
        if (!choice.isEmpty() &&
            a.commands.contains("outlet." + choice.split(' ').value(0) + '.' + action))
            kept.append(choice);
    return kept.join('|');
}

// The list parameter narrowed to the choices given, its default kept where it can be.
bool narrowChoices(CCommandParam& param, const QList<QByteArray>& choices)
{
    // No choices left means the command cannot be offered.
    if (choices.isEmpty())
        return false;
    // The default is an index into the choices; the old default's text is looked up in the new
    // list, falling back to 0, e.g. "Never|When Utility Returns" with default 1 narrowed to "When
    // Utility Returns" gives default 0.
    const QByteArray preferred = param.choices.split('|').value(param.defaultValue.toInt());
    param.defaultValue = QByteArray::number(qMax(0, int(choices.indexOf(preferred))));
    param.choices = choices.join('|');
    return true;
}

} // namespace

bool offers(const CAbilities& abilities, const CServerRequest& request)
{
    // Instant commands are checked against the command list, settings against the writable
    // variables.
    return request.kind == CServerRequest::Instant ? abilities.commands.contains(request.name)
                                                   : abilities.writable.contains(request.name);
}

void narrowCommands(CCommandCatalog& catalog, const CAbilities& a)
{
    // The lambda answers whether each command can run on this UPS, and may reshape its parameters
    // on the way.
    catalog.narrow([&a](CCommandDef& c) {
        switch (c.id) {
        case kOsShutdown:
        case kTestAlarm:
            return true; // the engine's own
        case kSelfTest:
            return a.commands.contains("test.battery.start");
        case kCalibration:
            return a.commands.contains("calibrate.start");
        case kUpsShutdown: {
            QList<QByteArray> restart;
            const bool stayOff = a.commands.contains("shutdown.stayoff");
            if (stayOff || a.commands.contains("load.off"))
                restart.append("Never");
            if (a.commands.contains("shutdown.return"))
                restart.append("When Utility Returns");
            // Without a delay the UPS lets the engine write, it shuts down at once
            // (load.off) or after its own delay.
            const bool timed = a.writable.contains("ups.delay.shutdown") &&
                               (stayOff || a.commands.contains("shutdown.return"));
            // Without a writable delay and a command that honours it, the delay is fixed at 0.
            if (!timed)
                c.params[0].defaultValue = c.params[0].maximum = "0";
            return narrowChoices(c.params[1], restart);
        }
        case kOutletOn:
        case kOutletOff:
        case kOutletCycle: {
            const char* action = c.id == kOutletOn    ? "load.on"
                                 : c.id == kOutletOff ? "load.off"
                                                      : "load.cycle";
            const QByteArray offered = outletsOffered(c.params[0].choices, action, a);
            // An outlet command is kept only when at least one of its outlets is offered.
            return !offered.isEmpty() && narrowChoices(c.params[0], offered.split('|'));
        }
        case kSetSensitivity:
            return a.writable.contains("input.sensitivity");
        case kSetTransferLow:
            return a.writable.contains("input.transfer.low");
        case kSetBatteryDate:
            return a.writable.contains("battery.date");
        case kSetUpsName:
            return a.writable.contains("ups.id");
        // Any other command is not offered.
        default:
            return false;
        }
    });
}

QByteArray refusalReason(const QByteArray& answer)
{
    static const struct {
        const char* error;
        const char* reason;
    } known[] = {
        {"ACCESS-DENIED", "access denied: NutUser or NutPassword is wrong or the user may not "
                          "do this (instcmds and actions = SET in upsd.users)"},
        {"USERNAME-REQUIRED", "no NutUser is set"},
        {"PASSWORD-REQUIRED", "no NutPassword is set"},
        {"INVALID-USERNAME", "the UPS server does not take NutUser"},
        {"INVALID-PASSWORD", "the UPS server does not take NutPassword"},
        {"CMD-NOT-SUPPORTED", "the UPS does not support the command"},
        {"VAR-NOT-SUPPORTED", "the UPS does not support the variable"},
        {"READONLY", "the UPS does not let the variable be written"},
        {"INVALID-VALUE", "the UPS does not take the value"},
        {"INSTCMD-FAILED", "the UPS's driver could not carry it out"},
        {"SET-FAILED", "the UPS's driver could not set it"},
        {"DRIVER-NOT-CONNECTED", "the UPS's driver is not running"},
        {"DATA-STALE", "the UPS's driver has no fresh data"},
        {"UNKNOWN-UPS", "the UPS server has no such UPS"},
    };
    // Only an "ERR <code>" answer with a known code gets a reason, the code appended, e.g. "ERR
    // READONLY" gives "the UPS does not let the variable be written (ERR READONLY)".
    const QList<QByteArray> words = answer.simplified().split(' ');
    if (words.value(0) == "ERR")
        for (const auto& k : known)
            if (words.value(1) == k.error)
                return QByteArray(k.reason) + " (ERR " + k.error + ')';
    // The client's own answers for a request that was never sent.
    if (answer == "not connected" || answer == "connection lost")
        return "the UPS server is out of reach (" + answer + ')';
    // Any other answer is passed on cleaned and cut to 120 bytes.
    return fieldText(answer, 120);
}

CServerRequest outletRequest(const QByteArray& name)
{
    static const QRegularExpression single(
        QStringLiteral("^(?:Turn Outlet (\\d{1,2}) (On|Off)|Cycle Outlet (\\d{1,2}))$"));
    // Whole-UPS actions: all on is load.on, all off is load.off, cycling all is shutdown.reboot.
    if (name == "Turn All Outlets On")
        return instant("load.on");
    if (name == "Turn All Outlets Off")
        return instant("load.off");
    if (name == "Cycle All Outlets")
        return instant("shutdown.reboot");
    const auto match = single.match(QString::fromLatin1(name));
    if (!match.hasMatch())
        return {};
    // Group 3 holds the outlet of a "Cycle Outlet" name; otherwise groups 1 and 2 give the outlet
    // and On or Off, e.g. "Turn Outlet 4 Off" gives outlet.4.load.off.
    if (!match.captured(3).isEmpty())
        return instant("outlet." + match.captured(3).toLatin1() + ".load.cycle");
    return instant("outlet." + match.captured(1).toLatin1() +
                   (match.captured(2) == QLatin1String("On") ? ".load.on" : ".load.off"));
}

} // namespace gwserver::nut
