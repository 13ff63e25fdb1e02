#pragma once

#include <QtGlobal>

// The kinds of action the engine carries out for an event. Each kind is one bit of a
// 32-bit set; the same bits are used in the engine's capability set, the set of kinds
// switched on for all events and each event's action flags, on both ends of the link.
namespace ActionKind {
constexpr quint32 Broadcast = 0x001;
constexpr quint32 Paging = 0x002;
constexpr quint32 Execute = 0x004;
constexpr quint32 OsShutdown = 0x008;
constexpr quint32 UpsShutdown = 0x010;
constexpr quint32 RemoteShutdown = 0x020;
constexpr quint32 Snmp = 0x040;
constexpr quint32 Email = 0x080;
constexpr quint32 OsEventLog = 0x100;
constexpr quint32 Outlet = 0x200;
constexpr quint32 Shutdowns = OsShutdown | UpsShutdown | RemoteShutdown;
} // namespace ActionKind
