/*
 * Chooses which settings file the console uses. An installed console uses its own file in the
 * user's settings folder and copies the shipped file there when its own is missing. If the folder
 * or the own file cannot be written, or the copy fails, it falls back to the shipped file with the
 * flag set and the reason. A console that is not installed gets consoleSettingsFile as it is.
 */
#include "shell/consolesettingsplace.h"

#include "shell/installpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// Why the user's settings folder cannot take the settings file; empty when it can.
QString whyNotWritable(const QString& folder, const QString& file)
{
    // The checks run in order and return the first reason found: no folder, a folder that cannot
    // be created, a folder that cannot be written, then a file that cannot be written.
    if (folder.isEmpty())
        return QStringLiteral("there is no home folder to keep them in (HOME is not set)");
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder %1 cannot be created").arg(folder);
    // Modes do not stop root: only a real write tells.
    QTemporaryFile probe(folder + QStringLiteral("/.write-test-XXXXXX"));
    // The probe is a QTemporaryFile, which removes itself when it goes out of scope.
    if (!probe.open())
        return QStringLiteral("nothing can be written in %1 (%2)").arg(folder, probe.errorString());
    const QFileInfo info(file);
    // A missing file passes. An existing path must be a regular, writable file, so a directory of
    // that name fails.
    if (info.exists() && !(info.isFile() && info.isWritable()))
        return QStringLiteral("%1 cannot be written").arg(file);
    return {};
}

} // namespace

ConsoleSettingsPlace ConsoleSettingsPlace::prepare(const InstallPaths& paths)
{
    // When not installed there are no checks and no copying.
    if (!paths.layout().isInstalled())
        return {paths.consoleSettingsFile(), false, {}};

    const QString shipped = paths.shippedConsoleSettingsFile();
    const QString own = paths.consoleSettingsFile();
    const QString folder = paths.layout().folder(platform::InstallLayout::UserSettings);
    QString why = whyNotWritable(folder, own);
    // Copies only when the folder is writable, the own file is missing and a shipped file exists,
    // so an existing own file is never overwritten.
    if (why.isEmpty() && !QFileInfo::exists(own) && QFileInfo::exists(shipped)) {
        QFile copy(shipped);
        // The copy is made readable and writable by its owner and readable by group and others.
        if (copy.copy(own))
            QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                           QFile::ReadOther);
        else
            why = QStringLiteral("%1 cannot be copied there (%2)").arg(shipped, copy.errorString());
    }
    if (why.isEmpty())
        return {own, false, {}};
    // Any reason, including a failed copy, sends the console to the shipped file with the flag set
    // and the reason.
    return {shipped, true, why};
}
