// The temporaries being written, on Windows: removed before the process ends
// by a console's Ctrl+C, Ctrl+Break, closing, log-off or shut-down.
#include "engine/windows_api.h"

#include "engine/save_file_names.h"

namespace engine {

namespace {

// On a thread of its own, while the write may still go on: the temporary is
// opened with delete sharing, so that it goes once the process ends.
BOOL WINAPI OnConsoleEnd(DWORD /*event*/) {
    RemoveListedTemporaries();
    return FALSE;  // the system's own handler then ends the process
}

}  // namespace

bool RemoveTemporaryNamed(const wchar_t* name) {
    if (DeleteFileW(name) != 0) return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

void RemoveTemporariesOnEndingSignals() {
    static const bool installed = SetConsoleCtrlHandler(&OnConsoleEnd, TRUE) != 0;
    static_cast<void>(installed);
}

}  // namespace engine
