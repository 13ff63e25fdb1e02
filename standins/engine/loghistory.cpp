/*
 * Makes up log history for the days before the start. historyScenario builds one day's scenario
 * from a seed mixed with the day's Julian number, so the same seed and day always give the same
 * course. fillLogHistory runs a fresh CUpsSimulation through every second of each missing day with
 * that scenario and hands each second to a CLogRecorder, flushing once per day. Days run oldest
 * first, and the files that existed before the fill decide which days are skipped.
 */
#include "standins/engine/loghistory.h"

#include "standins/engine/logrecorder.h"

#include <QSet>

#include <cmath>
#include <random>

namespace gwserver {

namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kStepSeconds = 7200; // load and temperature change every two hours

// Relative load over the day: low at night, highest in the afternoon.
double loadFactor(int hour)
{
    static const double kFactors[] = {0.55, 0.5, 0.5, 0.6, 0.9, 1.2, 1.4, 1.5, 1.4, 1.2, 0.9, 0.7};
    // Each two-hour step has its own factor: hour 14 gives index 7 and factor 1.5.
    return kFactors[(hour / 2) % 12];
}

} // namespace

CScenario historyScenario(const QDate& day, unsigned seed, double baseLoad, double ambient)
{
    // Mixing in the Julian day gives each day its own random stream, which repeats for the same
    // seed.
    std::mt19937 rng(seed ^ unsigned(day.toJulianDay()));
    std::uniform_real_distribution<double> jitter(-0.08, 0.08);
    CScenario scenario;
    QList<double> loads;
    for (int at = 0; at < kSecondsPerDay; at += kStepSeconds) {
        const int hour = at / 3600;
        loads.append(baseLoad * (loadFactor(hour) + jitter(rng)));
        scenario.steps.append({CScenarioStep::Load, double(at), 0, loads.last()});
        // The cosine is highest at hour 15 (ambient plus 4) and lowest at hour 3 (ambient minus
        // 4).
        const double swing = 4 * std::cos((hour - 15) / 24.0 * 2 * M_PI);
        scenario.steps.append({CScenarioStep::Ambient, double(at), 0, ambient + swing});
    }
    // Even Julian days get one utility failure, starting between 8:00 and 20:00 and lasting 60 to
    // 1200 seconds.
    if (day.toJulianDay() % 2 == 0) {
        const double at = std::uniform_int_distribution<int>(8 * 3600, 20 * 3600)(rng);
        const double length = std::uniform_int_distribution<int>(60, 1200)(rng);
        scenario.steps.append({CScenarioStep::UtilityFail, at, length, 0});
    }
    // On average one day in five gets an overload: load 108 from a time between 9:00 and 17:00,
    // then back to that step's value. A start at 40000 with length 300 returns to loads[5], since
    // 40300 / 7200 is 5.
    if (std::uniform_int_distribution<int>(0, 4)(rng) == 0) {
        const int at = std::uniform_int_distribution<int>(9 * 3600, 17 * 3600)(rng);
        const int length = std::uniform_int_distribution<int>(180, 600)(rng);
        scenario.steps.append({CScenarioStep::Load, double(at), 0, 108});
        scenario.steps.append(
            {CScenarioStep::Load, double(at + length), 0, loads[(at + length) / kStepSeconds]});
    }
    // The stable sort keeps load before ambient at the same instant and puts the added steps in
    // time order.
    std::stable_sort(scenario.steps.begin(), scenario.steps.end(),
                     [](const CScenarioStep& a, const CScenarioStep& b) { return a.at < b.at; });
    return scenario;
}

int fillLogHistory(const CEngineSettings& settings, const QString& logRoot, const QDateTime& start,
                   int days, const std::function<void(const QString&)>& log)
{
    CLogRecorder recorder{CLogArchive(logRoot)};
    const CLogArchive& archive = recorder.archive();
    // Files there before the fill are never touched: a day that would write into one is
    // left out.
    const auto namesOf = [&archive](int kind) {
        const QStringList names = archive.names(kind);
        return QSet<QString>(names.begin(), names.end());
    };
    // Indexed by kind, since Data is 0 and Event is 1.
    const QSet<QString> existing[2] = {namesOf(CLogArchive::Data), namesOf(CLogArchive::Event)};
    const int periods[2] = {std::max(0, settings.logging.dataArchive),
                            std::max(0, settings.logging.eventArchive)};
    const auto filled = [&](const QDate& day) {
        for (const int kind : {CLogArchive::Data, CLogArchive::Event})
            if (existing[kind].contains(CLogArchive::fileName(day, periods[kind])))
                return true;
        return false;
    };
    int written = 0;
    // Counting down from days writes the oldest day first, so weekly and monthly files receive
    // their lines in date order.
    for (int d = days; d >= 1; --d) {
        const QDate day = start.date().addDays(-d);
        if (filled(day))
            continue;
        CSimulationConfig config = settings.simulation;
        config.today = day;
        config.scenario =
            historyScenario(day, settings.simulation.seed, settings.simulation.baseLoad,
                            settings.simulation.ambient);
        config.seed = settings.simulation.seed ^ unsigned(day.toJulianDay());
        CUpsSimulation simulation(config);
        simulation.takeNotices(); // the state at the start is no change
        for (int second = 0; second < kSecondsPerDay; ++second) {
            simulation.step();
            recorder.second(day, second, simulation, simulation.takeNotices(), settings.logging);
        }
        // A day whose write fails still counts as written.
        if (!recorder.flush() && log)
            log(QStringLiteral("history of %1 could not be written")
                    .arg(day.toString(Qt::ISODate)));
        ++written;
    }
    return written;
}

} // namespace gwserver
