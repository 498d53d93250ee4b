#pragma once

class Dataset;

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
};

// Sums the items (fields of mtTmpPolozky or NabPolozky, all rows of the storage,
// whatever the filter) with the offer's basic and reduced rates and its
// rounding flag. Optional items (Volitelna) are left out of every sum.
OfferTotals ComputeOfferTotals(const Dataset& items, double basicRate, double reducedRate,
                               int nabZaok);
