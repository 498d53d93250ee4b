/*
 * Turns purchase prices, entered sale prices and price levels into pairs of net and gross prices.
 * The functions keep no state, and results are rounded through RoundPrice, while the VAT
 * conversions themselves stay unrounded. A computed price is rounded on the side it starts from
 * and the other half is derived from that rounded value; a price entered by hand is kept as it is.
 * The two slot functions work as a pair: StoreLevelSlots fills slots from the front, and
 * FindLevelSlot relies on that.
 */
#include "pricelist/Pricing.h"

#include <cmath>

// Stops the build where long double is only a 64-bit double, since results near a rounding limit
// could then differ.
static_assert(sizeof(long double) >= 10, "prices need 80-bit extended arithmetic");

int RoundingDecimals(int zaok)
{
    switch (zaok) {
    case ToUnits:
        return 0;
    case ToTenths:
        return 1;
    default:
        return 4;
    }
}

long double RoundPrice(long double value, int decimals)
{
    // 10^n by repeated multiplication: exact for every n the program uses.
    long double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    for (int i = 0; i > decimals; --i)
        scale /= 10;
    const long double t = value * scale;
    long double c = std::trunc(t);
    const long double remainder = std::fabs(t - c);
    // The remainder to one decimal, ties to even (the default rounding mode).
    const long double tenths = std::rint(remainder / 0.1L) * 0.1L;
    // 12.347 to one decimal scales to 123.47; the remainder 0.47 becomes 0.5, so 123 becomes 124
    // and the result is 12.4. The sign comes from value because c is zero for an input such as
    // -0.7.
    if (tenths >= 0.5L)
        c += value >= 0 ? 1 : -1;
    return c / scale;
}

long double VatCoefficient(long double rate)
{
    if (rate == 0)
        return 0;
    return RoundPrice(rate / (rate + 100), 4);
}

long double NetFromGross(long double rate, long double gross)
{
    // The rounded coefficient means this does not exactly undo GrossFromNet: at 21 %, net 100
    // gives gross 121, which comes back as 121 - 121 * 0.1736 = 99.9944.
    return gross - gross * VatCoefficient(rate);
}

long double GrossFromNet(long double rate, long double net)
{
    const long double share = rate == 0 ? 0 : rate / 100;
    return net + net * share;
}

PricePair PriceFromPurchase(long double nakCena, int typHodnoty, long double marze,
                            long double rabat, long double rate, int decimals)
{
    long double raw;
    // A margin is a share of the purchase price, a rabat a share of the sale price: a purchase
    // price of 80 gives 100 with a margin of 25 or a rabat of 20. Any other type counts as a
    // margin.
    if (typHodnoty == FixedRabat)
        raw = rabat == 100 ? 0 : nakCena * 100 / (100 - rabat);
    else
        raw = (marze + 100) * nakCena / 100;
    PricePair pair;
    pair.net = RoundPrice(raw, decimals);
    // Starting from the rounded net matters: a raw 10.4 at 21 % in whole units gives net 10 and
    // gross 12, while the raw value would give 13.
    pair.gross = RoundPrice(GrossFromNet(rate, pair.net), decimals);
    return pair;
}

long double CompleteBasePrice(long double entered, bool enteredWithVat, long double rate,
                              int decimals)
{
    return enteredWithVat ? RoundPrice(NetFromGross(rate, entered), decimals)
                          : RoundPrice(GrossFromNet(rate, entered), decimals);
}

PricePair CompleteBasePair(long double entered, bool enteredWithVat, long double rate, int decimals)
{
    const long double other = CompleteBasePrice(entered, enteredWithVat, rate, decimals);
    return enteredWithVat ? PricePair{other, entered} : PricePair{entered, other};
}

PricePair ComputedLevelPrice(const PriceLevel& level, bool basicEnteredWithVat,
                             long double basicPriceAsEntered, long double purchasePrice,
                             long double rate)
{
    const int d = RoundingDecimals(level.zaok);
    const bool fromPurchase = level.vychCena == BasePurchasePrice;
    const long double base = fromPurchase ? purchasePrice : basicPriceAsEntered;
    const bool baseWithVat = !fromPurchase && basicEnteredWithVat;
    const long double h = level.hodnota;
    long double raw;
    // With base 200 and value 10, a margin gives 220, a rabat 222.22 and a discount 180. Unknown
    // types are treated as a discount.
    switch (level.typHodnoty) {
    case LevelMargin:
        raw = (h + 100) * base / 100;
        break;
    case LevelRabat:
        raw = h == 100 ? 0 : base * 100 / (100 - h);
        break;
    default:
        raw = base - base * h / 100;
        break;
    }
    PricePair pair;
    if (baseWithVat) {
        pair.gross = RoundPrice(raw, d);
        pair.net = RoundPrice(NetFromGross(rate, pair.gross), d);
    } else {
        pair.net = RoundPrice(raw, d);
        pair.gross = RoundPrice(GrossFromNet(rate, pair.net), d);
    }
    return pair;
}

PricePair FixedLevelPrice(const PriceLevel& level, long double enteredPrice, long double rate)
{
    const int d = RoundingDecimals(level.zaok);
    if (level.sdph)
        return {RoundPrice(NetFromGross(rate, enteredPrice), d), enteredPrice};
    return {enteredPrice, RoundPrice(GrossFromNet(rate, enteredPrice), d)};
}

PricePair LevelPrice(const PriceLevel& level, const PricePair& handEntered,
                     bool basicEnteredWithVat, long double basicPriceAsEntered,
                     long double purchasePrice, long double rate)
{
    if (level.isFixed())
        return FixedLevelPrice(level, level.sdph ? handEntered.gross : handEntered.net, rate);
    return ComputedLevelPrice(level, basicEnteredWithVat, basicPriceAsEntered, purchasePrice, rate);
}

long double ActualMargin(long double net, long double nakCena)
{
    // Reverses PriceFromPurchase apart from rounding: net 100 over a purchase price of 80 is a
    // margin of 25.
    return nakCena == 0 ? 0 : net / nakCena * 100 - 100;
}

long double ActualRabat(long double net, long double nakCena)
{
    return net == 0 ? 0 : 100 - nakCena / net * 100;
}

int FindLevelSlot(const QString& code, const LevelSlots& itemSlots)
{
    const QString wanted = code.toUpper();
    for (int n = 0; n < int(itemSlots.size()); ++n) {
        // Testing for a free slot before comparing also makes an empty code return 0.
        if (itemSlots[size_t(n)].cenHlad.isEmpty())
            break;
        if (itemSlots[size_t(n)].cenHlad.toUpper() == wanted)
            return n + 1;
    }
    return 0;
}

LevelSlots StoreLevelSlots(const std::vector<LevelRow>& rows)
{
    LevelSlots result{};
    size_t next = 0;
    for (const LevelRow& row : rows) {
        if (next >= result.size())
            break;
        if (!row.level.isFixed())
            continue;
        LevelSlot& slot = result[next++];
        slot.prCenaSDPH = double(row.gross);
        slot.prCenaBDPH = double(row.net);
        slot.sdph = row.level.sdph;
        slot.cenHlad = row.level.zkratka;
    }
    return result;
}
