#pragma once

#include "standins/engine/commandcatalog.h"
#include "standins/engine/upsreadings.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>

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

// Turns one reading of every variable of the UPS ("battery.charge" -> "87") into the
// engine's readings. What does not map (unknown names, values that are not numbers,
// flags without a meaning here) is named in notes, one line each, so the caller can log
// each once.
CUpsReadings readingsFrom(const QMap<QByteArray, QByteArray>& variables, QList<QByteArray>* notes);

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
CServerRequest requestFor(const CCommandRun& run);
// An outlet command by name ("Turn Outlet 3 On", "Turn All Outlets Off", "Cycle Outlet 2",
// "Cycle All Outlets"); None when the name is not one.
CServerRequest outletRequest(const QByteArray& name);

} // namespace gwserver::nut
