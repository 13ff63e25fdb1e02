#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Bitmaps such as the splash and the logo are looked for in the console directory:
// the file itself, then one named after the driver's first two letters, then the
// fallback, unless the driver's name was the fallback already.
QStringList installationBitmapCandidates(const QString& consoleDirectory, const QString& driverName,
                                         const QString& fileName, const QString& fallbackName);

// The first candidate that loads, or a null image.
QImage loadInstallationBitmap(const QString& consoleDirectory, const QString& driverName,
                              const QString& fileName, const QString& fallbackName);
