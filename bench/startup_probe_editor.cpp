// Starts the editor as its entry does and ends once the window has been shown.
#include <QApplication>
#include <QTimer>

#include "qt_window/Unit1.h"
#include "qt_window/application_setup.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    SetUpApplication(application);
    TForm1 form;
    form.show();
    QTimer::singleShot(0, &application, &QApplication::quit);
    return QApplication::exec();
}
