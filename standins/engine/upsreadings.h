#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>

namespace gwserver {

// What a real UPS reported at its last reading, in the engine's terms: numbers and texts
// by engine variable, and the conditions its status flags give.
struct CUpsReadings {
    bool reachable = false; // false: the UPS is out of reach and its values freeze
    // Nothing heard yet since the engine started: no reading, no failure. The engine
    // waits without counting it as a loss of the UPS.
    bool pending = false;
    QMap<int, double> numbers;
    QMap<int, QByteArray> texts;
    // Variables the UPS reported with a value that cannot be right (not a number, infinite,
    // beyond what the variable can physically be): known to be there, their value is not.
    QSet<int> unknown;
    QByteArray manufacturer;
    QByteArray driverName; // the driver that talks to the UPS, and its version
    QByteArray driverVersion;
    // Nominal values the UPS reports, 0 when it reports none that can be right.
    double nominalInputVoltage = 0;
    double nominalOutputVoltage = 0;
    double nominalFrequency = 0;
    bool onBattery = false;
    bool lowBattery = false;
    bool charging = false;
    bool overload = false;
    bool outputOff = false;
    bool replaceBattery = false;
    bool forcedShutdown = false;
    int shutdownSeconds = -1; // a shutdown timer the UPS runs, or -1
    struct COutlet {
        QByteArray name;
        bool switchable = false;
        bool on = true;
    };
    QMap<int, COutlet> outlets; // by outlet number
};

} // namespace gwserver
