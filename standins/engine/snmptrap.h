#pragma once

#include <QByteArray>

namespace gwserver {

// One SNMPv2c trap in BER, as the engine sends it for an event. The SNMP arc of the
// engine's traps: 1.3.6.1.4.1.32473 is the enterprise number kept for examples; traps are
// .1.0.1 (event set) and .1.0.2 (event cleared), with the event's index (.1.1.1), state
// (.1.1.2) and message (.1.1.3).
QByteArray snmpTrapPacket(const QByteArray& community, quint32 requestId, quint32 upTimeTicks,
                          int event, bool set, const QByteArray& message);

} // namespace gwserver
