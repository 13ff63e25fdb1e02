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

    std::map<std::string, double> wall;
    std::map<std::string, double> cpu;
};
