#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A small reader of settings text files for callers that need one key of one section
// the way the port manager writes its file: find a line, then walk the key lines that
// follow it. The file is read once when opened; others may read and write it meanwhile.
class IniSectionReader {
public:
    // Larger files are read up to this size.
    static constexpr qint64 kMaxFileSize = 1 << 20;

    explicit IniSectionReader(const QString& path);

    bool isOpen() const { return m_open; }

    // Moves behind the first line equal to text (compared with case, line ends
    // ignored), searched from the start of the file.
    bool findLine(const QByteArray& text);
    // The next key line of the section: empty lines and lines without "=" are skipped;
    // a line starting with "[" or the end of the file ends the section. The line is
    // split at its first "=".
    bool readKeyLine(QByteArray* key, QByteArray* value);

private:
    QList<QByteArray> m_lines;
    qsizetype m_next = 0;
    bool m_open = false;
};
