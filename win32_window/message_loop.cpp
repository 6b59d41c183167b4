#include "win32_window/message_loop.h"

namespace win32_window {

void DispatchFor(HWND form, MSG& message) {
    if (form != nullptr && IsWindow(form) && IsDialogMessageW(form, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void RunMessageLoop(HWND form) {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchFor(form, message);
    }
}

}  // namespace win32_window
