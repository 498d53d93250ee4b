/*
 * Derives an offer item's amounts from its purchase price, sale price, quantity, VAT rate and
 * percentages, and builds the list of price levels a price-list card offers. RecalculateOfferItem
 * rounds the inputs, brings sale price, margin and rabat in line with each other and then lets
 * ComputeItemPrices fill in the results; the steps depend on that order, as each reads what the
 * one before has set. A new item is copied from its card, put on a level from the list and priced
 * through the same helpers.
 */
#include "offers/ItemPricing.h"

#include "pricelist/ItemCard.h"
#include "pricelist/PriceGroupTables.h"
#include "pricelist/PriceGroups.h"
#include "pricelist/PriceListColumns.h"
#include "pricelist/Pricing.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"

#include <cmath>

namespace {

// A numeric field of the dialog holds fixed decimals; a value read back from it is
// rounded to them, half away from zero.
double fieldValue(long double value, int decimals)
{
    // With 4 decimals the scale is 10000: 1.23456 becomes 12345.6, rounds to 12346 and comes back
    // as 1.2346.
    long double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    return double(std::round(value * scale) / scale);
}
double priceField(long double value)
{
    return fieldValue(value, 4);
}
double amountField(long double value)
{
    return fieldValue(value, 2);
}

// The sale price before discount without VAT.
long double netSalePrice(const OfferItem& item)
{
    // Margin and rabat are measured against the purchase price without VAT, so a sale price
    // entered with VAT has it taken out first.
    if (!item.sdph)
        return item.prodCena;
    return CompleteBasePrice(item.prodCena, true, item.sazbaDPH, RoundingDecimals(item.zaok));
}

// The sale price from the purchase price by the item's margin or rabat.
void salePriceFromPurchase(OfferItem& item, int typHodnoty)
{
    // Both percentages are passed along; typHodnoty tells which of them the price is made from.
    const PricePair pair = PriceFromPurchase(item.nakCena, typHodnoty, item.marze, item.rabat,
                                             item.sazbaDPH, RoundingDecimals(item.zaok));
    // The side is chosen by sdph, so prodCena keeps its meaning as a price with or without VAT.
    item.prodCena = priceField(item.sdph ? pair.gross : pair.net);
}

} // namespace

// Prices and quantity are held to 4 decimals, percentages to 2. The minimum is tested after
// rounding, so a quantity that rounds down to 0 is raised as well, as is a negative one.
void NormalizeItemInputs(OfferItem& item)
{
    item.nakCena = priceField(item.nakCena);
    item.prodCena = priceField(item.prodCena);
    item.pocetMJ = priceField(item.pocetMJ);
    if (item.pocetMJ < kMinimumItemQuantity)
        item.pocetMJ = kMinimumItemQuantity;
    item.sleva = amountField(item.sleva);
    item.marze = amountField(item.marze);
    item.rabat = amountField(item.rabat);
}

// Reads the inputs and fills the derived fields, leaving prodCena, marze and rabat alone. For a
// price without VAT, prodCena 200 and sleva 10 give 200 - 200 * 10 / 100 = 180 after discount;
// with nakCena 150 the profit is 30 a unit, and for 3 units 540 - 450 = 90.
void ComputeItemPrices(OfferItem& item)
{
    const int d = RoundingDecimals(item.zaok);
    const long double rate = item.sazbaDPH;
    const long double prodCena = item.prodCena;
    const long double after = RoundPrice(prodCena - prodCena * item.sleva / 100, d);
    // The discounted price is the net or the gross side according to sdph; the pair supplies the
    // other one.
    const PricePair pair = CompleteBasePair(after, item.sdph, rate, d);
    const long double quantity = item.pocetMJ;
    const long double nakCena = item.nakCena;

    item.prodCenaPo = priceField(after);
    item.vyseDPHMJ = priceField(RoundPrice(pair.gross - pair.net, 4));
    item.ziskMJ = amountField(RoundPrice(pair.net - nakCena, 2));
    // Taken from the unrounded products and not from ziskMJ, so a unit's rounding error is not
    // multiplied by the quantity.
    item.ziskPol = amountField(RoundPrice(quantity * pair.net - quantity * nakCena, 2));
    item.pcbdphMJ = priceField(pair.net);
    item.pcsdphMJ = priceField(pair.gross);
    // Line totals follow the item's own rounding, whereas profits are rounded to 2 decimals
    // whatever zaok says.
    item.pcbdphPol = amountField(RoundPrice(quantity * pair.net, d));
    item.pcsdphPol = amountField(RoundPrice(quantity * pair.gross, d));
    // The difference of the two line totals as shown.
    item.vyseDPHPol = amountField(static_cast<long double>(item.pcsdphPol) - item.pcbdphPol);
    // Stored as the plain product, without the rounding the other amounts get.
    item.nakCenaPol = double(nakCena * quantity);
}

// Works in either direction: the margin sets the sale price, or the two prices set the margin. The
// sale price is taken before discount, so a discount does not change the margin.
void ItemMargin(OfferItem& item, MarginWay way)
{
    if (way == MarginWay::SalePriceFromValue) {
        salePriceFromPurchase(item, FixedMargin);
        return;
    }
    item.marze = amountField(ActualMargin(netSalePrice(item), item.nakCena));
}

// The same two directions for the rabat. It writes the same prodCena as ItemMargin does, so in one
// recalculation only one of them may set the price.
void ItemRabat(OfferItem& item, MarginWay way)
{
    if (way == MarginWay::SalePriceFromValue) {
        salePriceFromPurchase(item, FixedRabat);
        return;
    }
    item.rabat = amountField(ActualRabat(netSalePrice(item), item.nakCena));
}

void RecalculateOfferItem(OfferItem& item, ItemRecalc recalc)
{
    NormalizeItemInputs(item);
    // The percentage that was changed sets the sale price first, and the other is then read from
    // the new price; the other way round it would come from the old one. The changed percentage is
    // not computed back, so it stays as entered.
    switch (recalc) {
    case ItemRecalc::AfterMargin:
        ItemMargin(item, MarginWay::SalePriceFromValue);
        ItemRabat(item, MarginWay::ValueFromPrices);
        break;
    case ItemRecalc::AfterRabat:
        ItemRabat(item, MarginWay::SalePriceFromValue);
        ItemMargin(item, MarginWay::ValueFromPrices);
        break;
    case ItemRecalc::Standard:
    // A discount leaves prodCena as it is, so both percentages simply follow from the prices, as
    // in the standard case.
    case ItemRecalc::AfterDiscount:
        ItemRabat(item, MarginWay::ValueFromPrices);
        ItemMargin(item, MarginWay::ValueFromPrices);
        break;
    }
    ComputeItemPrices(item);
}

namespace {

// The basic sale price, then the group's levels priced from `levels` (level rows
// of CenSkupPol holding at least the group's).
std::vector<ItemLevelRow> levelList(const Dataset& zasoby, int row, qint64 groupId,
                                    const Dataset* levels)
{
    // The basic price goes in first and is there even without a group. SelectOfferLevel and
    // SelectExistingItemLevel rely on finding it at index 0.
    std::vector<ItemLevelRow> list;
    ItemLevelRow basic;
    basic.cenaBDPH = zasoby.number(row, QStringLiteral("PrCenaBDPH"));
    basic.cenaSDPH = zasoby.number(row, QStringLiteral("PrCenaSDPH"));
    basic.zaok = int(zasoby.integer(row, Col::Zaok));
    basic.sdph = zasoby.boolean(row, Col::SDPH);
    list.push_back(basic);
    if (!levels || groupId < 0)
        return list;

    const LevelSlots itemSlots = readLevelSlots(zasoby, row);
    const long double rate = zasoby.number(row, Col::SazbaDPH);
    // The basic price on the side it was entered, with VAT if sdph is set; the levels are computed
    // from it.
    const long double basicAsEntered = basic.sdph ? basic.cenaSDPH : basic.cenaBDPH;
    const long double nakCena = zasoby.number(row, Col::NakCena);
    for (const PriceLevel& level : priceGroupLevels(*levels, groupId)) {
        const std::optional<PricePair> pair = ComputeGroupLevelPrice(
            *levels, groupId, level.zkratka, basic.sdph, itemSlots, rate, basicAsEntered, nakCena);
        // A level without a computed price is left out, so FindItemLevel later reports it as not
        // found.
        if (!pair)
            continue;
        ItemLevelRow levelRow;
        levelRow.zkratka = level.zkratka;
        levelRow.cenaBDPH = double(pair->net);
        levelRow.cenaSDPH = double(pair->gross);
        levelRow.zaok = level.zaok;
        levelRow.sdph = level.sdph;
        list.push_back(levelRow);
    }
    return list;
}

} // namespace

// Uses the shared table db().mtCenSkupPol, which LoadPriceGroupLevels has to fill for this group
// before it is read. An empty or unknown group code leaves just the basic price.
std::vector<ItemLevelRow> BuildItemLevelList(const Dataset& zasoby, int row,
                                             const QString& groupCode)
{
    if (groupCode.isEmpty())
        return levelList(zasoby, row, -1, nullptr);
    // The main window's group list and level table, as every module reads them.
    const qint64 groupId = FindPriceGroup(groupCode);
    if (groupId < 0)
        return levelList(zasoby, row, -1, nullptr);
    LoadPriceGroupLevels(groupId);
    return levelList(zasoby, row, groupId, &db().mtCenSkupPol);
}

// Reads groups and levels through the given connection into local tables, so the shared level
// table is not touched.
std::vector<ItemLevelRow> BuildItemLevelList(Connection& firm, const Dataset& zasoby, int row,
                                             const QString& groupCode)
{
    if (groupCode.isEmpty())
        return levelList(zasoby, row, -1, nullptr);
    const Dataset groups =
        firm.query(QStringLiteral("SELECT * FROM CenSkup WHERE Zkratka = :Zkratka"),
                   {{Col::Zkratka, groupCode}});
    const std::optional<PriceGroup> group = findPriceGroupByCode(groups, groupCode);
    if (!group)
        return levelList(zasoby, row, -1, nullptr);
    const Dataset levels = firm.query(priceGroupLevelsStatement(group->id));
    return levelList(zasoby, row, group->id, &levels);
}

// Returns the first match, ignoring case, or -1. An empty code matches the basic price at index 0.
int FindItemLevel(const std::vector<ItemLevelRow>& levels, const QString& code)
{
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].zkratka.compare(code, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// May append a row to the caller's list; the returned index refers to the list as it is
// afterwards.
int SelectExistingItemLevel(std::vector<ItemLevelRow>& levels, const OfferItem& item)
{
    if (item.cenHladina.isEmpty())
        return 0;
    const int found = FindItemLevel(levels, item.cenHladina);
    if (found >= 0)
        return found;
    // The item keeps the price it was given under a level that has gone since.
    ItemLevelRow own;
    own.zkratka = item.cenHladina;
    // Only one price is known, so it goes into both fields; sdph tells which of them counts, and
    // ApplyItemLevel then gives the item its old price again.
    own.cenaBDPH = item.prodCena;
    own.cenaSDPH = item.prodCena;
    own.zaok = item.zaok;
    own.sdph = item.sdph;
    own.existuje = false;
    levels.push_back(own);
    return int(levels.size()) - 1;
}

// sdph and zaok must be in place before margin and rabat are computed, since the net price depends
// on both. The purchase price stays, and so does cenHladina, which is the caller's to set.
void ApplyItemLevel(OfferItem& item, const ItemLevelRow& level)
{
    item.sdph = level.sdph;
    item.prodCena = level.sdph ? level.cenaSDPH : level.cenaBDPH;
    item.zaok = level.zaok;
    NormalizeItemInputs(item);
    ItemMargin(item, MarginWay::ValueFromPrices);
    ItemRabat(item, MarginWay::ValueFromPrices);
    ComputeItemPrices(item);
}

// Copies what belongs to the card itself. Sale price, sdph and level are left for ApplyItemLevel,
// and the quantity, which a card does not supply, is at least the minimum after normalizing.
OfferItem OfferItemFromPriceList(const Dataset& zasoby, int row)
{
    OfferItem item;
    item.popis = zasoby.text(row, Col::Popis);
    item.katalog = zasoby.text(row, QStringLiteral("Katalog"));
    item.barCode = zasoby.text(row, QStringLiteral("BarCode"));
    item.poznamka = zasoby.text(row, Col::Poznamka);
    item.cisloSkladu = zasoby.integer(row, QStringLiteral("Sklad"));
    item.cisloSkup = zasoby.integer(row, QStringLiteral("Skupina"));
    item.cisloKarty = zasoby.integer(row, Col::ID);
    item.nakCena = zasoby.number(row, Col::NakCena);
    item.sazbaDPH = zasoby.number(row, Col::SazbaDPH);
    item.mj = zasoby.text(row, QStringLiteral("TextMJ"));
    item.nakladova = zasoby.boolean(row, QStringLiteral("Nakladova"));
    item.plu = zasoby.text(row, QStringLiteral("PLU"));
    item.zkratka = zasoby.text(row, Col::Zkratka);
    item.identif = zasoby.text(row, QStringLiteral("Identif"));
    item.zaok = int(zasoby.integer(row, Col::Zaok));
    NormalizeItemInputs(item);
    return item;
}

// The result can be used as an index straight away: an empty or unknown level falls back on 0, the
// basic price.
int SelectOfferLevel(const std::vector<ItemLevelRow>& levels, const QString& effectiveLevel)
{
    if (effectiveLevel.isEmpty())
        return 0;
    const int found = FindItemLevel(levels, effectiveLevel);
    return found < 0 ? 0 : found;
}

namespace {

OfferItem newItemOnLevel(const Dataset& zasoby, int row, const std::vector<ItemLevelRow>& levels,
                         const QString& effectiveLevel)
{
    OfferItem item = OfferItemFromPriceList(zasoby, row);
    const ItemLevelRow& level = levels[size_t(SelectOfferLevel(levels, effectiveLevel))];
    ApplyItemLevel(item, level);
    // Takes the code of the level actually used, so after a fallback the item does not claim a
    // level it was not priced by.
    item.cenHladina = level.zkratka;
    return item;
}

} // namespace

OfferItem NewOfferItemFromPriceList(const Dataset& zasoby, int row, const QString& effectiveLevel)
{
    return newItemOnLevel(
        zasoby, row,
        BuildItemLevelList(zasoby, row, zasoby.text(row, QStringLiteral("CenSkupina"))),
        effectiveLevel);
}

// For a card read from another connection: the levels of its price group come from `firm` as well.
OfferItem NewOfferItemFromPriceList(Connection& firm, const Dataset& zasoby, int row,
                                    const QString& effectiveLevel)
{
    return newItemOnLevel(
        zasoby, row,
        BuildItemLevelList(firm, zasoby, row, zasoby.text(row, QStringLiteral("CenSkupina"))),
        effectiveLevel);
}

// Starts with zero and the offer's two rates, then adds a settings rate only where it differs from
// its counterpart in the offer. Offer rates 21 and 12, settings 21 and 15 and an item rate of 10
// give 0, 21, 12, 15, 10.
QStringList ItemRateList(double offerBasic, double offerReduced, double settingsBasic,
                         double settingsReduced, double itemRate)
{
    QStringList rates{ItemCard::rateText(0), ItemCard::rateText(offerBasic),
                      ItemCard::rateText(offerReduced)};
    if (settingsBasic != offerBasic)
        rates << ItemCard::rateText(settingsBasic);
    if (settingsReduced != offerReduced)
        rates << ItemCard::rateText(settingsReduced);
    const QString own = ItemCard::rateText(itemRate);
    // Compared as text, so an item rate that reads like a listed one is not added a second time.
    if (!rates.contains(own))
        rates << own;
    return rates;
}
