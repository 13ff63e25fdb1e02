#pragma once

#include <QString>

namespace platform {

// Where an installation keeps what is not a program.
//  - The relative layout (a build's tree, the demo, the tests) keeps everything under one
//    root: settings and state in <root>/ini, logs in <root>/log, temporary files in
//    <root>/console/temp.
//  - The installed layout (the packages') is chosen by a file "layout.ini" beside the
//    programs, in each program folder of the root (each package brings its own). The
//    root then holds only the programs and their read-only data; the file names the
//    shared settings, state and log folders ("[Layout]" keys Settings, State,
//    DaemonState, Logs: absolute, or relative to the root so that an unpacked tree finds
//    its own), and the running user's files go under the XDG folders, in a folder named
//    by UserFolder.
class InstallLayout {
public:
    enum Place {
        SharedSettings, // the administrator's settings, read by every program
        UserSettings,   // the running user's own settings
        State,          // what the installation's set-up writes: the class registry
        DaemonState,    // what the daemons keep between runs, kept apart from State so
                        // that a daemon cannot change what the users' programs load
        Logs,
        Temp, // the running user's temporary files
    };

    static constexpr const char* kLayoutFile = "layout.ini";

    // The installation of the programs in <root>/<folder>: reads <folder>/layout.ini when
    // there is one.
    explicit InstallLayout(const QString& programFolder);
    // The installation of a program or module, which lives in <root>/<folder>/.
    static InstallLayout around(const QString& filePath);

    bool isInstalled() const { return m_installed; }
    const QString& root() const { return m_root; }
    // The place's folder, without a trailing "/". Empty for a user's place when the
    // user has no home to put it in.
    QString folder(Place place) const;
    QString filePath(Place place, const QString& name) const;

private:
    QString underRoot(const QString& path) const;
    QString userFolderUnder(const QString& base) const;

    QString m_root;
    bool m_installed = false;
    QString m_sharedSettings;
    QString m_state;
    QString m_daemonState;
    QString m_logs;
    QString m_userFolder;
};

} // namespace platform
