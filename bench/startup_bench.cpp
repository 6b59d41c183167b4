// Process start to the window shown, and the peak memory, for the editor
// against two floors started the same way: a bare Qt Widgets window of the
// same size, and the fair floor, the editor's own form in its fonts without
// its logic. The three are started in turn, so that all meet the same
// machine, and each is given as the median of its starts.
// Offscreen unless STARTUP_BENCH_PLATFORM names Qt's platform, for example
// STARTUP_BENCH_PLATFORM=xcb xvfb-run -a startup_bench.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"

extern char** environ;

namespace {

std::string ProbeBeside(const char* self, const char* name) {
    const std::string path = self;
    return path.substr(0, path.find_last_of('/') + 1) + name;
}

enum Probe { Editor, Bare, Floor, ProbeCount };
std::array<std::string, ProbeCount> Probes;

struct Start {
    double milliseconds;
    long peakKib;
};

std::optional<Start> StartAndWait(const std::string& probe) {
    const auto begin = std::chrono::steady_clock::now();
    char* argv[] = {const_cast<char*>(probe.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, probe.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return std::nullopt;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return std::nullopt;
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return Start{std::chrono::duration<double, std::milli>(end - begin).count(), usage.ru_maxrss};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Each iteration starts the three, each time beginning with the next one.
void BM_StartEditorAndFloors(benchmark::State& state) {
    std::array<std::vector<double>, ProbeCount> milliseconds, peakKib;
    int firstProbe = 0;
    for (auto _ : state) {
        double total = 0;
        for (int offset = 0; offset < ProbeCount; ++offset) {
            const int probe = (firstProbe + offset) % ProbeCount;
            const std::optional<Start> start = StartAndWait(Probes[probe]);
            if (!start) {
                state.SkipWithError("a probe could not be started or failed");
                return;
            }
            total += start->milliseconds;
            milliseconds[probe].push_back(start->milliseconds);
            peakKib[probe].push_back(static_cast<double>(start->peakKib));
        }
        firstProbe = (firstProbe + 1) % ProbeCount;
        state.SetIterationTime(total / 1000);
    }
    const char* const names[ProbeCount] = {"editor", "bare", "floor"};
    for (int probe = 0; probe < ProbeCount; ++probe) {
        state.counters[std::string(names[probe]) + "_ms"] = Median(milliseconds[probe]);
        state.counters[std::string(names[probe]) + "_peak_kib"] = Median(peakKib[probe]);
    }
    state.SetLabel(getenv("QT_QPA_PLATFORM"));
}
BENCHMARK(BM_StartEditorAndFloors)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

int main(int argc, char** argv) {
    const char* platform = getenv("STARTUP_BENCH_PLATFORM");
    setenv("QT_QPA_PLATFORM", platform != nullptr && *platform != '\0' ? platform : "offscreen", 1);
    Probes[Editor] = ProbeBeside(argv[0], "startup_probe_editor");
    Probes[Bare] = ProbeBeside(argv[0], "startup_probe_bare");
    Probes[Floor] = ProbeBeside(argv[0], "startup_probe_floor");
    const std::string run = "BM_StartEditorAndFloors";
    return RunWithRatios(argc, argv,
                         {{{run, "editor_ms"}, {run, "bare_ms"}, 1.3},
                          {{run, "editor_peak_kib"}, {run, "bare_peak_kib"}, 1.2},
                          {{run, "editor_ms"}, {run, "floor_ms"}, 1.05},
                          {{run, "editor_peak_kib"}, {run, "floor_peak_kib"}, 1.05}});
}
