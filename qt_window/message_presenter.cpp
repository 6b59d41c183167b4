#include "qt_window/message_presenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "editor/window_program.h"

namespace {

constexpr editor::MessageIcons<QMessageBox::Icon> BoxIcons{
    QMessageBox::Critical, QMessageBox::Warning, QMessageBox::Question, QMessageBox::Information};

}  // namespace

engine::MessageAnswer PresentMessageBox(const engine::Message& message) {
    const QMessageBox::StandardButtons buttons =
        message.Buttons == engine::MessageButtons::OkCancel
            ? QMessageBox::Ok | QMessageBox::Cancel
            : QMessageBox::StandardButtons(QMessageBox::Ok);
    QMessageBox box(BoxIcons.For(message.Icon), QString::fromStdString(message.Title),
                    QString::fromStdString(message.Text), buttons, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Ok) ? engine::MessageAnswer::Ok
                                                              : engine::MessageAnswer::Cancel;
}
