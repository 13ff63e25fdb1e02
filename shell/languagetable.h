#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// The console's texts are English literals; this table turns each into the text of
// the current language, read from "<code>.lng" in the language directory.
class LanguageTable {
public:
    static constexpr const char* kMissingMarker = "XXXXX";

    struct Entry {
        QString key;
        QString text;
        bool operator==(const Entry&) const = default;
    };

    // The directory ends with "/".
    void setDirectory(const QString& directory) { m_directory = directory; }
    const QString& directory() const { return m_directory; }
    void setMissingMarker(bool on) { m_missingMarker = on; }
    bool missingMarker() const { return m_missingMarker; }
    const QString& code() const { return m_code; }
    const QList<Entry>& entries() const { return m_entries; }

    QString translate(const QString& key) const;

    // Makes the language current. Fails, keeping the language in force, for a code
    // that is not two characters, the current code, or a file that cannot be read.
    bool load(const QString& code);
    QString languageFilePath(const QString& code) const;

    // Entries of a language file's contents, in the order Translate searches them.
    static QList<Entry> parse(const QByteArray& contents);

    // A language code as one number: first character * 65536 + second character.
    static quint32 codeNumber(const QString& code);
    static QString codeFromNumber(quint32 number);

private:
    QString m_directory;
    bool m_missingMarker = false;
    QString m_code = QStringLiteral("EN");
    QList<Entry> m_entries;
    // Case-folded key -> the first entry with it, so a look-up costs the same whatever
    // the size of the table.
    QHash<QString, qsizetype> m_index;
};

// Marks an English text that reaches Translate later, through a table, a variable or a
// function's result, rather than as the literal argument of a look-up. The language
// files' coverage check collects the texts so marked; the text itself is unchanged.
#define GW_TEXT(english) english

// The process's language table.
LanguageTable& languageTable();

// The text to show for an English text.
QString Translate(const QString& english);
inline QString Translate(const char* english)
{
    return Translate(QString::fromUtf8(english));
}
