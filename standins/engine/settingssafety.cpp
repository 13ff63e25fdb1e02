/*
 * Opens the settings file for writing with owner-only access, and builds the warnings from the
 * users, the log-in switch and the permissions of the given files. The checks are independent, and
 * each finding adds one line to the list.
 */
#include "standins/engine/settingssafety.h"

#include <QFileInfo>

namespace gwserver {

namespace {

// The passwords of the users the demo settings come with.
bool isDemoPassword(const QByteArray& password)
{
    // Only an exact match, case included, with one of these counts as a demo password.
    return password == "gridwarden" || password == "power24" || password == "guest";
}

} // namespace

platform::ProfileFile settingsForWriting(const QString& path)
{
    return platform::ProfileFile(path, platform::ProfileFile::Access::OwnerOnly);
}

QStringList safetyWarnings(const CEngineSettings& settings, const QStringList& files)
{
    QStringList warnings;
    for (auto user = settings.users.cbegin(); user != settings.users.cend(); ++user) {
        // A demo password and an empty one exclude each other, so each user yields at most one
        // warning here.
        if (isDemoPassword(user.value()))
            warnings << QStringLiteral("user \"%1\" still has a password of the demo settings: "
                                       "anyone may log in as it; give it a password of your "
                                       "own in [Users]")
                            .arg(user.key());
        else if (user.value().isEmpty())
            warnings << QStringLiteral("user \"%1\" has no password and cannot log in; give it "
                                       "one in [Users]")
                            .arg(user.key());
    }
    // With log-in off, the no-user warning is not added, since nothing requires a log-in.
    if (!settings.loginSecurity)
        warnings << QStringLiteral("LoginSecurity=0: every console may change the settings and "
                                   "run commands without logging in");
    else if (settings.users.isEmpty())
        warnings << QStringLiteral("no user in [Users]: consoles may watch, but nobody can log "
                                   "in to change settings or run commands until an "
                                   "administrator adds a name=password line and restarts the "
                                   "engine");
    // Only read access for others is tested; a file that others may write but not read gives no
    // warning.
    for (const QString& file : files)
        if (QFileInfo(file).permissions() & QFileDevice::ReadOther)
            warnings << QStringLiteral("%1 may hold passwords and every user of this computer may "
                                       "read it: chmod o-rwx it")
                            .arg(file);
    return warnings;
}

} // namespace gwserver
