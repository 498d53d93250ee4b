#pragma once

#include <QDialog>

class AmountBox;
class QLabel;

// The % calculator "Úprava ceny": a discount (or, negative, a surcharge) in
// percent turns the original price into a new one, and a new price typed in
// shows its percentage. An aid for the price only: the item's discount stays.
class TfrmUpravaCeny : public QDialog {
    Q_OBJECT
public:
    // `priceName` is "nákupní cena" or "prodejní cena".
    TfrmUpravaCeny(const QString& priceName, double price, QWidget* parent = nullptr);

    // The price to take on OK: the handed-over price as it was until the user
    // typed a percentage or a new price.
    double newPrice() const { return m_newPrice; }

    AmountBox* percentBox() const { return m_percent; }
    AmountBox* newPriceBox() const { return m_new; }
    QLabel* discountLabel() const { return m_discountWord; }
    QLabel* surchargeLabel() const { return m_surchargeWord; }

private:
    void percentTyped(double percent);
    void newPriceTyped(double price);
    void showPercentWords(double percent);

    double m_price;
    double m_newPrice;
    int m_updating = 0;
    AmountBox* m_original;
    AmountBox* m_percent;
    AmountBox* m_new;
    QLabel* m_discountWord;
    QLabel* m_surchargeWord;
};
