#include "qt_window/tcspinedit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

#include "editor/form_layout.h"

TCSpinEdit::TCSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    lineEdit()->setText(QString::fromUtf8(editor::InitialFieldText.data(),
                                          static_cast<qsizetype>(editor::InitialFieldText.size())));
    connect(lineEdit(), &QLineEdit::textChanged, this, &TCSpinEdit::Change);
    connect(this, &QAbstractSpinBox::editingFinished, this, &TCSpinEdit::Leave);
}

void TCSpinEdit::setMinimum(int minimum) {
    range_.Minimum = minimum;
    range_.Maximum = std::max(range_.Maximum, minimum);
}

void TCSpinEdit::setMaximum(int maximum) {
    range_.Maximum = maximum;
    range_.Minimum = std::min(range_.Minimum, maximum);
}

void TCSpinEdit::SetText(const std::string& text) {
    editor::SetChangedText(lineEdit()->text().toStdString(), text,
                           [this](const std::string& changed) {
                               lineEdit()->setText(QString::fromStdString(changed));
                           });
}

void TCSpinEdit::SetValue(int value) {
    SetText(editor::TextOf(value, range_));
}

void TCSpinEdit::Leave() {
    SetText(editor::LeftText(text().toStdString(), range_));
}

void TCSpinEdit::stepBy(int steps) {
    SetText(editor::SteppedText(text().toStdString(), steps, range_));
    selectAll();
}

QValidator::State TCSpinEdit::validate(QString& input, int& /*pos*/) const {
    const std::string text = input.toStdString();
    if (!editor::MayBeTyped(text)) return QValidator::Invalid;
    return editor::IntegerIn(text) ? QValidator::Acceptable : QValidator::Intermediate;
}

QAbstractSpinBox::StepEnabled TCSpinEdit::stepEnabled() const {
    const int value = editor::IntegerIn(text().toStdString()).value_or(range_.Minimum);
    StepEnabled enabled = StepNone;
    if (value < range_.Maximum) enabled |= StepUpEnabled;
    if (value > range_.Minimum) enabled |= StepDownEnabled;
    return enabled;
}

void TCSpinEdit::keyPressEvent(QKeyEvent* event) {
    // Only the arrow keys step, and only by one.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        event->ignore();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}
