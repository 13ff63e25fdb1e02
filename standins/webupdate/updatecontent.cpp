// updatecontent: writes the update server's list files for an installation tree.
//   updatecontent <installation root> <site folder>
// component.ini lists the deliverables with the versions their files carry, so a fresh
// build offers nothing; driver.ini lists the driver files of <site>/drivers.
#include "platform/profile/profilefile.h"
#include "platform/system/fileversion.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

struct Component {
    const char* name;
    const char* file;
    const char* description;
    const char* readme;
    const char* dependencies;
};

const Component kComponents[] = {
    {"Gridwarden Console", "console/gwclient", "The console that watches and controls the UPS.",
     "readme/console.html", "Gauge Control,11.0,Date Format Server,11.0"},
    {"Gauge Control", "console/qxgauge32.so", "The gauge of the summary page.",
     "readme/components.html", "Drawing Toolkit,11.0"},
    {"Drawing Toolkit", "console/libqxtool32.so", "Scales, borders and texts of the gauge.",
     "readme/components.html", ""},
    {"Date Format Server", "console/datefmt32.so", "Dates in the formats of each locale.",
     "readme/components.html", ""},
    {"UPS Engine", "engine/gwserver", "The monitoring engine.", "", ""},
    {"Port Manager", "engine/portdesk", "Finds the engines of a computer.", "", ""},
    {"Update Server", "engine/updatehttpd", "Serves these updates.", "", ""},
};

// Rounds up to whole kilobytes: 0 bytes gives "0 KB", 1 gives "1 KB", 1024 gives "1 KB", 1025
// gives "2 KB".
QByteArray sizeText(qint64 bytes)
{
    return QByteArray::number((bytes + 1023) / 1024) + " KB";
}

// Reads the file in pieces and hex-encodes the SHA-256. When the file cannot be opened, the result
// is the digest of no data.
QByteArray digestOf(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return hash.result().toHex();
}

// QSaveFile replaces the target only on commit, and a short write also counts as failure.
bool writeList(const QString& path, const QByteArray& text)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

} // namespace

// Each list starts with a line holding its own file name, followed by one blank-line-separated
// section per entry.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 3) {
        std::fprintf(stderr, "usage: updatecontent <installation root> <site folder>\n");
        return 2;
    }
    const QDir root(app.arguments()[1]);
    const QDir site(app.arguments()[2]);

    QByteArray components = "component.ini\n";
    // Version and Size come from the built file under the installation root. A component whose
    // file is missing still gets a section, with whatever version text and size the missing file
    // yields.
    for (const Component& c : kComponents) {
        const QString path = root.filePath(QString::fromLatin1(c.file));
        // Dependencies pair names with minimum versions, e.g. "Gauge Control,11.0,Date Format
        // Server,11.0" for two dependencies.
        components += QByteArray("[") + c.name + "]\nFile=" + c.file +
                      "\nVersion=" + platform::fileVersionText(path).toLatin1() +
                      "\nSize=" + sizeText(QFileInfo(path).size()) +
                      "\nENShortDescription=" + c.description +
                      "\nMinimumFileOnlyVersion=10.0\nSetup=gwsetup\nReadme=" + c.readme +
                      "\nDependencies=" + c.dependencies + "\n\n";
    }

    QByteArray drivers = "driver.ini\n";
    // Sorted by name so that the drivers appear in the same order on every run.
    const QStringList files = QDir(site.filePath("drivers"))
                                  .entryList({QStringLiteral("*.drv")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QString path = site.filePath(QStringLiteral("drivers/") + file);
        const platform::ProfileFile driver(path);
        // Every driver key comes from the [UPS] section of the driver file itself.
        auto key = [&](const char* name) {
            return driver.readString(QStringLiteral("UPS"), QString::fromLatin1(name)).toUtf8();
        };
        // The section is named after the file without its last suffix, so "ab12.drv" gives [ab12].
        drivers += "[" + QFileInfo(file).completeBaseName().toUtf8() +
                   "]\nManufacturer=" + key("Manufacturer") + "\nModel=" + key("Model") +
                   "\nSize=" + sizeText(QFileInfo(path).size()) + "\nVersion=" + key("Version") +
                   "\nNotes=" + key("Notes") + "\nSHA256=" + digestOf(path) + "\n\n";
    }

    // driver.ini is written only after component.ini succeeded; either failure ends with exit code
    // 1.
    if (!writeList(site.filePath("component.ini"), components) ||
        !writeList(site.filePath("driver.ini"), drivers)) {
        std::fprintf(stderr, "updatecontent: cannot write the lists in %s\n",
                     qPrintable(site.path()));
        return 1;
    }
    return 0;
}
