#pragma once

#include "platform/system/installlayout.h"

#include <QString>

// Where the installation keeps each of its parts, found from the running program's
// location: the program lives in <root>/console/, every other component directory is
// a sibling of that one. In an installed layout (a package's) the settings and log
// directories are the system's places the layout names, and the console's own settings
// file and temp folder are the running user's.
class InstallPaths {
public:
    enum Component {
        ConsoleDir = 1,
        DebugLogDir = 2,
        DriverDir = 3,
        DriverConfigDir = 4,
        HelpDir = 5,
        IniDir = 6,
        LanguageDir = 7,
        LogDir = 8,
        DriverTemplateDir = 9,
        EngineDir = 10,
        UsersDir = 11,
        WebDir = 12,
    };
    enum ProgramFile {
        ConsoleProgram = 1,
        EngineProgram = 2,
        SetupProgram = 3,
        AlertLogServerProgram = 4,
        PortManagerProgram = 5,
        RemoteShutdownProgram = 6,
        StatusMonitorProgram = 7,
        ManagerHostProgram = 8,
        AuthStoreProgram = 9,
        WebServerProgram = 10,
    };

    // An empty program path stands for a program whose location is unknown.
    explicit InstallPaths(const QString& programPath);

    const QString& root() const { return m_root; }
    const platform::InstallLayout& layout() const { return m_layout; }
    // The component's directory with a trailing "/"; unknown numbers give the root.
    QString componentDirectory(int component) const;
    QString filePath(int component, int programFile) const;
    QString filePath(int component, const QString& baseName, bool withExtension) const;

    static QString componentName(int component);
    // Executables carry no extension on this platform.
    static QString componentExtension(int component);
    static QString programBaseName(int programFile);

    // The console's own settings file (the user's, in an installed layout; empty when
    // the user has no home), the one the installation ships, the engine's and the port
    // manager's.
    QString consoleSettingsFile() const;
    QString shippedConsoleSettingsFile() const { return filePath(IniDir, ConsoleProgram); }
    QString engineSettingsFile() const { return filePath(IniDir, EngineProgram); }
    QString portManagerSettingsFile() const { return filePath(IniDir, PortManagerProgram); }
    // The console's temp folder, with a trailing "/".
    QString tempDirectory() const;

private:
    QString m_root;
    platform::InstallLayout m_layout;
};

// The paths of the running program, computed once.
const InstallPaths& installPaths();
