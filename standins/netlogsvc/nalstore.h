#pragma once

#include "standins/netlogsvc/nalalert.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace netlogsvc {

// How much of the alerts a store keeps.
struct NalRetention {
    qint64 maxBytes = 100 * 1024 * 1024; // 0: no limit
    int maxDays = 90;                    // 0: no limit
};

// The alerts on disk: one text file per day ("YYYYMMDD.nal" in the data directory),
// one alert body per line, each written and flushed as it arrives. The files are kept
// within a size and an age: past the size the oldest alerts go first (whole days, then
// the first lines of the oldest day left) until the files take nine tenths of it; a
// day's file that nothing was written to for the age is removed. The age counts from
// the arrival, so an engine's clock (a simulated one, or a wrong one) does not decide
// what is removed.
class CNalStore {
public:
    // Gets a line for each removal.
    using Log = std::function<void(const QString& line)>;

    explicit CNalStore(QString directory, NalRetention retention = {}, Log log = {});

    const QString& directory() const { return m_directory; }
    // False (with the reason) when the line could not be written.
    bool add(const NalAlert& alert, QString* error = nullptr);
    // Removes what is beyond the limits, and what an interrupted cut left.
    void prune(const QDateTime& now);

    static QString fileName(const QDate& day);
    // The day files of a directory, oldest first.
    static QStringList dayFiles(const QString& directory);

private:
    qint64 storedBytes() const;
    void pruneAge(const QDateTime& now);
    void pruneSize();
    void log(const QString& line) const;

    QString m_directory;
    NalRetention m_limits;
    Log m_log;
    qint64 m_bytes = 0; // of the day files, as this store last counted and wrote them
    // A cut that failed (a full disk) is tried again once the files grew by a tenth more.
    qint64 m_pruneAt = 0;
};

} // namespace netlogsvc
