/*
 * Downloads into a hidden temporary file beside the target, flushed and synced to disk, then moves
 * it into place with rename. replace first renames any existing target to "<target>.old" and moves
 * it back if the second rename fails; download renames straight over the target. Each failure
 * removes the temporary file, and failures after the fetch record WriteFailed.
 */
#include "webupdate/filereplacer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace {

// Temporary files are hidden and carry this mark, so a later check recognises them.
constexpr const char* kPartMark = ".webupdate-part";

bool renameOver(const QString& from, const QString& to)
{
    // On POSIX, rename replaces an existing destination in one step, which both replace and
    // download rely on.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

QString FileReplacer::temporaryName(const QString& target)
{
    const QFileInfo info(target);
    // For /a/b/gw the name is /a/b/.gw.webupdate-part: hidden, in the target's own folder, and
    // matching the pattern removeLeftovers searches for.
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() +
           QString::fromLatin1(kPartMark);
}

void FileReplacer::removeLeftovers(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QStringList parts =
            dir.entryList({QStringLiteral(".*") + QString::fromLatin1(kPartMark)},
                          QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& part : parts)
            QFile::remove(dir.filePath(part));
    }
}

bool FileReplacer::fetchBeside(const QString& target, const UpdateFetcher::Request& request,
                               QString& temporary)
{
    temporary = temporaryName(target);
    // A leftover of the same name is removed first so that NewOnly can create the file.
    QFile::remove(temporary);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        m_outcome = UpdateFetcher::Outcome::WriteFailed;
        return false;
    }
    m_outcome = m_fetcher.fetch(request, file);
    // flush and fsync put the bytes on disk before a rename can make them the target.
    if (m_outcome == UpdateFetcher::Outcome::Ok && (!file.flush() || ::fsync(file.handle()) != 0))
        m_outcome = UpdateFetcher::Outcome::WriteFailed;
    file.close();
    // close can still report a write error, which also counts as a failed write.
    if (m_outcome == UpdateFetcher::Outcome::Ok && file.error() != QFileDevice::NoError)
        m_outcome = UpdateFetcher::Outcome::WriteFailed;
    if (m_outcome != UpdateFetcher::Outcome::Ok) {
        QFile::remove(temporary);
        return false;
    }
    // The new file may be a program: it keeps the permissions of the one it replaces.
    if (QFileInfo::exists(target))
        QFile::setPermissions(temporary, QFile::permissions(target));
    return true;
}

bool FileReplacer::replace(const QString& target, const UpdateFetcher::Request& request)
{
    QString temporary;
    if (!fetchBeside(target, request, temporary))
        return false;
    const QString backup = target + QStringLiteral(".old");
    const bool hadTarget = QFileInfo::exists(target);
    // Renaming over the old backup replaces it in one step.
    if (hadTarget && !renameOver(target, backup)) {
        QFile::remove(temporary);
        m_outcome = UpdateFetcher::Outcome::WriteFailed;
        return false;
    }
    if (!renameOver(temporary, target)) {
        // When the new file cannot be moved in, the backup is renamed back so the target is as it
        // was.
        if (hadTarget)
            renameOver(backup, target);
        QFile::remove(temporary);
        m_outcome = UpdateFetcher::Outcome::WriteFailed;
        return false;
    }
    return true;
}

bool FileReplacer::download(const QString& target, const UpdateFetcher::Request& request)
{
    QString temporary;
    if (!fetchBeside(target, request, temporary))
        return false;
    if (!renameOver(temporary, target)) {
        QFile::remove(temporary);
        m_outcome = UpdateFetcher::Outcome::WriteFailed;
        return false;
    }
    return true;
}
