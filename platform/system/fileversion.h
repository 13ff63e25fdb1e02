#pragma once

#include <QString>

#include <optional>

namespace platform {

// The version a program or library of the installation carries: the text
// "@(#)gw-file-version " followed by "<major>.<minor>" and a NUL byte, somewhere in the
// file (the build links it into every deliverable). It is read by scanning the file,
// so the file is never loaded or run.
struct FileVersion {
    int major = 0;
    int minor = 0;
    bool operator==(const FileVersion&) const = default;
};

// Nothing for a file that cannot be read or carries no mark.
std::optional<FileVersion> readFileVersion(const QString& path);

// "%d.%d" of the file's version, "0" for a file without one.
QString fileVersionText(const QString& path);

} // namespace platform
