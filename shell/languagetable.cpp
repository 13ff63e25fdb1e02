#include "shell/languagetable.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

namespace {

// The single-byte Western code page: Latin-1 but for 0x80 to 0x9F, where it has the
// euro sign, typographic quotes and dashes, and the letters Latin-1 lacks (the French
// ligatures among them); its five unused bytes stay as Latin-1 reads them.
QString fromWesternCodePage(const QByteArray& bytes)
{
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text = QString::fromLatin1(bytes);
    for (QChar& c : text)
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
            c = QChar(kHigh[c.unicode() - 0x80]);
    return text;
}

// Language files come from many editors: UTF-8 when they are valid UTF-8, otherwise
// the single-byte Western code page.
QString decodeLine(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    return utf8.hasError() ? fromWesternCodePage(bytes) : text;
}

bool isKeyLine(const QByteArray& line)
{
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

} // namespace

QString LanguageTable::translate(const QString& key) const
{
    if (m_code == QLatin1String("EN"))
        return key;
    const auto found = m_index.constFind(key.toCaseFolded());
    if (found != m_index.cend())
        return m_entries[*found].text;
    return m_missingMarker ? QString::fromLatin1(kMissingMarker) : key;
}

QString LanguageTable::languageFilePath(const QString& code) const
{
    return m_directory + code + QStringLiteral(".lng");
}

bool LanguageTable::load(const QString& code)
{
    if (code.size() != 2 || code == m_code)
        return false;
    if (code == QLatin1String("EN")) {
        m_code = code;
        m_entries.clear();
        m_index.clear();
        return true;
    }
    QFile file(languageFilePath(code));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    m_code = code;
    m_entries = parse(contents);
    m_index.clear();
    m_index.reserve(m_entries.size());
    // Backwards, so that of keys differing in case the first in the file answers.
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i)
        m_index.insert(m_entries[i].key.toCaseFolded(), i);
    return true;
}

QList<LanguageTable::Entry> LanguageTable::parse(const QByteArray& contents)
{
    QList<Entry> entries;
    QHash<QString, qsizetype> indexOfKey; // keeps large files linear
    QString pendingKey;
    bool awaitingText = false;
    for (const QByteArray& raw : contents.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (isKeyLine(line)) {
            pendingKey = decodeLine(line.mid(1, line.size() - 2));
            awaitingText = true;
            continue;
        }
        if (!awaitingText)
            continue;
        awaitingText = false;
        const QString text = decodeLine(line);
        const auto known = indexOfKey.constFind(pendingKey);
        if (known != indexOfKey.cend()) {
            entries[*known].text = text;
        } else {
            indexOfKey.insert(pendingKey, entries.size());
            entries.append({pendingKey, text});
        }
    }
    return entries;
}

quint32 LanguageTable::codeNumber(const QString& code)
{
    if (code.size() < 2)
        return 0;
    return quint32(code[0].unicode()) * 65536u + code[1].unicode();
}

QString LanguageTable::codeFromNumber(quint32 number)
{
    return QString(QChar(char16_t(number >> 16))) + QChar(char16_t(number & 0xFFFF));
}

LanguageTable& languageTable()
{
    static LanguageTable table;
    return table;
}

QString Translate(const QString& english)
{
    return languageTable().translate(english);
}
