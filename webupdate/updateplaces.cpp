/*
 * Works out where an update reads and writes, and vets the paths the server names. fromProgramDir
 * derives the program, root and drivers folders, each ending in "/". baseUrlFrom accepts only
 * http, https and file URLs, and urlOf resolves relative paths against that base. pathInside and
 * isBareFileName refuse names that could reach outside their folder.
 */
#include "webupdate/updateplaces.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

UpdatePlaces UpdatePlaces::fromProgramDir(const QString& programDir, const QUrl& baseUrl)
{
    UpdatePlaces places;
    // cleanPath drops a trailing "/": "C:/App/bin/" gives programDir "C:/App/bin/", root "C:/App/"
    // and driverDir "C:/App/drivers/".
    QString p = QDir::cleanPath(programDir);
    places.programDir = p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
    const QString r = QFileInfo(p).path();
    places.root = r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/');
    places.driverDir = places.root + QStringLiteral("drivers/");
    places.baseUrl = baseUrl;
    return places;
}

std::optional<QUrl> UpdatePlaces::baseUrlFrom(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (!trimmed.endsWith(QLatin1Char('/')))
        trimmed += QLatin1Char('/');
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                           scheme != QLatin1String("file")))
        return std::nullopt;
    return url;
}

QUrl UpdatePlaces::urlOf(const QString& relativePath) const
{
    QString path = relativePath;
    // Backslashes from the lists become "/", so they act as folder separators in the URL.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QUrl relative;
    relative.setPath(path, QUrl::DecodedMode); // "#" and "?" stay part of the name
    return baseUrl.resolved(relative);
}

std::optional<QString> pathInside(const QString& folder, const QString& relativePath)
{
    QString path = relativePath.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A ":" rules out drive letters such as "C:" as well as URL schemes.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char(':')) ||
        path.contains(QChar(0)))
        return std::nullopt;
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const QString& segment : segments) {
        if (segment == QLatin1String(".."))
            return std::nullopt;
    }
    // A trailing "/" names a folder, not a file.
    if (path.endsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString base = QDir::cleanPath(folder);
    const QString target = QDir::cleanPath(base + QLatin1Char('/') + path);
    // This last check catches what cleaning changes: a path of "." cleans to the folder itself and
    // is refused.
    if (!target.startsWith(base + QLatin1Char('/')))
        return std::nullopt;
    return target;
}

bool isBareFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}
