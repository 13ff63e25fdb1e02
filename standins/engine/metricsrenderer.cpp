/*
 * Turns a snapshot into Prometheus text. The CWriter constructor prepares each UPS once: it
 * escapes the name into a label value, records which variable feeds each mapped family, and notes
 * whether any variable is unmapped or has zones. write() then emits the families in a fixed order:
 * the mapped ones in table order, then unmapped variables, states, zones, events, servers and the
 * engine. CFamily holds back each header until the first sample, so a UPS family with no samples
 * is left out entirely. The engine families are always written.
 */
#include "standins/engine/metricsrenderer.h"

#include "standins/engine/metricsexposition.h"

#include <string>
#include <vector>

namespace gwserver {

namespace {

using Type = CExpositionWriter::Type;
using U = CUpsSimulation;

// One mapped engine variable: its metric name, help text, unit conversion and metric type.
struct CFamilyMap {
    int variable;
    const char* name;
    const char* help;
    // From the variable's units to the family's base unit: value * times / per (a
    // percentage divided by 100 rather than multiplied by 0.01, which would print 35 %
    // as 0.35000000000000003).
    double times;
    // Example: RuntimeRemaining uses 60/1, so 12 minutes becomes 720 seconds; OutputLoad uses
    // 1/100, so 35 becomes 35 * 1 / 100 = 0.35.
    double per;
    Type type;
};

// familyOf scans this table in order, so an engine variable listed twice would only ever match its
// first entry.
const CFamilyMap kFamilies[] = {
    {U::InputVoltage, "gridwarden_ups_input_voltage_volts", "Utility voltage at the UPS input.", 1,
     1, Type::Gauge},
    {U::InputFrequency, "gridwarden_ups_input_frequency_hertz",
     "Utility frequency at the UPS input.", 1, 1, Type::Gauge},
    {U::TransferCount, "gridwarden_ups_battery_transfers_total",
     "Transfers to battery the UPS counted.", 1, 1, Type::Counter},
    {U::OutputVoltage, "gridwarden_ups_output_voltage_volts", "Voltage at the UPS output.", 1, 1,
     Type::Gauge},
    {U::OutputFrequency, "gridwarden_ups_output_frequency_hertz", "Frequency at the UPS output.", 1,
     1, Type::Gauge},
    {U::OutputLoad, "gridwarden_ups_output_load_ratio",
     "Load on the UPS output as a fraction of its rating.", 1, 100, Type::Gauge},
    {U::OutputCurrent, "gridwarden_ups_output_current_amperes", "Current at the UPS output.", 1, 1,
     Type::Gauge},
    {U::BatteryCapacity, "gridwarden_ups_battery_charge_ratio",
     "Battery charge as a fraction of full.", 1, 100, Type::Gauge},
    {U::BatteryVoltage, "gridwarden_ups_battery_voltage_volts", "Battery voltage.", 1, 1,
     Type::Gauge},
    {U::RuntimeRemaining, "gridwarden_ups_battery_runtime_seconds",
     "Runtime the battery has left at the present load.", 60, 1, Type::Gauge},
    {U::UpsTemperature, "gridwarden_ups_temperature_celsius", "Temperature inside the UPS.", 1, 1,
     Type::Gauge},
    {U::AmbientTemperature, "gridwarden_ups_ambient_temperature_celsius",
     "Temperature around the UPS.", 1, 1, Type::Gauge},
    {U::Humidity, "gridwarden_ups_ambient_humidity_ratio",
     "Relative humidity around the UPS as a fraction.", 1, 100, Type::Gauge},
};

// Indexed by event number, so the order must match CUpsSimulation's event numbering.
const char* const kEvents[U::EventCount] = {
    "utility_failure",    "low_battery",      "overload",   "high_temperature",
    "communication_lost", "shutdown_pending", "output_off", "replace_battery",
};

// Indexed by CUpsMetrics::State, so the order must match that enum.
const char* const kStates[CUpsMetrics::StateCount] = {
    "online", "on_battery", "low_battery", "shutdown_pending", "self_test", "bypass", "overload",
};

// Indexed by zone - 1, so zone 1 gives "danger" and zone 3 gives "normal".
const char* const kZones[] = {"danger", "warning", "normal"}; // kDanger, kWarning, kNormal

// Linear search over the table; -1 covers both a variable with no family and a variable of -1.
int familyOf(int variable)
{
    for (int f = 0; f < int(std::size(kFamilies)); ++f)
        if (kFamilies[f].variable == variable)
            return f;
    return -1;
}

// Gives the escaping helpers a view of the bytes. The view is only valid while the QByteArray
// lives and is not changed.
std::string_view view(const QByteArray& bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

// One UPS prepared for writing: its name as a label value, and where each family's
// variable sits in its list.
struct CPrepared {
    // Points into the snapshot, which the writer holds by reference for its whole life.
    const CUpsMetrics* ups;
    std::string label;
    // If two of a UPS's variables carry the same engine variable, the later index overwrites the
    // earlier one.
    std::vector<int> slot; // by family: index into ups->variables, or -1
    bool unmapped = false;
    bool zoned = false;
};

class CWriter {
public:
    // m_snapshot is declared before m_out, so it is already bound when reserve() reads it here;
    // swapping those declarations would break the estimate.
    explicit CWriter(const CMetricsSnapshot& snapshot) : m_snapshot(snapshot), m_out(reserve())
    {
        m_ups.reserve(size_t(snapshot.ups.size()));
        for (const CUpsMetrics& ups : snapshot.ups) {
            CPrepared p{&ups, CExpositionWriter::escapedLabelValue(view(ups.name)),
                        std::vector<int>(std::size(kFamilies), -1)};
            // A UPS that is not known gets no slots, and unmapped and zoned stay false. It
            // therefore appears in no variable, unmapped or zone family, though its events and
            // server still do.
            for (int i = 0; ups.known && i < ups.variables.size(); ++i) {
                const int f = familyOf(ups.variables[i].variable);
                if (f >= 0)
                    p.slot[size_t(f)] = i;
                p.unmapped |= f < 0;
                p.zoned |= ups.variables[i].zone != 0;
            }
            m_ups.push_back(std::move(p));
        }
    }

    // Single use: take() hands over the writer's buffer, so write() is called once per CWriter.
    QByteArray write()
    {
        for (size_t f = 0; f < std::size(kFamilies); ++f)
            writeMapped(f);
        writeUnmapped();
        writeStates();
        writeZones();
        writeEvents();
        writeServers();
        writeEngine();
        return m_out.take();
    }

private:
    // A UPS takes some 8 KiB (its names are in every line); the engine's figures 1 KiB.
    size_t reserve() const { return 1024 + size_t(m_snapshot.ups.size()) * 10240; }

    // Writes the family's header before its first sample only, so that a family nobody
    // has is left out whole.
    class CFamily {
    public:
        // Only pointers to name and help are kept, so they must outlive the CFamily; here they are
        // string literals or kFamilies entries.
        CFamily(CExpositionWriter& out, const char* name, const char* help, Type type)
            : m_out(out), m_name(name), m_help(help), m_type(type)
        {}
        void sample(std::initializer_list<CExpositionWriter::Label> labels, double value)
        {
            if (!m_begun)
                m_out.family(m_name, m_help, m_type);
            m_begun = true;
            m_out.sample(m_name, labels, value);
        }

    private:
        CExpositionWriter& m_out;
        const char* m_name;
        const char* m_help;
        Type m_type;
        bool m_begun = false;
    };

    // One sample per UPS that has the family's variable, converted to base units. A UPS without it
    // is skipped, and no header is written if none has it.
    void writeMapped(size_t f)
    {
        const CFamilyMap& map = kFamilies[f];
        CFamily family(m_out, map.name, map.help, map.type);
        for (const CPrepared& p : m_ups)
            if (p.slot[f] >= 0)
                family.sample({{"ups", p.label}},
                              p.ups->variables[p.slot[f]].value * map.times / map.per);
    }

    // Values stay in the variable's own units, and name and units become escaped labels.
    void writeUnmapped()
    {
        CFamily family(m_out, "gridwarden_ups_variable",
                       "A numeric UPS variable without a metric of its own, in its own units.",
                       Type::Gauge);
        for (const CPrepared& p : m_ups) {
            // Skips UPSs where every variable was mapped, which also covers UPSs that are not
            // known.
            if (!p.unmapped)
                continue;
            for (const CUpsMetrics::Variable& v : p.ups->variables)
                if (familyOf(v.variable) < 0)
                    family.sample({{"ups", p.label},
                                   {"name", CExpositionWriter::escapedLabelValue(view(v.name))},
                                   {"units", CExpositionWriter::escapedLabelValue(view(v.units))}},
                                  v.value);
        }
    }

    // Each known UPS gets one sample for every state (seven in all), 1 for the states it is in and
    // 0 for the rest.
    void writeStates()
    {
        CFamily family(m_out, "gridwarden_ups_status",
                       "1 for each state the UPS is in, 0 for the others.", Type::Gauge);
        for (const CPrepared& p : m_ups)
            for (int s = 0; p.ups->known && s < CUpsMetrics::StateCount; ++s)
                family.sample({{"ups", p.label}, {"state", kStates[s]}},
                              p.ups->states[size_t(s)] ? 1 : 0);
    }

    void writeZones()
    {
        CFamily family(m_out, "gridwarden_ups_variable_zone",
                       "1 for the threshold zone the variable's value is in, 0 for the others.",
                       Type::Gauge);
        for (const CPrepared& p : m_ups) {
            // zoned is false for a UPS that is not known or has no zoned variable.
            if (!p.zoned)
                continue;
            for (const CUpsMetrics::Variable& v : p.ups->variables) {
                // Zone 0 means no zones, and any other value outside the range is skipped, so
                // kZones is never indexed outside its bounds.
                if (v.zone < kDanger || v.zone > kNormal)
                    continue;
                // Escaped once per variable rather than once per sample.
                const std::string name = CExpositionWriter::escapedLabelValue(view(v.name));
                // Three samples per variable, exactly one of them 1. Example: zone 2 gives danger
                // 0, warning 1, normal 0.
                for (int z = kDanger; z <= kNormal; ++z)
                    family.sample({{"ups", p.label}, {"variable", name}, {"zone", kZones[z - 1]}},
                                  v.zone == z ? 1 : 0);
            }
        }
    }

    void writeEvents()
    {
        CFamily events(m_out, "gridwarden_ups_events_total",
                       "Times each event was raised since the engine started.", Type::Counter);
        // Event counts go out for every UPS, including one that is not known.
        for (const CPrepared& p : m_ups)
            for (int e = 0; e < U::EventCount; ++e)
                events.sample({{"ups", p.label}, {"event", kEvents[e]}}, p.ups->events[size_t(e)]);
        CFamily last(m_out, "gridwarden_ups_last_event_timestamp_seconds",
                     "Unix time at which an event of the UPS was last raised or cleared.",
                     Type::Gauge);
        // The timestamp series is only written for a UPS that has had an event change.
        for (const CPrepared& p : m_ups)
            if (p.ups->lastEventSeconds)
                last.sample({{"ups", p.label}}, *p.ups->lastEventSeconds);
    }

    void writeServers()
    {
        CFamily up(m_out, "gridwarden_nut_source_up",
                   "1 while the UPS server answers the engine's polls, 0 while it does not.",
                   Type::Gauge);
        // Only UPSs taken from a UPS server have a server entry. The poll time additionally needs
        // a completed reading.
        for (const CPrepared& p : m_ups)
            if (p.ups->server)
                up.sample({{"ups", p.label}}, p.ups->server->up ? 1 : 0);
        CFamily poll(m_out, "gridwarden_nut_source_last_poll_timestamp_seconds",
                     "Unix time of the last complete reading from the UPS server.", Type::Gauge);
        for (const CPrepared& p : m_ups)
            if (p.ups->server && p.ups->server->lastPollSeconds)
                poll.sample({{"ups", p.label}}, *p.ups->server->lastPollSeconds);
    }

    void writeEngine()
    {
        const CEngineMetrics& e = m_snapshot.engine;
        // Written straight to m_out rather than through CFamily, so these families appear even in
        // a snapshot with no UPS.
        m_out.family("gridwarden_consoles_connected", "Consoles connected to the engine.",
                     Type::Gauge);
        m_out.sample("gridwarden_consoles_connected", {}, e.consoles);
        m_out.family("gridwarden_messages_received_total", "Messages received from consoles.",
                     Type::Counter);
        m_out.sample("gridwarden_messages_received_total", {}, e.messagesReceived);
        m_out.family("gridwarden_messages_sent_total", "Messages sent to consoles.", Type::Counter);
        m_out.sample("gridwarden_messages_sent_total", {}, e.messagesSent);
        m_out.family("process_start_time_seconds",
                     "Start time of the process since the Unix epoch in seconds.", Type::Gauge);
        m_out.sample("process_start_time_seconds", {}, e.startSeconds);
        m_out.family("gridwarden_build_info", "The engine's version; always 1.", Type::Gauge);
        m_out.sample("gridwarden_build_info",
                     {{"version", CExpositionWriter::escapedLabelValue(view(e.version))}}, 1);
    }

    const CMetricsSnapshot& m_snapshot;
    CExpositionWriter m_out;
    std::vector<CPrepared> m_ups;
};

} // namespace

// A fresh CWriter per call, so no state carries over between scrapes.
QByteArray CMetricsRenderer::render(const CMetricsSnapshot& snapshot)
{
    return CWriter(snapshot).write();
}

} // namespace gwserver
