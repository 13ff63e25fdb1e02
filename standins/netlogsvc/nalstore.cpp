#include "standins/netlogsvc/nalstore.h"

#include "wire/wiremessage.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace netlogsvc {

namespace {

// A day's file that is larger is read up to here; a line longer than an alert can be
// is skipped.
constexpr qint64 kMaxLine = 4096;

} // namespace

CNalStore::CNalStore(QString directory) : m_directory(std::move(directory)) {}

QString CNalStore::fileName(const QDate& day)
{
    return day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".nal");
}

bool CNalStore::add(const NalAlert& alert, QString* error)
{
    if (!QDir().mkpath(m_directory)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(m_directory);
        return false;
    }
    QFile file(QDir(m_directory).filePath(fileName(alert.date)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) ||
        file.write(alert.body() + '\n') < 0 || !file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QList<NalAlert> CNalStore::find(const QDate& first, const QDate& last, const QByteArray& system,
                                qsizetype limit) const
{
    QList<NalAlert> found;
    // Only the days that have a file are read, however long the range.
    QStringList names = QDir(m_directory).entryList({QStringLiteral("????????.nal")}, QDir::Files);
    std::sort(names.begin(), names.end());
    const QString from = fileName(first);
    const QString to = fileName(last);
    for (const QString& name : names) {
        if (name < from || name > to)
            continue;
        QFile file(QDir(m_directory).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd() && found.size() < limit) {
            const QByteArray line = file.readLine(kMaxLine);
            if (!line.endsWith('\n') && !file.atEnd()) {
                // Longer than any alert: skip the rest of it.
                while (!file.atEnd() && !file.readLine(kMaxLine).endsWith('\n')) {
                }
                continue;
            }
            const std::optional<NalAlert> alert = NalAlert::parse(wire::view(line.trimmed()));
            if (!alert || alert->date < first || alert->date > last)
                continue;
            if (!system.isEmpty() && alert->system.compare(system, Qt::CaseInsensitive) != 0)
                continue;
            found.append(*alert);
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const NalAlert& a, const NalAlert& b) {
        return a.date != b.date ? a.date < b.date : a.time < b.time;
    });
    return found;
}

} // namespace netlogsvc
