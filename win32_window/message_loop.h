// The message loop of the program and of its tests: IsDialogMessageW gives
// the form its keyboard navigation (Tab, Space and Enter on a button).
#pragma once

#include <windows.h>

namespace win32_window {

void DispatchFor(HWND form, MSG& message);

// Until WM_QUIT.
void RunMessageLoop(HWND form);

}  // namespace win32_window
