#pragma once

#include <QAction>

// Ctrl+Q, bound in most windows: shows or hides purchase prices, margins, rabats
// and profit in the whole program at once (app().purchasePricesShown).
class PurchasePriceAction : public QAction {
    Q_OBJECT
public:
    // Adds itself to `window` with the shortcut Ctrl+Q.
    explicit PurchasePriceAction(QWidget* window);
    ~PurchasePriceAction() override;

    // Switches the display and tells every open window (displayChanged).
    static void toggle();
    static QString stateText(); // "Nákupní ceny a zisk: zobrazeny (Ctrl+Q)"

Q_SIGNALS:
    void displayChanged(bool shown);
};
