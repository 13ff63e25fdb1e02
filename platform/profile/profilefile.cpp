/*
 * Reads and edits INI-style profile files, keeping the lines it does not edit as they were apart
 * from their line endings. Each read parses the whole file into a Document made of sections of raw
 * lines. Section and key look-ups ignore case and surrounding spaces and take the first match.
 * Writes are gathered in a Batch. apply checks every name, takes a lock file beside the profile,
 * rereads the file under the lock, applies the edits in order and replaces the file through
 * QSaveFile. A snapshot parses the file once and serves many reads.
 */
#include "platform/profile/profilefile.h"

#include "platform/system/decimal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

// The name of a section line, or nothing when the line is not one.
std::optional<QByteArray> sectionOf(const QByteArray& line)
{
    // "  [ Main ] ;x" gives "Main"; with no "]", the name runs to the end of the line.
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return std::nullopt;
    const int close = t.indexOf(']');
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

// The key of a "key=value" line, or nothing when the line has no "=".
std::optional<QByteArray> keyOf(const QByteArray& line)
{
    // Only the first "=" splits, so a value may contain "=". Lines without one are kept untouched.
    const int eq = line.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return line.left(eq).trimmed();
}

// Strips one pair of matching outer quotes after trimming, so a = "x y" gives x y. A value that
// opens and closes with different quote marks is kept as it is.
QByteArray valueOf(const QByteArray& line)
{
    QByteArray v = line.mid(line.indexOf('=') + 1).trimmed();
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

QString folded(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

// One section: its header line first (none for the lines before the first section),
// then its body up to the next section line.
struct Section {
    // Lines are raw bytes without their line ending, so a rewrite keeps comments and spacing.
    QList<QByteArray> lines;
    bool hasHeader = false;
    // A removed section keeps its place so the indices held by the name index stay valid. find and
    // the output skip it.
    bool removed = false;
    bool keysKnown = false;
    QHash<QString, qsizetype> firstLineOfKey; // folded key -> index in lines

    static Section withHeader(QByteArray header)
    {
        Section s;
        s.lines.append(std::move(header));
        s.hasHeader = true;
        return s;
    }

    qsizetype bodyBegin() const { return hasHeader ? 1 : 0; }

    // The key index is built on first use and kept until removeKey clears keysKnown, because
    // removing a line shifts every later index. With duplicate keys, the first line wins.
    qsizetype keyLine(const QString& key)
    {
        if (!keysKnown) {
            firstLineOfKey.clear();
            for (qsizetype i = bodyBegin(); i < lines.size(); ++i) {
                const auto k = keyOf(lines[i]);
                const QString name = k ? folded(QString::fromUtf8(*k)) : QString();
                if (k && !firstLineOfKey.contains(name))
                    firstLineOfKey.insert(name, i);
            }
            keysKnown = true;
        }
        return firstLineOfKey.value(folded(key), -1);
    }
};

// The file split into sections, with look-ups of the first matching section and key
// that stay cheap however many edits a batch makes.
class Document {
public:
    explicit Document(const QByteArray& bytes)
    {
        // A final newline leaves one empty piece after the split. Dropping it keeps each rewrite
        // from adding a blank line.
        QList<QByteArray> lines = bytes.split('\n');
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        m_sections.append(Section{});
        for (QByteArray& line : lines) {
            // The carriage return is restored on write for every line when the file's first line
            // had one.
            if (line.endsWith('\r'))
                line.chop(1);
            if (const auto name = sectionOf(line))
                addSection(QString::fromUtf8(*name), Section::withHeader(std::move(line)));
            else
                m_sections.back().lines.append(std::move(line));
        }
    }

    Section* find(const QString& name)
    {
        // Sections that share a folded name are listed in file order. After the first is removed,
        // a later duplicate becomes the one found.
        for (const qsizetype i : m_byName.value(folded(name))) {
            if (!m_sections[i].removed)
                return &m_sections[i];
        }
        return nullptr;
    }

    void setValue(const QString& section, const QString& key, const QString& value)
    {
        const QByteArray entry = key.trimmed().toUtf8() + '=' + value.toUtf8();
        Section* s = find(section);
        if (!s) {
            // A blank line sets a new section apart from the text before it.
            for (qsizetype i = m_sections.size() - 1; i >= 0; --i) {
                // The walk looks for the last section still written out that has lines.
                Section& last = m_sections[i];
                if (last.removed || last.lines.isEmpty())
                    continue;
                if (!last.lines.back().trimmed().isEmpty())
                    last.lines.append(QByteArray());
                break;
            }
            addSection(section, Section::withHeader('[' + section.trimmed().toUtf8() + ']'));
            s = &m_sections.back();
        }
        const qsizetype at = s->keyLine(key);
        if (at >= 0) {
            s->lines[at] = entry;
            return;
        }
        // New keys go before the blank lines that end the section; only blank lines
        // move, so the key index stays right.
        qsizetype insertAt = s->lines.size();
        // Stops at bodyBegin so a key never goes above the header: ["[a]", "x=1", ""] gets "y=2"
        // at index 2.
        while (insertAt > s->bodyBegin() && s->lines[insertAt - 1].trimmed().isEmpty())
            --insertAt;
        s->lines.insert(insertAt, entry);
        s->firstLineOfKey.insert(folded(key), insertAt);
    }

    bool removeKey(const QString& section, const QString& key)
    {
        Section* s = find(section);
        const qsizetype at = s ? s->keyLine(key) : -1;
        if (at < 0)
            return false;
        // Only the first matching line goes, and a later duplicate key becomes visible once the
        // index is rebuilt.
        s->lines.removeAt(at);
        s->keysKnown = false;
        return true;
    }

    bool removeSection(const QString& section)
    {
        Section* s = find(section);
        if (s)
            s->removed = true;
        return s != nullptr;
    }

    const QList<Section>& sections() const { return m_sections; }

private:
    void addSection(const QString& name, Section section)
    {
        m_byName[folded(name)].append(m_sections.size());
        m_sections.append(std::move(section));
    }

    QList<Section> m_sections;
    QHash<QString, QList<qsizetype>> m_byName;
};

// Serialises writers of one file across processes; the lock lives beside the file
// because the file itself is replaced by every write. A lock file that another user
// created may be read-only to us, which does not stop taking the lock.
class WriterLock {
public:
    explicit WriterLock(const QString& path)
    {
        const QFileInfo info(path);
        // The lock is a hidden ".<name>.lock" in the same directory.
        const QByteArray lockPath =
            QFile::encodeName(info.absolutePath() + "/." + info.fileName() + ".lock");
        m_fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // flock also works on a descriptor opened read-only.
        if (m_fd < 0 && errno == EACCES)
            m_fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
        int locked = -1;
        // Waits for the exclusive lock and retries when a signal interrupts the wait. If open
        // failed, locked stays -1 and errno still holds open's error for the message.
        while (m_fd >= 0 && (locked = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked != 0)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~WriterLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

    // Empty when the lock is held.
    const QString& error() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};

bool isReadable(const ProfileFile::Edit& edit)
{
    // Names that could not be read back are refused rather than written.
    if (edit.section.trimmed().isEmpty() || edit.section.contains(QLatin1Char(']')) ||
        edit.section.contains(QLatin1Char('\n')) || edit.key.contains(QLatin1Char('=')) ||
        edit.key.contains(QLatin1Char('\n')) || edit.value.contains(QLatin1Char('\n')))
        return false;
    // Only a section removal may have an empty key.
    return edit.kind == ProfileFile::Edit::RemoveSection || !edit.key.trimmed().isEmpty();
}

} // namespace

ProfileFile::Batch& ProfileFile::Batch::setString(const QString& section, const QString& key,
                                                  const QString& value)
{
    m_edits.append({Edit::SetValue, section, key, value});
    return *this;
}

ProfileFile::Batch& ProfileFile::Batch::setInt(const QString& section, const QString& key,
                                               int value)
{
    return setString(section, key, QString::number(value));
}

ProfileFile::Batch& ProfileFile::Batch::removeKey(const QString& section, const QString& key)
{
    m_edits.append({Edit::RemoveKey, section, key, {}});
    return *this;
}

ProfileFile::Batch& ProfileFile::Batch::removeSection(const QString& section)
{
    m_edits.append({Edit::RemoveSection, section, {}, {}});
    return *this;
}

ProfileFile::ProfileFile(QString path, Access access) : m_path(std::move(path)), m_access(access) {}

std::optional<QByteArray> ProfileFile::readBytes(QString* why) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file reads as empty, so reads give defaults and the first write creates it. A
        // dangling symbolic link does not count as missing and is reported as an error.
        if (!QFileInfo(m_path).exists() && !QFileInfo(m_path).isSymLink())
            return QByteArray();
        if (why)
            *why = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (why)
            *why = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

QString ProfileFile::readString(const QString& section, const QString& key,
                                const QString& defaultValue, int limit) const
{
    // Parses the whole file on every call; snapshot() serves many reads from one parse.
    return snapshot().readString(section, key, defaultValue, limit);
}

QStringList ProfileFile::readValues(const QString& section, const QString& key, int limit) const
{
    Document doc(readBytes().value_or(QByteArray()));
    const Section* s = doc.find(section);
    QStringList values;
    // Collects every matching line of the first matching section in file order, each cut to limit
    // characters.
    for (qsizetype i = s ? s->bodyBegin() : 0; s && i < s->lines.size(); ++i) {
        const auto k = keyOf(s->lines[i]);
        if (k && folded(QString::fromUtf8(*k)) == folded(key))
            values << QString::fromUtf8(valueOf(s->lines[i])).left(limit);
    }
    return values;
}

int ProfileFile::parseLeadingInt(const QString& text)
{
    return leadingInt(text);
}

int ProfileFile::readInt(const QString& section, const QString& key, int defaultValue) const
{
    // Checking first makes a missing key give defaultValue; the file is read and parsed twice.
    if (!hasKey(section, key))
        return defaultValue;
    return parseLeadingInt(readString(section, key));
}

bool ProfileFile::hasKey(const QString& section, const QString& key) const
{
    Document doc(readBytes().value_or(QByteArray()));
    Section* s = doc.find(section);
    return s && s->keyLine(key) >= 0;
}

QStringList ProfileFile::sectionNames() const
{
    return snapshot().sectionNames();
}

struct ProfileSnapshot::Data {
    Document doc;
};

ProfileSnapshot ProfileFile::snapshot() const
{
    ProfileSnapshot snapshot;
    // Copies of a snapshot share one parsed document and see nothing written after it was taken.
    snapshot.m_data = std::make_shared<ProfileSnapshot::Data>(
        ProfileSnapshot::Data{Document(readBytes().value_or(QByteArray()))});
    return snapshot;
}

QString ProfileSnapshot::readString(const QString& section, const QString& key,
                                    const QString& defaultValue, int limit) const
{
    Section* s = m_data->doc.find(section);
    const qsizetype at = s ? s->keyLine(key) : -1;
    if (at < 0)
        return defaultValue;
    // left() keeps the whole value when limit is negative or beyond its length.
    return QString::fromUtf8(valueOf(s->lines[at])).left(limit);
}

QStringList ProfileSnapshot::sectionNames() const
{
    QStringList names;
    for (const Section& s : m_data->doc.sections()) {
        // Every header in file order, duplicates included and spelled as in the file. sectionOf
        // cannot fail here because header lines were recognised by it.
        if (s.hasHeader)
            names << QString::fromUtf8(*sectionOf(s.lines.front()));
    }
    return names;
}

QStringList ProfileFile::keyNames(const QString& section) const
{
    Document doc(readBytes().value_or(QByteArray()));
    const Section* s = doc.find(section);
    QStringList names;
    for (qsizetype i = s ? s->bodyBegin() : 0; s && i < s->lines.size(); ++i) {
        if (const auto k = keyOf(s->lines[i]))
            names << QString::fromUtf8(*k);
    }
    return names;
}

bool ProfileFile::writeString(const QString& section, const QString& key, const QString& value)
{
    return apply(Batch().setString(section, key, value));
}

bool ProfileFile::writeInt(const QString& section, const QString& key, int value)
{
    return apply(Batch().setInt(section, key, value));
}

bool ProfileFile::removeKey(const QString& section, const QString& key)
{
    return apply(Batch().removeKey(section, key));
}

bool ProfileFile::removeSection(const QString& section)
{
    return apply(Batch().removeSection(section));
}

bool ProfileFile::fail(const QString& why)
{
    m_error = m_path + QStringLiteral(": ") + why;
    return false;
}

bool ProfileFile::apply(const Batch& batch)
{
    m_error.clear();
    for (const Edit& edit : batch.edits()) {
        // Every edit is checked before the lock is taken, so a batch with one bad name changes
        // nothing.
        if (!isReadable(edit))
            return fail(QStringLiteral("a section or key name that could not be read back"));
    }
    if (batch.edits().isEmpty())
        return true;

    // The lock is held until return, and the file is read again under it, so changes another
    // writer made in the meantime are kept.
    const WriterLock lock(m_path);
    if (!lock.error().isEmpty())
        return fail(QStringLiteral("cannot lock the file: ") + lock.error());
    QString why;
    const std::optional<QByteArray> bytes = readBytes(&why);
    // A file that cannot be read is never replaced by the edits applied to an empty document.
    if (!bytes)
        return fail(QStringLiteral("cannot read the file, so it is left as it is: ") + why);
    Document doc(*bytes);
    bool changed = false;
    for (const Edit& edit : batch.edits()) {
        switch (edit.kind) {
        case Edit::SetValue:
            doc.setValue(edit.section, edit.key, edit.value);
            // A set counts as a change even when the value is already there; a removal counts only
            // when it finds something.
            changed = true;
            break;
        case Edit::RemoveKey:
            changed = doc.removeKey(edit.section, edit.key) || changed;
            break;
        case Edit::RemoveSection:
            changed = doc.removeSection(edit.section) || changed;
            break;
        }
    }
    if (!changed)
        return true;

    // The first line's ending is used for every line: "a\r\nb\n" is written with CRLF throughout,
    // while a new file or one without a newline gets LF.
    const qsizetype firstEnd = bytes->indexOf('\n');
    const QByteArray eol = firstEnd > 0 && bytes->at(firstEnd - 1) == '\r' ? "\r\n" : "\n";
    QByteArray out;
    for (const Section& s : doc.sections()) {
        // Every line, the last included, ends with eol, and removed sections are left out.
        for (qsizetype i = 0; !s.removed && i < s.lines.size(); ++i)
            out += s.lines[i] + eol;
    }
    // With OwnerOnly, the temporary file is limited to its owner before any content goes in.
    QSaveFile file(m_path);
    // Without the direct-write fallback, a directory where no temporary file can be made fails the
    // write rather than letting it overwrite the file in place.
    file.setDirectWriteFallback(false);
    // The flush is checked on its own: a commit after a failed flush (a full disk)
    // would put a cut file in place of the whole one.
    if (!file.open(QIODevice::WriteOnly) ||
        (m_access == Access::OwnerOnly &&
         !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) ||
        file.write(out) != out.size() || !file.flush()) {
        why = file.errorString();
        file.cancelWriting();
        return fail(QStringLiteral("cannot write the file: ") + why);
    }
    // The temporary file replaces the original only here, so until then readers see the old file
    // whole.
    if (!file.commit())
        return fail(QStringLiteral("cannot replace the file: ") + file.errorString());
    return true;
}

} // namespace platform
