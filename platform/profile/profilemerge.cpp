/*
 * Carries an administrator's edits of a settings file into a program's working copy by a three-way
 * comparison: a base file records the administrator's file as it was last carried over.
 * carryAdministratorChanges reads the administrator's file first. When there is no working copy,
 * it seeds both the working copy and the base from those bytes. Otherwise changesBetween turns
 * every key that differs between base and administrator's file into an edit, and the edits go into
 * the working copy as one ProfileFile batch. Afterwards the administrator's bytes become the new
 * base. Files written directly go through writeOwnerOnly, which replaces them whole through
 * QSaveFile.
 */
#include "platform/profile/profilemerge.h"

#include "platform/profile/profilefile.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

#include <optional>

namespace platform {

namespace {

// Limit large enough (1048576 characters) that compared values are never cut; at the default 512,
// two long values differing only after character 512 would compare equal and the change would be
// lost.
constexpr int kWholeValue = 1 << 20;

// Returns false so that callers can write "return fail(...)"; why may be null.
bool fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

// The file's bytes; nothing for a file that exists but cannot be read.
std::optional<QByteArray> readAll(const QString& path, QString* why)
{
    QFile file(path);
    // An unopenable file gives nothing, unlike an empty file, which gives empty bytes.
    if (!file.open(QIODevice::ReadOnly)) {
        fail(why, path + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

bool writeOwnerOnly(const QString& path, const QByteArray& bytes, QString* why)
{
    QSaveFile file(path);
    // Without the fallback, QSaveFile refuses to write in place when it cannot make its temporary
    // file, so the target is either replaced whole or left as it was.
    file.setDirectWriteFallback(false);
    // Checked before open: only a file this call creates is given owner-only permissions; an
    // existing file's mode is not set here.
    const bool existed = QFileInfo::exists(path);
    // On any failed step the uncommitted QSaveFile is discarded, leaving the target untouched.
    if (!file.open(QIODevice::WriteOnly) ||
        (!existed && !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) ||
        file.write(bytes) != bytes.size() || !file.commit())
        return fail(why, path + QStringLiteral(": ") + file.errorString());
    return true;
}

// Lower-case names to the names as written, for matching without regard to case.
QMap<QString, QString> foldedNames(const QStringList& names)
{
    // Names that fold alike, such as "Net" and " net ", share one entry; the spelling inserted
    // last is kept.
    QMap<QString, QString> folded;
    for (const QString& name : names)
        folded.insert(name.trimmed().toLower(), name.trimmed());
    return folded;
}

// What the administrator changed between base and admin, as edits of the working copy.
ProfileFile::Batch changesBetween(const ProfileFile& base, const ProfileFile& admin)
{
    ProfileFile::Batch batch;
    const ProfileSnapshot before = base.snapshot();
    const ProfileSnapshot after = admin.snapshot();
    // Union of both files' sections; QMap::insert of a map keeps the administrator's spelling for
    // names in both.
    QMap<QString, QString> sections = foldedNames(base.sectionNames());
    sections.insert(foldedNames(admin.sectionNames()));
    // Spelling does not matter for the look-ups below, since ProfileFile matches names without
    // regard to case.
    for (const QString& section : std::as_const(sections)) {
        QMap<QString, QString> keys = foldedNames(base.keyNames(section));
        keys.insert(foldedNames(admin.keyNames(section)));
        for (const QString& key : std::as_const(keys)) {
            // Presence is compared apart from the value, because a missing key reads as empty: an
            // added or removed "Key=" would otherwise look unchanged.
            const bool wasThere = base.hasKey(section, key);
            const bool isThere = admin.hasKey(section, key);
            const QString value = after.readString(section, key, {}, kWholeValue);
            // Example: base Port=80, admin Port=8080 gives setString Port=8080; a key only in base
            // gives removeKey; a key only in admin gives setString.
            if (wasThere == isThere && before.readString(section, key, {}, kWholeValue) == value)
                continue;
            if (isThere)
                batch.setString(section, key, value);
            else
                batch.removeKey(section, key);
        }
    }
    return batch;
}

} // namespace

// Returns true when everything was carried over or there was nothing to carry; false with *why set
// otherwise.
bool carryAdministratorChanges(const QString& admin, const QString& working, const QString& base,
                               QString* why)
{
    // No administrator's file: nothing is written, not even the base.
    if (!QFileInfo::exists(admin))
        return true;
    // An unreadable administrator's file stops the call before any file is touched.
    const std::optional<QByteArray> adminBytes = readAll(admin, why);
    if (!adminBytes)
        return false;
    // The administrator's bytes are copied unchanged, comments and all, and become the base.
    if (!QFileInfo::exists(working))
        return writeOwnerOnly(working, *adminBytes, why) && writeOwnerOnly(base, *adminBytes, why);
    // Without a record of what was carried over last, nothing counts as changed: the
    // working copy is all the program has.
    if (QFileInfo::exists(base)) {
        // The bytes are not used; this only checks that the base is readable. ProfileFile would
        // read an unreadable base as empty, making every key of the administrator's file look
        // added and overwriting what the program wrote.
        if (!readAll(base, why))
            return false;
        ProfileFile workingFile(working);
        // The working copy keeps its own mode (Access::AsItWas); apply lands all the edits or
        // none.
        if (!workingFile.apply(changesBetween(ProfileFile(base), ProfileFile(admin))))
            return fail(why, workingFile.errorString());
    }
    // The base is replaced only after the working copy took the edits, so when apply fails the old
    // base stays and the next call computes the same changes again.
    return writeOwnerOnly(base, *adminBytes, why);
}

} // namespace platform
