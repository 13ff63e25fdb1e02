#pragma once

#include "settings/settingstext.h"
#include "wire/notificationrules.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

// One SNMP trap destination; every entry starts blank.
struct SnmpEntry {
    static QString defaultCommunity()
    {
        return QString::fromLatin1(wire::notify::kDefaultCommunity);
    }
    static QString defaultPort() { return QString::fromLatin1(wire::notify::kDefaultTrapPort); }

    QString destination;
    QString community = defaultCommunity();
    QString port = defaultPort();

    bool isBlank() const { return *this == SnmpEntry(); }
    bool operator==(const SnmpEntry&) const = default;
};

// The engine's four SNMP trap destinations as "Setup SNMP" shows them.
struct SnmpSettings {
    static constexpr int kEntries = wire::notify::kTrapEntries;
    static constexpr int kMaxLength = wire::notify::kMaxText; // destination and community
    // A port has at most five digits (every TCP/UDP port fits).
    static constexpr int kMaxPortDigits = 5;
    // The edits of each entry: destination, community, port.
    struct RowIds {
        int destination;
        int community;
        int port;
    };
    static constexpr std::array<RowIds, kEntries> kRowIds = {
        {{1199, 1200, 1209}, {1203, 1205, 1017}, {1202, 1236, 1018}, {1208, 1212, 1210}}};

    std::array<SnmpEntry, kEntries> entries;

    bool operator==(const SnmpSettings&) const = default;
};

// 1350: destination, community and port of each entry in order; the fourth port may
// end the body. Nothing when a "," is missing earlier. An empty community reads as
// "public"; a port is read as its leading digits (at most five), "162" without any.
std::optional<SnmpSettings> parseSnmpAnswer(std::string_view rest);

// What OK sends: empty communities become "public" and empty ports "162".
SnmpSettings completedSnmpSettings(SnmpSettings settings);

// The duplicate check over completed settings: an entry that is not blank and equals a
// later one (as texts) gives the message, with the focus on the later destination.
std::optional<InputProblem> checkSnmpSettings(const SnmpSettings& settings);

// "1352" and the twelve fields, every community "public" sent empty.
QByteArray snmpSetMessage(const SnmpSettings& settings);
