// Starts the editor as its entry does and ends once the window has been shown.
#include <QApplication>
#include <QTimer>

#include "Unit1.h"
#include "application_setup.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    SetUpApplication(application);
    TForm1 form;
    form.show();
    QTimer::singleShot(0, &application, &QApplication::quit);
    return QApplication::exec();
}
