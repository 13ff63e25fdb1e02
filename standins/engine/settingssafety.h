#pragma once

#include "platform/profile/profilefile.h"
#include "standins/engine/enginesettings.h"

#include <QString>
#include <QStringList>

namespace gwserver {

// The engine's settings file holds the users' passwords and the UPS server's: every write
// of it by the engine leaves it readable and writable by its owner alone.
platform::ProfileFile settingsForWriting(const QString& path);

// What the engine says at every start about settings a site should not run with: users
// that still have a password of the demo settings, users without a password (they cannot
// log in), no user at all while log-in is required (consoles may watch, nobody may change
// anything), no log-in at all, and each of the given files that every user of the
// computer may read although it holds passwords.
QStringList safetyWarnings(const CEngineSettings& settings, const QStringList& files);

} // namespace gwserver
