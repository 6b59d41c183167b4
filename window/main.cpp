// Program entry: the application, then the window until it closes.
#include <QApplication>
#include <exception>

#include "Unit1.h"
#include "application_setup.h"
#include "message_box.h"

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
