/*
 * Keeps alerts as one line each in day files named yyyyMMdd.nal. add appends to the file of the
 * alert's date and keeps a running byte total. prune removes files named like a day file with a
 * suffix, removes day files unchanged for maxDays, recounts the total and cuts for size. A size
 * cut brings the total to nine tenths of maxBytes: it removes whole files oldest first and cuts
 * the front off the first file it cannot remove whole.
 */
#include "standins/netlogsvc/nalstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace netlogsvc {

namespace {

constexpr qint64 kCopyChunk = 1024 * 1024;

// Keeps the end of a day's file from the first whole line after `drop` bytes.
bool dropFront(const QString& path, qint64 drop, QString* error)
{
    QFile in(path);
    // QSaveFile writes to a separate file and replaces the path only on commit, so any failure
    // leaves the day file as it was.
    QSaveFile out(path);
    // Seeking to drop - 1 checks the byte before the cut. For example, with drop 10 and a '\n' at
    // byte 9, the readLine below reads just that newline and copying starts at byte 10. If the cut
    // falls inside a line, the rest of that line is skipped.
    if (!in.open(QIODevice::ReadOnly) || !in.seek(std::max<qint64>(drop - 1, 0))) {
        *error = in.errorString();
        return false;
    }
    // What is left of the line the cut falls into goes too.
    if (drop > 0) {
        // The line is read in chunks, so a line longer than kCopyChunk is skipped whole.
        while (!in.atEnd() && !in.readLine(kCopyChunk).endsWith('\n')) {
        }
    }
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunk);
        // An empty chunk before the end means the read failed.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            *error = chunk.isEmpty() ? in.errorString() : out.errorString();
            return false;
        }
    }
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace

CNalStore::CNalStore(QString directory, NalRetention retention, Log log)
    : m_directory(std::move(directory)), m_limits(retention), m_log(std::move(log)),
      m_bytes(storedBytes()), m_pruneAt(retention.maxBytes)
{}

QString CNalStore::fileName(const QDate& day)
{
    return day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".nal");
}

QStringList CNalStore::dayFiles(const QString& directory)
{
    // The pattern takes any eight characters before ".nal". Sorting makes the oldest day come
    // first for names built by fileName.
    QStringList names = QDir(directory).entryList({QStringLiteral("????????.nal")}, QDir::Files);
    std::sort(names.begin(), names.end());
    return names;
}

void CNalStore::log(const QString& line) const
{
    if (m_log)
        m_log(line);
}

qint64 CNalStore::storedBytes() const
{
    qint64 bytes = 0;
    for (const QString& name : dayFiles(m_directory))
        bytes += QFileInfo(QDir(m_directory).filePath(name)).size();
    return bytes;
}

bool CNalStore::add(const NalAlert& alert, QString* error)
{
    // The directory is made on each add, so one removed while the server runs comes back.
    if (!QDir().mkpath(m_directory)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(m_directory);
        return false;
    }
    const QByteArray line = alert.body() + '\n';
    QFile file(QDir(m_directory).filePath(fileName(alert.date)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) < 0 ||
        !file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    m_bytes += line.size();
    // The comparison is with m_pruneAt, not maxBytes, so a store that cannot shrink is not scanned
    // again on every add.
    if (m_limits.maxBytes > 0 && m_bytes > m_pruneAt)
        pruneSize();
    return true;
}

void CNalStore::prune(const QDateTime& now)
{
    QDir dir(m_directory);
    for (const QString& name : dir.entryList({QStringLiteral("????????.nal.*")}, QDir::Files))
        dir.remove(name);
    pruneAge(now);
    m_bytes = storedBytes();
    if (m_limits.maxBytes > 0 && m_bytes > m_limits.maxBytes)
        pruneSize();
}

void CNalStore::pruneAge(const QDateTime& now)
{
    if (m_limits.maxDays <= 0)
        return;
    // Age is judged by the file's modification time, so a day's file that still gets alerts is
    // kept.
    const QDateTime oldest = now.addDays(-m_limits.maxDays);
    QDir dir(m_directory);
    for (const QString& name : dayFiles(m_directory)) {
        if (QFileInfo(dir.filePath(name)).lastModified() < oldest && dir.remove(name))
            log(QStringLiteral("removed %1: nothing came for %2 days")
                    .arg(name)
                    .arg(m_limits.maxDays));
    }
}

void CNalStore::pruneSize()
{
    // For example, maxBytes 100 MiB (104857600) gives a target of 94371840 bytes.
    const qint64 target = m_limits.maxBytes / 10 * 9;
    QDir dir(m_directory);
    m_bytes = storedBytes();
    for (const QString& name : dayFiles(m_directory)) {
        if (m_bytes <= target)
            break;
        const QString path = dir.filePath(name);
        const qint64 size = QFileInfo(path).size();
        QString error;
        // A whole file goes only if the total stays at or above the target. Otherwise its front is
        // cut. For example, with a total of 110, a target of 90 and an oldest file of 30, removing
        // it would leave 80, so 20 bytes are cut from its front instead.
        if (m_bytes - size >= target) {
            // A file that cannot be removed is skipped, and the next one is tried.
            if (!dir.remove(name))
                continue;
            m_bytes -= size;
            log(QStringLiteral("removed %1 to keep within %2 bytes")
                    .arg(name)
                    .arg(m_limits.maxBytes));
        } else if (dropFront(path, m_bytes - target, &error)) {
            m_bytes = storedBytes();
            log(QStringLiteral("removed the oldest alerts of %1 to keep within %2 bytes")
                    .arg(name)
                    .arg(m_limits.maxBytes));
        } else {
            log(QStringLiteral("cannot cut %1: %2").arg(name, error));
            // A failed cut ends this prune; the next add above m_pruneAt tries again.
            break;
        }
    }
    // The next cut waits for the larger of maxBytes and the current total plus a tenth of
    // maxBytes. For example, if the total stays at 120 with maxBytes 100, the next cut comes at
    // 130.
    m_pruneAt = std::max(m_limits.maxBytes, m_bytes + m_limits.maxBytes / 10);
}

} // namespace netlogsvc
