#pragma once

class Dataset;

// How the VAT of an offer's totals is found: the sum of the items' VAT (each item's
// price with VAT rounded on its own), or for each rate from the sum of its bases,
// rounded to hundredths (firm setting 18).
enum class OfferVat { ItemSums, RateSums };

// The VAT of a rate from the sum of its bases: base x rate / 100 in hundredths,
// halves away from zero.
long double VatOfRateSum(long double base, double rate);

// The totals of an offer from its items (UpdateOfferTotals without the showing).
struct OfferTotals {
    long double zeroBase = 0, reducedBase = 0, reducedVat = 0, basicBase = 0, basicVat = 0;
    long double baseTotal = 0; // "Celkem bez DPH"
    long double vatTotal = 0;
    long double grossTotal = 0;    // "s DPH", unrounded
    long double purchaseTotal = 0; // "Celkem nákupní cena"
    long double profit = 0;        // base total - purchase total, unrounded base
    bool anyDiscount = false;
    // What the offer stores (two decimals; whole units first with NabZaok 1).
    double celkem = 0, celkemBDPH = 0, zisk = 0, celkemNC = 0;
    // "Zaokrouhlení": what the rounding of NabZaok 1 adds to the base total and to
    // the total with VAT (both as shown, two decimals), so that shown figures add up.
    double roundingBDPH = 0, rounding = 0;
};

// Sums the items (fields of mtTmpPolozky or NabPolozky, all rows of the storage,
// whatever the filter) with the offer's basic and reduced rates and its
// rounding flag. Optional items (Volitelna) are left out of every sum.
OfferTotals ComputeOfferTotals(const Dataset& items, double basicRate, double reducedRate,
                               int nabZaok, OfferVat vat = OfferVat::ItemSums);
