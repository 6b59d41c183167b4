#include "win32_window/message_loop.h"

#include <array>

#include "editor/form_commands.h"
#include "win32_window/control_ids.h"

namespace win32_window {

namespace {

// Alt and a digit for each tick box, sent to the form as WM_COMMAND with the box's id.
HACCEL TickBoxAccelerators() {
    static const HACCEL table = [] {
        std::array<ACCEL, editor::TickBoxCount> keys{};
        for (int index = 0; index < editor::TickBoxCount; ++index) {
            const auto box = static_cast<editor::TickBox>(index);
            keys[static_cast<std::size_t>(index)] = {
                FALT | FVIRTKEY, static_cast<WORD>(editor::ShortcutDigitOf(box)),
                static_cast<WORD>(ControlId(box))};
        }
        return CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
    }();
    return table;
}

}  // namespace

void DispatchFor(HWND form, MSG& message) {
    const bool forForm =
        form != nullptr && IsWindow(form) && (message.hwnd == form || IsChild(form, message.hwnd));
    if (forForm && TranslateAcceleratorW(form, TickBoxAccelerators(), &message)) return;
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
