// Program entry: the application, then the window until it closes; or, for
// --help, --version or an option not known, the answer on the console.
#include <QApplication>
#include <string>
#include <vector>

#include "editor/command_line.h"
#include "editor/window_program.h"
#include "engine/save_file.h"
#include "qt_window/Unit1.h"
#include "qt_window/application_setup.h"

int main(int argc, char* argv[]) {
    engine::IgnoreFileSizeSignal();
    engine::IgnoreLeaseBreakSignal();
    // Before the application: an answer needs no display.
    const editor::StartRequest asked = editor::ReadArguments({argv + 1, argv + argc});
    if (asked.What != editor::StartRequest::Action::OpenWindow) {
        return editor::AnswerOnStandardStreams(asked);
    }
    QApplication application(argc, argv);
    SetUpApplication(application);
    // The application has taken its own options out of argv; the rest are
    // the bytes given, which a QString would not keep where they are not UTF-8.
    const editor::StartRequest request = editor::ReadArguments({argv + 1, argv + argc});
    return editor::RunProgram([&request] {
        TForm1 form;
        const editor::CurrentForm current(Form1, form);
        form.show();
        if (request.File) form.SelectStartUpFile(*request.File);
        QApplication::exec();
    });
}
