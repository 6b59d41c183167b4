#include "tests/win32_form_harness.h"

#include "editor/form_layout.h"
#include "win32_window/control_ids.h"
#include "win32_window/message_loop.h"
#include "win32_window/wide_text.h"

namespace win32_testing {

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) continue;
        win32_window::DispatchFor(Form1 != nullptr ? Form1->Handle() : nullptr, message);
    }
}

std::string WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return win32_window::Utf8(text);
}

int Scaled(int pixels, UINT dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

void FormTest::SetUp() {
    engine::FreeWorkAreas();
    testing_support::ResetEngineState();
    engine::InstallDefaultWorkAreaAllocator();
    recorder = std::make_unique<testing_support::MessageRecorder>();
    MakeForm();
}

void FormTest::TearDown() {
    DestroyForm();
    recorder.reset();
    engine::FreeWorkAreas();
}

void FormTest::MakeForm() {
    DestroyForm();
    form = std::make_unique<TForm1>();
    Form1 = form.get();
    ShowWindow(form->Handle(), SW_SHOW);
    Pump();
}

void FormTest::DestroyForm() {
    form.reset();
    Form1 = nullptr;
    Pump();
}

HWND FormTest::Edit(int number) const {
    return form->Field(static_cast<editor::NumberField>(number - 1)).Edit();
}

HWND FormTest::UpDown(int number) const {
    return form->Field(static_cast<editor::NumberField>(number - 1)).UpDown();
}

void FormTest::SetFieldText(int number, const std::string& text) {
    form->SetFieldText(static_cast<editor::NumberField>(number - 1), text);
    Pump();
}

void FormTest::ChangeDpi(UINT dpi) {
    RECT frame{};
    GetWindowRect(form->Handle(), &frame);
    SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&frame));
    Pump();
}

}  // namespace win32_testing
