// The engine's messages as MessageBoxW boxes. A box owned by the form keeps
// the form from taking input until it is answered, so no command, selector
// change or close can start under a running one.
#pragma once

#include <windows.h>

#include "engine/message_box.h"

namespace win32_window {

engine::MessageAnswer PresentMessageBox(HWND owner, const engine::Message& message);

}  // namespace win32_window
