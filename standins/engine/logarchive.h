#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

namespace gwserver {

// The engine's log files: <root>/log/data/ and <root>/log/event/, one file per day,
// week (named after its Monday) or month (named after its 1st), "YYYYMMDD.log". Lines
// are appended whole with one write, so a stop never leaves half a record.
class CLogArchive {
public:
    enum Kind { Data = 0, Event = 1 };
    enum Period { Daily = 0, Weekly = 1, Monthly = 2 };

    // logRoot is <root>/log; an archive without a root keeps nothing.
    explicit CLogArchive(QString logRoot);

    const QString& root() const { return m_root; }
    QString folder(int kind) const;
    // The first day of the file that holds day under the archive setting.
    static QDate fileDate(const QDate& day, int period);
    static QString fileName(const QDate& day, int period);
    // Eight digits, ".", letters and digits: the names this archive writes and serves.
    static bool isLogFileName(const QString& name);

    // Appends lines (each ended by "\n") to the file of day; false when it failed.
    bool append(int kind, const QDate& day, int period, const QByteArray& lines) const;
    bool exists(int kind, const QDate& day, int period) const;
    // The files of a kind, sorted.
    QStringList names(int kind) const;
    // The path of a log file of the kind, or empty for a name it does not serve.
    QString pathOf(int kind, const QString& name) const;

private:
    QString m_root;
};

} // namespace gwserver
