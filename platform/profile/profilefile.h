#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace platform {

class ProfileSnapshot;

// A settings text file ("[Section]" lines followed by "key=value" lines) read and
// written with the rules the console and its peers rely on:
//  - section and key names match without regard to case, surrounding blanks ignored;
//  - the first matching section and, inside it, the first matching key win;
//  - values are trimmed, one pair of matching surrounding quotes is removed, and a
//    value longer than the reader's limit is cut;
//  - a missing file reads as empty; the first write creates it;
//  - a file that exists but cannot be read reads as empty too, but is never written:
//    a write would replace what it could not see;
//  - writing replaces the first matching key in place, adds a new key at the end of
//    its section, and adds a new section at the end of the file;
//  - every write replaces the whole file atomically (temporary file, then rename)
//    under an exclusive lock, so readers see the old or the new file, never half of
//    one, and two writers never lose each other's keys. A write that fails leaves the
//    file as it was and says why in errorString().
// Lines are kept as bytes: a write changes only the lines it must and leaves every
// other byte of the file as it was.
class ProfileFile {
public:
    static constexpr int kDefaultValueLimit = 512;

    struct Edit {
        enum Kind { SetValue, RemoveKey, RemoveSection } kind;
        QString section;
        QString key;
        QString value;
    };

    // Edits that land together: in order, under one lock, in one replacement of the
    // file, all of them or none.
    class Batch {
    public:
        Batch& setString(const QString& section, const QString& key, const QString& value);
        Batch& setInt(const QString& section, const QString& key, int value);
        Batch& removeKey(const QString& section, const QString& key);
        Batch& removeSection(const QString& section);
        const QList<Edit>& edits() const { return m_edits; }

    private:
        QList<Edit> m_edits;
    };

    // Who may read the file after a write: AsItWas keeps the mode the file had (a new
    // file gets the process's default); OwnerOnly leaves it readable and writable by its
    // owner alone, for files that hold passwords.
    enum class Access { AsItWas, OwnerOnly };

    explicit ProfileFile(QString path, Access access = Access::AsItWas);

    const QString& path() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {},
                       int limit = kDefaultValueLimit) const;
    // Leading blanks, an optional sign and decimal digits; a value without digits
    // gives 0, a missing key the default.
    int readInt(const QString& section, const QString& key, int defaultValue) const;
    // Every value of the key in the first matching section, in file order.
    QStringList readValues(const QString& section, const QString& key,
                           int limit = kDefaultValueLimit) const;
    bool hasKey(const QString& section, const QString& key) const;
    QStringList sectionNames() const;
    // The file read once, for readers that look up many keys of a large file.
    ProfileSnapshot snapshot() const;
    QStringList keyNames(const QString& section) const;

    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInt(const QString& section, const QString& key, int value);
    bool removeKey(const QString& section, const QString& key);
    bool removeSection(const QString& section);
    bool apply(const Batch& batch);
    // Why the last write failed; empty after one that succeeded.
    const QString& errorString() const { return m_error; }

    // Parses "digits as far as they go", the rule of the numeric reads above.
    static int parseLeadingInt(const QString& text);

private:
    // The file's bytes; empty for a missing file, nothing for one that cannot be read.
    std::optional<QByteArray> readBytes(QString* why = nullptr) const;
    bool fail(const QString& why);

    QString m_path;
    QString m_error;
    Access m_access;
};

// A settings file as it was read, with the reading rules of ProfileFile; each look-up
// costs a hash look-up instead of a parse of the file.
class ProfileSnapshot {
public:
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {},
                       int limit = ProfileFile::kDefaultValueLimit) const;
    QStringList sectionNames() const;

private:
    friend class ProfileFile;
    struct Data;
    std::shared_ptr<Data> m_data;
};

} // namespace platform
