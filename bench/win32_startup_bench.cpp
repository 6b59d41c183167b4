// Process start to the window shown, and the peak memory, of the Windows
// editor against a bare Win32 window built the same way. The two are started
// in turn, alternating which goes first, so that both meet the same machine;
// each figure is the median of its starts. A benchmark, not a test: it prints
// the ratios beside their bounds and fails only when a probe does.
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/win32_probe_signal.h"

namespace {

constexpr int Starts = 40;      // of each probe
constexpr int WarmUpPairs = 2;  // not counted: the first starts fill the caches
constexpr double TimeBound = 1.3;
constexpr double MemoryBound = 1.2;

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

void PrintRatio(const char* what, double subject, double floor, double bound) {
    const double ratio = subject / floor;
    std::printf("ratio %s editor / bare: %.2f (bound %.2f) %s\n", what, ratio, bound,
                ratio <= bound ? "within" : "OVER");
}

}  // namespace

int wmain() {
    const std::wstring editorProbe = Beside(L"win32_startup_probe_editor.exe");
    const std::wstring bareProbe = Beside(L"win32_startup_probe_bare.exe");
    std::vector<Start> editor, bare;
    int serial = 0;
    for (int pair = 0; pair < WarmUpPairs + Starts; ++pair) {
        const bool editorFirst = pair % 2 == 0;
        const std::optional<Start> first =
            StartOnce(editorFirst ? editorProbe : bareProbe, ++serial);
        const std::optional<Start> second =
            StartOnce(editorFirst ? bareProbe : editorProbe, ++serial);
        if (!first || !second) {
            std::fprintf(stderr, "a probe could not be started, or it failed\n");
            return 1;
        }
        if (pair < WarmUpPairs) continue;
        editor.push_back(editorFirst ? *first : *second);
        bare.push_back(editorFirst ? *second : *first);
    }

    const Medians e = MediansOf(editor), b = MediansOf(bare);
    std::printf("medians of %d starts each, the editor and the bare window in turn\n", Starts);
    std::printf("%-8s %12s %18s %18s\n", "", "shown (ms)", "peak working set", "peak pagefile");
    std::printf("%-8s %12.1f %14.0f KiB %14.0f KiB\n", "editor", e.milliseconds,
                e.peakWorkingSetKib, e.peakPagefileKib);
    std::printf("%-8s %12.1f %14.0f KiB %14.0f KiB\n", "bare", b.milliseconds, b.peakWorkingSetKib,
                b.peakPagefileKib);
    PrintRatio("start-up", e.milliseconds, b.milliseconds, TimeBound);
    PrintRatio("peak working set", e.peakWorkingSetKib, b.peakWorkingSetKib, MemoryBound);
    PrintRatio("peak pagefile", e.peakPagefileKib, b.peakPagefileKib, MemoryBound);
    return 0;
}
