/*
 * Converts between the engine's logging text and LoggingSettings. parseLoggingAnswer reads four
 * numbers and a server, moves the interval seconds onto a delay scale position within 1..90, and
 * reads archive values outside 0..2 as none. loggingSetMessage writes the fields back in the same
 * order as 152, turning the position back into seconds. chosenServerText picks the server text out
 * of a find dialog's results.
 */
#include "settings/loggingsettings.h"

#include "control/delayscale.h"
#include "systems/netprobe.h"
#include "wire/fieldreader.h"

#include <algorithm>

namespace {

int archiveChoice(int value)
{
    // Example: 3 or -5 becomes -1, and 1 stays 1.
    return value >= 0 && value <= 2 ? value : LoggingSettings::kNoArchive;
}

} // namespace

int limitedIntervalPosition(int position)
{
    // Example: 0 becomes 1 and 95 becomes 90.
    return std::clamp(position, LoggingSettings::kFirstPosition, LoggingSettings::kLastPosition);
}

std::optional<LoggingSettings> parseLoggingAnswer(std::string_view rest)
{
    wire::FieldReader reader(rest);
    const std::optional<int> enabled = reader.number();
    // Each number is read only after the one before it succeeded, so a missing or non-numeric
    // field ends the chain and the answer gives nothing.
    const std::optional<int> dataArchive = enabled ? reader.number() : std::nullopt;
    const std::optional<int> seconds = dataArchive ? reader.number() : std::nullopt;
    const std::optional<int> eventArchive = seconds ? reader.number() : std::nullopt;
    if (!eventArchive)
        return std::nullopt;
    LoggingSettings settings;
    settings.dataLogging = *enabled != 0;
    settings.dataArchive = archiveChoice(*dataArchive);
    // Whatever position the scale gives for the seconds is clamped into 1..90.
    settings.intervalPosition = limitedIntervalPosition(DelayScale::positionOf(*seconds));
    settings.eventArchive = archiveChoice(*eventArchive);
    settings.server = SettingsText::shown(reader.remainder(), LoggingSettings::kMaxServerLength);
    if (settings.server.isEmpty())
        settings.server = LoggingSettings::noServer();
    return settings;
}

QByteArray loggingSetMessage(const LoggingSettings& settings)
{
    // An empty edit is sent as "none", the same text the parser shows for no server, so
    // "152,1,0,s,1,none" carries an empty server.
    const QString server =
        settings.server.isEmpty() ? LoggingSettings::noServer() : settings.server;
    return "152," + QByteArray::number(settings.dataLogging ? 1 : 0) + ',' +
           QByteArray::number(settings.dataArchive) + ',' +
           QByteArray::number(DelayScale::secondsOf(settings.intervalPosition)) + ',' +
           QByteArray::number(settings.eventArchive) + ',' + SettingsText::sent(server);
}

std::optional<QString> chosenServerText(const QList<FoundServer>& results)
{
    for (const FoundServer& server : results) {
        if (server.chosen)
            return server.name.isEmpty() ? server.address : server.name;
    }
    return std::nullopt;
}
