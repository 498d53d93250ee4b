#pragma once

#include <QAction>

// Ctrl+Q, bound in most windows: shows or hides purchase prices, margins, rabats
// and profit in the whole program at once (app().purchasePricesShown).
class PurchasePriceAction : public QAction {
    Q_OBJECT
public:
    // Adds itself to `window` with the shortcut Ctrl+Q, which runs
    // SetPurchasePriceDisplay(true).
    explicit PurchasePriceAction(QWidget* window);
    ~PurchasePriceAction() override;

    // Switches the display without asking and tells every open window (displayChanged).
    static void toggle();
    // Tells every open window the current state (displayChanged).
    static void announce();
    static QString stateText(); // "Nákupní ceny a zisk: zobrazeny (Ctrl+Q)"

Q_SIGNALS:
    void displayChanged(bool shown);
};

// With `ask`: confirms the switch ("Opravdu chcete vypnout/zapnout zobrazování
// nákupních cen a zisku ?") and inverts app().purchasePricesShown on Yes; -1 when
// the user declined (nothing changes). Then every open window applies the flag.
// 0 otherwise. Without `ask` (after the settings were loaded) only the windows
// are told.
int SetPurchasePriceDisplay(bool ask);
