#pragma once
// A console reporter that also keeps each benchmark's time per iteration, so that a benchmark
// program can print the ratios of its cases at the end: the median of the repetitions when there
// are several, else the single run's. Keyed by the benchmark's function name.
#include <initializer_list>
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

// Runs the registered benchmarks with the command line's options; unless it chooses repetitions,
// each case runs `repetitions` times, interleaved in random order, reporting only the aggregates,
// so that the reporter's ratios compare medians. With `groups` (regular expressions of case names),
// each group runs on its own, its cases interleaved among themselves only (a command line filter
// then runs as one group).
inline void runInterleavedBenchmarks(int argc, char** argv, int repetitions, benchmark::BenchmarkReporter& reporter,
                                     std::initializer_list<const char*> groups = {}) {
    std::vector<char*> args(argv, argv + argc);
    std::string count = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    bool chosen = false;
    for (int i = 1; i < argc; ++i) chosen = chosen || std::string(argv[i]).starts_with("--benchmark_repetitions");
    if (!chosen) args.insert(args.begin() + 1, {count.data(), interleave.data(), aggregates.data()});
    bool filtered = false;
    for (int i = 1; i < argc; ++i) filtered = filtered || std::string(argv[i]).starts_with("--benchmark_filter");
    int size = static_cast<int>(args.size());
    benchmark::Initialize(&size, args.data());
    if (filtered || groups.size() == 0) {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        for (const char* group : groups) benchmark::RunSpecifiedBenchmarks(&reporter, group);
    }
    benchmark::Shutdown();
}
