/*
 * Finds the installation's version mark in a file without loading it: the file is memory-mapped
 * and searched with a Boyer-Moore-Horspool searcher. At each hit versionAt parses "major.minor"
 * followed by NUL, and the first hit that parses wins. fileVersionText formats that version.
 */
#include "platform/system/fileversion.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <string_view>

namespace platform {

namespace {

// The mark is only taken where digits, a dot, digits and the NUL follow it: the same
// text without a version (as this reader holds it) does not count.
constexpr std::string_view kMark = "@(#)gw-file-version ";
// A seventh digit stops readNumber, and since it is neither '.' nor NUL the hit is rejected:
// "1234567.0" reads 123456 and fails on '7'. This also keeps values far within int.
constexpr int kMaxDigits = 6;

std::optional<int> readNumber(const char*& p, const char* end)
{
    int value = 0;
    int digits = 0;
    while (p < end && *p >= '0' && *p <= '9' && digits < kMaxDigits) {
        value = value * 10 + (*p - '0');
        ++p;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

std::optional<FileVersion> versionAt(const char* p, const char* end)
{
    const auto major = readNumber(p, end);
    if (!major || p >= end || *p++ != '.')
        return std::nullopt;
    const auto minor = readNumber(p, end);
    // The NUL must follow the minor digits: "2.10x" is rejected, and so is a file ending before
    // any NUL.
    if (!minor || p >= end || *p != '\0')
        return std::nullopt;
    return FileVersion{*major, *minor};
}

} // namespace

std::optional<FileVersion> readFileVersion(const QString& path)
{
    QFile file(path);
    // An empty file is excluded here, before it is mapped.
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return std::nullopt;
    const uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return std::nullopt;
    const char* begin = reinterpret_cast<const char*>(mapped);
    const char* end = begin + file.size();
    const std::boyer_moore_horspool_searcher searcher(kMark.begin(), kMark.end());
    std::optional<FileVersion> found;
    // After a rejected hit the search resumes past that mark, so this reader's own copy of the
    // mark, with no version after it, does not hide a later valid one.
    for (const char* at = begin; !found;) {
        at = std::search(at, end, searcher);
        if (at == end)
            break;
        at += kMark.size();
        found = versionAt(at, end);
    }
    file.unmap(const_cast<uchar*>(mapped));
    return found;
}

QString fileVersionText(const QString& path)
{
    const auto version = readFileVersion(path);
    // A file without a version gives "0".
    return version ? QString::asprintf("%d.%d", version->major, version->minor)
                   : QStringLiteral("0");
}

} // namespace platform
