#include "tests/modal_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

ModalDriver::ModalDriver() {
    connect(&timer_, &QTimer::timeout, this, &ModalDriver::Poll);
    timer_.start(10);
}

void ModalDriver::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == handling_) return;
    handling_ = modal;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        connect(
            dialog, &QDialog::finished, this, [this] { handling_ = nullptr; },
            Qt::SingleShotConnection);
    }
    if (steps_.empty()) {
        // Nobody expected this one: note it and close it, so the test fails instead of hanging.
        ++unexpected;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            SeenBox seen;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            boxes.append(seen);
            box->done(QMessageBox::Cancel);
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
        return;
    }
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step(modal);
}

namespace {

QFileDialog* AsFileDialog(QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (dialog == nullptr)
        qFatal("expected the file dialog, got %s", modal->metaObject()->className());
    return dialog;
}

SeenDialog Describe(QFileDialog* dialog) {
    auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return {dialog->windowTitle(), dialog->nameFilters(), dialog->defaultSuffix(),
            nameEdit != nullptr ? nameEdit->text() : QString(), dialog->directory().path()};
}

}  // namespace

void ModalDriver::ChooseFile(const QString& name) {
    steps_.push_back([this, name](QWidget* modal) {
        QFileDialog* dialog = AsFileDialog(modal);
        dialogs.append(Describe(dialog));
        // Typed as a user types: into the focused name field, which takes the
        // place of a file the dialog had selected.
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // The name field has the focus only once the dialog is the active
        // window. Waited for as the application sees it: a dialog's window
        // counts as active whenever the form it belongs to is.
        dialog->activateWindow();
        if (!QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }))
            qFatal("the file dialog did not become active");
        nameEdit->setFocus(Qt::OtherFocusReason);
        nameEdit->setText(name);
        static_cast<QDialog*>(dialog)->accept();
    });
}

void ModalDriver::CancelDialog() {
    steps_.push_back([this](QWidget* modal) {
        QFileDialog* dialog = AsFileDialog(modal);
        dialogs.append(Describe(dialog));
        dialog->reject();
    });
}

void ModalDriver::Answer(QMessageBox::StandardButton button) {
    steps_.push_back([this, button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr)
            qFatal("expected a message box, got %s", modal->metaObject()->className());
        SeenBox seen;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.defaultButton = box->standardButton(box->defaultButton());
        for (QAbstractButton* each : box->buttons())
            seen.buttonTexts.append(each->text());
        seen.modality = box->windowModality();
        boxes.append(seen);
        box->button(button)->click();
    });
}
