#pragma once

#include "standins/engine/enginesettings.h"
#include "standins/engine/logarchive.h"
#include "standins/engine/upssimulation.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>

#include <tuple>

namespace gwserver {

// What the engine writes into its logs, one simulated second at a time: a data record
// at every multiple of the logging interval (while data logging is on), and an event
// line for every event change, threshold crossing and command carried out. Lines wait
// until flush(), which appends each file's lines in one write.
class CLogRecorder {
public:
    explicit CLogRecorder(CLogArchive archive) : m_archive(std::move(archive)) {}

    const CLogArchive& archive() const { return m_archive; }

    // The state at a second of a day, with the notices of that second.
    // newSecond false: changes within a second already recorded (a UPS source's reading);
    // only their event lines are added.
    void second(const QDate& day, int secondOfDay, const CUpsSimulation& simulation,
                const QList<CUpsSimulation::CNotice>& notices, const CLoggingSettings& logging,
                bool newSecond = true);
    // "Command <name> <outcome>": "carried out", or why the UPS refused it.
    void command(const QDateTime& at, const QByteArray& name, const QByteArray& outcome,
                 const CLoggingSettings& logging);
    // Writes what waits; false when a file could not be written.
    bool flush();

    // "YYYY,MM,DD,hh:mm:ss," then the wire values of the logged variables (those whose
    // flag text does not start with "0") that have a value, in definition order.
    static QByteArray stamp(const QDate& day, int secondOfDay);
    static QByteArray dataLine(const QByteArray& stamp, const CUpsSimulation& simulation);
    static QByteArray eventLine(const QByteArray& stamp, int category, const QByteArray& value,
                                int picture, const QByteArray& message);
    static bool logged(const CVariableDef& definition);

private:
    void add(int kind, const QDate& day, int period, const QByteArray& line);

    struct Key {
        int kind;
        QDate day;
        int period;
        bool operator<(const Key& o) const
        {
            return std::tie(kind, day, period) < std::tie(o.kind, o.day, o.period);
        }
    };
    CLogArchive m_archive;
    QMap<Key, QByteArray> m_pending;
};

} // namespace gwserver
