#pragma once

#include "standins/netlogsvc/nalalert.h"

#include <QDate>
#include <QList>
#include <QString>

namespace netlogsvc {

// The alerts on disk: one text file per day ("YYYYMMDD.nal" in the data directory),
// one alert body per line, each written and flushed as it arrives. Lines that cannot
// be read are skipped.
class CNalStore {
public:
    explicit CNalStore(QString directory);

    const QString& directory() const { return m_directory; }
    // False (with the reason) when the line could not be written.
    bool add(const NalAlert& alert, QString* error = nullptr);
    // The alerts from the first to the last day (inclusive), of one system when it is
    // not empty (compared without regard to case), oldest first; at most `limit`.
    QList<NalAlert> find(const QDate& first, const QDate& last, const QByteArray& system,
                         qsizetype limit) const;

    static QString fileName(const QDate& day);

private:
    QString m_directory;
};

} // namespace netlogsvc
