#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Where a web update reads and writes: the program folder P (the console's own
// folder), the installation root R above it, and the drivers folder D; all end in "/".
// The update server is the base URL; every request is a path relative to it.
struct UpdatePlaces {
    QString programDir;
    QString root;
    QString driverDir;
    QUrl baseUrl;

    static UpdatePlaces fromProgramDir(const QString& programDir, const QUrl& baseUrl);

    // The base URL of the settings: a missing final "/" is added; nothing for an empty
    // text or a scheme other than http, https and file.
    static std::optional<QUrl> baseUrlFrom(const QString& text);

    // Base URL + a relative path.
    QUrl urlOf(const QString& relativePath) const;
};

// The local file a path from the update server names inside `folder` (ending in "/"):
// nothing for a path that is empty, absolute, holds a ".." segment, or would leave the
// folder in any other way, so a hostile list cannot write outside the installation.
std::optional<QString> pathInside(const QString& folder, const QString& relativePath);

// A setup program's name must be a bare file name.
bool isBareFileName(const QString& name);
