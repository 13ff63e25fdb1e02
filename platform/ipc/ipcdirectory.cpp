/*
 * Resolves a per-user directory for IPC objects and builds object paths in it: GW_IPC_DIR first,
 * else gridwarden under XDG_RUNTIME_DIR, else /tmp/gridwarden-<uid>.
 */
#include "platform/ipc/ipcdirectory.h"

#include <QDir>

#include <unistd.h>

namespace platform {

QString ipcDirectory()
{
    QString dir = qEnvironmentVariable("GW_IPC_DIR");
    if (dir.isEmpty()) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        dir = runtime.isEmpty() ? QStringLiteral("/tmp/gridwarden-%1").arg(::getuid())
                                : runtime + QStringLiteral("/gridwarden");
    }
    QDir().mkpath(dir);
    // Each call creates the directory if it is missing and resets it to owner-only permissions.
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

QString ipcObjectPath(const QString& name, const QString& suffix)
{
    QString safe = name;
    // Slashes become underscores, so a name stays a single entry in the directory.
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    return ipcDirectory() + QLatin1Char('/') + safe + suffix;
}

} // namespace platform
