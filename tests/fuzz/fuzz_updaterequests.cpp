// The update server stand-in's requests: any first line is either refused or names a
// path that, when it resolves to a file at all, lies inside the served folder.
#include "standins/webupdate/updatehttpserver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fuzz-updaterequests-XXXXXX"));
    static const QString site = [] {
        QDir().mkpath(dir.filePath("site/drivers"));
        QFile(dir.filePath("site/component.ini")).open(QIODevice::WriteOnly);
        QFile(dir.filePath("site/drivers/SmartOnline.drv")).open(QIODevice::WriteOnly);
        QFile(dir.filePath("secret")).open(QIODevice::WriteOnly);
        return QDir(dir.filePath("site")).canonicalPath();
    }();
    const QByteArray head(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto line = UpdateHttpServer::parseRequestLine(head);
    if (!line)
        return 0;
    if (!line->target.startsWith('/'))
        std::abort();
    const auto file = UpdateHttpServer::localPath(site, line->target);
    if (file && !file->startsWith(site + QLatin1Char('/')))
        std::abort();
    return 0;
}
