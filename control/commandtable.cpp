/*
 * Parses the engine's command list into CommandDefinition entries and answers index and
 * schedulable lookups over them. Each entry is a name, a parameter count and a schedulable flag,
 * followed by seven fields for each parameter. Parsing stops at the first entry that breaks off
 * and keeps the entries read before it.
 */
#include "control/commandtable.h"

#include "platform/system/decimal.h"
#include "wire/fieldreader.h"
#include "wire/wiremessage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

// A bound as the C library reads a number: its leading number, 0 without one.
double leadingReal(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // A minus sign is left in place because from_chars reads it itself, and chars_format::fixed
    // accepts no exponent. For example, " +12.5kg" gives 12.5 and "abc" gives 0.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    (void)end;
    return error == std::errc() && std::isfinite(value) ? value : 0.0;
}

// Reads the seven fields of one parameter; false when a field breaks off first. The
// choices are the only field that may end the message.
bool readParameter(wire::FieldReader& reader, CommandParameter& out)
{
    std::optional<std::string_view> f[6];
    for (auto& field : f) {
        field = reader.field();
        if (!field)
            return false;
    }
    // The field order is default value, kind, description, interval, minimum, maximum, then
    // choices.
    const std::optional<std::string_view> choices = reader.field(wire::FieldReader::LastMayEnd);
    if (!choices)
        return false;
    out.defaultValue = wire::text(*f[0]);
    out.kind = CommandParameter::kindFromField(*f[1]);
    out.description = wire::text(*f[2]);
    // An interval below 1 becomes 1, which keeps interval checks from dividing by zero.
    out.interval = std::max(1, platform::leadingInt(*f[3]));
    out.minimum = leadingReal(*f[4]);
    out.maximum = leadingReal(*f[5]);
    out.choices = wire::text(*choices);
    return true;
}

} // namespace

CommandParameter::Kind CommandParameter::kindFromField(std::string_view field)
{
    if (field.empty())
        return Unknown;
    // Only the first character of the kind field counts.
    switch (field.front()) {
    case 'I':
        return Integer;
    case 'F':
        return Real;
    case 'E':
        return List;
    case 'S':
        return Text;
    case 'D':
        return Date;
    default:
        return Unknown;
    }
}

void CommandTable::parse(std::string_view rest)
{
    // A new parse replaces the whole table; a failed one leaves only the entries read before the
    // failure.
    m_entries.clear();
    wire::FieldReader reader(rest);
    while (m_entries.size() < kMaxEntries && !reader.atEnd()) {
        const std::optional<std::string_view> name = reader.field();
        // The name and the count must both be present; otherwise parsing ends.
        const std::optional<int> count = name ? reader.number() : std::nullopt;
        if (!count)
            return;
        CommandDefinition definition;
        definition.name = wire::text(*name).left(CommandDefinition::kMaxNameLength);
        const std::optional<int> schedulable = reader.number(wire::FieldReader::LastMayEnd);
        if (!schedulable)
            return;
        definition.schedulable = *schedulable;
        // A count above kMaxParameters is clamped, and a negative count reads no parameters.
        const int parameters = std::clamp(*count, 0, CommandDefinition::kMaxParameters);
        bool complete = true;
        for (int slot = 0; slot < parameters && complete && !reader.atEnd(); ++slot)
            complete = readParameter(reader, definition.parameters[size_t(slot)]);
        // An entry whose parameters break off is still kept, and then parsing stops.
        m_entries.append(definition);
        if (!complete)
            return;
    }
}

const CommandDefinition* CommandTable::at(int index) const
{
    return index >= 0 && index < m_entries.size() ? &m_entries[index] : nullptr;
}

QList<int> CommandTable::schedulable() const
{
    QList<int> indexes;
    for (int i = 0; i < m_entries.size(); ++i) {
        // Only a schedulable value of exactly 1 counts.
        if (m_entries[i].schedulable == 1)
            indexes.append(i);
    }
    return indexes;
}
