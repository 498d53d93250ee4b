#pragma once

#include "offers/BulkOperations.h"
#include "offers/OfferItem.h"
#include "store/CardMode.h"

#include <QString>
#include <QStringList>
#include <optional>

class Dataset;
class QWidget;

// The small windows of the offer card: the item dialog, the % calculator, the
// bulk value dialog, the information window and the identifier breakdown.

// What the item dialog needs of its offer.
struct OfferItemContext {
    double offerBasicRate = 21;
    double offerReducedRate = 12;
    QString effectiveLevel; // the offer's effective price level; empty = basic sale price
};

// Where an offer item comes from: typed in freely, or taken from the price list.
enum class ItemOrigin { Free, PriceList };

// The item dialog "Položka nabídky" for a new item (CardMode::New) or an existing
// one (CardMode::Edit). `item` holds the start values (a new item has its Poradi
// set by the caller) and, after OK, the values to store, with cenHladina the
// chosen level. A new item from the price list is taken from the current row of
// db().adqZasoby; an existing one from the price list reads its Zasoby row by
// CisloKarty for the level list. True on OK.
bool EditOfferItemDialog(OfferItem& item, CardMode mode, ItemOrigin origin,
                         const OfferItemContext& context, QWidget* parent = nullptr);

// The % calculator "Úprava ceny" for `price` named `priceName` ("nákupní cena",
// "prodejní cena"): the information message for a price of 0; true with
// `newPrice` on OK.
bool AdjustPriceByPercent(const QString& priceName, double price, double* newPrice,
                          QWidget* parent = nullptr);

// The bulk dialog TfrmSlevaKarta for a discount, margin or rabat: the mode (set,
// add, clear) with `value` (two decimals), nothing when cancelled.
std::optional<BulkMode> AskBulkValue(BulkKind kind, double* value, QWidget* parent = nullptr);

// The information window "Informace" with `lines`.
void ShowInformationWindow(const QStringList& lines, QWidget* parent = nullptr);

// The identifier breakdown of the card's items "Rozpis identifikátorů". True when
// it was closed with "Označit v nabídce" (the items' marks are then set).
bool ShowIdentifierBreakdown(Dataset& items, QWidget* parent = nullptr);
