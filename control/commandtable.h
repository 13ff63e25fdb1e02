#pragma once

#include <QList>
#include <QString>

#include <array>
#include <string_view>

// One parameter slot of an engine command.
struct CommandParameter {
    enum Kind { Integer, Real, List, Text, Date, Unknown };

    QString defaultValue; // a list's choice position; a date's compact form
    Kind kind = Unknown;
    QString description; // empty: the slot is absent
    int interval = 1;    // integers must be multiples of it
    double minimum = 0;  // dates: a compact date as a number, 0 for none
    double maximum = 0;
    QString choices; // a list's choices, separated by "|"

    bool present() const { return !description.isEmpty(); }
    // From the first letter of the kind field: I, F, E, S, D; anything else is unknown.
    static Kind kindFromField(std::string_view field);
};

// One command the engine offers; its position in the table is its index on the wire.
struct CommandDefinition {
    static constexpr int kMaxParameters = 10;
    static constexpr int kMaxNameLength = 45;

    QString name;
    int schedulable = 0; // 1: offered by the scheduler
    std::array<CommandParameter, kMaxParameters> parameters;
};

// The commands of the engine, as its last command list (351) described them.
class CommandTable {
public:
    static constexpr int kMaxEntries = 49;

    // Rebuilds the table from the rest of a 351. Definitions are read while their name,
    // count and schedulable fields each have a comma after them; a schedulable field
    // that ends the message still counts its definition. A parameter that breaks off
    // ends the message, keeping its definition with the parameters read before it.
    void parse(std::string_view rest);

    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // The entry at index, or nullptr outside the table.
    const CommandDefinition* at(int index) const;
    // Indexes of the entries whose schedulable flag is 1, in table order.
    QList<int> schedulable() const;

private:
    QList<CommandDefinition> m_entries;
};
