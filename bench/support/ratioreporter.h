#pragma once

// Keeps each benchmark's time per iteration (in seconds, wall and CPU) so that a
// benchmark program can print ratios against a baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const double perSecond = benchmark::GetTimeUnitMultiplier(run.time_unit);
                wall[run.benchmark_name()] = run.GetAdjustedRealTime() / perSecond;
                cpu[run.benchmark_name()] = run.GetAdjustedCPUTime() / perSecond;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The wall time of the first benchmark whose name starts with prefix; -1 when none ran.
    double wallOf(const std::string& prefix) const
    {
        for (const auto& [name, seconds] : wall)
            if (name.rfind(prefix, 0) == 0)
                return seconds;
        return -1;
    }

    std::map<std::string, double> wall;
    std::map<std::string, double> cpu;
};
