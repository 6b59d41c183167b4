// Program entry: the form, then its message loop until it is closed; or,
// for --help, --version or an option not known, the answer in a box.
#include <windows.h>

#include "editor/command_line.h"
#include "editor/window_program.h"
#include "engine/message_box.h"
#include "engine/save_file.h"
#include "win32_window/Unit1.h"
#include "win32_window/message_loop.h"
#include "win32_window/shell_files.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR commandLine,
                    int showCommand) {
    engine::IgnoreFileSizeSignal();
    InstallFormMessageBoxes();
    // Split only when there is something to split: the shell's library loads then.
    const editor::StartRequest request =
        *commandLine == L'\0'
            ? editor::StartRequest{}
            : editor::ReadArguments(win32_window::ArgumentsAfterProgram(GetCommandLineW()));
    if (request.What != editor::StartRequest::Action::OpenWindow) {
        // A program without a console answers in a box.
        const bool refused = request.What == editor::StartRequest::Action::Refuse;
        engine::ShowMessage(editor::AnswerText(request), refused
                                                             ? engine::MessageIcon::Error
                                                             : engine::MessageIcon::Information);
        return refused ? editor::RefusedOptionExitStatus : 0;
    }
    return editor::RunProgram([showCommand, &request] {
        TForm1 form;
        const editor::CurrentForm current(Form1, form);
        ShowWindow(form.Handle(), showCommand);
        if (request.File) form.SelectFile(*request.File);
        win32_window::RunMessageLoop(form.Handle());
    });
}
