// What every benchmark program shares: a start that repeats each benchmark after a warm-up and
// keeps the median of the repetitions, a reporter that collects those medians by name, and the
// ratio line each program ends with.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "os/OS_Memory.h"

// The allocator set up as the runner sets it, then repetitions and warm-up unless the command
// line says otherwise: a shared machine gives outliers, and the median of several runs sits still
// where one run does not. A program that takes its median over rounds of its own asks for one
// repetition a round.
inline void Bench_Initialize(int* argc, char** argv, int repetitionCount = 5) {
    OS_Memory_Configure();
    static std::vector<char*> args;
    static std::string repetitions;
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    static char warmup[] = "--benchmark_min_warmup_time=0.05";
    repetitions = "--benchmark_repetitions=" + std::to_string(repetitionCount);
    args.assign(argv, argv + *argc);
    args.insert(args.begin() + 1, {repetitions.data(), aggregates, warmup});  // later flags win
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    *argc = count;
}

// Keeps the median real time per iteration (nanoseconds) and the median counters of each
// benchmark, by the benchmark's name without the aggregate suffix.
class Bench_MedianReporter : public benchmark::ConsoleReporter {
public:
    // Quiet: collects without printing, for programs that print their own table.
    explicit Bench_MedianReporter(bool quiet = false) : quiet_(quiet) {}
    bool ReportContext(const Context& context) override { return quiet_ || ConsoleReporter::ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        if (!quiet_) ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            const std::string name = run.run_name.str();
            nanoseconds[name] = run.GetAdjustedRealTime() * Factor(run.time_unit);
            for (const auto& [counter, value] : run.counters) counters[name][counter] = value;
        }
    }
    std::map<std::string, double> nanoseconds;
    std::map<std::string, std::map<std::string, double>> counters;

private:
    bool quiet_;
    static double Factor(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kSecond: return 1e9;
            case benchmark::kMillisecond: return 1e6;
            case benchmark::kMicrosecond: return 1e3;
            default: return 1;
        }
    }
};

// Runs the registered benchmarks into the reporter.
inline void Bench_Run(int argc, char** argv, Bench_MedianReporter& reporter) {
    Bench_Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

// The program's last line: "ratio (what): name value, name value, ...".
inline void Bench_PrintRatios(const char* what, const std::vector<std::pair<std::string, double>>& ratios) {
    std::printf("\nratio (%s):", what);
    const char* separator = " ";
    for (const auto& [name, ratio] : ratios) {
        std::printf("%s%s %.2f", separator, name.c_str(), ratio);
        separator = ", ";
    }
    std::printf("\n");
}

// a / b for two collected figures; 0 when either is missing.
inline double Bench_Ratio(const std::map<std::string, double>& figures, const std::string& a, const std::string& b) {
    const auto x = figures.find(a), y = figures.find(b);
    if (x == figures.end() || y == figures.end() || y->second <= 0) return 0;
    return x->second / y->second;
}
