// The number field on Qt: a line edit with up and down arrows whose rules
// (stepping, clamping, what typing keeps) are the shared ones. Every change
// of the text raises Change; setting the text it already shows raises nothing.
#pragma once

#include <QAbstractSpinBox>
#include <string>

#include "editor/number_field.h"

class TCSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)

public:
    explicit TCSpinEdit(QWidget* parent = nullptr);

    int minimum() const { return range_.Minimum; }
    int maximum() const { return range_.Maximum; }
    void setMinimum(int minimum);
    void setMaximum(int maximum);

    // Sets the text; nothing happens when it already shows it.
    void SetText(const std::string& text);
    // Sets the value brought into range.
    void SetValue(int value);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

signals:
    void Change();

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Leave();

    editor::NumberRange range_{0, 99};
};
