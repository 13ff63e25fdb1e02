#include "enginelink/upsdatamodel.h"

#include "enginelink/fieldreader.h"
#include "platform/system/decimal.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kMaxDecimals = 15;

// A real number read as the C library reads one: as far as it goes, 0 when nothing.
// Infinities and not-a-number are no measurement and read as 0.
double leadingReal(QStringView text)
{
    char digits[64];
    const qsizetype length = std::min<qsizetype>(text.size(), qsizetype(sizeof digits) - 1);
    for (qsizetype i = 0; i < length; ++i)
        digits[i] = text[i].unicode() < 128 ? char(text[i].unicode()) : '?';
    digits[length] = 0;
    const double value = std::strtod(digits, nullptr);
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

int UpsDataModel::variableNumber(const QString& name) const
{
    for (int i = 0; i < m_variables.size(); ++i) {
        if (m_variables[i].name == name)
            return i;
    }
    return -1;
}

QString UpsDataModel::formatValue(const UpsVariable& variable, QStringView value) const
{
    switch (variable.kind) {
    case UpsVariable::Integer:
        return QString::number(platform::leadingInt(value));
    case UpsVariable::Real:
        return QString::number(leadingReal(value), 'f',
                               std::clamp(variable.decimals, 0, kMaxDecimals));
    case UpsVariable::Choice: {
        const int index = platform::leadingInt(value);
        // A choice the list does not have is shown as the engine sent it.
        return index >= 0 && index < variable.choices.size()
                   ? m_presentation.translate(variable.choices[index])
                   : value.toString();
    }
    case UpsVariable::Date:
        if (value.isEmpty() || value == QLatin1String("None"))
            return m_presentation.translate(QStringLiteral("Unknown"));
        return m_presentation.showDate(value.toString());
    default:
        return m_presentation.translate(value.toString());
    }
}

ModelChanges UpsDataModel::applyDefinitions(QStringView rest, int engineLevel)
{
    m_variables.clear();
    m_graphedCount = 0;
    ModelChanges changes = applyRecords(rest, true, engineLevel);
    m_batteryCapacityVariable = variableNumber(QStringLiteral("Battery Capacity"));
    if (m_batteryCapacityVariable < 0) {
        batteryRanges = BatteryRanges{};
        changes.statusChanged = true;
    } else {
        changes.requestRangesOf = m_batteryCapacityVariable;
    }
    return changes;
}

ModelChanges UpsDataModel::applyValues(QStringView rest)
{
    return applyRecords(rest, false, 0);
}

ModelChanges UpsDataModel::applyRecords(QStringView rest, bool definitions, int engineLevel)
{
    ModelChanges changes;
    FieldReader reader(rest);
    while (!reader.atEnd()) {
        const std::optional<int> number = reader.number();
        if (!number || *number < 0)
            break;
        UpsVariable incoming;
        if (definitions) {
            const std::optional<QString> name = reader.field();
            const std::optional<QString> category =
                engineLevel >= 2 ? reader.field()
                                 : std::optional<QString>(QStringLiteral("Unknown"));
            const std::optional<int> kind = category ? reader.number() : std::nullopt;
            const std::optional<QString> flags = kind ? reader.field() : std::nullopt;
            const std::optional<int> decimals = flags ? reader.number() : std::nullopt;
            const std::optional<QString> units = decimals ? reader.field() : std::nullopt;
            if (!name || !units)
                break;
            incoming.name = name->left(31);
            incoming.category = *category;
            incoming.kind = *kind;
            incoming.flagText = *flags;
            incoming.decimals = *decimals;
            incoming.unitsOrChoices = QString(*units).replace(QLatin1Char('|'), QLatin1Char(','));
            if (incoming.kind == UpsVariable::Choice)
                incoming.choices = incoming.unitsOrChoices.split(QLatin1Char(','));
        }
        const QStringView value = reader.view(FieldReader::LastMayEnd).value_or(QStringView());
        const bool valueIsLast = reader.tookLast();
        const int state = valueIsLast ? 0 : reader.number(FieldReader::LastMayEnd).value_or(0);

        if (definitions) {
            // Records come in number order from 0; a number ahead of the count ends them.
            if (*number > m_variables.size() || m_variables.size() >= kMaxVariables)
                break;
            incoming.displayName = m_presentation.translate(incoming.name);
            if (incoming.flagText.startsWith(QLatin1Char('0'))) {
                incoming.graphNumber = -1;
            } else {
                incoming.graphNumber = ++m_graphedCount;
            }
            if (*number == m_variables.size())
                m_variables.append(incoming);
            else
                m_variables[*number] = incoming;
        } else if (*number >= m_variables.size()) {
            break; // values only for defined variables
        }
        UpsVariable& variable = m_variables[*number];
        variable.state = state;
        variable.valueText = formatValue(variable, value);
        if (variable.name == QLatin1String("UPS Name") && !value.isEmpty() &&
            identity.upsName != value) {
            identity.upsName = value.toString();
            changes.upsNameChanged = true;
        }
        changes.variables.append(*number);
        if (valueIsLast)
            break;
    }
    return changes;
}

ModelChanges UpsDataModel::applyRanges(QStringView rest)
{
    ModelChanges changes;
    FieldReader reader(rest);
    const std::optional<int> number = reader.number();
    const std::optional<int> minimum = number ? reader.number() : std::nullopt;
    const std::optional<int> maximum = minimum ? reader.number() : std::nullopt;
    if (!maximum)
        return changes;
    for (MeterRecord& meter : meters) {
        if (meter.variable != *number)
            continue;
        if (!meter.minimumReceived) {
            meter.minimum = *minimum;
            meter.minimumReceived = true;
            changes.metersChanged = true;
        }
        if (!meter.maximumReceived) {
            meter.maximum = *maximum;
            meter.maximumReceived = true;
            changes.metersChanged = true;
        }
    }
    std::array<QString, 6> limits;
    int readLimits = 0;
    for (; readLimits < 6; ++readLimits) {
        const std::optional<QString> limit =
            reader.field(readLimits == 5 ? FieldReader::LastMayEnd : FieldReader::CommaRequired);
        if (!limit)
            break;
        limits[readLimits] = *limit;
    }
    auto limitValue = [](const QString& text, double minValue, double maxValue) {
        if (text == QLatin1String("MIN"))
            return minValue;
        if (text == QLatin1String("MAX"))
            return maxValue;
        return leadingReal(text);
    };
    if (*number == m_batteryCapacityVariable && *number >= 0) {
        double* ranges[6] = {&batteryRanges.okLow,   &batteryRanges.okHigh,
                             &batteryRanges.lowLow,  &batteryRanges.lowHigh,
                             &batteryRanges.weakLow, &batteryRanges.weakHigh};
        for (int i = 0; i < readLimits; ++i)
            *ranges[i] = limitValue(limits[i], -100, 200);
        changes.statusChanged = true;
        return changes; // the battery capacity's limits are the icons' ranges, not zones
    }
    for (MeterRecord& meter : meters) {
        if (meter.variable != *number)
            continue;
        for (int i = 0; i < readLimits; ++i) {
            const double value = limitValue(limits[i], meter.minimum, meter.maximum);
            if (meter.zoneLimits[i] != value) {
                meter.zoneLimits[i] = value;
                changes.metersChanged = true;
            }
        }
    }
    if (changes.metersChanged)
        changes.statusChanged = true;
    return changes;
}

ModelChanges UpsDataModel::applyStatus(QStringView rest)
{
    ModelChanges changes;
    changes.statusChanged = true;
    changes.summaryChanged = true;
    FieldReader reader(rest);
    const std::optional<int> lost = reader.number(FieldReader::LastMayEnd);
    if (!lost)
        return changes;
    status.upsCommunicationLost = *lost;
    const std::optional<int> onBattery = reader.number(FieldReader::LastMayEnd);
    if (!onBattery)
        return changes;
    status.onBattery = *onBattery;
    const std::optional<int> battery = reader.number(FieldReader::LastMayEnd);
    if (!battery)
        return changes;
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
    if (!reader.atEnd())
        status.shutdownText = reader.rest();
    return changes;
}

ModelChanges UpsDataModel::applyBatteryAge(QStringView rest)
{
    ModelChanges changes;
    FieldReader reader(rest);
    if (!reader.field())
        return changes;
    // The age counts only when a "," ends it; without one it reads as empty.
    const QString age = reader.field().value_or(QString());
    batteryAge = age + QStringLiteral(" Years");
    changes.summaryChanged = true;
    return changes;
}

ModelChanges UpsDataModel::applyDriverInfo(QStringView rest)
{
    ModelChanges changes;
    FieldReader reader(rest);
    const std::optional<int> type = reader.number(FieldReader::LastMayEnd);
    if (!type)
        return changes;
    changes.upsTypeChanged = *type != identity.upsType;
    identity.upsType = *type;
    if (const std::optional<QString> date = reader.field())
        identity.driverDate = *date;
    else
        return changes;
    if (const std::optional<QString> version = reader.field())
        identity.driverVersion = *version;
    else
        return changes;
    identity.driverName = reader.rest();
    return changes;
}

ModelChanges UpsDataModel::applyManufacturer(QStringView rest)
{
    ModelChanges changes;
    FieldReader reader(rest);
    manufacturer = reader.field(FieldReader::LastMayEnd).value_or(QString());
    upsModel = reader.field(FieldReader::LastMayEnd).value_or(QString());
    changes.summaryChanged = true;
    return changes;
}

bool UpsDataModel::applyContacts(QStringView rest)
{
    FieldReader reader(rest);
    for (int i = 0; i < 7; ++i) {
        const std::optional<QString> detail = reader.field();
        if (!detail)
            return false;
        contacts[i] = *detail;
    }
    contacts[7] = reader.rest();
    return true;
}

UpsDataModel& upsData()
{
    static UpsDataModel model;
    return model;
}
