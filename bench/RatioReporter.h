#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Remembers each benchmark's time per iteration, for a closing note that sets them in ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};
