// Program entry: the form, then its message loop until it is closed.
#include <windows.h>

#include "editor/window_program.h"
#include "engine/save_file.h"
#include "win32_window/Unit1.h"
#include "win32_window/message_loop.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int showCommand) {
    engine::IgnoreFileSizeSignal();
    InstallFormMessageBoxes();
    return editor::RunProgram([showCommand] {
        TForm1 form;
        const editor::CurrentForm current(Form1, form);
        ShowWindow(form.Handle(), showCommand);
        win32_window::RunMessageLoop(form.Handle());
    });
}
