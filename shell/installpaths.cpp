/*
 * Maps component and program numbers to directories and file names under an installation root
 * derived from the program's own path. The numbers index two static tables one-based, matching the
 * Component and ProgramFile enums. In an installed layout, settings, logs, the user's settings
 * file and temp come from platform::InstallLayout instead of the root.
 */
#include "shell/installpaths.h"

#include "platform/system/systeminfo.h"

namespace {

struct ComponentEntry {
    const char* name;
    const char* extension;
};

// Help is shipped as HTML on this platform; executables have no extension.
constexpr ComponentEntry kComponents[] = {
    {"console", ""},    {"log", "dbg"}, {"drivers", "drv"},  {"drivers", "drc"},
    {"help", "html"},   {"ini", "ini"}, {"language", "lng"}, {"log", "log"},
    {"drivers", "tlp"}, {"engine", ""}, {"users", "dat"},    {"web", "html"},
};

// Order follows ProgramFile, so entry n-1 is program n.
constexpr const char* kProgramFiles[] = {
    "gwclient",  "gwserver", "gwsetup", "netlogsvc", "portdesk",
    "remoteoff", "statmon",  "mgrhost", "authstore", "gwwebsvr",
};

// Everything from the last "/" on is removed; a text without one is left as it is.
QString cutAtLastSlash(const QString& path)
{
    const int at = path.lastIndexOf(QLatin1Char('/'));
    return at < 0 ? path : path.left(at);
}

QString rootOf(const QString& programPath)
{
    QString path = programPath.isEmpty() ? QStringLiteral("/") : programPath;
    // For "/opt/gw/console/gwclient" this keeps "/opt/gw/console/". The two cuts then drop the
    // trailing slash and "console", leaving root "/opt/gw". An empty path becomes "/" and gives an
    // empty root.
    path = path.left(path.lastIndexOf(QLatin1Char('/')) + 1); // the program's directory + "/"
    return cutAtLastSlash(cutAtLastSlash(path));
}

} // namespace

InstallPaths::InstallPaths(const QString& programPath)
    : m_root(rootOf(programPath)), m_layout(platform::InstallLayout::around(
                                       programPath.isEmpty() ? QStringLiteral("/") : programPath))
{}

QString InstallPaths::componentName(int component)
{
    // Numbers outside the table, including 0, give an empty name, which componentDirectory turns
    // into the root itself.
    if (component < 1 || component > int(std::size(kComponents)))
        return {};
    return QString::fromLatin1(kComponents[component - 1].name);
}

QString InstallPaths::componentExtension(int component)
{
    if (component < 1 || component > int(std::size(kComponents)))
        return {};
    return QString::fromLatin1(kComponents[component - 1].extension);
}

QString InstallPaths::programBaseName(int programFile)
{
    if (programFile < 1 || programFile > int(std::size(kProgramFiles)))
        return {};
    return QString::fromLatin1(kProgramFiles[programFile - 1]);
}

QString InstallPaths::componentDirectory(int component) const
{
    // Only the settings and log directories move in an installed layout; every other component
    // stays under the root.
    if (m_layout.isInstalled()) {
        switch (component) {
        case IniDir:
            return m_layout.folder(platform::InstallLayout::SharedSettings) + QLatin1Char('/');
        case DebugLogDir:
        case LogDir:
            return m_layout.folder(platform::InstallLayout::Logs) + QLatin1Char('/');
        default:
            break;
        }
    }
    const QString name = componentName(component);
    return name.isEmpty() ? m_root + QLatin1Char('/')
                          : m_root + QLatin1Char('/') + name + QLatin1Char('/');
}

QString InstallPaths::filePath(int component, int programFile) const
{
    return filePath(component, programBaseName(programFile), true);
}

QString InstallPaths::filePath(int component, const QString& baseName, bool withExtension) const
{
    const QString extension = componentExtension(component);
    // Components with an empty extension, such as the console and engine directories, give bare
    // file names with no dot.
    if (!withExtension || extension.isEmpty())
        return componentDirectory(component) + baseName;
    return componentDirectory(component) + baseName + QLatin1Char('.') + extension;
}

QString InstallPaths::consoleSettingsFile() const
{
    // Outside an installed layout, the console uses the shipped file in the ini directory.
    if (!m_layout.isInstalled())
        return shippedConsoleSettingsFile();
    return m_layout.filePath(platform::InstallLayout::UserSettings,
                             programBaseName(ConsoleProgram) + QStringLiteral(".ini"));
}

QString InstallPaths::tempDirectory() const
{
    const QString folder = m_layout.folder(platform::InstallLayout::Temp);
    // An empty folder stays empty rather than becoming "/".
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/');
}

const InstallPaths& installPaths()
{
    // Built once on the first call; C++ makes that initialization thread-safe.
    static const InstallPaths paths(platform::programPath());
    return paths;
}
