/*
 * Reads the toolkit's settings file into CToolSettings and finds where settings files live,
 * locating the installation from the file this library was loaded from. When that file cannot be
 * found, the paths fall back to the bare file name.
 */
#include "drawtool/toolsettings.h"

#include "platform/profile/profilefile.h"
#include "platform/system/installlayout.h"

#include <QFileInfo>

#include <dlfcn.h>

#include <optional>

namespace {
// Its address lies inside this library, so dladdr can name the library's file.
void anchorOfThisLibrary() {}

// The installation around this library; nothing when its path cannot be found.
std::optional<platform::InstallLayout> installation()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&anchorOfThisLibrary), &info) || !info.dli_fname)
        return std::nullopt;
    return platform::InstallLayout::around(
        QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath());
}
} // namespace

CToolSettings CToolSettings::Read(const QString& path)
{
    const platform::ProfileFile ini(path);
    CToolSettings s;
    // Each key missing from the file keeps the field's default.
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
    const QString name = QStringLiteral("QXTools.ini");
    const auto layout = installation();
    // The bare name is returned when the library's location is unknown.
    return layout ? layout->filePath(platform::InstallLayout::SharedSettings, name) : name;
}

QString CToolSettings::UserFilePath(const QString& name)
{
    const auto layout = installation();
    return layout ? layout->filePath(platform::InstallLayout::UserSettings, name) : name;
}
