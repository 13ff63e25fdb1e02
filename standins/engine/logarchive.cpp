/*
 * Maps log days to files under the archive root, and writes and lists those files. folder picks
 * the data or event subfolder, and fileDate and fileName turn a day and a period into the file's
 * first day and its name. append opens that file for appending and writes the lines. names and
 * pathOf list and resolve only names that pass isLogFileName. With an empty root, append succeeds
 * without writing, and names and pathOf find nothing.
 */
#include "standins/engine/logarchive.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace gwserver {

CLogArchive::CLogArchive(QString logRoot) : m_root(std::move(logRoot)) {}

QString CLogArchive::folder(int kind) const
{
    return m_root + (kind == Data ? QStringLiteral("/data/") : QStringLiteral("/event/"));
}

QDate CLogArchive::fileDate(const QDate& day, int period)
{
    // dayOfWeek is 1 for Monday, so a Wednesday steps back two days to its Monday.
    if (period == Weekly)
        return day.addDays(1 - day.dayOfWeek());
    if (period == Monthly)
        return QDate(day.year(), day.month(), 1);
    return day;
}

QString CLogArchive::fileName(const QDate& day, int period)
{
    return fileDate(day, period).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
}

bool CLogArchive::isLogFileName(const QString& name)
{
    // The first eight characters must be digits, the ninth a dot, and the rest letters or digits.
    // Eight digits followed by ".log" pass; a name shorter than ten characters fails at once.
    if (name.size() < 10 || name[8] != u'.')
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool digit = c >= u'0' && c <= u'9';
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (i == 8)
            continue;
        if (i < 8 ? !digit : !(digit || letter))
            return false;
    }
    return true;
}

bool CLogArchive::append(int kind, const QDate& day, int period, const QByteArray& lines) const
{
    if (lines.isEmpty() || m_root.isEmpty())
        return true;
    if (!QDir().mkpath(folder(kind)))
        return false;
    const QByteArray path = QFile::encodeName(folder(kind) + fileName(day, period));
    // O_APPEND puts every write at the current end of the file, even when other writers append to
    // it too.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    qsizetype written = 0;
    // A short write goes on from where it stopped. An error or a zero-byte write ends the loop,
    // and the result is then false.
    while (written < lines.size()) {
        const ssize_t n = ::write(fd, lines.constData() + written, size_t(lines.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
    return written == lines.size();
}

bool CLogArchive::exists(int kind, const QDate& day, int period) const
{
    return QFileInfo::exists(folder(kind) + fileName(day, period));
}

QStringList CLogArchive::names(int kind) const
{
    QStringList result;
    if (m_root.isEmpty())
        return result;
    for (const QString& name : QDir(folder(kind)).entryList(QDir::Files, QDir::Name))
        if (isLogFileName(name))
            result.append(name);
    return result;
}

QString CLogArchive::pathOf(int kind, const QString& name) const
{
    if (m_root.isEmpty() || (kind != Data && kind != Event) || !isLogFileName(name))
        return {};
    const QFileInfo info(folder(kind) + name);
    return info.isFile() ? info.absoluteFilePath() : QString();
}

} // namespace gwserver
