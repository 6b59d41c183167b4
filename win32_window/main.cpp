// Program entry: the form, then its message loop until it is closed.
#include <windows.h>

#include <exception>

#include "win32_window/Unit1.h"
#include "win32_window/message_loop.h"
#include "win32_window/message_presenter.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int showCommand) {
    InstallFormMessageBoxes();
    try {
        TForm1 form;
        Form1 = &form;
        ShowWindow(form.Handle(), showCommand);
        win32_window::RunMessageLoop(form.Handle());
        Form1 = nullptr;
    } catch (const std::exception& error) {
        Form1 = nullptr;
        win32_window::ShowException(nullptr, error);
    }
    return 0;
}
