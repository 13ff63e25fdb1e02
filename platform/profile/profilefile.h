#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// A settings text file ("[Section]" lines followed by "key=value" lines) read and
// written with the rules the console and its peers rely on:
//  - section and key names match without regard to case, surrounding blanks ignored;
//  - the first matching section and, inside it, the first matching key win;
//  - values are trimmed, one pair of matching surrounding quotes is removed, and a
//    value longer than the reader's limit is cut;
//  - a missing file reads as empty; the first write creates it;
//  - writing replaces the first matching key in place, adds a new key at the end of
//    its section, and adds a new section at the end of the file;
//  - every write replaces the whole file atomically (temporary file, then rename)
//    under an exclusive lock, so readers see the old or the new file, never half of
//    one, and two writers never lose each other's keys.
// Lines are kept as bytes: a write changes only the lines it must and leaves every
// other byte of the file as it was.
class ProfileFile {
public:
    static constexpr int kDefaultValueLimit = 512;

    explicit ProfileFile(QString path);

    const QString& path() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {},
                       int limit = kDefaultValueLimit) const;
    // Leading blanks, an optional sign and decimal digits; a value without digits
    // gives 0, a missing key the default.
    int readInt(const QString& section, const QString& key, int defaultValue) const;
    bool hasKey(const QString& section, const QString& key) const;
    QStringList sectionNames() const;
    QStringList keyNames(const QString& section) const;

    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInt(const QString& section, const QString& key, int value);
    bool removeKey(const QString& section, const QString& key);
    bool removeSection(const QString& section);

    // Parses "digits as far as they go", the rule of the numeric reads above.
    static int parseLeadingInt(const QString& text);

private:
    struct Edit;
    bool rewrite(const Edit& edit);
    QList<QByteArray> readLines() const;

    QString m_path;
};

} // namespace platform
