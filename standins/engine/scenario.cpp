/*
 * Parses the scenario text into steps and answers, for a simulated time, which steps hold. parse
 * builds a whole scenario and replaces out only when every step is valid. The queries scan all
 * steps on each call, so the order of steps in the text matters only for lowVoltage and lastValue.
 */
#include "standins/engine/scenario.h"

#include "standins/engine/upssimulation.h"

#include <QStringList>

#include <cmath>

namespace gwserver {

namespace {

bool within(const CScenarioStep& step, double t)
{
    // A step holds from at (inclusive) to at+duration (exclusive), and for good when duration is 0
    // or less. For example, fail 10 60 holds for t in [10, 70).
    return t >= step.at && (step.duration <= 0 || t < step.at + step.duration);
}

} // namespace

bool CScenario::parse(const QString& text, CScenario& out, QString* error)
{
    CScenario result;
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString verb = words[0].toLower();
        struct Verb {
            const char* name;
            CScenarioStep::Kind kind;
            int numbers;
        };
        static const Verb verbs[] = {
            {"fail", CScenarioStep::UtilityFail, 2},   {"load", CScenarioStep::Load, 2},
            {"ambient", CScenarioStep::Ambient, 2},    {"commlost", CScenarioStep::CommLost, 2},
            {"lowvolt", CScenarioStep::LowVoltage, 3}, {"event", CScenarioStep::ForceEvent, 3},
        };
        const Verb* found = nullptr;
        for (const Verb& v : verbs)
            if (verb == QLatin1String(v.name))
                found = &v;
        QList<double> numbers;
        // The verb must be known and carry exactly its count of numbers, so "fail 10" is refused.
        bool ok = found && words.size() == found->numbers + 1;
        for (int i = 1; ok && i < words.size(); ++i) {
            const double n = words[i].toDouble(&ok);
            ok = ok && std::isfinite(n) && n >= 0 && n < 1e9;
            numbers.append(n);
        }
        // An event step names one of the engine's events by its whole number.
        if (ok && found->kind == CScenarioStep::ForceEvent)
            ok = numbers[1] == std::floor(numbers[1]) &&
                 numbers[1] < int(CUpsSimulation::EventCount);
        if (!ok) {
            if (error)
                *error = QStringLiteral("bad scenario step \"%1\"").arg(part.trimmed());
            return false;
        }
        CScenarioStep step;
        step.kind = found->kind;
        step.at = numbers[0];
        // Load and Ambient have no duration: their value lasts until a later step of the same kind
        // begins.
        switch (step.kind) {
        case CScenarioStep::UtilityFail:
        case CScenarioStep::CommLost:
            step.duration = numbers[1];
            break;
        case CScenarioStep::LowVoltage:
            step.duration = numbers[1];
            step.value = numbers[2];
            break;
        case CScenarioStep::ForceEvent:
            step.value = numbers[1];
            step.duration = numbers[2];
            break;
        case CScenarioStep::Load:
        case CScenarioStep::Ambient:
            step.value = numbers[1];
            break;
        }
        result.steps.append(step);
    }
    // Reached only when all steps parsed, so a bad text leaves out untouched.
    out = result;
    return true;
}

bool CScenario::utilityFailed(double t) const
{
    for (const CScenarioStep& step : steps)
        if (step.kind == CScenarioStep::UtilityFail && within(step, t))
            return true;
    return false;
}

bool CScenario::commLost(double t) const
{
    for (const CScenarioStep& step : steps)
        if (step.kind == CScenarioStep::CommLost && within(step, t))
            return true;
    return false;
}

bool CScenario::eventForced(int e, double t) const
{
    for (const CScenarioStep& step : steps)
        if (step.kind == CScenarioStep::ForceEvent && step.value == e && within(step, t))
            return true;
    return false;
}

double CScenario::lowVoltage(double t) const
{
    double volts = -1;
    for (const CScenarioStep& step : steps)
        if (step.kind == CScenarioStep::LowVoltage && within(step, t))
            volts = step.value;
    return volts;
}

double CScenario::lastValue(CScenarioStep::Kind kind, double t, double fallback) const
{
    double value = fallback;
    double latest = -1;
    for (const CScenarioStep& step : steps)
        if (step.kind == kind && step.at <= t && step.at >= latest) {
            latest = step.at;
            value = step.value;
        }
    return value;
}

} // namespace gwserver
