#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>

#include <functional>
#include <optional>

namespace gwserver {

class CUpsSimulation;

// One parameter of a command the engine offers.
struct CCommandParam {
    QByteArray defaultValue;
    char kind = 'I'; // I integer, F real, E list, S text, D date
    QByteArray description;
    int interval = 1;
    QByteArray minimum = "0";
    QByteArray maximum = "0";
    QByteArray choices; // a list's choices joined by "|"
};

struct CCommandDef {
    QByteArray name;
    int schedulable = 0;
    QList<CCommandParam> params;
    int id = 0; // its ECommand; the index on the wire is its place in the list
};

// The commands of the command list, in the order of their indexes.
enum ECommand {
    kSelfTest,
    kCalibration,
    kOsShutdown,
    kUpsShutdown,
    kOutletOn,
    kOutletOff,
    kOutletCycle,
    kSetSensitivity,
    kSetTransferLow,
    kSetBatteryDate,
    kSetUpsName,
    kTestAlarm,
    kCommandCount
};

// A command to run: its ECommand and the value of every parameter (defaults filled in).
struct CCommandRun {
    int command = 0;
    QList<QByteArray> values;
};

// The engine's command list, with defaults taken from the simulated UPS as it is now.
class CCommandCatalog {
public:
    CCommandCatalog(const CUpsSimulation& simulation, QDate today);

    const QList<CCommandDef>& commands() const { return m_commands; }
    // The command of an ECommand, or nothing when the list does not offer it.
    const CCommandDef* find(int id) const;
    // Keeps the commands for which keep returns true; keep may narrow their parameters.
    void narrow(const std::function<bool(CCommandDef&)>& keep);
    // 351: every field followed by a comma but the last of the message.
    QByteArray listMessage() const;
    bool isSchedulable(const QByteArray& name) const;

    // Reads the rest of a 600 in either form: an index followed by slot/value pairs, or
    // a command name (run with its defaults). Nothing, with the reason in error, for a
    // request that names no command or carries a value its parameter does not allow.
    std::optional<CCommandRun> parseRequest(const QByteArray& rest, QByteArray* error) const;

private:
    bool valueAllowed(const CCommandParam& param, const QByteArray& value) const;

    QList<CCommandDef> m_commands;
};

} // namespace gwserver
