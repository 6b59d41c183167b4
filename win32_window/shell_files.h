// The files the shell hands the program: a drop on the window (WM_DROPFILES)
// and the command line Explorer starts it with ("Open with", a save dropped
// on the program), and the folder it opens. The shell's library is loaded
// only when one is needed.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace win32_window {

// The first file of the drop, the rest ignored; the drop is released.
std::optional<std::string> FirstDroppedFile(HDROP drop);

// The arguments after the program's name in a whole command line, as
// GetCommandLineW gives it, split by the system's rules.
std::vector<std::string> ArgumentsAfterProgram(const wchar_t* commandLine);

// The folder in the system's file manager; false when it could not be shown.
bool OpenFolderInShell(HWND owner, const std::string& folder);

}  // namespace win32_window
