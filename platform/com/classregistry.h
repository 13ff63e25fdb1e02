#pragma once

#include "platform/com/guid.h"

#include <QString>

#include <optional>
#include <string>

namespace com {

// The absolute path of the executable or module that this code is linked into.
QString pathOfThisModule();

// The installation's class registry: a settings text file with one section per class,
// "CLSID\{...}" holding "Name", "ProgID" and "InprocServer32" (the module's path), and
// one section per ProgID holding its "CLSID". Every write replaces the file atomically
// under its lock, one writer at a time.
class ClassRegistry {
public:
    explicit ClassRegistry(QString path);

    // GW_CLASS_REGISTRY when set, otherwise <installation>/ini/classreg.ini for code that
    // lives in <installation>/<component directory> (in the state folder of an installed
    // layout).
    static QString defaultPath();
    const QString& path() const { return m_path; }

    // An empty ProgID or name is left out.
    bool registerServer(const Guid& clsid, const std::string& progId, const QString& modulePath,
                        const std::string& name);
    // Removes the class and its ProgID (when the ProgID still names this class).
    bool unregisterServer(const Guid& clsid);

    // The module's path; a relative path is taken from the registry file's directory.
    std::optional<QString> serverPath(const Guid& clsid) const;
    std::optional<Guid> classIdOf(const std::string& progId) const;

    static QString sectionOf(const Guid& clsid);

private:
    QString m_path;
};

} // namespace com
