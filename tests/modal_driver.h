// Answers the modal dialogs and message boxes a command opens, in order, the
// way a user would, and records what each showed.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QStringList buttonTexts;
    Qt::WindowModality modality = Qt::NonModal;
};

struct SeenDialog {
    QString title;
    QStringList nameFilters;
    QString defaultSuffix;
    QString prefilledName;
    QString directory;
};

class ModalDriver : public QObject {
    Q_OBJECT

public:
    ModalDriver();

    // The next modal is the file dialog: type this name and accept, or cancel.
    void ChooseFile(const QString& name);
    void CancelDialog();
    // The next modal is a message box: press this button.
    void Answer(QMessageBox::StandardButton button);
    // The next modal, whatever it is, goes to this; it must close it.
    void Inspect(std::function<void(QWidget*)> step) { steps_.push_back(std::move(step)); }

    bool Done() const { return steps_.empty(); }
    QList<SeenBox> boxes;
    QList<SeenDialog> dialogs;
    int unexpected = 0;

private:
    void Poll();

    QTimer timer_;
    std::deque<std::function<void(QWidget*)>> steps_;
    QPointer<QWidget> handling_;
};
