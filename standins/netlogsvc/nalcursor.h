#pragma once

#include "standins/netlogsvc/nalalert.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

namespace netlogsvc {

// Walks the alerts of a date range (and of one system, when one is given) through the
// day files a little at a time, so that an answer holds no more than a small window of
// them however much is stored. Days come oldest first; within a day the alerts are put
// in time order through a window of kWindowBytes of lines, so an alert stored more than
// that after later ones of its day keeps its place in the file. Lines that cannot be
// read are skipped.
class CNalCursor {
public:
    static constexpr qint64 kWindowBytes = 64 * 1024;

    enum class Step { Alert, Later, End };

    // An invalid date, or a first day after the last, selects nothing.
    CNalCursor(const QString& directory, const QDate& first, const QDate& last, QByteArray system);

    // The next alert into *alert, Later when `budget` bytes were read before one was
    // ready (ask again), End when none is left. What is read is taken off the budget.
    Step next(NalAlert* alert, qint64& budget);

private:
    struct Pending {
        QTime time;
        qint64 order = 0;
        qint64 bytes = 0;
        NalAlert alert;
    };

    bool openNextDay();
    void readLine(qint64& budget);
    void take(NalAlert* alert);

    QString m_directory;
    QDate m_first;
    QDate m_last;
    QByteArray m_system;
    QStringList m_days; // still to read, oldest first
    QFile m_file;
    bool m_skipping = false;       // in the rest of a line too long to be an alert
    std::vector<Pending> m_window; // a heap: the earliest alert at the front
    qint64 m_windowBytes = 0;
    qint64 m_order = 0;
};

} // namespace netlogsvc
