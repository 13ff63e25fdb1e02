/*
 * Loads a settings text file once into lines and lets callers jump behind a marker line, then step
 * through the key=value lines under it.
 */
#include "enginelink/inisectionreader.h"

#include <QFile>

IniSectionReader::IniSectionReader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_open = true;
    // Only the first 1 MiB is read; removing each trailing "\r" lets files with CRLF line ends
    // match the text given to findLine.
    m_lines = file.read(kMaxFileSize).split('\n');
    for (QByteArray& line : m_lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
}

bool IniSectionReader::findLine(const QByteArray& text)
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i] == text) {
            m_next = i + 1;
            return true;
        }
    }
    // A failed search parks the cursor at the end, so readKeyLine then returns false.
    m_next = m_lines.size();
    return false;
}

bool IniSectionReader::readKeyLine(QByteArray* key, QByteArray* value)
{
    while (m_next < m_lines.size()) {
        const QByteArray& line = m_lines[m_next];
        // The cursor stays on the "[" line, so every further call also returns false.
        if (line.startsWith('['))
            return false;
        ++m_next;
        // For "a=b=c" the key is "a" and the value "b=c".
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        *key = line.left(equals);
        *value = line.mid(equals + 1);
        return true;
    }
    return false;
}
