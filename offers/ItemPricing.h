#pragma once

#include "offers/OfferItem.h"

#include <QStringList>
#include <vector>

class Connection;
class Dataset;

// How an offer item takes its prices: the item dialog's calculations, also run
// silently by the bulk operations. Every rounding goes through pricelist/Pricing.

// The smallest quantity an item takes: a lower one (0, a negative number) is
// replaced by it.
constexpr double kMinimumItemQuantity = 0.0001;

// Rounds the inputs as the dialog holds them: prices and quantity to four
// decimals (half away from zero), discount, margin and rabat to two; a quantity
// below 0.0001 becomes 0.0001.
void NormalizeItemInputs(OfferItem& item);

// The prices after discount, the unit and line prices with and without VAT, the
// VAT amounts and the profit, from ProdCena, SDPH, SazbaDPH, Sleva, Zaok,
// NakCena and PocetMJ. Also sets nakCenaPol.
void ComputeItemPrices(OfferItem& item);
// What ItemMargin and ItemRabat compute: the sale price from the purchase price
// and the item's margin (rabat), or the margin (rabat) from the current prices.
enum class MarginWay { SalePriceFromValue, ValueFromPrices };
// SalePriceFromValue: the sale price from the purchase price and Marze;
// ValueFromPrices: Marze from the current prices (0 when the purchase price is 0).
void ItemMargin(OfferItem& item, MarginWay way);
// SalePriceFromValue: the sale price from the purchase price and Rabat (0 at
// 100 %); ValueFromPrices: Rabat from the current prices (0 when the net price is 0).
void ItemRabat(OfferItem& item, MarginWay way);
// Which value changed last, and so what the item's prices follow.
enum class ItemRecalc {
    Standard,      // margin and rabat from the prices
    AfterDiscount, // the same, after the discount changed
    AfterMargin,   // the sale price from the margin, then the rabat
    AfterRabat,    // the sale price from the rabat, then the margin
};
// The silent run of the item dialog.
void RecalculateOfferItem(OfferItem& item, ItemRecalc recalc);

// A row of the dialog's level list (mtCenHlad).
struct ItemLevelRow {
    QString zkratka; // empty: the basic sale price ("<základní prodejní>")
    double cenaBDPH = 0;
    double cenaSDPH = 0;
    int zaok = 0;
    bool sdph = false;
    bool existuje = true; // false: the item's own level, no longer offered ("[neexistuje]")
};
// The prices a price-list item (row `row` of a Zasoby dataset) can give: the
// basic sale price, then every level of its price group `groupCode`.
// The group is found and its levels loaded through the main window's tables
// (FindPriceGroup, LoadPriceGroupLevels on db().agenda).
std::vector<ItemLevelRow> BuildItemLevelList(const Dataset& zasoby, int row,
                                             const QString& groupCode);
// The same reading the group and its levels from `firm` (a firm database that is
// not the open one, as when the demonstration firm is built).
std::vector<ItemLevelRow> BuildItemLevelList(Connection& firm, const Dataset& zasoby, int row,
                                             const QString& groupCode);
// Index of the row with `code` (case ignored), -1 when absent; "" finds row 0.
int FindItemLevel(const std::vector<ItemLevelRow>& levels, const QString& code);
// The level an existing item opens on: none (row 0) without a CenHladina; the row
// with its code (case ignored); or, for a level the price-list item no longer
// offers, a row appended with that code, both prices the item's ProdCena, its Zaok
// and SDPH, and existuje false ("[neexistuje]"). Returns the row's index.
int SelectExistingItemLevel(std::vector<ItemLevelRow>& levels, const OfferItem& item);
// The chosen level's price into the item (ProdCena, SDPH, Zaok), then margin,
// rabat and prices recomputed. Does not touch cenHladina.
void ApplyItemLevel(OfferItem& item, const ItemLevelRow& level);

// A new item from a price-list row (Popis, Katalog, BarCode, Poznamka, Sklad,
// Skupina, ID, NakCena, SazbaDPH, TextMJ, Nakladova, PLU, Zkratka, Identif, Zaok).
OfferItem OfferItemFromPriceList(const Dataset& zasoby, int row);
// The level a new price-list item starts on: the offer's effective level when the
// item offers it (case ignored), otherwise the basic sale price (row 0).
int SelectOfferLevel(const std::vector<ItemLevelRow>& levels, const QString& effectiveLevel);
// A new item from a price-list row as the item dialog prepares it without being
// touched: copied, its level list built from its CenSkupina, the offer's effective
// level chosen and applied, cenHladina the chosen code.
OfferItem NewOfferItemFromPriceList(const Dataset& zasoby, int row, const QString& effectiveLevel);
OfferItem NewOfferItemFromPriceList(Connection& firm, const Dataset& zasoby, int row,
                                    const QString& effectiveLevel);

// The dialog's rate list: "0", the offer's basic and reduced rates, the
// settings' rates where they differ, the item's own rate when still missing;
// written with the locale's float conversion.
QStringList ItemRateList(double offerBasic, double offerReduced, double settingsBasic,
                         double settingsReduced, double itemRate);
