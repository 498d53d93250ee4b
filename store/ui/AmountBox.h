#pragma once

#include <QDoubleSpinBox>

// The amount field of every window: right-aligned, no arrows, shown with the
// decimal comma. It reads what Czech users type: "," and "." (and the numeric
// keypad's decimal key) are both the decimal separator, spaces may part digit
// groups, an emptied field is 0. A text that is no number ("abc", "-") or lies
// outside the field's range is refused with a message when the field is left or
// Enter is pressed, and the field goes back to the value it had before the
// typing. The whole part keeps its digit groups ("1 234,5000") while the field
// is edited as when it is only shown; they are put right as digits are typed or
// deleted. Up and Down add or subtract 1, a mouse click selects the whole text so that a new value
// can be typed straight away.
class AmountBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    AmountBox(const char* objectName, int decimals, QWidget* parent = nullptr);

    // A read-only field shown on the window colour and skipped by Tab.
    void setDisplayOnly();

    // The unit shown after the value ("Kč", "%"; empty: none). A value may be
    // typed with it or without it ("7 %", "7%", "7").
    void setUnit(const QString& unit);
    // A sentence added to the message that refuses a typed text, saying what the
    // field expects.
    void setExpectation(const QString& sentence) { m_expectation = sentence; }

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The typed text without prefix and suffix.
    QString typedText(const QString& text) const;
    // Checks the typed text: true when it is a value of the field; otherwise the
    // field returns to its value and the message is shown.
    bool acceptTyped();
    // Puts the digit groups of the typed whole part right, the cursor staying
    // between the same digits.
    void regroupTyped();

    double m_valueBeforeTyping = 0;
    QString m_expectation;
};
