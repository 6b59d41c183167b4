// Process start to the window shown, and the peak memory, of the Windows
// editor against two floors built the same way: a bare Win32 window, and the
// fair floor, the editor's own window with its 18 controls, themed controls,
// icon and fonts but none of its logic. The three are started in turn, the
// order rotating, so that all meet the same machine; each figure is the
// median of its starts. A benchmark, not a test: it prints the ratios beside
// their bounds and fails only when a probe does.
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/win32_probe_signal.h"

namespace {

constexpr int DefaultStarts = 40;  // of each probe; the first argument may say otherwise
constexpr int WarmUpRounds = 2;    // not counted: the first starts fill the caches

struct Bounds {
    double time, memory;
};
constexpr Bounds BareBounds{1.3, 1.2};
constexpr Bounds FloorBounds{1.1, 1.1};

struct Start {
    double milliseconds;
    double peakWorkingSetKib;
    double peakPagefileKib;
};

std::wstring Beside(const std::wstring& name) {
    std::wstring self(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) ==
           self.size()) {
        self.resize(self.size() * 2);
    }
    self.resize(length);
    return self.substr(0, self.find_last_of(L"\\/") + 1) + name;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return value.QuadPart;
    }();
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency);
}

class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle() {
        if (handle_ != nullptr) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

// From CreateProcessW to the probe's signal that its window is painted; the
// peaks are read while the probe waits, before it tears its window down.
std::optional<Start> StartOnce(const std::wstring& probe, int serial) {
    const std::wstring name = L"Local\\nubiraka-startup-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(serial);
    Handle shown(CreateEventW(nullptr, TRUE, FALSE, startup_probe::ShownEvent(name).c_str()));
    Handle measured(CreateEventW(nullptr, TRUE, FALSE, startup_probe::MeasuredEvent(name).c_str()));
    if (shown.Get() == nullptr || measured.Get() == nullptr) return std::nullopt;

    std::wstring commandLine = L"\"" + probe + L"\" " + name;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    LARGE_INTEGER begin, end;
    QueryPerformanceCounter(&begin);
    if (!CreateProcessW(probe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return std::nullopt;
    }
    Handle child(process.hProcess);
    Handle thread(process.hThread);
    const HANDLE either[] = {shown.Get(), child.Get()};
    const DWORD first =
        WaitForMultipleObjects(2, either, FALSE, startup_probe::MeasureWaitMilliseconds);
    QueryPerformanceCounter(&end);

    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    const bool read = first == WAIT_OBJECT_0 &&
                      GetProcessMemoryInfo(child.Get(), &memory, sizeof memory) != FALSE;
    SetEvent(measured.Get());
    if (first != WAIT_OBJECT_0) TerminateProcess(child.Get(), 1);
    WaitForSingleObject(child.Get(), startup_probe::MeasureWaitMilliseconds);
    DWORD status = 1;
    GetExitCodeProcess(child.Get(), &status);
    if (!read || status != 0) return std::nullopt;
    return Start{Seconds(begin, end) * 1000, static_cast<double>(memory.PeakWorkingSetSize) / 1024,
                 static_cast<double>(memory.PeakPagefileUsage) / 1024};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Medians {
    double milliseconds, peakWorkingSetKib, peakPagefileKib;
};

Medians MediansOf(const std::vector<Start>& starts) {
    std::vector<double> time, workingSet, pagefile;
    for (const Start& start : starts) {
        time.push_back(start.milliseconds);
        workingSet.push_back(start.peakWorkingSetKib);
        pagefile.push_back(start.peakPagefileKib);
    }
    return {Median(time), Median(workingSet), Median(pagefile)};
}

void PrintRatio(const char* what, const char* floorName, double subject, double floor,
                double bound) {
    const double ratio = subject / floor;
    std::printf("ratio %s editor / %s: %.2f (bound %.2f) %s\n", what, floorName, ratio, bound,
                ratio <= bound ? "within" : "OVER");
}

struct Probe {
    const wchar_t* file;
    const char* name;
    std::vector<Start> starts;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int Starts = argc > 1 ? std::max(1, _wtoi(argv[1])) : DefaultStarts;
    std::array<Probe, 3> probes{{{L"win32_startup_probe_editor.exe", "editor", {}},
                                 {L"win32_startup_probe_bare.exe", "bare", {}},
                                 {L"win32_startup_probe_floor.exe", "floor", {}}}};
    int serial = 0;
    for (int round = 0; round < WarmUpRounds + Starts; ++round) {
        for (std::size_t turn = 0; turn < probes.size(); ++turn) {
            Probe& probe = probes[(static_cast<std::size_t>(round) + turn) % probes.size()];
            const std::optional<Start> start = StartOnce(Beside(probe.file), ++serial);
            if (!start) {
                std::fprintf(stderr, "%s could not be started, or it failed\n", probe.name);
                return 1;
            }
            if (round >= WarmUpRounds) probe.starts.push_back(*start);
        }
    }

    std::printf("medians of %d starts each, the three in turn\n", Starts);
    std::printf("%-8s %12s %18s %18s\n", "", "shown (ms)", "peak working set", "peak pagefile");
    std::array<Medians, 3> medians{};
    for (std::size_t index = 0; index < probes.size(); ++index) {
        medians[index] = MediansOf(probes[index].starts);
        std::printf("%-8s %12.1f %14.0f KiB %14.0f KiB\n", probes[index].name,
                    medians[index].milliseconds, medians[index].peakWorkingSetKib,
                    medians[index].peakPagefileKib);
    }
    const Medians& e = medians[0];
    for (std::size_t index = 1; index < probes.size(); ++index) {
        const Medians& f = medians[index];
        const Bounds bounds = index == 1 ? BareBounds : FloorBounds;
        PrintRatio("start-up", probes[index].name, e.milliseconds, f.milliseconds, bounds.time);
        PrintRatio("peak working set", probes[index].name, e.peakWorkingSetKib, f.peakWorkingSetKib,
                   bounds.memory);
        PrintRatio("peak pagefile", probes[index].name, e.peakPagefileKib, f.peakPagefileKib,
                   bounds.memory);
    }
    return 0;
}
