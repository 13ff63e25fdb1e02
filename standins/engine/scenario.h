#pragma once

#include <QList>
#include <QString>

namespace gwserver {

// A scripted course of events for demos and tests, in simulated seconds since
// the engine started. Text form: steps separated by ";", each a verb and numbers:
//   fail AT FOR        utility fails at second AT for FOR seconds (FOR 0: for good)
//   load AT PERCENT    the load becomes PERCENT at second AT
//   ambient AT DEGREES the room temperature becomes DEGREES at second AT
//   commlost AT FOR    the engine loses the UPS at AT for FOR seconds
//   lowvolt AT FOR VOLTS  utility sags to VOLTS at AT for FOR seconds
//   event AT E FOR     event E is set from AT for FOR seconds, whatever its condition
// Example: "fail 10 60; load 30 85".
struct CScenarioStep {
    enum Kind { UtilityFail, Load, Ambient, CommLost, LowVoltage, ForceEvent };
    Kind kind = UtilityFail;
    double at = 0;
    double duration = 0;
    double value = 0; // for ForceEvent: the event
};

struct CScenario {
    QList<CScenarioStep> steps;

    // Parses the text form; on a bad step returns false and names it in error.
    static bool parse(const QString& text, CScenario& out, QString* error = nullptr);

    bool utilityFailed(double t) const;
    bool commLost(double t) const;
    // The sagging utility voltage at t, or a negative value when there is none.
    double lowVoltage(double t) const;
    // An event step holds event e set at t.
    bool eventForced(int e, double t) const;
    // The value of the last step of this kind that has begun by t, or fallback.
    double lastValue(CScenarioStep::Kind kind, double t, double fallback) const;
};

} // namespace gwserver
