// OpenDialog1: the system's file-open dialog, owned by the form so that the
// form takes no input while it is shown.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "editor/form_view.h"

namespace win32_window {

// Room for the longest path Windows takes (32,767 characters and the zero).
inline constexpr DWORD OpenDialogPathChars = 32768;

// The chosen full path, or nothing when cancelled.
std::optional<std::string> ShowOpenDialog(HWND owner, const editor::OpenDialogRequest& request);

}  // namespace win32_window
