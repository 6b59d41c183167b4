#include "qt_window/message_presenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon BoxIcon(engine::MessageIcon icon) {
    switch (icon) {
        case engine::MessageIcon::Error:
            return QMessageBox::Critical;
        case engine::MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case engine::MessageIcon::Question:
            return QMessageBox::Question;
        case engine::MessageIcon::Information:
            break;
    }
    return QMessageBox::Information;
}

}  // namespace

engine::MessageAnswer PresentMessageBox(const engine::Message& message) {
    const QMessageBox::StandardButtons buttons =
        message.Buttons == engine::MessageButtons::OkCancel
            ? QMessageBox::Ok | QMessageBox::Cancel
            : QMessageBox::StandardButtons(QMessageBox::Ok);
    QMessageBox box(BoxIcon(message.Icon), QString::fromStdString(message.Title),
                    QString::fromStdString(message.Text), buttons, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Ok) ? engine::MessageAnswer::Ok
                                                              : engine::MessageAnswer::Cancel;
}
