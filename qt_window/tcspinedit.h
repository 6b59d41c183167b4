// The number field: an integer in a text with up and down arrows. Setting,
// stepping and leaving it bring its value into range; reading a text that is
// not an integer gives the minimum and puts it into the text; every change of
// the text raises Change, and setting the text it already shows raises nothing.
#pragma once

#include <QAbstractSpinBox>
#include <optional>

class TCSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)

public:
    explicit TCSpinEdit(QWidget* parent = nullptr);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    void setMinimum(int minimum);
    void setMaximum(int maximum);

    int Value();
    void SetValue(int value);
    // What leaving the field does: the value brought into range.
    void Clamp();

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

signals:
    void Change();

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<int> TextValue() const;
    void SetText(const QString& text);

    int minimum_ = 0;
    int maximum_ = 99;
};
