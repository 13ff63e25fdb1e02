#include "drawtool/toolsettings.h"

#include "platform/profile/profilefile.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace {
void anchorOfThisLibrary() {}
} // namespace

CToolSettings CToolSettings::Read(const QString& path)
{
    const platform::ProfileFile ini(path);
    CToolSettings s;
    s.bitmapDraw = ini.readInt("Draw", "BitmapDraw", s.bitmapDraw);
    s.boost = ini.readInt("cfg", "Boost", s.boost);
    s.thread = ini.readInt("cfg", "Thread", s.thread);
    s.refreshTimer = ini.readInt("cfg", "RefreshTimer", s.refreshTimer);
    s.showName = ini.readInt("Values", "ShowName", s.showName);
    // A period of zero or less would spin the watchdog.
    if (s.refreshTimer < 30)
        s.refreshTimer = 30;
    return s;
}

QString CToolSettings::DefaultPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&anchorOfThisLibrary), &info) && info.dli_fname) {
        const QFileInfo lib(QString::fromLocal8Bit(info.dli_fname));
        return QDir::cleanPath(lib.absolutePath() + QStringLiteral("/../ini/QXTools.ini"));
    }
    return QStringLiteral("QXTools.ini");
}
