// Program entry: the application, then the window until it closes.
#include <QApplication>

#include "editor/window_program.h"
#include "engine/save_file.h"
#include "qt_window/Unit1.h"
#include "qt_window/application_setup.h"

int main(int argc, char* argv[]) {
    engine::IgnoreFileSizeSignal();
    QApplication application(argc, argv);
    SetUpApplication(application);
    return editor::RunProgram([] {
        TForm1 form;
        const editor::CurrentForm current(Form1, form);
        form.show();
        form.SelectStartUpFile(QApplication::arguments());
        QApplication::exec();
    });
}
