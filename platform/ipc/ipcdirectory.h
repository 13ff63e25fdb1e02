#pragma once

#include <QString>

namespace platform {

// The directory that holds the named objects (mutex locks, window channels) of this
// user's session. GW_IPC_DIR overrides it, so tests get a namespace of their own.
QString ipcDirectory();

// Path of a named object in that directory; "/" in the name is replaced so a name
// can never leave the directory.
QString ipcObjectPath(const QString& name, const QString& suffix);

} // namespace platform
