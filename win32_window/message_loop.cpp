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

// The key that opened the form's menu, until it is released.
WPARAM menuKeyHeld = 0;

bool IsKeyDown(UINT message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}
bool IsKeyUp(UINT message) {
    return message == WM_KEYUP || message == WM_SYSKEYUP;
}

// The Menu key and Shift+F10 open the form's menu wherever the focus is, as
// in the Qt window. Their release is taken too: the default handling would
// open a field's own menu then, or (F10) the system menu's keyboard mode.
bool OpenedFormMenu(HWND form, const MSG& message) {
    if (IsKeyUp(message.message) && menuKeyHeld != 0 && message.wParam == menuKeyHeld) {
        menuKeyHeld = 0;
        return true;
    }
    if (!IsKeyDown(message.message)) return false;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool menuKey =
        message.wParam == VK_APPS || (message.wParam == VK_F10 && shift &&
                                      GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0);
    if (!menuKey) return false;
    // Held down, it repeats: one menu.
    const bool repeated = (message.lParam & (LPARAM{1} << 30)) != 0;
    menuKeyHeld = message.wParam;
    if (repeated) return true;
    SendMessageW(form, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form), MAKELPARAM(-1, -1));
    return true;
}

}  // namespace

void DispatchFor(HWND form, MSG& message) {
    const bool forForm =
        form != nullptr && IsWindow(form) && (message.hwnd == form || IsChild(form, message.hwnd));
    if (forForm && OpenedFormMenu(form, message)) return;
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
