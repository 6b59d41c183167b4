// What the window asks of Windows versions after 7. Each function is looked
// up when it is needed, never imported, so that one executable starts on
// Windows 7 SP1, 8.1 and 10/11 alike; where one is missing the answer comes
// from the system DPI.
#pragma once

#include <windows.h>

#include <optional>

namespace win32_window {

// Finds a user32 function by name; nullptr when this Windows lacks it.
using FunctionLookup = FARPROC (*)(const char* name);

// The lookup in use; nullptr restores the system's. Tests hide functions
// with their own lookup to play an older Windows.
void SetFunctionLookup(FunctionLookup lookup);

// The dots per inch the window is drawn at.
UINT DpiOf(HWND window);

// Grows a client rectangle to the window rectangle at `dpi`.
void AdjustFrameForDpi(RECT& frame, DWORD style, DWORD exStyle, UINT dpi);

// The system's message font (on Japanese Windows its Japanese UI font).
std::optional<LOGFONTW> MessageFont(UINT dpi);

}  // namespace win32_window
