/*
 * Builds the fixed list of commands a console can run, with each parameter's type, default and
 * limits, and checks requests against that list. The constructor fills the list from the
 * simulation's outlets and settings and from today's date, and numbers each command by its
 * position. narrow may then drop or change entries without renumbering them. listMessage sends the
 * list as message 351. parseRequest turns a request into a CCommandRun filled with defaults and
 * checked values; the request either names a command or gives its position followed by slot/value
 * pairs.
 */
#include "standins/engine/commandcatalog.h"

#include "standins/engine/upssimulation.h"
#include "wire/wiremessage.h"

#include <algorithm>

namespace gwserver {

namespace {

// An 'I' parameter: a valid value is a multiple of interval between low and high.
CCommandParam integer(const char* description, int value, int interval, int low, int high)
{
    return {QByteArray::number(value), 'I', description, interval, QByteArray::number(low),
            QByteArray::number(high),  {}};
}

// An 'E' parameter whose default is a position in the '|'-separated choices; its minimum and
// maximum are an unused "0".
CCommandParam list(const char* description, int position, const QByteArray& choices)
{
    return {QByteArray::number(position), 'E', description, 1, "0", "0", choices};
}

std::optional<int> strictNumber(const QByteArray& text)
{
    return wire::strictInt(wire::view(text));
}

} // namespace

CCommandCatalog::CCommandCatalog(const CUpsSimulation& sim, QDate today)
{
    QList<QByteArray> outlets;
    // Only outlets with a nonzero group and a protection other than 2 are offered. Each choice is
    // the outlet's id and name, giving for example "1 Main|2 Aux".
    for (const COutlet& o : sim.outlets())
        if (o.group != 0 && o.protection != 2)
            outlets.append(o.id + ' ' + o.name);
    const QByteArray outletChoices = outlets.join('|');
    // Today's date is the upper limit for the battery install date, so a future date is refused.
    const QByteArray today8 = today.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    m_commands = {
        {"Self Test", 1, {}},
        {"Runtime Calibration", 1, {}},
        {"Operating System Shutdown", 1, {integer("Warning Period", 60, 15, 0, 600)}},
        {"UPS Shutdown",
         1,
         {integer("Delay", 120, 15, 0, 3600), list("Restart", 1, "Never|When Utility Returns")}},
        {"Turn Outlet On", 0, {list("Outlet", 0, outletChoices), integer("Delay", 0, 1, 0, 600)}},
        {"Turn Outlet Off", 0, {list("Outlet", 0, outletChoices), integer("Delay", 0, 1, 0, 600)}},
        {"Cycle Outlet", 0, {list("Outlet", 0, outletChoices), integer("Off Time", 10, 1, 5, 600)}},
        {"Set Input Sensitivity", 0, {list("Sensitivity", sim.sensitivity(), "Low|Medium|High")}},
        {"Set Low Transfer Voltage",
         0,
         {{QByteArray::number(sim.transferLow(), 'f', 1), 'F', "Volts", 1, "160.0", "200.0", {}}}},
        {"Set Battery Install Date",
         0,
         {{sim.batteryDate().toString(QStringLiteral("yyyyMMdd")).toLatin1(),
           'D',
           "Date",
           1,
           "0",
           today8,
           {}}}},
        {"Set UPS Name", 0, {{sim.upsName(), 'S', "Name", 1, "0", "0", {}}}},
        {"Test Alarm", 1, {}},
    };
    // Ids are the original positions and survive narrow, so after narrowing an id may differ from
    // the command's position.
    for (int i = 0; i < m_commands.size(); ++i)
        m_commands[i].id = i;
}

const CCommandDef* CCommandCatalog::find(int id) const
{
    for (const CCommandDef& c : m_commands)
        if (c.id == id)
            return &c;
    return nullptr;
}

// keep receives a copy it may alter; the copies it keeps, alterations included, replace the list.
void CCommandCatalog::narrow(const std::function<bool(CCommandDef&)>& keep)
{
    QList<CCommandDef> kept;
    for (CCommandDef c : std::as_const(m_commands))
        if (keep(c))
            kept.append(std::move(c));
    m_commands = std::move(kept);
}

QByteArray CCommandCatalog::listMessage() const
{
    QList<QByteArray> fields;
    // Each command gives its name, parameter count and schedulable flag, then seven fields per
    // parameter, so a command with no parameters reads "Self Test,0,1".
    for (const CCommandDef& c : m_commands) {
        fields << c.name << QByteArray::number(c.params.size())
               << QByteArray::number(c.schedulable);
        for (const CCommandParam& p : c.params)
            fields << p.defaultValue << QByteArray(1, p.kind) << p.description
                   << QByteArray::number(p.interval) << p.minimum << p.maximum << p.choices;
    }
    return "351," + fields.join(',');
}

bool CCommandCatalog::isSchedulable(const QByteArray& name) const
{
    // The first command with that name decides; an unknown name is not schedulable.
    for (const CCommandDef& c : m_commands)
        if (c.name == name)
            return c.schedulable == 1;
    return false;
}

bool CCommandCatalog::valueAllowed(const CCommandParam& p, const QByteArray& value) const
{
    switch (p.kind) {
    case 'I': {
        const auto v = strictNumber(value);
        // With Delay's step of 15 and range 0..3600, "45" passes and "50" fails.
        return v && *v % p.interval == 0 && *v >= p.minimum.toInt() && *v <= p.maximum.toInt();
    }
    case 'F': {
        const auto v = wire::strictReal(wire::view(value));
        return v && *v >= p.minimum.toDouble() && *v <= p.maximum.toDouble();
    }
    case 'E':
        // The value must be the choice text itself, not its position.
        return !value.isEmpty() && p.choices.split('|').contains(value);
    case 'D': {
        const QDate date =
            QDate::fromString(QString::fromLatin1(value), QStringLiteral("yyyyMMdd"));
        // yyyyMMdd texts of equal length compare like dates, so the byte comparison with the
        // maximum refuses later days; a maximum of "0" means no limit.
        return value.size() == 8 && date.isValid() && date.year() >= 1990 &&
               (p.maximum == "0" || value <= p.maximum);
    }
    default:
        // Strings and any other type have only a 64-byte limit.
        return value.size() <= 64;
    }
}

// error must point to storage; it is written on every refusal.
std::optional<CCommandRun> CCommandCatalog::parseRequest(const QByteArray& rest,
                                                         QByteArray* error) const
{
    const QList<QByteArray> fields = rest.split(',');
    const QByteArray first = fields.value(0).trimmed();
    CCommandRun run;
    // An all-digit first field selects by position in the current list. Anything else must match a
    // command name exactly, with the whole untrimmed request as the name, commas included.
    const bool byIndex = !first.isEmpty() && std::all_of(first.begin(), first.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    int place = -1;
    if (!byIndex) {
        for (int i = 0; i < m_commands.size(); ++i)
            if (m_commands[i].name == rest)
                place = i;
        if (place < 0) {
            *error = "no command named \"" + rest.left(64) + '"';
            return std::nullopt;
        }
    } else {
        const auto index = strictNumber(first);
        // The position is checked against the list as it is now; after narrow it may differ from
        // the id stored in the run.
        if (!index || *index >= m_commands.size()) {
            *error = "no command " + first.left(16);
            return std::nullopt;
        }
        place = *index;
    }
    const CCommandDef& def = m_commands[place];
    run.command = def.id;
    for (const CCommandParam& p : def.params)
        run.values.append(p.kind == 'E' ? p.choices.split('|').value(p.defaultValue.toInt())
                                        : p.defaultValue);
    // A request by name carries no values and runs with the defaults.
    if (!byIndex)
        return run;
    // The position plus whole slot/value pairs always make an odd count: "3,0,60" is accepted,
    // "3,0" is refused.
    if (fields.size() % 2 == 0) {
        *error = "a slot without a value";
        return std::nullopt;
    }
    for (int i = 1; i + 1 < fields.size(); i += 2) {
        const auto slot = strictNumber(fields[i]);
        if (!slot || *slot < 0 || *slot >= def.params.size()) {
            *error = "unknown slot " + fields[i].left(16);
            return std::nullopt;
        }
        if (!valueAllowed(def.params[*slot], fields[i + 1])) {
            *error =
                def.params[*slot].description + " may not be \"" + fields[i + 1].left(64) + '"';
            return std::nullopt;
        }
        // A slot given twice keeps its last value.
        run.values[*slot] = fields[i + 1];
    }
    return run;
}

} // namespace gwserver
