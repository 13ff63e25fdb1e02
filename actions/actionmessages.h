#pragma once

#include "actions/actionkinds.h"
#include "wire/receivebuffer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

// A kind's own settings as they travel after the two flag strings: first its delays
// (whole seconds), then its texts, each in wire order.
struct ActionSettings {
    QList<int> delays;
    QStringList texts;
    bool operator==(const ActionSettings&) const = default;
};

// How many delays and texts a kind's settings hold.
struct ActionLayout {
    int delays = 0;
    int texts = 0;
};
ActionLayout layoutOf(quint32 kind);

// The longest delay a page can show: position 750 of the delay scale, 12 hours.
constexpr int kMaxDelaySeconds = 12 * 3600;
// The longest text a reply can carry: a whole message.
constexpr int kMaxReplyText = int(wire::ReceiveBuffer::kDefaultLimit);

// An action reply or save: event index, the kinds enabled for all events, the event's
// action flags and the kind's settings.
struct ActionMessage {
    int event = -1;
    quint32 globalKinds = 0;
    quint32 eventFlags = 0;
    ActionSettings settings;
};

// Reads a reply's fields. Nothing without the event index and both flag strings;
// settings the engine left out read as 0 or empty, delays are held to 0..12 hours, and
// the last field runs to the end of the message.
std::optional<ActionMessage> parseActionMessage(quint32 kind, std::string_view rest);
// The save of a kind: "<save>,<event>,<global>,<flags>" and the settings in order.
QByteArray actionSaveMessage(const ActionKindInfo& kind, const ActionMessage& message);

// The kinds set (1000): globally enabled, then available.
struct ActionKindSets {
    quint32 globalKinds = 0;
    quint32 available = 0;
};
std::optional<ActionKindSets> parseKindSets(std::string_view rest);

// One event's flags (510, 1010).
struct EventFlags {
    int event = -1;
    quint32 flags = 0;
};
std::optional<EventFlags> parseEventFlags(std::string_view rest);

// All settings of one event on an engine of level below 2 (515 in, 517 out).
struct OldEngineSettings {
    int event = -1;
    quint32 flags = 0;
    int pagingDelay = 0;
    QString text; // read and kept; sent back empty
    int broadcastDelay = 0;
    int broadcastInterval = 0;
    int executeDelay = 0;
    QString setFile;
    QString clearFile;
    int osShutdownDelay = 0;
    int upsShutdownDelay = 0;
    int remoteShutdownDelay = 0;

    static std::optional<OldEngineSettings> parse(std::string_view rest);
    QByteArray saveMessage() const; // 517
    // The settings a kind's page shows, and what it changed put back; the event's flag
    // for the kind follows the page's Enabled box.
    ActionSettings settingsOf(quint32 kind) const;
    void take(quint32 kind, bool enabled, const ActionSettings& settings);
};

// What an outlet does on one side of an event: "+" on, "-" off, after kind "S" seconds
// or at kind "%" battery capacity.
struct OutletEntry {
    char action = 0;
    int value = 0;
    char kind = 0;
    bool hasAction() const { return action == '+' || action == '-'; }
    bool operator==(const OutletEntry&) const = default;
};

// 1130 or 1133: the header and the entries of one side, at most maxEntries of them.
struct OutletReply {
    int event = -1;
    quint32 globalKinds = 0;
    quint32 eventFlags = 0;
    QList<OutletEntry> entries;
};
std::optional<OutletReply> parseOutletReply(std::string_view rest, int maxEntries);
// An entry as on the wire: empty for no action, otherwise "%c%d%c".
QByteArray outletEntryField(const OutletEntry& entry);
OutletEntry parseOutletEntry(std::string_view field);

// Texts of the saves travel unescaped: a "," would shift the fields and a "|" could
// end the message, so such texts are refused where they are typed.
bool isWireSafeText(const QString& text);
