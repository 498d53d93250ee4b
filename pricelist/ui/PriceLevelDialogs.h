#pragma once

#include "pricelist/PriceLevels.h"
#include "store/CardMode.h"

#include <QString>

class QWidget;

// The windows of the price levels and price groups as the rest of the program
// opens them. Each returns the modal result of its window (QDialog::Accepted
// after OK) unless said otherwise; the chosen row is then the current row of the
// main window's list (db().adqCenHlad, db().adqCenSkup).

// The level list "Cenové hladiny" on all levels, positioned on `code` (without
// regard to case). mode 1 chooses (OK; Enter and double-click choose), mode 0
// browses (Enter and double-click edit). `manage` shows Přidat, Opravit,
// Vyjmout, Obnovit and the help panel; `closeAfter` closes the list afterwards.
int ChoosePriceLevel(int mode, const QString& code, bool closeAfter, bool manage);
// The level card for a new level or the current one of the list.
int EditPriceLevel(CardMode mode);
// The group list "Cenové skupiny" on all groups, positioned on the group (0: none).
int ChoosePriceGroup(int mode, qint64 groupId, bool closeAfter);
// The group card for a new group or the current one of the list: 0 when the card
// ran, -1 when it did not open.
int EditPriceGroup(CardMode mode);

// The level card (TfrmCenHladDetail) shown for a level: true on OK with the values.
bool showPriceLevelCard(PriceLevelValues& values, bool canSave);
// The level card shown for a level row of a price group: code and name read-only,
// the take-over check box shown. True on OK.
bool showGroupLevelCard(PriceLevelValues& values, bool& prevzato);

// The price of a fixed level on an item, as the item card hands it over.
struct FixedLevelPriceEntry {
    PriceLevelValues level; // the row's level parameters
    double rate = 0;        // the item's selected VAT rate
    long double priceWithVat = 0;
    long double priceWithoutVat = 0;

    // The price entered by hand: with VAT when the level's price is entered with VAT.
    long double entered() const { return level.sdph ? priceWithVat : priceWithoutVat; }
};
// The dialog "Cenová hladina" (TfrmCenaCenHlad) on a level row of the item card:
// only a fixed level's price can be typed. On OK both prices of `entry` hold the
// new pair.
int EditFixedLevelPrice(FixedLevelPriceEntry& entry);
class ItemCard;
// The same on a level row of the item card: on OK the hand-entered price goes
// back into the card, which completes the pair.
int EditFixedLevelPrice(ItemCard& card, int row);
