#pragma once

#include "pricelist/ui/PriceLevelDialogs.h"

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;

// "Cenová hladina": the price of one level row of the item card. The entered price
// (with VAT when the level's price is entered with VAT) can be typed only for a
// fixed level; the other price follows it by the item's VAT rate and the level's
// rounding.
class TfrmCenaCenHlad : public QDialog {
    Q_OBJECT
public:
    TfrmCenaCenHlad(const FixedLevelPriceEntry& entry, QWidget* parent = nullptr);

    long double enteredPrice() const;
    long double derivedPrice() const { return m_derived; }
    // Both prices of the dialog into the entry (OK).
    void takeInto(FixedLevelPriceEntry& entry) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recompute();

    FixedLevelPriceEntry m_entry;
    long double m_derived = 0;
    QLineEdit* m_zkratka;
    QDoubleSpinBox* m_cena;
    QLineEdit* m_odvozena;
};
