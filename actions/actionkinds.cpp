/*
 * Holds the fixed table of action kinds and derives the console's lookups from it: a kind by its
 * bit, the Event Manager's tabs for a set of available kinds, and the Event Summary's columns.
 * Every function walks the same table from front to back, so table order decides both tab
 * positions and column order.
 */
#include "actions/actionkinds.h"

#include "shell/languagetable.h"

namespace {

using namespace ActionKind;

// The three shutdown kinds stand next to each other here, which is what lets ActionTabs merge them
// into one tab; a kind placed between them would split that tab.
constexpr std::array<ActionKindInfo, kActionKindCount> kKinds = {{
    {Broadcast, GW_TEXT("Broadcasting"), GW_TEXT("Broadcast"), 211, 1021, 1020, 1022},
    {OsShutdown, GW_TEXT("Shutdown"), GW_TEXT("O/S"), 223, 1031, 1030, 1032},
    {UpsShutdown, GW_TEXT("Shutdown"), GW_TEXT("UPS"), 224, 1041, 1040, 1042},
    {RemoteShutdown, GW_TEXT("Shutdown"), GW_TEXT("Remote"), 225, 1051, 1050, 1052},
    {Execute, GW_TEXT("Execute Command"), GW_TEXT("Execute"), 212, 1061, 1060, 1062},
    {Snmp, GW_TEXT("SNMP Traps"), GW_TEXT("SNMP"), 215, 1071, 1070, 1072},
    {Paging, GW_TEXT("Paging"), GW_TEXT("Paging"), 214, 1101, 1100, 1102},
    {Email, GW_TEXT("Email"), GW_TEXT("Email"), 216, 1081, 1080, 1082},
    {Outlet, GW_TEXT("Outlet Control"), GW_TEXT("Outlet"), 251, 1131, 1130, 1132},
    {OsEventLog, GW_TEXT("OS Event Log"), GW_TEXT("OS Log"), 217, 1091, 1090, 1092},
}};

} // namespace

const std::array<ActionKindInfo, kActionKindCount>& actionKinds()
{
    return kKinds;
}

const ActionKindInfo* kindByBit(quint32 bit)
{
    // Returns the first entry whose bit equals the argument exactly, so a value with several bits
    // set matches no entry.
    for (const ActionKindInfo& kind : kKinds) {
        if (kind.bit == bit)
            return &kind;
    }
    return nullptr;
}

ActionTabs::ActionTabs(quint32 available)
{
    for (const ActionKindInfo& kind : kKinds) {
        if (!(available & kind.bit))
            continue;
        // Example: available holds OsShutdown and RemoteShutdown. OsShutdown opens a new tab,
        // since the last tab holds no shutdown bit. RemoteShutdown then finds shutdown bits on the
        // last tab and ORs itself in, giving one tab with both bits. That tab takes its text from
        // the first available shutdown kind.
        const bool shutdown = (kind.bit & Shutdowns) != 0;
        if (shutdown && !m_tabs.isEmpty() && (m_tabs.last().kinds & Shutdowns)) {
            m_tabs.last().kinds |= kind.bit;
            continue;
        }
        m_tabs.append({kind.bit, kind.tabText});
    }
}

int ActionTabs::tabOf(quint32 bit) const
{
    for (int tab = 0; tab < m_tabs.size(); ++tab) {
        // A merged tab answers for each shutdown bit it holds, and a mask with several bits gets
        // the first tab sharing any of them.
        if (m_tabs[tab].kinds & bit)
            return tab;
    }
    return -1;
}

quint32 ActionTabs::kindsOn(int tab) const
{
    // An out-of-range tab gives 0 rather than failing.
    return tab >= 0 && tab < m_tabs.size() ? m_tabs[tab].kinds : 0;
}

const char* ActionTabs::text(int tab) const
{
    // An out-of-range tab gives an empty text.
    return tab >= 0 && tab < m_tabs.size() ? m_tabs[tab].text : "";
}

QList<quint32> summaryColumnKinds(quint32 available)
{
    QList<quint32> columns;
    // Unlike the tabs, each available shutdown kind gets a column of its own.
    for (const ActionKindInfo& kind : kKinds) {
        if (available & kind.bit)
            columns.append(kind.bit);
    }
    return columns;
}
