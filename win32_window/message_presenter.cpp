#include "win32_window/message_presenter.h"

#include "editor/window_program.h"
#include "win32_window/wide_text.h"

namespace win32_window {

namespace {

constexpr editor::MessageIcons<UINT> IconStyles{MB_ICONERROR, MB_ICONEXCLAMATION, MB_ICONQUESTION,
                                                MB_ICONINFORMATION};

// MB_OK or MB_OKCANCEL, OK the default button.
UINT MessageBoxStyle(const engine::Message& message) {
    const UINT buttons = message.Buttons == engine::MessageButtons::OkCancel ? MB_OKCANCEL : MB_OK;
    return buttons | MB_DEFBUTTON1 | IconStyles.For(message.Icon);
}

}  // namespace

engine::MessageAnswer PresentMessageBox(HWND owner, const engine::Message& message) {
    const int pressed = MessageBoxW(owner, Wide(message.Text).c_str(), Wide(message.Title).c_str(),
                                    MessageBoxStyle(message));
    return pressed == IDOK ? engine::MessageAnswer::Ok : engine::MessageAnswer::Cancel;
}

}  // namespace win32_window
