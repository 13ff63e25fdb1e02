/*
 * Turns simulated seconds, notices and commands into log lines and holds them per target file
 * until flush. second decides whether a data record is due and turns each notice into an event
 * line, and command adds an event line for a command. add files every line under its kind, the
 * first day of its file and the period, so the lines of one file gather in one buffer. flush
 * appends each buffer with one archive call and empties the map.
 */
#include "standins/engine/logrecorder.h"

#include <cstdio>

namespace gwserver {

namespace {

constexpr int kThresholdCategory = 3;
constexpr int kThresholdPicture = 4;
constexpr int kInformationPicture = 5;

// Archive settings below daily (-1) keep daily files.
int period(int archive)
{
    // A setting of -1 becomes Daily (0). Any other value goes to the archive as it is.
    return archive < 0 ? CLogArchive::Daily : archive;
}

} // namespace

QByteArray CLogRecorder::stamp(const QDate& day, int secondOfDay)
{
    char text[32];
    // Second 3725 of a day prints as 01:02:05. The 32-byte buffer holds the 19 characters of the
    // stamp with room to spare.
    std::snprintf(text, sizeof text, "%04d,%02d,%02d,%02d:%02d:%02d", day.year(), day.month(),
                  day.day(), secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    return QByteArray(text);
}

bool CLogRecorder::logged(const CVariableDef& definition)
{
    // A flag text that starts with '0' leaves the variable out. An empty flag text counts as
    // logged.
    return !definition.flags.startsWith('0');
}

QByteArray CLogRecorder::dataLine(const QByteArray& stamp, const CUpsSimulation& simulation)
{
    QByteArray line = stamp;
    const auto& defs = CUpsSimulation::definitions();
    // Only the variables the consoles know have a column (a real UPS reports some only).
    for (int v = 0; v < defs.size(); ++v)
        if (simulation.hasValue(v) && logged(defs[v]))
            line += ',' + simulation.wireValue(v);
    return line + '\n';
}

QByteArray CLogRecorder::eventLine(const QByteArray& stamp, int category, const QByteArray& value,
                                   int picture, const QByteArray& message)
{
    QByteArray text = message;
    // Line breaks in a message become spaces, so each event stays on one line of the file.
    text.replace('\n', ' ').replace('\r', ' ');
    return stamp + ',' + QByteArray::number(category) + ',' + value + ',' +
           QByteArray::number(picture) + ',' + text + '\n';
}

void CLogRecorder::add(int kind, const QDate& day, int period, const QByteArray& line)
{
    m_pending[Key{kind, CLogArchive::fileDate(day, period), period}] += line;
}

void CLogRecorder::second(const QDate& day, int secondOfDay, const CUpsSimulation& simulation,
                          const QList<CUpsSimulation::CNotice>& notices,
                          const CLoggingSettings& logging, bool newSecond)
{
    // With an interval of 60, a record is due at seconds 0, 60, 120 and so on. An interval of 0 or
    // less turns data records off, and a call with newSecond false never adds one.
    const bool dataDue = newSecond && logging.dataLogging && logging.interval > 0 &&
                         secondOfDay % logging.interval == 0;
    if (!dataDue && notices.isEmpty())
        return;
    const QByteArray at = stamp(day, secondOfDay);
    if (dataDue)
        add(CLogArchive::Data, day, period(logging.dataArchive), dataLine(at, simulation));
    for (const auto& notice : notices) {
        QByteArray line;
        if (notice.kind == CUpsSimulation::CNotice::ThresholdCrossing) {
            const int v = notice.index;
            line = eventLine(at, kThresholdCategory,
                             QByteArray::number(simulation.number(v), 'f', 2), kThresholdPicture,
                             CUpsSimulation::definitions()[v].name + " = " +
                                 simulation.displayValue(v));
        } else {
            const CEventDef& def = simulation.event(notice.index);
            line =
                eventLine(at, def.category, "0", notice.state ? def.setColour : def.clearedColour,
                          notice.state ? def.setMessage : def.clearedMessage);
        }
        add(CLogArchive::Event, day, period(logging.eventArchive), line);
    }
}

void CLogRecorder::command(const QDateTime& at, const QByteArray& name, const QByteArray& outcome,
                           const CLoggingSettings& logging)
{
    // Milliseconds are cut off, so a command is stamped with the whole second it fell in.
    const QByteArray stamped = stamp(at.date(), at.time().msecsSinceStartOfDay() / 1000);
    add(CLogArchive::Event, at.date(), period(logging.eventArchive),
        eventLine(stamped, 0, "0", kInformationPicture, "Command " + name + ' ' + outcome));
}

bool CLogRecorder::flush()
{
    bool ok = true;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        ok = m_archive.append(it.key().kind, it.key().day, it.key().period, it.value()) && ok;
    m_pending.clear();
    return ok;
}

} // namespace gwserver
