#pragma once

#include "settings/settingstext.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <string_view>

// The engine's system logging settings as "Setup System Logging" shows them.
struct LoggingSettings {
    // Archive choices: 0 daily, 1 weekly, 2 monthly, -1 none chosen.
    static constexpr int kNoArchive = -1;
    // The interval is a position of the delay scale, from 15 seconds to 1 hour.
    static constexpr int kFirstPosition = 1;
    static constexpr int kLastPosition = 90;
    // A server is named by a host name or an address.
    static constexpr int kMaxServerLength = 255;
    // The server text standing for no network alert log server.
    static QString noServer() { return QStringLiteral("none"); }

    bool dataLogging = false;
    int dataArchive = kNoArchive;
    int intervalPosition = kFirstPosition;
    int eventArchive = kNoArchive;
    QString server;

    bool operator==(const LoggingSettings&) const = default;
};

// A delay scale position limited to the interval's range.
int limitedIntervalPosition(int position);

// 151 (or the engine's 152): enabled, data archive, interval in seconds, event archive
// and the rest as the server, shown as "none" when empty. Nothing without the four
// leading fields. An archive choice outside 0..2 reads as none chosen.
std::optional<LoggingSettings> parseLoggingAnswer(std::string_view rest);

// "152,enabled,data archive,seconds,event archive,server", "none" for an empty server.
QByteArray loggingSetMessage(const LoggingSettings& settings);

struct FoundServer;

// The text "Find Engine..." puts into the server edit: the first chosen server's name,
// or its address when the reverse look-up gave no name; nothing when none was chosen.
std::optional<QString> chosenServerText(const QList<FoundServer>& results);
