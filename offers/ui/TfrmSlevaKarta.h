#pragma once

#include "offers/BulkOperations.h"

#include <QDialog>

class AmountBox;
class QLabel;
class QRadioButton;

// The bulk dialog of the offer card: a discount, margin or rabat to set on the
// marked items, to add to their own value, or to clear.
class TfrmSlevaKarta : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSlevaKarta(BulkKind kind, QWidget* parent = nullptr);

    // As the radio buttons stand.
    BulkMode mode() const;
    // The value with two decimals.
    double value() const;

    AmountBox* valueBox() const { return m_value; }
    QRadioButton* setButton() const { return m_set; }
    QRadioButton* addButton() const { return m_add; }
    QRadioButton* clearButton() const { return m_clear; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    AmountBox* m_value;
    QRadioButton* m_set;
    QRadioButton* m_add;
    QRadioButton* m_clear;
};
