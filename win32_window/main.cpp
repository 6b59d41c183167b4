// Program entry: the form, then its message loop until it is closed.
#include <windows.h>

#include "editor/window_program.h"
#include "engine/save_file.h"
#include "win32_window/Unit1.h"
#include "win32_window/message_loop.h"
#include "win32_window/shell_files.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR commandLine,
                    int showCommand) {
    engine::IgnoreFileSizeSignal();
    InstallFormMessageBoxes();
    return editor::RunProgram([showCommand, commandLine] {
        TForm1 form;
        const editor::CurrentForm current(Form1, form);
        ShowWindow(form.Handle(), showCommand);
        // A save named at start-up, from the wide command line; split only when there is one.
        if (*commandLine != L'\0') {
            if (const auto path = win32_window::FirstArgument(GetCommandLineW())) {
                form.SelectFile(*path);
            }
        }
        win32_window::RunMessageLoop(form.Handle());
    });
}
