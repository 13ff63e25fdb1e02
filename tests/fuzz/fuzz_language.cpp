// The language file parser: any file loads or is refused, and every key it yields
// translates to the text of its first entry, whatever the case of its letters.
#include "shell/languagetable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// Upper case for the letters a-z only, so the check does not depend on how Unicode
// case mappings change a text's length.
QString asciiUpper(QString text)
{
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fuzz-language-XXXXXX"));
    {
        QFile file(dir.filePath(QStringLiteral("FZ.lng")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    LanguageTable table;
    table.setDirectory(dir.path() + QLatin1Char('/'));
    if (!table.load(QStringLiteral("FZ")))
        return 0;
    QHash<QString, QString> first;
    for (const LanguageTable::Entry& entry : table.entries())
        if (!first.contains(entry.key.toCaseFolded()))
            first.insert(entry.key.toCaseFolded(), entry.text);
    for (const LanguageTable::Entry& entry : table.entries())
        if (!entry.key.isEmpty() &&
            table.translate(asciiUpper(entry.key)) != first.value(entry.key.toCaseFolded()))
            std::abort();
    return 0;
}
