// Program entry: the application, then the window until it closes.
#include <QApplication>
#include <exception>

#include "engine/message_box.h"
#include "qt_window/Unit1.h"
#include "qt_window/application_setup.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    SetUpApplication(application);
    try {
        TForm1 form;
        Form1 = &form;
        form.show();
        QApplication::exec();
        Form1 = nullptr;
    } catch (const std::exception& error) {
        engine::ShowMessage(error.what(), engine::MessageIcon::Error);
    }
    return 0;
}
