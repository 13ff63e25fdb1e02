#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

// The kinds of action the engine carries out for an event. Each kind is one bit of a
// 32-bit set; the same bits are used in the engine's capability set, the set of kinds
// switched on for all events and each event's action flags.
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

// One kind as the console shows and asks for it.
struct ActionKindInfo {
    quint32 bit;
    const char* tabText;    // English; the Event Manager's tab
    const char* columnText; // English; the Event Summary's column
    int dialog;             // the page's dialog resource
    int request;
    int reply;
    int save;
};

// The kinds in the order of the Event Manager's tabs and the summary's columns.
constexpr int kActionKindCount = 10;
const std::array<ActionKindInfo, kActionKindCount>& actionKinds();
// The kind of a bit; none for other values.
const ActionKindInfo* kindByBit(quint32 bit);

// The Event Manager's tabs for a set of available kinds: positions in table order, the
// three shutdown kinds sharing one tab that exists when any of them is available.
class ActionTabs {
public:
    explicit ActionTabs(quint32 available);

    // The tab of a kind; -1 when the kind is not available.
    int tabOf(quint32 bit) const;
    int count() const { return int(m_tabs.size()); }
    // The kinds shown on a tab (the available shutdown kinds together); 0 for no tab.
    quint32 kindsOn(int tab) const;
    // The tab's English text.
    const char* text(int tab) const;

private:
    struct Tab {
        quint32 kinds;
        const char* text;
    };
    QList<Tab> m_tabs;
};

// The Event Summary's action columns for a set of available kinds, in table order.
QList<quint32> summaryColumnKinds(quint32 available);
