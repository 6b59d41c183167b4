#include "win32_window/message_presenter.h"

#include "engine/messages.h"
#include "win32_window/wide_text.h"

namespace win32_window {

namespace {

UINT IconStyle(engine::MessageIcon icon) {
    switch (icon) {
        case engine::MessageIcon::Error:
            return MB_ICONERROR;
        case engine::MessageIcon::Exclamation:
            return MB_ICONEXCLAMATION;
        case engine::MessageIcon::Question:
            return MB_ICONQUESTION;
        case engine::MessageIcon::Information:
            break;
    }
    return MB_ICONINFORMATION;
}

// MB_OK or MB_OKCANCEL, OK the default button.
UINT MessageBoxStyle(const engine::Message& message) {
    const UINT buttons = message.Buttons == engine::MessageButtons::OkCancel ? MB_OKCANCEL : MB_OK;
    return buttons | MB_DEFBUTTON1 | IconStyle(message.Icon);
}

}  // namespace

engine::MessageAnswer PresentMessageBox(HWND owner, const engine::Message& message) {
    const int pressed = MessageBoxW(owner, Wide(message.Text).c_str(), Wide(message.Title).c_str(),
                                    MessageBoxStyle(message));
    return pressed == IDOK ? engine::MessageAnswer::Ok : engine::MessageAnswer::Cancel;
}

void ShowException(HWND owner, const std::exception& error) {
    PresentMessageBox(owner, {engine::messages::Title, error.what(), engine::MessageIcon::Error,
                              engine::MessageButtons::Ok});
}

}  // namespace win32_window
