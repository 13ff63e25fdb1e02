// The settings file reader and writer: any file reads without a crash, and a write of
// one key keeps every other section and key that the reader saw.
#include "platform/profile/profilefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fuzz-profile-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    platform::ProfileFile ini(path);
    struct Value {
        QString section, key, text;
    };
    QList<Value> before;
    for (const QString& section : ini.sectionNames())
        for (const QString& key : ini.keyNames(section))
            before.append({section, key, ini.readString(section, key)});

    if (!ini.writeString(QStringLiteral("Fuzz"), QStringLiteral("Written"), QStringLiteral("yes")))
        return 0; // a file the writer refuses is left as it was
    if (ini.readString(QStringLiteral("Fuzz"), QStringLiteral("Written")) != QStringLiteral("yes"))
        std::abort();
    for (const Value& v : before) {
        if (v.section.compare(QStringLiteral("Fuzz"), Qt::CaseInsensitive) == 0 &&
            v.key.compare(QStringLiteral("Written"), Qt::CaseInsensitive) == 0)
            continue;
        if (ini.readString(v.section, v.key) != v.text)
            std::abort();
    }
    return 0;
}
