#include "platform/profile/profilefile.h"

#include "platform/system/decimal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

bool sameName(const QByteArray& bytes, const QString& name)
{
    return QString::fromUtf8(bytes).compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

// The name of a section line, or nothing when the line is not one.
std::optional<QByteArray> sectionOf(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return std::nullopt;
    const int close = t.indexOf(']');
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

// The key of a "key=value" line, or nothing when the line has no "=".
std::optional<QByteArray> keyOf(const QByteArray& line)
{
    const int eq = line.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return line.left(eq).trimmed();
}

QByteArray valueOf(const QByteArray& line)
{
    QByteArray v = line.mid(line.indexOf('=') + 1).trimmed();
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

// Line range [begin, end) of the body of the first section with this name.
struct SectionRange {
    int header = -1;
    int begin = -1;
    int end = -1;
};

SectionRange findSection(const QList<QByteArray>& lines, const QString& section)
{
    SectionRange r;
    for (int i = 0; i < lines.size(); ++i) {
        const auto name = sectionOf(lines[i]);
        if (!name)
            continue;
        if (r.header >= 0) {
            r.end = i;
            return r;
        }
        if (sameName(*name, section)) {
            r.header = i;
            r.begin = i + 1;
        }
    }
    if (r.header >= 0)
        r.end = int(lines.size());
    return r;
}

int findKey(const QList<QByteArray>& lines, const SectionRange& r, const QString& key)
{
    for (int i = r.begin; i < r.end; ++i) {
        const auto k = keyOf(lines[i]);
        if (k && sameName(*k, key))
            return i;
    }
    return -1;
}

// Serialises writers of one file across processes; the lock lives beside the file
// because the file itself is replaced by every write.
class WriterLock {
public:
    explicit WriterLock(const QString& path)
    {
        const QFileInfo info(path);
        const QByteArray lockPath =
            QFile::encodeName(info.absolutePath() + "/." + info.fileName() + ".lock");
        m_fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~WriterLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace

struct ProfileFile::Edit {
    enum Kind { SetValue, RemoveKey, RemoveSection } kind;
    QString section;
    QString key;
    QString value;
};

ProfileFile::ProfileFile(QString path) : m_path(std::move(path)) {}

QList<QByteArray> ProfileFile::readLines() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

QString ProfileFile::readString(const QString& section, const QString& key,
                                const QString& defaultValue, int limit) const
{
    const QList<QByteArray> lines = readLines();
    const SectionRange r = findSection(lines, section);
    if (r.header < 0)
        return defaultValue;
    const int at = findKey(lines, r, key);
    if (at < 0)
        return defaultValue;
    return QString::fromUtf8(valueOf(lines[at])).left(limit);
}

int ProfileFile::parseLeadingInt(const QString& text)
{
    return leadingInt(text);
}

int ProfileFile::readInt(const QString& section, const QString& key, int defaultValue) const
{
    if (!hasKey(section, key))
        return defaultValue;
    return parseLeadingInt(readString(section, key));
}

bool ProfileFile::hasKey(const QString& section, const QString& key) const
{
    const QList<QByteArray> lines = readLines();
    const SectionRange r = findSection(lines, section);
    return r.header >= 0 && findKey(lines, r, key) >= 0;
}

QStringList ProfileFile::sectionNames() const
{
    QStringList names;
    for (const QByteArray& line : readLines()) {
        if (const auto name = sectionOf(line))
            names << QString::fromUtf8(*name);
    }
    return names;
}

QStringList ProfileFile::keyNames(const QString& section) const
{
    const QList<QByteArray> lines = readLines();
    const SectionRange r = findSection(lines, section);
    QStringList names;
    for (int i = r.begin; r.header >= 0 && i < r.end; ++i) {
        if (const auto k = keyOf(lines[i]))
            names << QString::fromUtf8(*k);
    }
    return names;
}

bool ProfileFile::writeString(const QString& section, const QString& key, const QString& value)
{
    return rewrite({Edit::SetValue, section, key, value});
}

bool ProfileFile::writeInt(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool ProfileFile::removeKey(const QString& section, const QString& key)
{
    return rewrite({Edit::RemoveKey, section, key, {}});
}

bool ProfileFile::removeSection(const QString& section)
{
    return rewrite({Edit::RemoveSection, section, {}, {}});
}

bool ProfileFile::rewrite(const Edit& edit)
{
    // Names that could not be read back are refused rather than written.
    if (edit.section.trimmed().isEmpty() || edit.section.contains(QLatin1Char(']')) ||
        edit.key.contains(QLatin1Char('=')) || edit.key.contains(QLatin1Char('\n')) ||
        edit.value.contains(QLatin1Char('\n')) || edit.section.contains(QLatin1Char('\n')))
        return false;
    if (edit.kind != Edit::RemoveSection && edit.key.trimmed().isEmpty())
        return false;

    WriterLock lock(m_path);
    QFile current(m_path);
    bool crlf = false;
    if (current.open(QIODevice::ReadOnly)) {
        crlf = current.readLine(4096).endsWith("\r\n");
        current.close();
    }
    QList<QByteArray> lines = readLines();
    const SectionRange r = findSection(lines, edit.section);

    switch (edit.kind) {
    case Edit::RemoveSection:
        if (r.header < 0)
            return true;
        lines.remove(r.header, r.end - r.header);
        break;
    case Edit::RemoveKey: {
        const int at = r.header < 0 ? -1 : findKey(lines, r, edit.key);
        if (at < 0)
            return true;
        lines.removeAt(at);
        break;
    }
    case Edit::SetValue: {
        const QByteArray entry = edit.key.trimmed().toUtf8() + '=' + edit.value.toUtf8();
        if (r.header < 0) {
            if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
                lines << QByteArray();
            lines << '[' + edit.section.trimmed().toUtf8() + ']' << entry;
            break;
        }
        const int at = findKey(lines, r, edit.key);
        if (at >= 0) {
            lines[at] = entry;
            break;
        }
        int insertAt = r.end;
        while (insertAt > r.begin && lines[insertAt - 1].trimmed().isEmpty())
            --insertAt;
        lines.insert(insertAt, entry);
        break;
    }
    }

    QSaveFile out(m_path);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray eol = crlf ? "\r\n" : "\n";
    for (const QByteArray& line : lines) {
        out.write(line);
        out.write(eol);
    }
    return out.commit();
}

} // namespace platform
