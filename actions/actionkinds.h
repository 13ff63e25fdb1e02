#pragma once

#include "wire/actionkind.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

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

    bool operator==(const ActionTabs& other) const = default;

private:
    struct Tab {
        quint32 kinds;
        const char* text;
        bool operator==(const Tab& other) const = default;
    };
    QList<Tab> m_tabs;
};

// The Event Summary's action columns for a set of available kinds, in table order.
QList<quint32> summaryColumnKinds(quint32 available);
