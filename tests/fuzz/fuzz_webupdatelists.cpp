// The update server's list files: any served text is either refused or read into a
// catalog whose names and values stay within their bounds, whose dependency rules name
// only listed rows, and whose sizes give download limits within the ceiling.
#include "webupdate/updatecatalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// Replaces the file's whole contents; a file that cannot be opened aborts the run rather than
// leave the previous input's list for the catalog to read.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(bytes);
}

// Whatever size text a list holds, the limit derived from it must lie between 0 and
// kMaxDownloadBytes.
void checkLimit(const QString& size)
{
    const qint64 limit = UpdateLists::downloadLimit(size);
    if (limit < 0 || limit > UpdateLists::kMaxDownloadBytes)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fuzz-webupdate-XXXXXX"));
    // The two folders are made once, on the first input; a failure to make them aborts every run.
    static const bool made =
        QDir().mkpath(dir.filePath("console")) && QDir().mkpath(dir.filePath("drivers"));
    if (!made)
        std::abort();
    const QByteArray served(reinterpret_cast<const char*>(data), qsizetype(size));
    // Input starting with "driver.ini" is treated as the driver list, anything else as the
    // component list.
    const bool drivers = served.startsWith("driver.ini");
    const QString name = drivers ? QStringLiteral("driver.ini") : QStringLiteral("component.ini");
    // Text that withoutNameLine refuses ends the run here.
    const auto list = UpdateLists::withoutNameLine(served, name);
    if (!list)
        return 0;
    // The list not under test is written empty, so both files are replaced on each run and nothing
    // from an earlier input remains.
    write(dir.filePath("console/component.ini"), drivers ? QByteArray() : *list);
    write(dir.filePath("console/driver.ini"), drivers ? *list : QByteArray());

    const UpdateCatalog catalog(
        UpdatePlaces::fromProgramDir(dir.filePath("console"), QUrl("http://127.0.0.1/")),
        QStringLiteral("EN"));
    // Starts at 1 and adds each component name and driver section plus one; components "A" and
    // "BC" with no drivers give 1 + 2 + 3 = 6, which must not exceed kSectionNameBudget + 1.
    int characters = 1;
    const auto rows = catalog.components().size();
    for (int row = 0; row < rows; ++row) {
        const ComponentEntry& entry = catalog.components()[row];
        characters += int(entry.name.size()) + 1;
        checkLimit(entry.size);
        if (entry.name.isEmpty() || entry.file.size() > UpdateLists::kValueLimit ||
            entry.description.size() > UpdateLists::kValueLimit)
            std::abort();
        // Every row a dependency rule names must be another row of the same catalog, never the row
        // itself.
        for (const int other : catalog.checkedWith(row) + catalog.uncheckedWith(row)) {
            if (other < 0 || other >= rows || other == row)
                std::abort();
        }
    }
    for (const DriverEntry& entry : catalog.drivers()) {
        characters += int(entry.section.size()) + 1;
        checkLimit(entry.size);
        if (entry.notes.size() > UpdateLists::kValueLimit)
            std::abort();
    }
    if (characters > UpdateLists::kSectionNameBudget + 1)
        std::abort();
    // Run only to catch a crash; its result is not checked.
    catalog.obsoleteDrivers();
    return 0;
}
