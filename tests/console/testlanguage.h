/*
 * Writes the given entries to a CODE.lng file in a temporary directory, points the language table
 * there and loads that code; the destructor loads EN and puts back the earlier directory. EN is
 * loaded while the temporary directory is still current and still exists, because members are
 * destroyed only after the destructor body runs.
 */
#pragma once

#include "shell/languagetable.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

// Makes a language current for the life of the object, from "[key]\ntext\n" pairs.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const QByteArray& entries, const char* code = "DE")
    {
        QFile file(m_dir.filePath(QStringLiteral("%1.lng").arg(QLatin1String(code))));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(entries);
            file.close();
        }
        m_previousDirectory = languageTable().directory();
        languageTable().setDirectory(m_dir.path() + QLatin1Char('/'));
        m_loaded = languageTable().load(QLatin1String(code));
    }
    ~ScopedLanguage()
    {
        languageTable().load(QStringLiteral("EN"));
        languageTable().setDirectory(m_previousDirectory);
    }
    bool loaded() const { return m_loaded; }

private:
    QTemporaryDir m_dir;
    QString m_previousDirectory;
    bool m_loaded = false;
};
