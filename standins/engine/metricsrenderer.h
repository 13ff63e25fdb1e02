#pragma once

#include "standins/engine/upssimulation.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <optional>

namespace gwserver {

// What one UPS shows a scrape, taken from its engine in one go.
struct CUpsMetrics {
    struct Variable {
        int variable = -1; // the engine's variable (CUpsSimulation::Var), -1 for none
        QByteArray name;   // as consoles read it
        QByteArray units;
        double value = 0; // in the variable's own units
        int zone = 0;     // kDanger, kWarning or kNormal; 0: the variable has no zones
    };
    enum State {
        Online,
        OnBattery,
        LowBattery,
        ShutdownPending,
        SelfTest,
        Bypass,
        Overload,
        StateCount
    };

    QByteArray name;
    // False while the UPS is out of reach: its values and state are not known then, and
    // a scrape leaves them out rather than repeat the last ones as if they were.
    bool known = true;
    QList<Variable> variables; // numeric ones with a known value
    std::array<bool, StateCount> states{};
    std::array<double, CUpsSimulation::EventCount> events{}; // times each event was set
    std::optional<double> lastEventSeconds;                  // Unix time of the last change
    // Only for a UPS taken from a UPS server: whether it answers, and when it last did.
    struct Server {
        bool up = false;
        std::optional<double> lastPollSeconds;
    };
    std::optional<Server> server;
};

// The engine process as a whole.
struct CEngineMetrics {
    int consoles = 0;
    double messagesReceived = 0;
    double messagesSent = 0;
    double startSeconds = 0; // Unix time the process started
    QByteArray version;
};

struct CMetricsSnapshot {
    QList<CUpsMetrics> ups;
    CEngineMetrics engine;
};

// Renders a snapshot as the Prometheus text exposition: each family once with its HELP
// and TYPE, every UPS series labelled with the UPS's name. The engine's numeric variables
// go out under names of their own in base units (fractions for percentages, seconds for
// minutes); any other numeric variable goes out as gridwarden_ups_variable with its name
// and units as labels.
class CMetricsRenderer {
public:
    static QByteArray render(const CMetricsSnapshot& snapshot);
};

} // namespace gwserver
