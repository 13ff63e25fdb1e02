#pragma once

#include "standins/engine/commandcatalog.h"
#include "standins/engine/upsreadings.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>

#include <optional>

namespace gwserver::nut {

// The conditions of a UPS server's "ups.status" flags.
struct CStatusFlags {
    bool onLine = false;
    bool onBattery = false;
    bool lowBattery = false;
    bool replaceBattery = false;
    bool charging = false;
    bool discharging = false;
    bool bypass = false;
    bool overload = false;
    bool trim = false;
    bool boost = false;
    bool off = false;
    bool forcedShutdown = false;
    bool waiting = false;      // the server has no data from the driver yet
    QList<QByteArray> unknown; // flags this engine has no meaning for
};
CStatusFlags parseStatus(const QByteArray& status);

// Battery Status (0 Fully Charged, 1 Charging, 2 Discharging, 3 Low) from the status flags
// and the charge in percent. Many drivers never say CHRG, so on utility the charge
// decides: at least kFullCharge is fully charged, below it charging, at or below the
// driver's own low mark (battery.charge.low) low. Nothing when neither the flags nor the
// charge tell.
constexpr double kFullCharge = 95;
std::optional<int> batteryStatus(const CStatusFlags& flags, std::optional<double> charge,
                                 std::optional<double> chargeLow);

// Turns one reading of every variable of the UPS ("battery.charge" -> "87") into the
// engine's readings. What does not map (unknown names, values that are not numbers,
// flags without a meaning here) is named in notes, one line each, so the caller can log
// each once.
CUpsReadings readingsFrom(const QMap<QByteArray, QByteArray>& variables, QList<QByteArray>* notes);

// What the UPS lets the engine do: its instant commands (LIST CMD) and writable
// variables (LIST RW).
struct CAbilities {
    QSet<QByteArray> commands;
    QSet<QByteArray> writable;
};

// What a command of the engine's list becomes on the UPS server.
struct CServerRequest {
    enum Kind { None, Instant, Set };
    Kind kind = None;
    QByteArray name;  // an instant command or a writable variable
    QByteArray value; // for Set
    // A shutdown delay the UPS is given first when it lets it be written, or -1.
    int shutdownDelay = -1;
};
// None for the commands the engine carries out itself (operating system shutdown, test
// alarm), for Turn Outlet On/Off (the engine waits their delay, then switches the outlet
// by name) and for values that do not translate.
CServerRequest requestFor(const CCommandRun& run, const CAbilities& abilities);
// Leaves in the list the engine's own commands and those whose counterpart the UPS
// offers, each narrowed to the choices the UPS can carry out (outlets, restart).
void narrowCommands(CCommandCatalog& catalog, const CAbilities& abilities);
// Whether the UPS offers what the request needs.
bool offers(const CAbilities& abilities, const CServerRequest& request);
// An operator's reading of the server's refusal ("ERR ACCESS-DENIED", a lost connection).
QByteArray refusalReason(const QByteArray& answer);
// An outlet command by name ("Turn Outlet 3 On", "Turn All Outlets Off", "Cycle Outlet 2",
// "Cycle All Outlets"); None when the name is not one.
CServerRequest outletRequest(const QByteArray& name);

} // namespace gwserver::nut
