/*
 * Holds the console's picture of one UPS. This is a variable table built by a definitions message
 * and updated by value messages, plus the summary's four meters and seven text rows, battery icon
 * ranges, status, identity and contact texts. Each apply function parses the rest of one engine
 * message with wire::FieldReader, updates the model and returns a ModelChanges naming what must be
 * redrawn. Definitions must come first, because values, ranges and layout ignore or blank variable
 * numbers beyond the table. markStale and markFresh swap every variable state and the
 * communication-lost flag with saved copies. upsData returns one function-local static instance.
 */
#include "enginelink/upsdatamodel.h"

#include "platform/system/decimal.h"
#include "wire/fieldreader.h"
#include "wire/wiremessage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Decimals from the engine are clamped to 0..15 before formatting, so a negative count gives none.
constexpr int kMaxDecimals = 15;

} // namespace

int UpsDataModel::variableNumber(const QString& name) const
{
    // Returns the first exact name match, or -1 when none matches.
    for (int i = 0; i < m_variables.size(); ++i) {
        if (m_variables[i].name == name)
            return i;
    }
    return -1;
}

QString UpsDataModel::formatValue(const UpsVariable& variable, std::string_view value) const
{
    switch (variable.kind) {
    case UpsVariable::Integer:
        return QString::number(platform::leadingInt(value));
    case UpsVariable::Real:
        // Example: decimals 3 and value "50" show as "50.000".
        return QString::number(platform::leadingReal(value), 'f',
                               std::clamp(variable.decimals, 0, kMaxDecimals));
    case UpsVariable::Choice: {
        // Example: with choices "Off,On", value "1" shows the translation of "On", and "7" shows
        // "7".
        const int index = platform::leadingInt(value);
        // A choice the list does not have is shown as the engine sent it.
        return index >= 0 && index < variable.choices.size()
                   ? m_presentation.translate(variable.choices[index])
                   : wire::text(value);
    }
    case UpsVariable::Date:
        if (value.empty() || value == "None")
            return m_presentation.translate(QStringLiteral("Unknown"));
        return m_presentation.showDate(wire::text(value));
    default:
        return m_presentation.translate(wire::text(value));
    }
}

ModelChanges UpsDataModel::applyDefinitions(std::string_view rest, int engineLevel)
{
    // The table is replaced as a whole, and graph numbers restart from 1.
    m_variables.clear();
    m_graphedCount = 0;
    ModelChanges changes = applyRecords(rest, true, engineLevel);
    // Found by name after the records. If it is missing, battery ranges return to their defaults.
    // Otherwise the caller is asked, through requestRangesOf, to fetch that variable's ranges.
    m_batteryCapacityVariable = variableNumber(QStringLiteral("Battery Capacity"));
    if (m_batteryCapacityVariable < 0) {
        batteryRanges = BatteryRanges{};
        changes.statusChanged = true;
    } else {
        changes.requestRangesOf = m_batteryCapacityVariable;
    }
    return changes;
}

ModelChanges UpsDataModel::markStale()
{
    ModelChanges changes;
    // Repeat calls do nothing, so the saved states are never overwritten with the 5s set below.
    if (m_stale)
        return changes;
    m_stale = true;
    m_freshStates.clear();
    for (int v = 0; v < variableCount(); ++v) {
        m_freshStates.append(m_variables[v].state);
        m_variables[v].state = 5;
        changes.variables.append(v);
    }
    m_freshCommunicationLost = status.upsCommunicationLost;
    status.upsCommunicationLost = 1;
    changes.statusChanged = changes.summaryChanged = true;
    return changes;
}

ModelChanges UpsDataModel::markFresh()
{
    ModelChanges changes;
    if (!m_stale)
        return changes;
    m_stale = false;
    // Restores up to the shorter of the table and the saved list, since definitions received while
    // stale can change the count.
    for (int v = 0; v < variableCount() && v < m_freshStates.size(); ++v) {
        m_variables[v].state = m_freshStates[v];
        changes.variables.append(v);
    }
    status.upsCommunicationLost = m_freshCommunicationLost;
    changes.statusChanged = changes.summaryChanged = true;
    return changes;
}

ModelChanges UpsDataModel::applyValues(std::string_view rest)
{
    return applyRecords(rest, false, 0);
}

ModelChanges UpsDataModel::applyRecords(std::string_view rest, bool definitions, int engineLevel)
{
    ModelChanges changes;
    wire::FieldReader reader(rest);
    // A record is: number; for definitions also name, category (engines from level 2 only,
    // otherwise "Unknown"), kind, flags, decimals and units; then the value and an optional state.
    // Each definition field is read only if the one before succeeded, so the first missing field
    // ends the loop.
    while (!reader.atEnd()) {
        const std::optional<int> number = reader.number();
        if (!number || *number < 0)
            break;
        UpsVariable incoming;
        if (definitions) {
            const std::optional<std::string_view> name = reader.field();
            const std::optional<std::string_view> category =
                engineLevel >= 2 ? reader.field() : std::optional<std::string_view>("Unknown");
            const std::optional<int> kind = category ? reader.number() : std::nullopt;
            const std::optional<std::string_view> flags = kind ? reader.field() : std::nullopt;
            const std::optional<int> decimals = flags ? reader.number() : std::nullopt;
            const std::optional<std::string_view> units = decimals ? reader.field() : std::nullopt;
            if (!name || !units)
                break;
            // Names are cut to 31 characters. '|' in units becomes ',', so choices sent as
            // "Off|On" split into "Off" and "On".
            incoming.name = wire::text(name->substr(0, 31));
            incoming.category = wire::text(*category);
            incoming.kind = *kind;
            incoming.flagText = wire::text(*flags);
            incoming.decimals = *decimals;
            incoming.unitsOrChoices =
                wire::text(*units).replace(QLatin1Char('|'), QLatin1Char(','));
            if (incoming.kind == UpsVariable::Choice)
                incoming.choices = incoming.unitsOrChoices.split(QLatin1Char(','));
        }
        const std::string_view value =
            reader.field(wire::FieldReader::LastMayEnd).value_or(std::string_view());
        // A value that ends the rest gives state 0 and ends the loop after this record.
        const bool valueIsLast = reader.atEnd();
        const int state =
            valueIsLast ? 0 : reader.number(wire::FieldReader::LastMayEnd).value_or(0);

        if (definitions) {
            // Records come in number order from 0; a number ahead of the count ends them.
            if (*number > m_variables.size() || m_variables.size() >= kMaxVariables)
                break;
            incoming.displayName = m_presentation.translate(incoming.name);
            // Flags starting with '0' mean not graphed. Other records get the next graph number in
            // arrival order: flags "1", "0", "1" give 1, -1, 2.
            if (incoming.flagText.startsWith(QLatin1Char('0'))) {
                incoming.graphNumber = -1;
            } else {
                incoming.graphNumber = ++m_graphedCount;
            }
            // With three variables, number 3 appends, number 1 replaces that entry, and number 5
            // ended the loop above.
            if (*number == m_variables.size())
                m_variables.append(incoming);
            else
                m_variables[*number] = incoming;
        } else if (*number >= m_variables.size()) {
            // A value for an undefined number ends the whole message, not just that record.
            break; // values only for defined variables
        }
        UpsVariable& variable = m_variables[*number];
        variable.state = state;
        variable.valueText = formatValue(variable, value);
        // Compares the raw value, not the formatted text. An empty value never clears the name.
        if (variable.name == QLatin1String("UPS Name") && !value.empty() &&
            identity.upsName != wire::text(value)) {
            identity.upsName = wire::text(value);
            changes.upsNameChanged = true;
        }
        changes.variables.append(*number);
        if (valueIsLast)
            break;
    }
    return changes;
}

ModelChanges UpsDataModel::applyRanges(std::string_view rest)
{
    ModelChanges changes;
    wire::FieldReader reader(rest);
    // Number, minimum and maximum must all be present, or nothing changes; up to six zone limits
    // follow them.
    const std::optional<int> number = reader.number();
    const std::optional<int> minimum = number ? reader.number() : std::nullopt;
    const std::optional<int> maximum = minimum ? reader.number() : std::nullopt;
    if (!maximum)
        return changes;
    // Bounds are taken only when none were received yet, so bounds loaded from settings or sent
    // earlier stay. chooseMeterVariable clears these flags.
    for (MeterRecord& meter : meters) {
        if (meter.variable != *number)
            continue;
        if (!meter.minimumReceived) {
            meter.minimum = *minimum;
            meter.minimumReceived = true;
            changes.meterDefaults = true;
        }
        if (!meter.maximumReceived) {
            meter.maximum = *maximum;
            meter.maximumReceived = true;
            changes.meterDefaults = true;
        }
    }
    std::array<std::string_view, 6> limits;
    int readLimits = 0;
    // Limits 1 to 5 each need a trailing comma; the sixth may end the message. readLimits counts
    // those read before the first one missing.
    for (; readLimits < 6; ++readLimits) {
        const std::optional<std::string_view> limit = reader.field(
            readLimits == 5 ? wire::FieldReader::LastMayEnd : wire::FieldReader::CommaRequired);
        if (!limit)
            break;
        limits[readLimits] = *limit;
    }
    // "MIN" and "MAX" stand for the bounds passed in; other text is read as a number.
    auto limitValue = [](std::string_view text, double minValue, double maxValue) {
        if (text == "MIN")
            return minValue;
        if (text == "MAX")
            return maxValue;
        return platform::leadingReal(text);
    };
    if (*number == m_batteryCapacityVariable && *number >= 0) {
        // The battery capacity's zones also bound the battery icons: OK over the normal
        // zone, low over the danger zone, weak over the caution zone.
        using L = MeterRecord::Limit;
        const std::array<std::pair<L, double*>, 6> ranges = {{
            {L::NormalStart, &batteryRanges.okLow},
            {L::NormalEnd, &batteryRanges.okHigh},
            {L::DangerStart, &batteryRanges.lowLow},
            {L::DangerEnd, &batteryRanges.lowHigh},
            {L::CautionStart, &batteryRanges.weakLow},
            {L::CautionEnd, &batteryRanges.weakHigh},
        }};
        for (const auto& [limit, range] : ranges) {
            // Only limits actually received overwrite a battery range, and MIN and MAX mean -100
            // and 200 here. The others keep their earlier values.
            if (limit < readLimits)
                *range = limitValue(limits[size_t(limit)], -100, 200);
        }
        changes.statusChanged = true;
    }
    bool zonesChanged = false;
    for (MeterRecord& meter : meters) {
        if (meter.variable != *number)
            continue;
        for (int i = 0; i < readLimits; ++i) {
            const double value = limitValue(limits[size_t(i)], meter.minimum, meter.maximum);
            // A repeated identical limit sets nothing, so it causes no redraw unless bounds
            // arrived above.
            if (meter.zoneLimits[size_t(i)] != value) {
                meter.zoneLimits[size_t(i)] = value;
                zonesChanged = true;
            }
        }
    }
    if (zonesChanged || changes.meterDefaults) {
        changes.metersChanged = true;
        changes.statusChanged = true;
        changes.variables.append(*number);
    }
    return changes;
}

ModelChanges UpsDataModel::applyLayout(std::string_view rest)
{
    ModelChanges changes;
    changes.layoutReceived = true;
    // Clears received bounds as well as variables, so the next ranges message supplies the scale.
    for (MeterRecord& meter : meters)
        meter = MeterRecord{};
    textRows.fill(-1);
    // Four meters, then seven rows; the message may end early and what follows the
    // eleventh field is not read. A field that is not a number the variable table holds
    // shows nothing.
    wire::FieldReader reader(rest);
    const size_t targets = meters.size() + textRows.size();
    for (size_t i = 0; i < targets && !reader.atEnd(); ++i) {
        const std::string_view field =
            reader.field(wire::FieldReader::LastMayEnd).value_or(std::string_view());
        int number = -1;
        // from_chars must consume the whole field: "3" gives 3, while "3a", "+3", "" and "-1" give
        // -1.
        const auto [end, error] =
            std::from_chars(field.data(), field.data() + field.size(), number);
        const bool whole = error == std::errc() && end == field.data() + field.size();
        const int variable = whole && number >= 0 && number < variableCount() ? number : -1;
        if (i < meters.size())
            meters[i].variable = variable;
        else
            textRows[i - meters.size()] = variable;
    }
    return changes;
}

SummaryLayout UpsDataModel::summaryLayout() const
{
    SummaryLayout layout;
    for (size_t m = 0; m < meters.size(); ++m) {
        const MeterRecord& from = meters[m];
        layout.meters[m] = {from.variable, from.minimumReceived, from.minimum, from.maximumReceived,
                            from.maximum};
    }
    layout.textLines = textRows;
    return layout;
}

void UpsDataModel::setSummaryLayout(const SummaryLayout& layout)
{
    // A scale bound is a 32-bit whole number; what a settings file holds beyond that is
    // not a bound at all.
    auto take = [](bool known, double stored, bool& received, double& bound) {
        // Examples: a stored 12.7 becomes 12; 1e10, NaN or an unknown bound is not received and
        // becomes 0.
        received = known && std::isfinite(stored) &&
                   stored >= double(std::numeric_limits<std::int32_t>::min()) &&
                   stored <= double(std::numeric_limits<std::int32_t>::max());
        bound = received ? std::trunc(stored) : 0;
    };
    for (size_t m = 0; m < meters.size(); ++m) {
        const SummaryLayout::Meter& from = layout.meters[m];
        MeterRecord& meter = meters[m];
        meter.variable = from.variable;
        take(from.minimumKnown, from.minimum, meter.minimumReceived, meter.minimum);
        take(from.maximumKnown, from.maximum, meter.maximumReceived, meter.maximum);
    }
    textRows = layout.textLines;
}

bool UpsDataModel::chooseMeterVariable(int meter, int variable)
{
    // An out-of-range index, an unknown variable or the same variable changes nothing and returns
    // false. A new variable clears both received flags, so the next ranges message sets its scale.
    if (meter < 0 || meter >= int(meters.size()) || variable < 0 || variable >= variableCount() ||
        meters[size_t(meter)].variable == variable)
        return false;
    MeterRecord& record = meters[size_t(meter)];
    record.variable = variable;
    record.minimumReceived = false;
    record.maximumReceived = false;
    return true;
}

bool UpsDataModel::chooseRowVariable(int row, int variable)
{
    // Same checks as for meters; a row has no bounds to reset.
    if (row < 0 || row >= int(textRows.size()) || variable < 0 || variable >= variableCount() ||
        textRows[size_t(row)] == variable)
        return false;
    textRows[size_t(row)] = variable;
    return true;
}

ModelChanges UpsDataModel::applyStatus(std::string_view rest)
{
    ModelChanges changes;
    // Both flags are set even when fields are missing. Reading stops at the first missing field,
    // and the later status members keep their old values.
    changes.statusChanged = true;
    changes.summaryChanged = true;
    wire::FieldReader reader(rest);
    const std::optional<int> lost = reader.number(wire::FieldReader::LastMayEnd);
    if (!lost)
        return changes;
    status.upsCommunicationLost = *lost;
    const std::optional<int> onBattery = reader.number(wire::FieldReader::LastMayEnd);
    if (!onBattery)
        return changes;
    status.onBattery = *onBattery;
    const std::optional<int> battery = reader.number(wire::FieldReader::LastMayEnd);
    if (!battery)
        return changes;
    // Engine codes 0 and 1 both mean OK, 2 weak and 3 low; any other code is stored as it came.
    switch (*battery) {
    case 0:
    case 1:
        status.batteryState = UpsStatus::kBatteryOk;
        break;
    case 2:
        status.batteryState = UpsStatus::kBatteryWeak;
        break;
    case 3:
        status.batteryState = UpsStatus::kBatteryLow;
        break;
    default:
        status.batteryState = *battery;
    }
    // Everything after the third field, commas included, becomes the shutdown text.
    if (!reader.atEnd())
        status.shutdownText = wire::text(reader.remainder());
    return changes;
}

ModelChanges UpsDataModel::applyBatteryAge(std::string_view rest)
{
    ModelChanges changes;
    wire::FieldReader reader(rest);
    // The first field is skipped; without it nothing changes. Example: "x,3," gives "3" followed
    // by the translated "Years".
    if (!reader.field())
        return changes;
    // The age counts only when a "," ends it; without one it reads as empty.
    const std::string_view age = reader.field().value_or(std::string_view());
    batteryAge =
        wire::text(age) + QLatin1Char(' ') + m_presentation.translate(QStringLiteral("Years"));
    changes.summaryChanged = true;
    return changes;
}

ModelChanges UpsDataModel::applyDriverInfo(std::string_view rest)
{
    ModelChanges changes;
    wire::FieldReader reader(rest);
    const std::optional<int> type = reader.number(wire::FieldReader::LastMayEnd);
    if (!type)
        return changes;
    // Compared before the overwrite, so the flag reports a real change of type.
    changes.upsTypeChanged = *type != identity.upsType;
    identity.upsType = *type;
    // Date and version each need a trailing comma. When one is missing, only what was read before
    // it is stored, and the driver name stays as it was.
    if (const std::optional<std::string_view> date = reader.field())
        identity.driverDate = wire::text(*date);
    else
        return changes;
    if (const std::optional<std::string_view> version = reader.field())
        identity.driverVersion = wire::text(*version);
    else
        return changes;
    identity.driverName = wire::text(reader.remainder());
    return changes;
}

ModelChanges UpsDataModel::applyManufacturer(std::string_view rest)
{
    ModelChanges changes;
    wire::FieldReader reader(rest);
    // Missing fields give empty texts; summaryChanged is always set.
    manufacturer = wire::text(reader.field(wire::FieldReader::LastMayEnd).value_or(""));
    upsModel = wire::text(reader.field(wire::FieldReader::LastMayEnd).value_or(""));
    changes.summaryChanged = true;
    return changes;
}

bool UpsDataModel::applyContacts(std::string_view rest)
{
    wire::FieldReader reader(rest);
    // Seven comma-ended fields, then the remainder as the eighth. On a missing field it returns
    // false, with earlier entries already overwritten.
    for (int i = 0; i < 7; ++i) {
        const std::optional<std::string_view> detail = reader.field();
        if (!detail)
            return false;
        contacts[i] = wire::text(*detail);
    }
    contacts[7] = wire::text(reader.remainder());
    return true;
}

UpsDataModel& upsData()
{
    // Created on first call and shared by every caller.
    static UpsDataModel model;
    return model;
}
