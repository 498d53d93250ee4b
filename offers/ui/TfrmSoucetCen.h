#pragma once

#include "offers/OfferList.h"

#include <QDialog>

class QComboBox;
class QLabel;

// The totals window "Součet cen": the count and sums of the listed or marked
// offers, for all of them or for one state chosen under "Zobrazit součet pro".
// "Celkem zisk" shows only while purchase prices and profit are displayed; Ctrl+Q
// here switches that display.
class TfrmSoucetCen : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSoucetCen(const OfferSums& sums, QWidget* parent = nullptr);

    // Shows the group of the entry (0 all, 1 to 7 the states 0 to 6).
    void showGroup(int entry);
    // The value labels as shown (for the window's users and tests).
    QString countText() const;
    QString withoutVatText() const;
    QString withVatText() const;
    QString profitText() const;
    bool profitShown() const;
    QComboBox* groupList() const { return m_group; }

    // An amount with two decimals and grouped thousands ("1 234,50").
    static QString amountText(long double value);

private:
    void applyPurchasePriceDisplay();

    OfferSums m_sums;
    QComboBox* m_group;
    QLabel* m_count;
    QLabel* m_withoutVat;
    QLabel* m_withVat;
    QLabel* m_profitLabel;
    QLabel* m_profit;
};
