#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kalinor::bench {

// The console table as usual, keeping the median real and CPU times (milliseconds) of each
// benchmark on the side for the summary printed after the run.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    MedianReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
    { }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"
                && run.time_unit == benchmark::kMillisecond)
                m_medians[run.run_name.function_name] = {run.GetAdjustedRealTime(),
                                                         run.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // None when the benchmark did not run (filtered out).
    std::optional<double> medianMs(const std::string &name) const
    {
        const auto it = m_medians.find(name);
        return it == m_medians.end() ? std::nullopt : std::optional(it->second.first);
    }

    std::optional<double> medianCpuMs(const std::string &name) const
    {
        const auto it = m_medians.find(name);
        return it == m_medians.end() ? std::nullopt : std::optional(it->second.second);
    }

private:
    std::map<std::string, std::pair<double, double>> m_medians; // real, CPU
};

} // namespace kalinor::bench
