// A function of a system DLL, looked up when it is first needed, so that
// the DLL (the common dialogs, the shell) is not loaded at every start. From
// the system folder only, never from beside the program.
#pragma once

#include <windows.h>

namespace win32_window {

template <class Function>
Function SystemFunction(const wchar_t* library, const char* name) {
    const HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) return nullptr;
    // Through void(*)(), the one cast between function types GCC lets pass.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace win32_window
