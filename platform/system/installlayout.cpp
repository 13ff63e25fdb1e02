/*
 * Works out where an installation keeps settings, state, logs and temporary files, starting from a
 * program folder whose parent is the root. The constructor reads the optional layout.ini once and
 * fixes the shared folders and the user folder name. folder() computes the user's places from the
 * environment on each call. Without layout.ini no file is read, and every key falls back to the
 * relative layout under the root.
 */
#include "platform/system/installlayout.h"

#include "platform/profile/profilefile.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

// An XDG base folder: the variable when it holds an absolute path, else the folder under
// the home. A user without a home (none, or "/") has no such folder.
QString xdgBase(const char* variable, const char* underHome)
{
    const QString value = qEnvironmentVariable(variable);
    // A relative value is ignored, as the XDG rules require.
    if (QDir::isAbsolutePath(value))
        return value;
    // cleanPath drops a trailing slash: HOME "/home/ann/" with ".config" gives
    // "/home/ann/.config".
    const QString home = QDir::cleanPath(qEnvironmentVariable("HOME"));
    if (!QDir::isAbsolutePath(home) || home == QLatin1String("/"))
        return {};
    return home + QLatin1Char('/') + QLatin1String(underHome);
}

} // namespace

// "/opt/gw/bin" gives the root "/opt/gw".
InstallLayout::InstallLayout(const QString& programFolder)
    : m_root(QDir::cleanPath(QDir(programFolder).absoluteFilePath(QStringLiteral(".."))))
{
    const QString layoutFile = QDir(programFolder).absoluteFilePath(QLatin1String(kLayoutFile));
    m_installed = QFileInfo(layoutFile).isFile();
    // An empty path when there is no layout file, so every key below takes its default.
    const ProfileFile file(m_installed ? layoutFile : QString());
    const QString section = QStringLiteral("Layout");
    // An absolute value is kept as it is; a relative one is resolved under the root: Logs=var/log
    // gives "/opt/gw/var/log", Logs=/var/log/gw stays.
    auto place = [&](const char* key, const char* relative) {
        const QString value = file.readString(section, QLatin1String(key));
        return underRoot(value.isEmpty() ? QLatin1String(relative) : value);
    };
    m_sharedSettings = place("Settings", "ini");
    m_state = place("State", "ini");
    m_daemonState = place("DaemonState", "ini");
    m_logs = place("Logs", "log");
    m_userFolder = file.readString(section, QStringLiteral("UserFolder"));
    // A folder name only: the user's places stay inside the user's own folders.
    if (m_userFolder.isEmpty() || m_userFolder.contains(QLatin1Char('/')) ||
        m_userFolder.startsWith(QLatin1Char('.')))
        m_userFolder = QStringLiteral("gridwarden");
}

InstallLayout InstallLayout::around(const QString& filePath)
{
    return InstallLayout(QFileInfo(filePath).absolutePath());
}

QString InstallLayout::underRoot(const QString& path) const
{
    // QDir::absoluteFilePath returns an absolute path unchanged.
    return QDir::cleanPath(QDir(m_root).absoluteFilePath(path));
}

QString InstallLayout::userFolderUnder(const QString& base) const
{
    // Without this check an empty base would become "/" plus the user folder, a folder at the file
    // system's top.
    return base.isEmpty() ? QString() : QDir::cleanPath(base + QLatin1Char('/') + m_userFolder);
}

QString InstallLayout::folder(Place place) const
{
    switch (place) {
    case SharedSettings:
        return m_sharedSettings;
    case State:
        return m_state;
    case DaemonState:
        return m_daemonState;
    case Logs:
        return m_logs;
    case UserSettings:
        // In the relative layout, users share the one settings folder.
        return m_installed ? userFolderUnder(xdgBase("XDG_CONFIG_HOME", ".config"))
                           : m_sharedSettings;
    case Temp: {
        if (!m_installed)
            return underRoot(QStringLiteral("console/temp"));
        // A folder of its own: the user's runtime folder also holds the console's locks.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        // XDG_RUNTIME_DIR counts only when absolute: "/run/user/1000" gives
        // "/run/user/1000/gridwarden/temp" with the default folder name.
        const QString base = userFolderUnder(
            QDir::isAbsolutePath(runtime) ? runtime : xdgBase("XDG_CACHE_HOME", ".cache"));
        return base.isEmpty() ? base : base + QStringLiteral("/temp");
    }
    }
    // Reached only for a value outside the enum.
    return m_root;
}

QString InstallLayout::filePath(Place place, const QString& name) const
{
    const QString dir = folder(place);
    // No folder gives no path, rather than "/name".
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + name;
}

} // namespace platform
