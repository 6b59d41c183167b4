// The fair floor for the editor's start-up: the editor's own form from its
// Designer file, in the editor's two fonts and styled number fields and tick
// boxes, the same title, flags and size, and nothing else: no engine, no work
// areas, no commands, no game folder, no icon, no translation.
#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <initializer_list>

#include "editor/form_layout.h"
#include "qt_window/designer_form.h"
#include "qt_window/form_style.h"
#include "qt_window/tcspinedit.h"

namespace {

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    const QFont windowFont = WindowFont();
    window.setFont(windowFont);
    QApplication::setFont(windowFont);
    Ui::TForm1 ui;
    ui.setupUi(&window);
    window.setWindowTitle(Text(editor::FormLayout.Caption));
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window.setFixedSize(editor::FormLayout.ClientWidth, editor::FormLayout.ClientHeight);
    const QFont tickBoxFont = TickBoxFont();
    for (QWidget* widget :
         std::initializer_list<QWidget*>{ui.CheckBox1, ui.CheckBox2, ui.CheckBox3, ui.CheckBox4,
                                         ui.CheckBox5, ui.CheckBox6, ui.Label1}) {
        widget->setFont(tickBoxFont);
    }
    FitControlsToStyle(window);
    window.show();
    QTimer::singleShot(0, &application, &QApplication::quit);
    return QApplication::exec();
}
