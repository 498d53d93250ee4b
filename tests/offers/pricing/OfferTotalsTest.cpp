/*
 * Checks how the item rows of an offer are summed into totals per VAT rate, how those totals are
 * rounded, and that an item survives being written to a table and read back. The totals tests with
 * items follow one path: an OfferItem is filled in and priced, appended to a Dataset, and the
 * dataset goes to ComputeOfferTotals with 21 as the basic rate, 12 as the reduced rate and a
 * rounding flag. Pricing must come before the append, because the totals are read from the row and
 * not from the OfferItem.
 */
#include "offers/OfferTotals.h"
#include "offers/ItemPricing.h"
#include "tests/offers/pricing/FirmFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Far below one hundredth, so it absorbs only floating-point noise: a total left at 1493.624 where
// 1493.62 is expected fails.
constexpr double kTol = 1e-9;

// Sets the inputs first and recalculates last, so the derived amounts belong to these arguments.
// Whatever a caller sets on the returned item comes too late to change them. The discount sleva is
// a percentage: price 10, quantity 10 and sleva 10 give a base of 90.
OfferItem pricedItem(const char* popis, double prodCena, double rate, double quantity,
                     double nakCena, double sleva = 0)
{
    OfferItem item;
    item.popis = QString::fromUtf8(popis);
    item.prodCena = prodCena;
    item.sazbaDPH = rate;
    item.pocetMJ = quantity;
    item.nakCena = nakCena;
    item.sleva = sleva;
    RecalculateOfferItem(item, ItemRecalc::Standard);
    return item;
}

TEST(OfferTotals, EachRateIntoItsBaseOtherRatesOnlyIntoThePurchase)
{
    Dataset items(offerItemFields());
    appendItem(items, pricedItem("Poradenství", 100, 0, 2, 50));    // zero rate: 200
    appendItem(items, pricedItem("Kniha", 50, 12, 3, 30));          // reduced: 150 + 18
    appendItem(items, pricedItem("Kabel", 10, 21, 10, 6, 10));      // basic: 90 + 18.9
    appendItem(items, pricedItem("Starý tarif", 1000, 15, 1, 400)); // other rate
    OfferItem cost = pricedItem("Doprava", 80, 21, 1, 80);
    cost.nakladova = true;
    cost.ignorHr = true;
    appendItem(items, cost); // a cost item counts like any other: basic 80 + 16.8

    // The base is 200 + 150 + 90 + 80 = 520. The 1000 at rate 15 matches neither 0, 12 nor 21, so
    // it is missing from the base and the VAT, but its purchase price of 400 still counts. That is
    // why the profit is negative: 520 - 730 = -210.
    const OfferTotals t = ComputeOfferTotals(items, 21, 12, 0);
    EXPECT_NEAR(double(t.zeroBase), 200, kTol);
    EXPECT_NEAR(double(t.reducedBase), 150, kTol);
    EXPECT_NEAR(double(t.reducedVat), 18, kTol);
    EXPECT_NEAR(double(t.basicBase), 170, kTol);
    EXPECT_NEAR(double(t.basicVat), 35.7, kTol);
    EXPECT_NEAR(double(t.baseTotal), 520, kTol);
    EXPECT_NEAR(double(t.vatTotal), 53.7, kTol);
    EXPECT_NEAR(double(t.grossTotal), 573.7, kTol);
    EXPECT_NEAR(double(t.purchaseTotal), 100 + 90 + 60 + 400 + 80, kTol);
    EXPECT_NEAR(double(t.profit), 520 - 730, kTol);
    EXPECT_TRUE(t.anyDiscount);
    // With the rounding flag at 0 these four must equal the gross, base, profit and purchase sums
    // checked above.
    EXPECT_NEAR(t.celkem, 573.7, kTol);
    EXPECT_NEAR(t.celkemBDPH, 520, kTol);
    EXPECT_NEAR(t.zisk, -210, kTol);
    EXPECT_NEAR(t.celkemNC, 730, kTol);

    // The grid's filter does not hide items from the totals.
    items.setFilter(QStringLiteral("SazbaDPH = 0"));
    // Shows that the filter took effect. If all five rows were still visible, the next check would
    // pass without proving anything.
    ASSERT_EQ(items.rowCount(), 1);
    EXPECT_NEAR(ComputeOfferTotals(items, 21, 12, 0).celkemBDPH, 520, kTol);
}

TEST(OfferTotals, RoundedTotalKeepsTheProfitOfTheUnroundedBase)
{
    // One row holds the inputs and the three expected results. The purchase price is 1000 in every
    // case, so zisk is the unrounded base minus 1000.
    struct Case {
        double prodCena, rate;
        int nabZaok;
        double celkemBDPH, celkem, zisk;
    };
    // The rows come in pairs that differ only in the rounding flag. For 1234.40 at 21 % the flag
    // turns the base into 1234 and the gross into 1494, while the profit stays 234.40; taken from
    // the rounded base it would be 234.00.
    const Case cases[] = {
        {1234.50, 0, 1, 1235.00, 1235.00, 234.50},
        {1234.50, 0, 0, 1234.50, 1234.50, 234.50},
        {1234.40, 21, 1, 1234.00, 1494.00, 234.40}, // gross 1493.624 -> 1494
        {1234.40, 21, 0, 1234.40, 1493.62, 234.40},
    };
    for (const Case& c : cases) {
        Dataset items(offerItemFields());
        appendItem(items, pricedItem("Montáž", c.prodCena, c.rate, 1, 1000));
        const OfferTotals t = ComputeOfferTotals(items, 21, 12, c.nabZaok);
        EXPECT_NEAR(t.celkemBDPH, c.celkemBDPH, kTol) << c.prodCena << " " << c.nabZaok;
        EXPECT_NEAR(t.celkem, c.celkem, kTol) << c.prodCena << " " << c.nabZaok;
        EXPECT_NEAR(t.zisk, c.zisk, kTol) << c.prodCena << " " << c.nabZaok;
        EXPECT_FALSE(t.anyDiscount);
    }
}

TEST(OfferTotals, RoundingLinesMakeTheShownFiguresAddUp)
{
    // Four items of 1,5 units rounded "na koruny", one with a discount: each price
    // with VAT is rounded on its own, so their VAT is not 21 % of their bases.
    Dataset items(offerItemFields());
    const double prices[] = {1033.33, 858.50, 973.50, 766.80};
    for (int i = 0; i < 4; ++i) {
        OfferItem item;
        item.popis = QStringLiteral("Rozvaděč %1").arg(i);
        item.prodCena = prices[i];
        item.sazbaDPH = 21;
        item.pocetMJ = 1.5;
        // Only the second item has a discount, 5 %. The flag zaok must be set before the
        // recalculation below, because the rounding of the item's price happens there.
        item.sleva = i == 1 ? 5 : 0;
        item.zaok = 1;
        RecalculateOfferItem(item, ItemRecalc::Standard);
        appendItem(items, item);
    }
    // Both ways of computing VAT run over the same rows, and the rounding lines must close the gap
    // in either of them. The base and the gross are rounded separately, so each needs a line of
    // its own.
    for (const OfferVat vat : {OfferVat::ItemSums, OfferVat::RateSums}) {
        const OfferTotals t = ComputeOfferTotals(items, 21, 12, 1, vat);
        const double base = double(t.baseTotal), gross = double(t.grossTotal);
        // The base and the total with VAT each add up with their rounding line.
        EXPECT_NEAR(base + t.roundingBDPH, t.celkemBDPH, kTol);
        EXPECT_NEAR(gross + t.rounding, t.celkem, kTol);
        // Exact comparison is possible because both sides are whole numbers, which a double holds
        // exactly at this size.
        EXPECT_EQ(t.celkemBDPH, std::round(base));
        EXPECT_EQ(t.celkem, std::round(gross));
        // Multiplying the base by 21 gives the VAT in hundredths, so rounding that product and
        // dividing by 100 gives the VAT to two decimals. The other branch makes sure the item sums
        // really differ from this, as otherwise the loop would test the same figures twice.
        if (vat == OfferVat::RateSums) // the VAT of the rate from the sum of its bases
            EXPECT_NEAR(double(t.basicVat), std::round(base * 21) / 100, kTol);
        else
            EXPECT_NE(std::round(double(t.basicVat) * 100), std::round(base * 21))
                << "the example needs items whose VAT differs from the rate's";
    }

    // 1234,40 + 21 %: the base is rounded down, the total with VAT up.
    Dataset one(offerItemFields());
    appendItem(one, pricedItem("Montáž", 1234.40, 21, 1, 1000));
    // The two lines can have opposite signs: 1234 - 1234.40 = -0.40 and 1494 - 1493.62 = 0.38. The
    // second starts from the gross already in hundredths; from 1493.624 it would be 0.376.
    const OfferTotals t = ComputeOfferTotals(one, 21, 12, 1);
    EXPECT_NEAR(t.roundingBDPH, -0.40, kTol);
    EXPECT_NEAR(t.rounding, 0.38, kTol); // 1493,62 -> 1494

    // Without the rounding flag nothing is rounded and both lines are 0.
    const OfferTotals plain = ComputeOfferTotals(items, 21, 12, 0);
    EXPECT_EQ(plain.roundingBDPH, 0);
    EXPECT_EQ(plain.rounding, 0);
}

TEST(OfferTotals, VatOfARateSumRoundsHalvesAwayFromZeroInHundredths)
{
    // The base is a long double, as the function takes it, so the literals carry the L suffix and
    // don't pass through double first.
    struct Case {
        long double base;
        double rate, vat;
    };
    // In hundredths, 0.50 at 21 % is 10.5 and becomes 11, and -10.5 becomes -11, so a credit
    // mirrors the charge it cancels. 10.10 at 10.5 % is 106.05 hundredths and becomes 106, which
    // also covers a rate that isn't a whole number.
    const Case cases[] = {
        {5447.70L, 21, 1144.02}, // 1144.017
        {0.50L, 21, 0.11},       // 0.105: a half, not the binary fraction below it
        {-0.50L, 21, -0.11},     // a credit item
        {1234.50L, 12, 148.14},  {100.00L, 0, 0}, {10.10L, 10.5, 1.06}, // 1.0605
    };
    for (const Case& c : cases)
        EXPECT_NEAR(double(VatOfRateSum(c.base, c.rate)), c.vat, kTol)
            << double(c.base) << " " << c.rate;
}

TEST(OfferTotals, EmptyOfferIsZero)
{
    // The rounding flag is on here, so rounding an empty sum must give exactly 0 too.
    const OfferTotals t = ComputeOfferTotals(Dataset(offerItemFields()), 21, 12, 1);
    EXPECT_EQ(t.celkem, 0);
    EXPECT_EQ(t.celkemBDPH, 0);
    EXPECT_EQ(t.zisk, 0);
    EXPECT_EQ(t.celkemNC, 0);
}

TEST(OfferItemRows, RoundTripThroughTheCardTableAndNabPolozky)
{
    // Fields set after this call don't alter the derived amounts. That is fine here, since the
    // test compares what is written with what is read and doesn't price the item again.
    OfferItem item = pricedItem("Zásuvka", 121, 21, 3, 60, 10);
    item.lockId = 17;
    item.katalog = QStringLiteral("ZS");
    item.barCode = QStringLiteral("859");
    item.plu = QStringLiteral("12");
    item.zkratka = QStringLiteral("Z1");
    item.poznamka = QStringLiteral("řádek 1\r\nřádek 2");
    item.identif = QStringLiteral("_A_B_");
    item.mj = QStringLiteral("ks");
    item.cenHladina = QStringLiteral("VO");
    item.cisloKarty = 5;
    item.cisloSkladu = 2;
    item.cisloSkup = 3;
    item.sdph = true;
    item.zaok = 2;
    item.marze = 12.5;
    item.rabat = 11.11;
    item.poradi = 4;
    item.nakladova = true;
    item.ignorHr = true;

    Dataset card(offerItemFields());
    const int row = appendItem(card, item);
    const OfferItem back = readOfferItem(card, row);
    EXPECT_EQ(back.lockId, 17);
    EXPECT_EQ(back.popis, item.popis);
    EXPECT_EQ(back.poznamka, item.poznamka);
    EXPECT_EQ(back.identif, item.identif);
    EXPECT_EQ(back.cenHladina, item.cenHladina);
    EXPECT_EQ(back.cisloKarty, 5);
    EXPECT_EQ(back.cisloSkup, 3);
    EXPECT_TRUE(back.sdph);
    EXPECT_EQ(back.zaok, 2);
    EXPECT_EQ(back.marze, 12.5);
    EXPECT_EQ(back.poradi, 4);
    EXPECT_TRUE(back.nakladova);
    EXPECT_TRUE(back.ignorHr);
    // Derived amounts are compared exactly: they must come back as stored values, with no new
    // rounding on the way.
    EXPECT_EQ(back.pcsdphPol, item.pcsdphPol);
    EXPECT_EQ(back.nakCenaPol, item.nakCenaPol);

    // A stored row: ID takes the place of LockID, and NakCenaPol is derived.
    QList<FieldDef> stored = offerItemFields();
    // Removing by position relies on offerItemFields() listing LockID first and NakCenaPol last. A
    // field added at either end would make this drop the wrong column.
    stored.removeFirst();
    stored.removeLast();
    stored.prepend({QStringLiteral("ID"), FieldType::Integer, 0});
    stored.append({QStringLiteral("CisloNab"), FieldType::Integer, 0});
    Dataset nabPolozky(stored);
    const int r = nabPolozky.appendRow();
    // The key is set before the item is written, and it differs from the item's lockId of 17, so
    // the checks below can tell a kept key from an overwritten one.
    nabPolozky.setValue(r, QStringLiteral("ID"), 33);
    writeOfferItem(nabPolozky, r, item);
    EXPECT_EQ(nabPolozky.integer(r, QStringLiteral("ID")), 33) << "the key is kept";
    const OfferItem fromStore = readOfferItem(nabPolozky, r);
    EXPECT_EQ(fromStore.lockId, 33);
    // Without its own column the amount comes from purchase price times quantity: 60 * 3 = 180.
    EXPECT_NEAR(fromStore.nakCenaPol, 180, kTol);
    EXPECT_EQ(fromStore.ziskPol, item.ziskPol);
}

} // namespace
