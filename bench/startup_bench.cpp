// Process start to the window shown, and the peak memory, for the editor
// against a bare Qt Widgets window of the same size, started the same way.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

#include "ratio_reporter.h"

extern char** environ;

namespace {

std::string ProbeBeside(const char* self, const char* name) {
    const std::string path = self;
    return path.substr(0, path.find_last_of('/') + 1) + name;
}

std::string EditorProbe, BareProbe;

void StartAndWait(benchmark::State& state, const std::string& probe) {
    long peakKib = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        char* argv[] = {const_cast<char*>(probe.c_str()), nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, probe.c_str(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the probe");
            return;
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        const auto end = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the probe failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        peakKib = std::max(peakKib, usage.ru_maxrss);
    }
    state.counters["peak_kib"] = static_cast<double>(peakKib);
}

void BM_StartBareWindow(benchmark::State& state) {
    StartAndWait(state, BareProbe);
}
void BM_StartEditor(benchmark::State& state) {
    StartAndWait(state, EditorProbe);
}
BENCHMARK(BM_StartBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_StartEditor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EditorProbe = ProbeBeside(argv[0], "startup_probe_editor");
    BareProbe = ProbeBeside(argv[0], "startup_probe_bare");
    return RunWithRatios(argc, argv,
                         {{"BM_StartEditor", "BM_StartBareWindow", 1.3, ""},
                          {"BM_StartEditor", "BM_StartBareWindow", 1.2, "peak_kib"}});
}
