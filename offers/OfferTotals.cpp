/*
 * Adds up an offer's items by VAT rate and derives the figures the offer stores. One pass over the
 * rows collects bases, VAT and purchase cost; the VAT may then be recomputed from the bases, and
 * only after that are the totals, the profit and the rounding differences formed. Sums stay in
 * long double and are cut to two decimals at the end, so the order of these steps affects the
 * result.
 */
#include "offers/OfferTotals.h"

#include "pricelist/PriceListColumns.h"
#include "pricelist/Pricing.h"
#include "store/Dataset.h"

#include <cmath>

namespace {

// The totals are shown, and stored, with two decimals.
double shown(long double value)
{
    // Halves go away from zero: 0.125 gives 12.5, then 13, then 0.13.
    return double(std::round(value * 100) / 100);
}

bool sameRate(double a, double b)
{
    // Rates are floating-point numbers from different sources, so a difference below 1e-9 still
    // counts as the same rate.
    return std::fabs(a - b) < 1e-9;
}

} // namespace

long double VatOfRateSum(long double base, double rate)
{
    // The base in whole hundredths first: base x rate is then exact for whole rates,
    // so a half is a half and not the last bit of a binary fraction.
    const long double cents = std::llround(base * 100);
    // Base 10.50 at 21 gives 1050 * 21 / 100 = 220.5, rounded to 221, so the VAT is 2.21.
    return std::llround(cents * rate / 100) / 100.0L;
}

OfferTotals ComputeOfferTotals(const Dataset& items, double basicRate, double reducedRate,
                               int nabZaok, OfferVat vat)
{
    OfferTotals t;
    const int rateField = items.requireField(Col::SazbaDPH);
    const int baseField = items.requireField(QStringLiteral("PCBDPHPOL"));
    const int vatField = items.requireField(QStringLiteral("VyseDPHPol"));
    const int nakCenaField = items.requireField(Col::NakCena);
    const int quantityField = items.requireField(QStringLiteral("PocetMJ"));
    const int slevaField = items.requireField(QStringLiteral("Sleva"));
    const Dataset::ColumnData rates = items.columnData(rateField);
    const Dataset::ColumnData bases = items.columnData(baseField);
    const Dataset::ColumnData vats = items.columnData(vatField);
    const Dataset::ColumnData purchase = items.columnData(nakCenaField);
    const Dataset::ColumnData quantities = items.columnData(quantityField);
    const Dataset::ColumnData discounts = items.columnData(slevaField);
    // Optional items are priced but stay outside every sum of the offer.
    const int optionalField = items.fieldIndex(QStringLiteral("Volitelna"));
    // A table without the field, or a null in it, means an ordinary item. The flag may arrive as a
    // number or as the text "True", which converts to 0 and so needs its own comparison.
    const auto optional = [&](int s) {
        if (optionalField < 0 || items.isNullAt(s, optionalField))
            return false;
        const QVariant v = items.valueAt(s, optionalField);
        return v.toLongLong() != 0 || v.toString().compare(u"True", Qt::CaseInsensitive) == 0;
    };
    // A column holds its values as doubles, integers or variants, and the array that is present is
    // read. Null counts as 0.
    const auto numberOf = [](const Dataset::ColumnData& c, int s) -> long double {
        if (c.nulls && c.nulls[s])
            return 0;
        if (c.nums)
            return c.nums[s];
        if (c.ints)
            return c.ints[s];
        return c.vars ? c.vars[s].toDouble() : 0;
    };

    // Every stored row counts, whatever filter the card's grid shows.
    for (int s = 0; s < items.storageRowCount(); ++s) {
        if (optional(s))
            continue;
        const double rate = double(numberOf(rates, s));
        const long double base = numberOf(bases, s);
        const long double vat = numberOf(vats, s);
        // Zero is tested first, so a reduced or basic rate of 0 does not draw these items. If both
        // offer rates are equal, the items fall into the reduced group.
        if (rate == 0) {
            t.zeroBase += base;
        } else if (sameRate(rate, reducedRate)) {
            t.reducedBase += base;
            t.reducedVat += vat;
        } else if (sameRate(rate, basicRate)) {
            t.basicBase += base;
            t.basicVat += vat;
        }
        // Any other rate counts only into the purchase total.
        t.purchaseTotal += numberOf(purchase, s) * numberOf(quantities, s);
        if (numberOf(discounts, s) != 0)
            t.anyDiscount = true;
    }
    // Replaces the VAT summed from the items. Three items with base 0.12 at 21 and VAT 0.03 each
    // sum to 0.09, while the base 0.36 gives 0.08.
    if (vat == OfferVat::RateSums) {
        t.reducedVat = VatOfRateSum(t.reducedBase, reducedRate);
        t.basicVat = VatOfRateSum(t.basicBase, basicRate);
    }
    t.baseTotal = t.zeroBase + t.reducedBase + t.basicBase;
    t.vatTotal = t.reducedVat + t.basicVat;
    t.grossTotal = t.baseTotal + t.vatTotal;
    t.profit = t.baseTotal - t.purchaseTotal;

    long double offerBase = t.baseTotal;
    long double offerGross = t.grossTotal;
    // Base and gross are rounded independently, so their difference need not equal vatTotal. The
    // profit keeps the unrounded base.
    if (nabZaok == 1) {
        offerBase = RoundPrice(offerBase, 0);
        offerGross = RoundPrice(offerGross, 0);
    }
    t.celkem = shown(offerGross);
    t.celkemBDPH = shown(offerBase);
    t.zisk = shown(t.profit);
    t.celkemNC = shown(t.purchaseTotal);
    // With totals 100.40 and 121.48 rounded to 100 and 121 the differences are -0.40 and -0.48.
    // The outer rounding removes the binary remainder of the subtraction.
    t.roundingBDPH = shown(t.celkemBDPH - shown(t.baseTotal));
    t.rounding = shown(t.celkem - shown(t.grossTotal));
    return t;
}
