#pragma once

#include <QDoubleSpinBox>

// An amount field of the offer dialogs: right-aligned, no arrows, the locale's
// decimal comma; Up and Down add or subtract 1, a mouse click selects the whole
// text so that a new value can be typed straight away.
class AmountBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    AmountBox(const char* objectName, int decimals, QWidget* parent = nullptr);

    // A read-only field shown on the window colour and skipped by Tab.
    void setDisplayOnly();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
