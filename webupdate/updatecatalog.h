#pragma once

#include "webupdate/updateplaces.h"
#include "webupdate/versionnumber.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The two list files the update server offers.
namespace UpdateLists {

constexpr const char* kComponentList = "component.ini";
constexpr const char* kDriverList = "driver.ini";
// A list larger than this is refused.
constexpr qint64 kMaxListBytes = 1024 * 1024;
// Section names are read as far as they fit in this many characters, each name
// followed by one terminator, the list by another.
constexpr int kSectionNameBudget = 20000;
constexpr int kValueLimit = 512;

// A served list without its first line, each further line ended by a line feed;
// nothing when the first line is not the list's own name.
std::optional<QByteArray> withoutNameLine(const QByteArray& served, const QString& name);

// A download whose list gives no size may bring at most this many bytes...
constexpr qint64 kDefaultDownloadBytes = 64 * 1024 * 1024;
// ... and none more than this, whatever its list says.
constexpr qint64 kMaxDownloadBytes = 1024 * 1024 * 1024;
// The most a download may bring: the bytes its "Size" stands for ("6060", "6 KB",
// "1.5 MB"; a KB is 1024 bytes; rounded up), else kDefaultDownloadBytes.
qint64 downloadLimit(const QString& sizeText);

} // namespace UpdateLists

struct ComponentEntry {
    QString name;
    QString file;
    QString version;
    QString size;
    QString description;
    QString installed; // "%d.%d", "0" without version information
    QString minimumFileOnlyVersion;
    QString setup;
    QString readme;
    QString sha256;
    QList<QPair<QString, VersionNumber>> dependencies;
};

struct DriverEntry {
    QString section;
    QString manufacturer;
    QString model;
    QString size;
    QString version;
    QString notes;
    QString installed; // empty when the driver is not installed
    QString sha256;
};

// What the update dialog lists: the components and drivers whose installed version
// differs from the one offered, read from the list files next to the program.
class UpdateCatalog {
public:
    // `languageCode` picks the description key (code + "ShortDescription").
    UpdateCatalog(const UpdatePlaces& places, const QString& languageCode);

    const QList<ComponentEntry>& components() const { return m_components; }
    const QList<DriverEntry>& drivers() const { return m_drivers; }
    // "<name>" for every driver the server lists, installed or not; names are case-folded
    // because driver files are found by name without regard to case.
    const QSet<QString>& driverSet() const { return m_driverSet; }

    // Listed components that checking component `index` checks too: the ones its
    // dependencies name whose installed version is below the version needed.
    QList<int> checkedWith(int index) const;
    // Listed components that unchecking component `index` unchecks too: the ones that
    // need it at a version above its installed one.
    QList<int> uncheckedWith(int index) const;

    // The folders downloads of these lists write to, listed or not (for the leftovers
    // of an interrupted run).
    const QStringList& installFolders() const { return m_folders; }

    // File names ("*.drv") in the drivers folder that the server no longer lists.
    QStringList obsoleteDrivers() const;

    static QList<QPair<QString, VersionNumber>> parseDependencies(const QString& text);
    static QStringList boundedSectionNames(const QStringList& names);

private:
    int indexOf(const QString& name) const;

    UpdatePlaces m_places;
    QList<ComponentEntry> m_components;
    QList<DriverEntry> m_drivers;
    QSet<QString> m_driverSet;
    QStringList m_folders;
};
