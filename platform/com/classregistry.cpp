/*
 * Keeps a text registry that maps class identifiers to module paths and ProgIDs to class
 * identifiers. Each call opens its own ProfileFile on m_path. defaultPath picks the file from the
 * environment, or from where this module lives as found by pathOfThisModule through dladdr1.
 * registerServer writes the name, the ProgID and the reverse ProgID entry before the server path.
 * unregisterServer removes the ProgID section only while it still points back to the class.
 * serverPath resolves a relative path against the registry file's folder.
 */
#include "platform/com/classregistry.h"

#include "platform/profile/profilefile.h"
#include "platform/system/installlayout.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <link.h>

namespace com {

namespace {
// An empty function whose address lies inside this module, so dladdr1 can report which loaded
// object contains it.
void anchorOfThisModule() {}

// Returns true for an empty value without writing anything, so an optional key is skipped and the
// && chain in registerServer still goes on.
bool writeUnlessEmpty(platform::ProfileFile& ini, const QString& section, const QString& key,
                      const QString& value)
{
    return value.isEmpty() || ini.writeString(section, key, value);
}

const QString kServerKey = QStringLiteral("InprocServer32");
const QString kProgIdKey = QStringLiteral("ProgID");
const QString kClsidKey = QStringLiteral("CLSID");
} // namespace

QString pathOfThisModule()
{
    Dl_info info{};
    link_map* module = nullptr;
    // RTLD_DL_LINKMAP makes dladdr1 also give the containing object's link_map, whose l_name is
    // empty for the main program; the next check relies on that.
    if (!dladdr1(reinterpret_cast<void*>(&anchorOfThisModule), &info,
                 reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) ||
        !info.dli_fname || !module)
        return {};
    // The program itself is named as it was started (a bare name found on PATH, or a
    // link to it); the kernel knows where it really is.
    if (module->l_name[0] == '\0')
        return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

ClassRegistry::ClassRegistry(QString path) : m_path(std::move(path)) {}

QString ClassRegistry::defaultPath()
{
    // When set, the variable wins even if its file does not exist yet.
    const QString env = qEnvironmentVariable("GW_CLASS_REGISTRY");
    if (!env.isEmpty())
        return env;
    const QString module = pathOfThisModule();
    // Without a module path the bare file name is used, which resolves against the current working
    // directory.
    if (module.isEmpty())
        return QStringLiteral("classreg.ini");
    return platform::InstallLayout::around(module).filePath(platform::InstallLayout::State,
                                                            QStringLiteral("classreg.ini"));
}

QString ClassRegistry::sectionOf(const Guid& clsid)
{
    return QStringLiteral("CLSID\\") + QString::fromStdString(clsid.toString());
}

bool ClassRegistry::registerServer(const Guid& clsid, const std::string& progId,
                                   const QString& modulePath, const std::string& name)
{
    // Creates the registry's folder first, so the first registration on a fresh layout can create
    // the file.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    platform::ProfileFile ini(m_path);
    const QString section = sectionOf(clsid);
    const QString prog = QString::fromStdString(progId);
    // The module path goes last: an entry with a path is complete.
    return writeUnlessEmpty(ini, section, QStringLiteral("Name"), QString::fromStdString(name)) &&
           writeUnlessEmpty(ini, section, kProgIdKey, prog) &&
           (prog.isEmpty() ||
            ini.writeString(prog, kClsidKey, QString::fromStdString(clsid.toString()))) &&
           ini.writeString(section, kServerKey, modulePath);
}

bool ClassRegistry::unregisterServer(const Guid& clsid)
{
    platform::ProfileFile ini(m_path);
    const QString section = sectionOf(clsid);
    const QString prog = ini.readString(section, kProgIdKey);
    // A ProgID that now maps to another class is left in place. A failure to remove a ProgID that
    // maps here stops before the class section is touched.
    if (!prog.isEmpty() && classIdOf(prog.toStdString()) == clsid && !ini.removeSection(prog))
        return false;
    return ini.removeSection(section);
}

std::optional<QString> ClassRegistry::serverPath(const Guid& clsid) const
{
    const platform::ProfileFile ini(m_path);
    const QString path = ini.readString(sectionOf(clsid), kServerKey, {}, 4096);
    if (path.isEmpty())
        return std::nullopt;
    // A relative entry is joined to the registry file's folder and cleaned. For example,
    // /opt/app/ini/classreg.ini with ../bin/m.so gives /opt/app/bin/m.so.
    if (QFileInfo(path).isRelative())
        return QDir::cleanPath(QFileInfo(m_path).absolutePath() + QLatin1Char('/') + path);
    return path;
}

std::optional<Guid> ClassRegistry::classIdOf(const std::string& progId) const
{
    const platform::ProfileFile ini(m_path);
    // A ProgID with no entry reads as an empty string. Parse rejects it because it is not 38
    // characters long, so the result is nullopt.
    return Guid::parse(ini.readString(QString::fromStdString(progId), kClsidKey).toStdString());
}

} // namespace com
