#include "qt_window/tcspinedit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

TCSpinEdit::TCSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    lineEdit()->setText(QString::number(minimum_));
    connect(lineEdit(), &QLineEdit::textChanged, this, &TCSpinEdit::Change);
    connect(this, &QAbstractSpinBox::editingFinished, this, &TCSpinEdit::Clamp);
}

void TCSpinEdit::setMinimum(int minimum) {
    minimum_ = minimum;
    maximum_ = std::max(maximum_, minimum_);
}

void TCSpinEdit::setMaximum(int maximum) {
    maximum_ = maximum;
    minimum_ = std::min(minimum_, maximum_);
}

std::optional<int> TCSpinEdit::TextValue() const {
    bool isInteger = false;
    const int value = text().toInt(&isInteger);
    if (!isInteger) return std::nullopt;
    return value;
}

int TCSpinEdit::Value() {
    if (const std::optional<int> value = TextValue()) return *value;
    SetText(QString::number(minimum_));
    return minimum_;
}

void TCSpinEdit::SetValue(int value) {
    SetText(QString::number(std::clamp(value, minimum_, maximum_)));
}

void TCSpinEdit::Clamp() {
    SetValue(Value());
}

void TCSpinEdit::SetText(const QString& text) {
    if (lineEdit()->text() == text) return;
    lineEdit()->setText(text);
}

void TCSpinEdit::stepBy(int steps) {
    SetValue(Value() + steps);
    selectAll();
}

namespace {

// An optional minus sign, then ASCII digits only (none yet while typing).
bool SpellsInteger(const QString& input) {
    const auto digits = input.begin() + (input.startsWith(u'-') ? 1 : 0);
    return std::all_of(digits, input.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

QValidator::State TCSpinEdit::validate(QString& input, int& /*pos*/) const {
    if (!SpellsInteger(input)) return QValidator::Invalid;
    bool isInteger = false;
    input.toInt(&isInteger);
    return isInteger ? QValidator::Acceptable : QValidator::Intermediate;
}

QAbstractSpinBox::StepEnabled TCSpinEdit::stepEnabled() const {
    const int value = TextValue().value_or(minimum_);
    StepEnabled enabled = StepNone;
    if (value < maximum_) enabled |= StepUpEnabled;
    if (value > minimum_) enabled |= StepDownEnabled;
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
