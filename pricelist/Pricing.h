#pragma once

#include <QString>
#include <array>
#include <vector>

// The price rules of the program. Every price an item, a price level or an offer
// item gets is derived here; nothing else computes a price.
//
// All arithmetic runs in 80-bit extended precision (long double on x86-64);
// callers store the results as double.

// Rounding modes (`Zaok` of items, levels and price groups).
enum RoundingMode { NoRounding = 0, ToUnits = 1, ToTenths = 2 };
// What a fixed margin or rabat of an item applies (`TypHodnoty` of items and groups).
enum PurchaseValueType { FixedMargin = 0, FixedRabat = 1 };
// Kind of a level's value (`TypHodnoty` of levels).
enum LevelValueType { LevelDiscount = 0, LevelMargin = 1, LevelRabat = 2 };
// Price a computed level starts from (`VychCena`).
enum LevelBase { BaseSalePrice = 0, BasePurchasePrice = 1 };

// A sale price without VAT (net) and with VAT (gross).
struct PricePair {
    long double net = 0;
    long double gross = 0;
};

// Parameters of a price level: a row of CenHlad, of a price group's level list
// (CenSkupPol) or of the item card's level table.
struct PriceLevel {
    QString zkratka;
    bool prepocitat = true; // false: a fixed level, its price is entered by hand
    int typHodnoty = LevelDiscount;
    double hodnota = 0;
    int vychCena = BaseSalePrice;
    int zaok = NoRounding;
    bool sdph = false; // a fixed level's price is entered with VAT

    bool isFixed() const { return !prepocitat; }
};

// One stored fixed-level slot of an item (CenHladN, PrCenaSDPHN, PrCenaBDPHN, SDPHN).
struct LevelSlot {
    QString cenHlad; // empty: a free slot
    double prCenaSDPH = 0;
    double prCenaBDPH = 0;
    bool sdph = false;
};
using LevelSlots = std::array<LevelSlot, 3>;

// A level row with its current prices (the item card's level table).
struct LevelRow {
    PriceLevel level;
    long double net = 0;
    long double gross = 0;
};

// Decimals of a rounding mode: "nezaokrouhlovat" 4, "na koruny" 0, "na desetníky" 1;
// anything else 4.
int RoundingDecimals(int zaok);

// Rounds to `decimals` places. The dropped remainder, rounded to one decimal half
// to even, moves the value one unit away from zero when it reaches 0.5: the value
// goes up when the remainder exceeds 0.45 of the last kept unit, and a remainder
// of exactly 0.45 is dropped.
long double RoundPrice(long double value, int decimals);

// The share of VAT contained in a price with VAT: rate / (rate + 100) rounded to
// four decimals (21 % -> 0.1736); 0 for rate 0.
long double VatCoefficient(long double rate);
// gross - gross * VatCoefficient(rate); not rounded.
long double NetFromGross(long double rate, long double gross);
// net + net * rate / 100; not rounded.
long double GrossFromNet(long double rate, long double net);

// The basic sale price from the purchase price by a fixed margin or a fixed
// rabat (a rabat of 100 % gives 0): net rounded to `decimals`, gross from that
// rounded net.
PricePair PriceFromPurchase(long double nakCena, int typHodnoty, long double marze,
                            long double rabat, long double rate, int decimals);

// The other half of the basic price pair: the net price for an entered price with
// VAT, the gross price for one without, rounded to `decimals`.
long double CompleteBasePrice(long double entered, bool enteredWithVat, long double rate,
                              int decimals);
// Both halves, the entered one kept as it is.
PricePair CompleteBasePair(long double entered, bool enteredWithVat, long double rate,
                           int decimals);

// Price of a computed level. The base is the item's basic sale price as entered
// (with VAT when `basicEnteredWithVat`) for VychCena 0, the purchase price
// (without VAT) for VychCena 1. Rounded by the level's own rounding mode.
PricePair ComputedLevelPrice(const PriceLevel& level, bool basicEnteredWithVat,
                             long double basicPriceAsEntered, long double purchasePrice,
                             long double rate);
// Price of a fixed level: the hand-entered price is kept (with VAT when the
// level's SDPH is set) and the other half derived with the level's rounding.
PricePair FixedLevelPrice(const PriceLevel& level, long double enteredPrice, long double rate);
// Either of the two above; for a fixed level `handEntered` holds the row's
// current pair, of which the half named by the level's SDPH is the entered one.
PricePair LevelPrice(const PriceLevel& level, const PricePair& handEntered,
                     bool basicEnteredWithVat, long double basicPriceAsEntered,
                     long double purchasePrice, long double rate);

// The margin and rabat the basic price really gives over the purchase price
// (shown as "Skutečnost"): 0 when the purchase price, respectively the net
// price, is 0.
long double ActualMargin(long double net, long double nakCena);
long double ActualRabat(long double net, long double nakCena);

// The slot (1..3) of the item holding the fixed level `code` (compared in upper
// case), stopping at the first free slot; 0 when there is none.
int FindLevelSlot(const QString& code, const LevelSlots& itemSlots);

// The item's slots for its level rows: all three cleared, then every fixed level
// in row order written to the next slot; at most three. Computed levels are not
// stored.
LevelSlots StoreLevelSlots(const std::vector<LevelRow>& rows);
