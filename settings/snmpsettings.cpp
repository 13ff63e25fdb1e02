/*
 * Parses the engine's SNMP trap answer into four entries, fills defaults, checks for duplicates
 * and builds the set message. A FieldReader reads the answer field by field, and each entry takes
 * a destination, a community and a port. Only the last port may be missing. The dialog calls
 * completedSnmpSettings before checkSnmpSettings and snmpSetMessage, so the duplicate check
 * compares entries after their defaults are filled.
 */
#include "settings/snmpsettings.h"

#include "shell/languagetable.h"
#include "wire/fieldreader.h"

#include <algorithm>

namespace {

// Keeps the leading run of digits, capped at five. For example, "16200x" gives "16200", "123456"
// gives "12345", and "x1" or "" gives the default port.
QString portShown(std::string_view field)
{
    const auto firstOther =
        std::find_if(field.begin(), field.end(), [](char c) { return c < '0' || c > '9'; });
    const auto digits =
        std::min<std::ptrdiff_t>(firstOther - field.begin(), SnmpSettings::kMaxPortDigits);
    if (digits == 0)
        return SnmpEntry::defaultPort();
    return SettingsText::shown(field.substr(0, size_t(digits)), SnmpSettings::kMaxPortDigits);
}

} // namespace

std::optional<SnmpSettings> parseSnmpAnswer(std::string_view rest)
{
    using wire::FieldReader;
    FieldReader reader(rest);
    SnmpSettings settings;
    for (int i = 0; i < SnmpSettings::kEntries; ++i) {
        const std::optional<std::string_view> destination = reader.field();
        const std::optional<std::string_view> community =
            destination ? reader.field() : std::nullopt;
        if (!community)
            return std::nullopt;
        const bool last = i == SnmpSettings::kEntries - 1;
        // Only the fourth port may close the body; earlier ports need a following comma because
        // another entry comes after them.
        std::optional<std::string_view> port =
            reader.field(last ? FieldReader::LastMayEnd : FieldReader::CommaRequired);
        if (!port && !last)
            return std::nullopt;
        SnmpEntry& entry = settings.entries[size_t(i)];
        entry.destination = SettingsText::shown(*destination, SnmpSettings::kMaxLength);
        // An empty community leaves the default community that a fresh SnmpEntry starts with.
        if (!community->empty())
            entry.community = SettingsText::shown(*community, SnmpSettings::kMaxLength);
        // A missing last port reads as empty and so becomes the default port.
        entry.port = portShown(port.value_or(""));
    }
    return settings;
}

SnmpSettings completedSnmpSettings(SnmpSettings settings)
{
    for (SnmpEntry& entry : settings.entries) {
        if (entry.community.isEmpty())
            entry.community = SnmpEntry::defaultCommunity();
        if (entry.port.isEmpty())
            entry.port = SnmpEntry::defaultPort();
    }
    return settings;
}

std::optional<InputProblem> checkSnmpSettings(const SnmpSettings& settings)
{
    const auto& e = settings.entries;
    for (size_t i = 0; i < e.size(); ++i) {
        // Blank entries may repeat freely; only a non-blank entry is compared with the later ones.
        if (e[i].isBlank())
            continue;
        for (size_t j = i + 1; j < e.size(); ++j) {
            if (e[i] == e[j])
                return InputProblem{SnmpSettings::kRowIds[j].destination,
                                    GW_TEXT("Error: Duplicate SNMP entries are not allowed.")};
        }
    }
    return std::nullopt;
}

QByteArray snmpSetMessage(const SnmpSettings& settings)
{
    QByteArray message = "1352";
    for (const SnmpEntry& entry : settings.entries) {
        const QString community =
            entry.community == SnmpEntry::defaultCommunity() ? QString() : entry.community;
        message += ',' + SettingsText::sent(entry.destination) + ',' +
                   SettingsText::sent(community) + ',' + SettingsText::sent(entry.port);
    }
    return message;
}
