/*
 * Builds the list of components and drivers that need updating by comparing version lists in the
 * program folder with what is installed, and answers which component rows depend on each other.
 * Entries whose installed version text equals the listed one are left out, while m_folders
 * collects every component's folder plus the driver folder. The set of listed driver names kept
 * during construction lets obsoleteDrivers report .drv files that no list names.
 */
#include "webupdate/updatecatalog.h"

#include "platform/profile/profilefile.h"
#include "platform/system/fileversion.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace UpdateLists {

std::optional<QByteArray> withoutNameLine(const QByteArray& served, const QString& name)
{
    QList<QByteArray> lines = served.split('\n');
    // Dropping the empty element after a final newline keeps the rebuilt text from gaining a blank
    // line.
    if (!served.isEmpty() && served.endsWith('\n'))
        lines.removeLast();
    if (lines.isEmpty())
        return std::nullopt;
    QByteArray first = lines.takeFirst();
    if (first.endsWith('\r'))
        first.chop(1);
    if (first != name.toUtf8())
        return std::nullopt;
    QByteArray rest;
    rest.reserve(served.size());
    // Every kept line gets a newline, so a last line without one gains it.
    for (const QByteArray& line : lines)
        rest += line + '\n';
    return rest;
}

qint64 downloadLimit(const QString& sizeText)
{
    // Accepts up to 12 digits with up to 6 decimals and an optional unit, case-insensitive: K, M
    // or G, optionally followed by B or iB, or B, BYTE or BYTES. Text that does not match gives
    // the default limit.
    static const QRegularExpression size(
        QStringLiteral("^(\\d{1,12}(?:\\.\\d{1,6})?)\\s*(?:([KMG])(?:I?B)?|B|BYTES?)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = size.match(sizeText.trimmed());
    if (!m.hasMatch())
        return kDefaultDownloadBytes;
    const QString unit = m.captured(2).toUpper();
    // The power is the unit's position in "KMG" plus one: "1.5 MB" gives 1.5 × 1024² = 1572864
    // bytes, rounded up and capped at the maximum.
    const int power = unit.isEmpty() ? 0 : int(QStringLiteral("KMG").indexOf(unit)) + 1;
    const double bytes = std::ceil(m.captured(1).toDouble() * std::pow(1024.0, power));
    return bytes > double(kMaxDownloadBytes) ? kMaxDownloadBytes : qint64(bytes);
}

} // namespace UpdateLists

namespace {

using platform::ProfileFile;
using platform::ProfileSnapshot;

QString value(const ProfileSnapshot& file, const QString& section, const char* key)
{
    return file.readString(section, QString::fromLatin1(key), {}, UpdateLists::kValueLimit);
}

} // namespace

UpdateCatalog::UpdateCatalog(const UpdatePlaces& places, const QString& languageCode)
    : m_places(places)
{
    const ProfileSnapshot components =
        ProfileFile(places.programDir + UpdateLists::kComponentList).snapshot();
    const QString descriptionKey = languageCode + QStringLiteral("ShortDescription");
    for (const QString& name : boundedSectionNames(components.sectionNames())) {
        ComponentEntry entry;
        entry.name = name;
        entry.file = value(components, name, "File");
        entry.version = value(components, name, "Version");
        const auto local = pathInside(places.root, entry.file);
        // A file path that does not resolve inside the root counts as version "0".
        entry.installed = local ? platform::fileVersionText(*local) : QStringLiteral("0");
        // Each component folder is collected once, even for components that are up to date.
        if (local && !m_folders.contains(QFileInfo(*local).absolutePath()))
            m_folders << QFileInfo(*local).absolutePath();
        // Equal version text means up to date, so the entry is dropped before its other fields are
        // read.
        if (entry.installed == entry.version)
            continue;
        entry.size = value(components, name, "Size");
        entry.description =
            components.readString(name, descriptionKey, {}, UpdateLists::kValueLimit);
        entry.minimumFileOnlyVersion = value(components, name, "MinimumFileOnlyVersion");
        entry.setup = value(components, name, "Setup");
        entry.readme = value(components, name, "Readme");
        entry.sha256 = value(components, name, "SHA256");
        entry.dependencies = parseDependencies(value(components, name, "Dependencies"));
        m_components.append(entry);
    }

    m_folders << places.driverDir;
    const ProfileSnapshot drivers =
        ProfileFile(places.programDir + UpdateLists::kDriverList).snapshot();
    for (const QString& section : boundedSectionNames(drivers.sectionNames())) {
        // Names are stored case-folded in angle brackets, the same form obsoleteDrivers builds
        // from each file name.
        m_driverSet.insert(QStringLiteral("<%1>").arg(section.toCaseFolded()));
        DriverEntry entry;
        entry.section = section;
        entry.version = value(drivers, section, "Version");
        const auto local = pathInside(places.driverDir, section + QStringLiteral(".drv"));
        if (local)
            entry.installed = ProfileFile(*local).readString(
                QStringLiteral("UPS"), QStringLiteral("Version"), {}, UpdateLists::kValueLimit);
        if (entry.installed == entry.version)
            continue;
        entry.manufacturer = value(drivers, section, "Manufacturer");
        entry.model = value(drivers, section, "Model");
        entry.size = value(drivers, section, "Size");
        entry.notes = value(drivers, section, "Notes");
        entry.sha256 = value(drivers, section, "SHA256");
        m_drivers.append(entry);
    }
}

QStringList UpdateCatalog::boundedSectionNames(const QStringList& names)
{
    QStringList kept;
    QSet<QString> seen;
    // Each name costs its length plus one: with a budget of 10, "ab" and "cde" bring the count to
    // 1 + 3 + 4 = 8, and a following "xyz" would reach 12 and end the scan.
    int used = 1; // the list's final terminator
    for (const QString& name : names) {
        used += int(name.size()) + 1;
        // The budget is counted before skipping, so empty and repeated names still use it.
        if (used > UpdateLists::kSectionNameBudget)
            break;
        // A repeated section reads as its first occurrence, so it is listed once.
        if (name.isEmpty() || seen.contains(name.toCaseFolded()))
            continue;
        seen.insert(name.toCaseFolded());
        kept << name;
    }
    return kept;
}

QList<QPair<QString, VersionNumber>> UpdateCatalog::parseDependencies(const QString& text)
{
    QList<QPair<QString, VersionNumber>> pairs;
    const QStringList items = text.split(QLatin1Char(','));
    // Items pair up as name, version; an odd last item and pairs with an empty name are ignored,
    // so "A,1.2,B" keeps only A.
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        const QString name = items[i].trimmed();
        if (!name.isEmpty())
            pairs.append({name, VersionNumber::parse(items[i + 1])});
    }
    return pairs;
}

int UpdateCatalog::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < m_components.size(); ++i) {
        if (m_components[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QList<int> UpdateCatalog::checkedWith(int index) const
{
    QList<int> rows;
    if (index < 0 || index >= m_components.size())
        return rows;
    // Rows to check together with index: each dependency whose installed version is older than
    // required, listed once.
    for (const auto& [name, needed] : m_components[index].dependencies) {
        const int other = indexOf(name);
        if (other >= 0 && other != index && !rows.contains(other) &&
            VersionNumber::parse(m_components[other].installed) < needed)
            rows << other;
    }
    return rows;
}

QList<int> UpdateCatalog::uncheckedWith(int index) const
{
    QList<int> rows;
    if (index < 0 || index >= m_components.size())
        return rows;
    const ComponentEntry& self = m_components[index];
    const VersionNumber installed = VersionNumber::parse(self.installed);
    // Rows to uncheck with index: every other component that needs a newer version of this one
    // than is installed.
    for (qsizetype other = 0; other < m_components.size(); ++other) {
        if (other == index)
            continue;
        for (const auto& [name, needed] : m_components[other].dependencies) {
            if (name.compare(self.name, Qt::CaseInsensitive) == 0 && needed > installed) {
                rows << int(other);
                break;
            }
        }
    }
    return rows;
}

QStringList UpdateCatalog::obsoleteDrivers() const
{
    QStringList obsolete;
    const QStringList files =
        QDir(m_places.driverDir).entryList({QStringLiteral("*.drv")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        // Dropping the four-character ".drv" suffix leaves the section name to look up.
        const QString name = file.left(file.size() - 4);
        if (!m_driverSet.contains(QStringLiteral("<%1>").arg(name.toCaseFolded())))
            obsolete << file;
    }
    return obsolete;
}
