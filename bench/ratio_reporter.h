// Prints, after the usual table, each subject's time (or counter) as a
// ratio of a floor measured in the same run, beside the ratio it should stay within.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// A benchmark's real time, or one of its counters.
struct Measure {
    std::string benchmark;
    std::string counter = {};  // empty: real time

    // With a counter the label reads "BM_X select", otherwise just the benchmark's name.
    std::string Name() const { return counter.empty() ? benchmark : benchmark + " " + counter; }
};

// Both sides may name the same benchmark, to compare two of its counters.
struct RatioBound {
    Measure subject;
    Measure floor;
    double bound;  // 0: shown for scale only
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<RatioBound> bounds) : bounds_(std::move(bounds)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Under repetitions the median is reported after the single runs and overwrites their
            // values; mean and deviation are skipped, as they would replace it.
            if (run.run_type != Run::RT_Iteration && run.aggregate_name != "median") continue;
            // The name as registered, without suffixes such as "/iterations:200", so that it
            // matches the names in the bounds.
            const std::string name = run.run_name.function_name;
            // Per iteration and in the run's own time unit, so both sides of a time ratio need the
            // same unit.
            times_[name] = run.GetAdjustedRealTime();
            for (const auto& [counter, value] : run.counters)
                counters_[name][counter] = value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const RatioBound& bound : bounds_) {
            const double subject = Value(bound.subject);
            const double floor = Value(bound.floor);
            // A floor that did not run, for example one filtered out, reads as 0; skipping it
            // avoids dividing by zero.
            if (floor <= 0) continue;
            const double ratio = subject / floor;
            std::printf("ratio %s / %s: %.2f", bound.subject.Name().c_str(),
                        bound.floor.Name().c_str(), ratio);
            if (bound.bound > 0) {
                // Subject 10.4 over floor 10.0 gives 1.04, within a bound of 1.05.
                std::printf(" (bound %.2f) %s", bound.bound,
                            ratio <= bound.bound ? "within" : "OVER");
            }
            std::printf("\n");
        }
    }

private:
    // Looking up an unknown name inserts and returns 0, hence not const.
    double Value(const Measure& measure) {
        if (measure.counter.empty()) return times_[measure.benchmark];
        return counters_[measure.benchmark][measure.counter];
    }

    std::vector<RatioBound> bounds_;
    std::map<std::string, double> times_;
    std::map<std::string, std::map<std::string, double>> counters_;
};

// Benchmarks must be registered before this call. The result is 0 even when a ratio is over its
// bound.
inline int RunWithRatios(int argc, char** argv, std::vector<RatioBound> bounds) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(bounds));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
