// Program entry: the application, then the window until it closes.
#include <QApplication>
#include <string>
#include <vector>

#include "editor/window_program.h"
#include "engine/save_file.h"
#include "qt_window/Unit1.h"
#include "qt_window/application_setup.h"

int main(int argc, char* argv[]) {
    engine::IgnoreFileSizeSignal();
    QApplication application(argc, argv);
    SetUpApplication(application);
    // The application has taken its own options out of argv; the rest are
    // the bytes given, which a QString would not keep where they are not UTF-8.
    const std::vector<std::string> arguments(argv, argv + argc);
    return editor::RunProgram([&arguments] {
        TForm1 form;
        const editor::CurrentForm current(Form1, form);
        form.show();
        form.SelectStartUpFile(arguments);
        QApplication::exec();
    });
}
