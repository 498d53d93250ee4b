/*
 * Checks the arithmetic of a single offer item and its link to the price list. Tables of cases
 * drive the recomputation, once for unit and line prices and once for margin and rabat, where the
 * kind of recomputation decides which value leads. Smaller tests cover input rounding and the list
 * of VAT rates. The rest builds a price-list item with levels in a firm database, lists its
 * levels, and creates or re-prices offer items from them.
 */
#include "offers/ItemPricing.h"
#include "tests/offers/pricing/FirmFixture.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

constexpr double kTol = 1e-9;

// One row of the table below, filled by position: a field added or moved here has to be added or
// moved in each row. The last field is the quantity as the item holds it, which can differ from
// the one entered.
struct PriceCase {
    const char* name;
    // inputs
    double prodCena;
    // When true, the price includes VAT and the net price is worked out of it; when false, VAT is
    // added on top.
    bool sdph;
    double rate, sleva;
    // Rounding of unit prices: in these cases 0 leaves them unrounded, 1 gives whole units and 2
    // gives tenths.
    int zaok;
    double quantity, nakCena;
    // expected
    double after, net, gross, vatUnit, lineNet, lineGross, lineVat, profitUnit, profitLine,
        quantityHeld;
};

// In gross_units 121 less 10 % is 108.9, rounded to 109; net 90 and VAT 19 are then multiplied by
// 3 into 270 and 57. In gross_unrounded the net is 89.995, not 108.9 / 1.21 = 90: the VAT of
// 18.905 matches 108.9 * 0.1736, which is 21 / 121 with four decimals. The line profit there is
// 179.99 - 120 = 59.99 and not twice the unit profit, which is rounded to 30.
const PriceCase kPriceCases[] = {
    // 121 with VAT, 21 %, 10 % off, whole units, 3 pieces.
    {"gross_units", 121, true, 21, 10, 1, 3, 60, 109, 90, 109, 19, 270, 327, 57, 30, 90, 3},
    // The same unrounded, 2 pieces: the net price is held with four decimals.
    {"gross_unrounded", 121, true, 21, 10, 0, 2, 60, 108.9, 89.995, 108.9, 18.905, 179.99, 217.80,
     37.81, 30, 59.99, 2},
    // Without VAT, tenths, reduced rate, a fractional quantity.
    {"net_tenths", 100, false, 12, 0, 2, 1.5, 70, 100, 100, 112, 12, 150, 168, 18, 30, 45, 1.5},
    // Rounding keeps the price rule: a remainder of 0.46 of a tenth goes up.
    {"price_rule", 10.046, false, 0, 0, 2, 1, 0, 10.1, 10.1, 10.1, 0, 10.1, 10.1, 0, 10.1, 10.1, 1},
    // 99.9 with VAT in whole units: the price after discount is rounded first.
    {"gross_reduced", 99.9, true, 12, 0, 1, 1, 0, 100, 89, 100, 11, 89, 100, 11, 89, 89, 1},
    // A discount of 100 % leaves nothing to sell; the profit is the lost purchase.
    {"discount_100", 121, true, 21, 100, 0, 2, 50, 0, 0, 0, 0, 0, 0, 0, -50, -100, 2},
    // A quantity of 0 or below is held as 0.0001.
    {"quantity_zero", 100, false, 21, 0, 0, 0, 0, 100, 100, 121, 21, 0.01, 0.01, 0, 100, 0.01,
     0.0001},
    {"quantity_negative", 100, false, 21, 0, 0, -3, 0, 100, 100, 121, 21, 0.01, 0.01, 0, 100, 0.01,
     0.0001},
};

class ItemPrices : public ::testing::TestWithParam<PriceCase> {};

TEST_P(ItemPrices, DerivesUnitAndLinePrices)
{
    const PriceCase& c = GetParam();
    OfferItem item;
    item.prodCena = c.prodCena;
    item.sdph = c.sdph;
    item.sazbaDPH = c.rate;
    item.sleva = c.sleva;
    item.zaok = c.zaok;
    item.pocetMJ = c.quantity;
    item.nakCena = c.nakCena;
    RecalculateOfferItem(item, ItemRecalc::Standard);

    EXPECT_NEAR(item.pocetMJ, c.quantityHeld, kTol);
    EXPECT_NEAR(item.prodCenaPo, c.after, kTol);
    EXPECT_NEAR(item.pcbdphMJ, c.net, kTol);
    EXPECT_NEAR(item.pcsdphMJ, c.gross, kTol);
    EXPECT_NEAR(item.vyseDPHMJ, c.vatUnit, kTol);
    EXPECT_NEAR(item.pcbdphPol, c.lineNet, kTol);
    EXPECT_NEAR(item.pcsdphPol, c.lineGross, kTol);
    EXPECT_NEAR(item.vyseDPHPol, c.lineVat, kTol);
    EXPECT_NEAR(item.ziskMJ, c.profitUnit, kTol);
    EXPECT_NEAR(item.ziskPol, c.profitLine, kTol);
    // Multiplies by the quantity as held and not as entered; the two differ for 0 and -3 pieces.
    EXPECT_NEAR(item.nakCenaPol, c.nakCena * c.quantityHeld, kTol);
    EXPECT_EQ(item.prodCena, c.prodCena) << "the sale price before discount stays";
}

// GoogleTest needs these names to be unique and made of letters, digits and underscores, which
// binds the `name` field of the table.
INSTANTIATE_TEST_SUITE_P(Cases, ItemPrices, ::testing::ValuesIn(kPriceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// `recalc` decides which value leads: AfterMargin and AfterRabat price the item from the entered
// percentage, while Standard and AfterDiscount keep the price and derive both percentages from it.
struct MarginCase {
    const char* name;
    double nakCena, prodCena, marze, rabat, sleva, rate;
    bool sdph;
    int zaok;
    ItemRecalc recalc;
    double expProdCena, expMarze, expRabat;
};

// Margin is profit over the purchase price, rabat is profit over the sale price: 80 * 1.25 and 80
// / (1 - 0.2) both give 100, where the profit of 20 is 25 % of 80 and 20 % of 100. The shown_
// cases start with leftover percentages that must be replaced: 150 against 120 gives 30 / 120 = 25
// and 30 / 150 = 20, whatever the discount. A percentage whose divisor is zero is shown as 0.
const MarginCase kMarginCases[] = {
    // A margin entered over purchase 80, whole units: 100, which is a rabat of 20 %.
    {"margin_entered", 80, 0, 25, 0, 0, 21, false, 1, ItemRecalc::AfterMargin, 100, 25, 20},
    {"rabat_entered", 80, 0, 0, 20, 0, 21, false, 1, ItemRecalc::AfterRabat, 100, 25, 20},
    // A rabat of 100 % would divide by zero: the price becomes 0.
    {"rabat_100", 80, 55, 0, 100, 0, 21, false, 1, ItemRecalc::AfterRabat, 0, -100, 100},
    // Without a purchase price the margin cannot price anything: 0, margin kept
    // until the next recomputation.
    {"margin_no_purchase", 0, 40, 30, 0, 0, 21, false, 0, ItemRecalc::AfterMargin, 0, 30, 0},
    // With VAT: the gross price from the rounded net, the rabat from the net of it.
    {"margin_gross", 100, 0, 10, 0, 0, 21, true, 0, ItemRecalc::AfterMargin, 133.1, 10, 9.09},
    // Shown from the prices: they describe the price before discount.
    {"shown_before_discount", 120, 150, 3, 7, 10, 21, false, 0, ItemRecalc::AfterDiscount, 150, 25,
     20},
    {"shown_no_purchase", 0, 150, 30, 10, 0, 21, false, 0, ItemRecalc::Standard, 150, 0, 100},
    {"shown_zero_price", 80, 0, 30, 10, 0, 21, false, 0, ItemRecalc::Standard, 0, -100, 0},
};

class ItemMarginRabat : public ::testing::TestWithParam<MarginCase> {};

TEST_P(ItemMarginRabat, FollowTheChangedValue)
{
    const MarginCase& c = GetParam();
    OfferItem item;
    item.nakCena = c.nakCena;
    item.prodCena = c.prodCena;
    item.marze = c.marze;
    item.rabat = c.rabat;
    item.sleva = c.sleva;
    item.sazbaDPH = c.rate;
    item.sdph = c.sdph;
    item.zaok = c.zaok;
    RecalculateOfferItem(item, c.recalc);
    EXPECT_NEAR(item.prodCena, c.expProdCena, kTol);
    EXPECT_NEAR(item.marze, c.expMarze, kTol);
    EXPECT_NEAR(item.rabat, c.expRabat, kTol);
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemMarginRabat, ::testing::ValuesIn(kMarginCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The table cases run under the name Cases/ItemMarginRabat, so this plain test can use the same
// suite name without mixing two fixtures.
TEST(ItemMarginRabat, ZeroPurchaseMarginShowsZeroOnTheNextRecomputation)
{
    OfferItem item;
    item.marze = 30;
    // The price becomes 0 * 1.3 = 0 and the entered 30 stays. Standard then derives the margin
    // from the prices and, having no purchase price to divide by, shows 0.
    RecalculateOfferItem(item, ItemRecalc::AfterMargin);
    EXPECT_EQ(item.prodCena, 0);
    RecalculateOfferItem(item, ItemRecalc::Standard);
    EXPECT_EQ(item.marze, 0);
}

TEST(ItemInputs, AreHeldWithTheDialogsDecimals)
{
    // Prices and quantity are held with four decimals, percentages with two. A half goes up, as
    // 10.125 to 10.13, and 0.004 is too small to remain.
    OfferItem item;
    item.nakCena = 12.345678;
    item.prodCena = 99.99996;
    item.pocetMJ = 2.00004;
    item.sleva = 10.125;
    item.marze = -3.333;
    item.rabat = 0.004;
    NormalizeItemInputs(item);
    EXPECT_NEAR(item.nakCena, 12.3457, kTol);
    EXPECT_NEAR(item.prodCena, 100.0, kTol);
    EXPECT_NEAR(item.pocetMJ, 2.0, kTol);
    EXPECT_NEAR(item.sleva, 10.13, kTol);
    EXPECT_NEAR(item.marze, -3.33, kTol);
    EXPECT_NEAR(item.rabat, 0.0, kTol);
}

struct RateCase {
    const char* name;
    double offerBasic, offerReduced, settingsBasic, settingsReduced, item;
    QList<double> expected;
};

// Zero comes first, then the offer's two rates. A settings rate is added only if it is not listed
// yet, and so is the item's own at the end: offer 20 and 12, settings 21 and 12, item 12 give 0,
// 20, 12, 21.
TEST(ItemRateList, OfferRatesThenChangedSettingsThenTheItemsOwn)
{
    const RateCase cases[] = {
        {"same", 21, 12, 21, 12, 21, {0, 21, 12}},
        {"item_zero", 21, 12, 21, 12, 0, {0, 21, 12}},
        {"settings_changed", 20, 10, 21, 12, 12, {0, 20, 10, 21, 12}},
        {"only_basic_changed", 20, 12, 21, 12, 12, {0, 20, 12, 21}},
        {"foreign_item_rate", 21, 12, 21, 12, 15, {0, 21, 12, 15}},
        {"fractional", 21, 12, 21, 12, 10.5, {0, 21, 12, 10.5}},
    };
    // The expected texts are built with the default locale, so the fractional case holds with a
    // decimal comma as well as a point. Format 'g' writes whole rates without trailing zeros.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    for (const RateCase& c : cases) {
        QStringList expected;
        for (double r : c.expected)
            expected << locale.toString(r, 'g', 15);
        EXPECT_EQ(
            ItemRateList(c.offerBasic, c.offerReduced, c.settingsBasic, c.settingsReduced, c.item),
            expected)
            << c.name;
    }
}

// ---- the level list of price-list items

struct ItemLevels : FirmFixture {
    qint64 itemId = 0;

    void SetUp() override
    {
        FirmFixture::SetUp();
        // The item below refers to this group as velk and to a level as akce, so both lookups
        // depend on case being ignored.
        const qint64 group = addGroup(QStringLiteral("VELK"));
        addLevel(group, QStringLiteral("VO"), false, 0, 10, 0, false); // 10 % off the basic
        addLevel(group, QStringLiteral("AKCE"), true, 0, 0, 0, true);  // fixed, with VAT
        // The fixed level AKCE takes its price from the slot whose CenHlad column names it, here
        // slot 1 with 170 and 205.7. VO is computed from the basic price of 200.
        itemId = addPriceListItem(
            {{"Popis", "Zásuvka 230 V"}, {"Katalog", "ZS-230"}, {"BarCode", "8590001"},
             {"Poznamka", "bílá"},       {"Sklad", 2},          {"Skupina", 7},
             {"TextMJ", "ks"},           {"PLU", "123"},        {"Zkratka", "ZAS"},
             {"Identif", "_ELEK_"},      {"NakCena", 150.0},    {"PrCenaBDPH", 200.0},
             {"PrCenaSDPH", 242.0},      {"SazbaDPH", 21.0},    {"Zaok", 1},
             {"CenSkupina", "velk"},     {"CenHlad1", "akce"},  {"PrCenaBDPH1", 170.0},
             {"PrCenaSDPH1", 205.7},     {"SDPH1", true}});
    }
};

TEST_F(ItemLevels, BasicPriceThenEveryLevelOfTheGroup)
{
    const Dataset zasoby = priceListItem(itemId);
    // Row 0 stands for the basic price and has an empty code; the levels follow in the order in
    // which they were added to the group.
    const std::vector<ItemLevelRow> levels = BuildItemLevelList(zasoby, 0, QStringLiteral("velk"));
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].zkratka, QString());
    EXPECT_EQ(levels[0].cenaBDPH, 200);
    EXPECT_EQ(levels[0].cenaSDPH, 242);
    // Rounding belongs to the source of the price: 1 from the item for the basic price, 0 from the
    // level for VO.
    EXPECT_EQ(levels[0].zaok, 1);
    EXPECT_FALSE(levels[0].sdph);
    EXPECT_EQ(levels[1].zkratka, QStringLiteral("VO"));
    // 200 less 10 %, and with VAT 180 * 1.21 = 217.8.
    EXPECT_NEAR(levels[1].cenaBDPH, 180, kTol);
    EXPECT_NEAR(levels[1].cenaSDPH, 217.8, kTol);
    EXPECT_EQ(levels[1].zaok, 0);
    EXPECT_EQ(levels[2].zkratka, QStringLiteral("AKCE"));
    EXPECT_NEAR(levels[2].cenaBDPH, 170, kTol);
    EXPECT_NEAR(levels[2].cenaSDPH, 205.7, kTol);
    EXPECT_TRUE(levels[2].sdph);
    for (const ItemLevelRow& row : levels)
        EXPECT_TRUE(row.existuje);

    // Read from a given firm database the list is the same.
    const std::vector<ItemLevelRow> direct =
        BuildItemLevelList(firm, zasoby, 0, QStringLiteral("VELK"));
    // The loop indexes both lists with one counter, so their lengths must agree first.
    ASSERT_EQ(direct.size(), levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(direct[i].zkratka, levels[i].zkratka);
        EXPECT_EQ(direct[i].cenaBDPH, levels[i].cenaBDPH);
        EXPECT_EQ(direct[i].cenaSDPH, levels[i].cenaSDPH);
        EXPECT_EQ(direct[i].sdph, levels[i].sdph);
    }

    // The result is an index, so 0 is a hit on the basic price and only -1 means not found.
    EXPECT_EQ(FindItemLevel(levels, QString()), 0);
    EXPECT_EQ(FindItemLevel(levels, QStringLiteral("vo")), 1);
    EXPECT_EQ(FindItemLevel(levels, QStringLiteral("MO")), -1);

    // No group, an unknown group: only the basic sale price.
    EXPECT_EQ(BuildItemLevelList(zasoby, 0, QString()).size(), 1u);
    EXPECT_EQ(BuildItemLevelList(zasoby, 0, QStringLiteral("NIC")).size(), 1u);
    addGroup(QStringLiteral("PRAZDNA"));
    EXPECT_EQ(BuildItemLevelList(zasoby, 0, QStringLiteral("PRAZDNA")).size(), 1u);
    EXPECT_EQ(BuildItemLevelList(firm, zasoby, 0, QStringLiteral("NIC")).size(), 1u);
}

TEST_F(ItemLevels, NewItemTakesTheOffersLevelWhenTheItemOffersIt)
{
    const Dataset zasoby = priceListItem(itemId);

    const OfferItem vo = NewOfferItemFromPriceList(zasoby, 0, QStringLiteral("vo"));
    // The code is taken from the level found, so a request for vo is stored as VO.
    EXPECT_EQ(vo.cenHladina, QStringLiteral("VO"));
    EXPECT_NEAR(vo.prodCena, 180, kTol);
    EXPECT_FALSE(vo.sdph);
    EXPECT_EQ(vo.zaok, 0) << "the level's rounding comes with its price";
    // The profit of 30 is 20 % of the 150 paid and 16.67 % of the 180 asked.
    EXPECT_NEAR(vo.marze, 20, kTol);
    EXPECT_NEAR(vo.rabat, 16.67, kTol);
    EXPECT_NEAR(vo.pcsdphPol, 217.8, kTol);
    EXPECT_EQ(vo.popis, QStringLiteral("Zásuvka 230 V"));
    EXPECT_EQ(vo.katalog, QStringLiteral("ZS-230"));
    EXPECT_EQ(vo.barCode, QStringLiteral("8590001"));
    EXPECT_EQ(vo.poznamka, QStringLiteral("bílá"));
    // This id links the item to its price-list row; re-pricing looks the row up by it.
    EXPECT_EQ(vo.cisloKarty, itemId);
    EXPECT_EQ(vo.cisloSkladu, 2);
    EXPECT_EQ(vo.cisloSkup, 7);
    EXPECT_EQ(vo.mj, QStringLiteral("ks"));
    EXPECT_EQ(vo.plu, QStringLiteral("123"));
    EXPECT_EQ(vo.zkratka, QStringLiteral("ZAS"));
    EXPECT_EQ(vo.identif, QStringLiteral("_ELEK_"));
    EXPECT_EQ(vo.pocetMJ, 1);

    const OfferItem akce = NewOfferItemFromPriceList(zasoby, 0, QStringLiteral("AKCE"));
    EXPECT_TRUE(akce.sdph);
    EXPECT_NEAR(akce.prodCena, 205.7, kTol);
    // The net price is worked out of 205.7 and not read from the list, and may miss 170 by a
    // little under a hundredth; hence the wider tolerance.
    EXPECT_NEAR(akce.pcbdphMJ, 170.0, 0.01);

    // A level the item does not offer: the basic sale price and no level.
    const OfferItem other = NewOfferItemFromPriceList(zasoby, 0, QStringLiteral("MO"));
    EXPECT_EQ(other.cenHladina, QString());
    EXPECT_EQ(other.prodCena, 200);
    EXPECT_EQ(other.zaok, 1);
}

TEST(SelectExistingItemLevel, OwnLevelFoundOrKeptAsNoLongerOffered)
{
    const std::vector<ItemLevelRow> offered = {{QString(), 100, 121, 0, false, true},
                                               {QStringLiteral("VO"), 90, 108.9, 1, false, true}};
    OfferItem item;
    item.prodCena = 95.5;
    item.sdph = true;
    item.zaok = 2;

    // A copy, because the function adds a row when the item's level is not offered. The size check
    // below shows that a level that is found adds nothing.
    std::vector<ItemLevelRow> levels = offered;
    EXPECT_EQ(SelectExistingItemLevel(levels, item), 0) << "no level: the basic sale price";
    item.cenHladina = QStringLiteral("vo");
    EXPECT_EQ(SelectExistingItemLevel(levels, item), 1);
    EXPECT_EQ(levels.size(), 2u);

    item.cenHladina = QStringLiteral("AKCE");
    ASSERT_EQ(SelectExistingItemLevel(levels, item), 2);
    // Refers into the vector, so it is valid only until `levels` grows again.
    const ItemLevelRow& own = levels[2];
    EXPECT_EQ(own.zkratka, QStringLiteral("AKCE"));
    // The item has a single sale price, so both fields receive it; whichever one the price type
    // selects, the result is 95.5.
    EXPECT_EQ(own.cenaBDPH, 95.5);
    EXPECT_EQ(own.cenaSDPH, 95.5);
    EXPECT_EQ(own.zaok, 2);
    EXPECT_TRUE(own.sdph);
    EXPECT_FALSE(own.existuje);

    // Applying it leaves the stored prices as they were.
    OfferItem applied = item;
    // Fills the derived prices first, as the baseline that applying the level has to reproduce.
    RecalculateOfferItem(applied, ItemRecalc::Standard);
    OfferItem again = applied;
    ApplyItemLevel(again, own);
    EXPECT_EQ(again.prodCena, applied.prodCena);
    EXPECT_EQ(again.pcsdphPol, applied.pcsdphPol);
}

TEST(ApplyItemLevel, PriceTypeAndRoundingComeFromTheLevelDiscountStays)
{
    OfferItem item;
    item.nakCena = 50;
    item.sazbaDPH = 21;
    item.sleva = 10;
    item.zaok = 0;
    ItemLevelRow level;
    level.zkratka = QStringLiteral("VO");
    level.cenaBDPH = 100;
    level.cenaSDPH = 121;
    level.sdph = true;
    level.zaok = 1;
    // The level is priced with VAT, so 121 is taken and not 100. Less the item's own 10 % that is
    // 108.9, which the level's rounding to whole units turns into 109; with the item's former
    // rounding it would stay at 108.9.
    ApplyItemLevel(item, level);
    EXPECT_EQ(item.prodCena, 121);
    EXPECT_TRUE(item.sdph);
    EXPECT_EQ(item.zaok, 1);
    EXPECT_EQ(item.sleva, 10);
    EXPECT_EQ(item.prodCenaPo, 109);
    // Counted on the net price before discount: (100 - 50) / 50.
    EXPECT_EQ(item.marze, 100);
    EXPECT_EQ(item.cenHladina, QString()) << "the caller names the level";
}

} // namespace
