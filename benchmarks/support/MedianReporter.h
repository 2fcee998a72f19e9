#pragma once
// A console reporter that also keeps each benchmark's time per iteration, so that a benchmark
// program can print the ratios of its cases at the end: the median of the repetitions when there
// are several, else the single run's. Keyed by the benchmark's function name.
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians_[name] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                singles_[name] = run.GetAdjustedRealTime();
            }
        }
    }

    std::map<std::string, double> times() const {
        std::map<std::string, double> out = singles_;
        for (const auto& [name, time] : medians_) out[name] = time;
        return out;
    }

private:
    std::map<std::string, double> singles_;
    std::map<std::string, double> medians_;
};
