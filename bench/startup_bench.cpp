// Process start to the window shown, and the peak memory, for the editor
// against a bare Qt Widgets window of the same size, started the same way.
// The two are started in turn, so that both meet the same machine, and each
// is given as the median of its starts.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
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

std::string EditorProbe, BareProbe;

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

// Each iteration starts the bare window and the editor, in alternating order.
void BM_StartEditorAndBareWindow(benchmark::State& state) {
    std::vector<double> editor, bare;
    long editorPeakKib = 0, barePeakKib = 0;
    bool editorFirst = false;
    for (auto _ : state) {
        editorFirst = !editorFirst;
        const std::optional<Start> first = StartAndWait(editorFirst ? EditorProbe : BareProbe);
        const std::optional<Start> second = StartAndWait(editorFirst ? BareProbe : EditorProbe);
        if (!first || !second) {
            state.SkipWithError("a probe could not be started or failed");
            return;
        }
        const Start& editorStart = editorFirst ? *first : *second;
        const Start& bareStart = editorFirst ? *second : *first;
        state.SetIterationTime((editorStart.milliseconds + bareStart.milliseconds) / 1000);
        editor.push_back(editorStart.milliseconds);
        bare.push_back(bareStart.milliseconds);
        editorPeakKib = std::max(editorPeakKib, editorStart.peakKib);
        barePeakKib = std::max(barePeakKib, bareStart.peakKib);
    }
    state.counters["editor_ms"] = Median(editor);
    state.counters["bare_ms"] = Median(bare);
    state.counters["editor_peak_kib"] = static_cast<double>(editorPeakKib);
    state.counters["bare_peak_kib"] = static_cast<double>(barePeakKib);
}
BENCHMARK(BM_StartEditorAndBareWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EditorProbe = ProbeBeside(argv[0], "startup_probe_editor");
    BareProbe = ProbeBeside(argv[0], "startup_probe_bare");
    const std::string pair = "BM_StartEditorAndBareWindow";
    return RunWithRatios(argc, argv,
                         {{{pair, "editor_ms"}, {pair, "bare_ms"}, 1.3},
                          {{pair, "editor_peak_kib"}, {pair, "bare_peak_kib"}, 1.2}});
}
