#pragma once

#include "webupdate/updateplaces.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace gwtest {

// A site for the update server and an installation beside it, in a fresh folder:
// site/ is served, root/console/ is the program folder P.
class UpdateTree {
public:
    UpdateTree() : m_dir(QString(qgetenv("GW_TEST_TMP")) + "/webupdateXXXXXX")
    {
        QDir().mkpath(site("drivers"));
        QDir().mkpath(site("setup"));
        QDir().mkpath(root("console"));
        QDir().mkpath(root("drivers"));
    }
    bool isValid() const { return m_dir.isValid(); }

    QString site(const QString& name = {}) const { return m_dir.filePath("site/" + name); }
    QString root(const QString& name = {}) const { return m_dir.filePath("root/" + name); }
    QString programDir() const { return root("console"); }
    UpdatePlaces places(const QString& baseUrl) const
    {
        return UpdatePlaces::fromProgramDir(programDir(), QUrl(baseUrl));
    }

    static bool write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static QByteArray sha256(const QByteArray& bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }
    // A program file that carries a version mark.
    static QByteArray program(const char* version, const QByteArray& filler = "\x7f"
                                                                              "ELF")
    {
        return filler + QByteArray(3000, '\x01') + "@(#)gw-file-version " + version +
               QByteArray(1, '\0') + QByteArray(3000, '\x02');
    }
    // Temporary download files left in a folder.
    static QStringList leftovers(const QString& folder)
    {
        return QDir(folder).entryList({"*webupdate-part*"}, QDir::Files | QDir::Hidden);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace gwtest
