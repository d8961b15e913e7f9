#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Remembers each benchmark's time per iteration and its counters, for a closing note that sets them
// in ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
            for (const auto& [name, counter] : run.counters)
                counters[run.benchmark_name()][name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // A counter of a benchmark, or 0 when it did not report one.
    double counter(const std::string& benchmark, const std::string& name) const
    {
        const auto found = counters.find(benchmark);
        if (found == counters.end())
            return 0;
        const auto value = found->second.find(name);
        return value == found->second.end() ? 0 : value->second;
    }
    std::map<std::string, double> times;
    std::map<std::string, std::map<std::string, double>> counters;
};
