/*
 * Builds an ordered list of bitmap paths and loads the first one that yields an image.
 */
#include "shell/installationbitmap.h"

QStringList installationBitmapCandidates(const QString& consoleDirectory, const QString& driverName,
                                         const QString& fileName, const QString& fallbackName)
{
    QStringList names{fileName};
    QString driverFile;
    if (!driverName.isEmpty()) {
        // With driver "xyz" and file "splash.bmp", this adds "xysplash.bmp"; an empty driver adds
        // nothing.
        driverFile = driverName.left(2) + fileName;
        names << driverFile;
    }
    if (driverFile != fallbackName)
        names << fallbackName;
    // The directory is prepended as given, with no separator added.
    for (QString& name : names)
        name.prepend(consoleDirectory);
    return names;
}

QImage loadInstallationBitmap(const QString& consoleDirectory, const QString& driverName,
                              const QString& fileName, const QString& fallbackName)
{
    for (const QString& path :
         installationBitmapCandidates(consoleDirectory, driverName, fileName, fallbackName)) {
        QImage image(path);
        if (!image.isNull())
            return image;
    }
    return {};
}
