// How a Windows start-up probe tells the benchmark that its window is shown:
// two events named after the one argument on its command line. The probe
// sets "<name>-shown" once everything it shows has been painted, then waits
// for "<name>-measured", so that the benchmark reads a live process's memory.
#pragma once

#include <windows.h>

#include <string>

namespace startup_probe {

inline std::wstring ShownEvent(const std::wstring& name) {
    return name + L"-shown";
}
inline std::wstring MeasuredEvent(const std::wstring& name) {
    return name + L"-measured";
}

// Long enough for any start under load; only there so that a probe whose
// benchmark died does not stay behind.
inline constexpr DWORD MeasureWaitMilliseconds = 60000;

// Runs the thread's messages until none is waiting. Paint messages come only
// when nothing else is queued, so when this returns every shown window has
// had its first paint. False when the window closed on its way there.
inline bool RunUntilPainted() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return false;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

// The probe's last step; the exit status for its entry to return.
inline int ReportShown() {
    if (!RunUntilPainted() || __argc < 2) return 2;
    const std::wstring name = __wargv[1];
    HANDLE shown = OpenEventW(EVENT_MODIFY_STATE, FALSE, ShownEvent(name).c_str());
    HANDLE measured = OpenEventW(SYNCHRONIZE, FALSE, MeasuredEvent(name).c_str());
    if (shown == nullptr || measured == nullptr) return 3;
    SetEvent(shown);
    const DWORD waited = WaitForSingleObject(measured, MeasureWaitMilliseconds);
    CloseHandle(shown);
    CloseHandle(measured);
    return waited == WAIT_OBJECT_0 ? 0 : 4;
}

}  // namespace startup_probe
