/*
 * Checks the price arithmetic and the price level slots against worked numbers. Tables of Case
 * rows pair a deferred calculation with its expected value, and a loop after each table runs them
 * within kTolerance. The rows climb from rounding and the VAT coefficient to prices derived from a
 * purchase price or a level, so a broken basic rule also shows in the rows built on it. The other
 * tests use direct expectations, with small helpers that build levels, slots and rows.
 */
#include "pricelist/Pricing.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Results are compared well below the smallest step a price is rounded to, so a
// wrong rounding direction or a wrong formula always shows.
constexpr long double kTolerance = 1e-9L;

// The calculation is held as a function, so it runs in the loop and not while the table is built;
// a failure is then reported with the text in what.
struct Case {
    const char* what;
    std::function<long double()> compute;
    long double expected;
};

// With 10 % and ToUnits on 121, the discounted 108.9 becomes 109, because its fraction is above
// 0.45; the net comes out in whole units too, as 90.
PriceLevel discountLevel(double percent, int zaok)
{
    PriceLevel level;
    level.zkratka = QStringLiteral("VO");
    level.typHodnoty = LevelDiscount;
    level.hodnota = percent;
    level.vychCena = BaseSalePrice;
    level.zaok = zaok;
    return level;
}

// The documented examples of the price rules, one row each.
TEST(PricingRules, DocumentedExamples)
{
    // The rounding rows fix the limit at 0.45 of the last kept step, and exactly 0.45 still goes
    // down. With two decimals 1.0049 is 100.49 steps and becomes 101, while 1.0045 is 100.45 and
    // stays at 100. Negative prices round by size, so -12.46 gives -13. The VAT coefficient is
    // percent / (100 + percent) to four decimals: 21 / 121 gives 0.1736, and 121 - 121 * 0.1736
    // leaves 99.9944.
    const Case cases[] = {
        {"RoundPrice(12.46, 0)", [] { return RoundPrice(12.46L, 0); }, 13},
        {"RoundPrice(12.45, 0)", [] { return RoundPrice(12.45L, 0); }, 12},
        {"RoundPrice(-12.46, 0)", [] { return RoundPrice(-12.46L, 0); }, -13},
        {"RoundPrice(10.046, 1)", [] { return RoundPrice(10.046L, 1); }, 10.1L},
        {"RoundPrice(1.0049, 2)", [] { return RoundPrice(1.0049L, 2); }, 1.01L},
        {"RoundPrice(1.0045, 2)", [] { return RoundPrice(1.0045L, 2); }, 1.00L},
        {"RoundPrice(2.675, 2)", [] { return RoundPrice(2.675L, 2); }, 2.68L},
        // The same values as stored (double) round the same way.
        {"RoundPrice(double 12.45, 0)", [] { return RoundPrice(12.45, 0); }, 12},
        {"RoundPrice(double 2.675, 2)", [] { return RoundPrice(2.675, 2); }, 2.68L},

        {"VatCoefficient(21)", [] { return VatCoefficient(21); }, 0.1736L},
        {"VatCoefficient(15)", [] { return VatCoefficient(15); }, 0.1304L},
        {"VatCoefficient(10)", [] { return VatCoefficient(10); }, 0.0909L},
        {"VatCoefficient(12)", [] { return VatCoefficient(12); }, 0.1071L},
        {"VatCoefficient(0)", [] { return VatCoefficient(0); }, 0},

        {"121 with VAT at 21 %, net not rounded", [] { return NetFromGross(21, 121); }, 99.9944L},
        {"121 with VAT at 21 %, nezaokrouhlovat",
         [] { return CompleteBasePrice(121, true, 21, RoundingDecimals(NoRounding)); }, 99.9944L},
        {"121 with VAT at 21 %, na koruny",
         [] { return CompleteBasePrice(121, true, 21, RoundingDecimals(ToUnits)); }, 100},
        {"100 without VAT at 21 %", [] { return CompleteBasePrice(100, false, 21, 4); }, 121},
        {"100 without VAT at 0 %", [] { return CompleteBasePrice(100, false, 0, 4); }, 100},
        {"100 with VAT at 0 %", [] { return CompleteBasePrice(100, true, 0, 4); }, 100},

        {"purchase 80, margin 25 %: net",
         [] { return PriceFromPurchase(80, FixedMargin, 25, 0, 21, 4).net; }, 100},
        {"purchase 80, margin 25 %: gross",
         [] { return PriceFromPurchase(80, FixedMargin, 25, 0, 21, 4).gross; }, 121},
        {"purchase 80, rabat 20 %: net",
         [] { return PriceFromPurchase(80, FixedRabat, 99, 20, 21, 4).net; }, 100},
        {"purchase 80, rabat 100 %: net",
         [] { return PriceFromPurchase(80, FixedRabat, 0, 100, 21, 4).net; }, 0},
        {"purchase 80, rabat 100 %: gross",
         [] { return PriceFromPurchase(80, FixedRabat, 0, 100, 21, 4).gross; }, 0},

        {"discount 10 % on 121 with VAT, na koruny: gross",
         [] { return ComputedLevelPrice(discountLevel(10, ToUnits), true, 121, 0, 21).gross; },
         109},
        {"discount 10 % on 121 with VAT, na koruny: net",
         [] { return ComputedLevelPrice(discountLevel(10, ToUnits), true, 121, 0, 21).net; }, 90},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(double(c.compute()), double(c.expected), double(kTolerance)) << c.what;
}

TEST(PricingRules, RoundingDecimalsOfTheModes)
{
    EXPECT_EQ(RoundingDecimals(NoRounding), 4);
    EXPECT_EQ(RoundingDecimals(ToUnits), 0);
    EXPECT_EQ(RoundingDecimals(ToTenths), 1);
    // A mode outside the known ones falls back to four decimals, like NoRounding.
    EXPECT_EQ(RoundingDecimals(7), 4);
    EXPECT_EQ(RoundingDecimals(-1), 4);
    // "nezaokrouhlovat" still cuts to four decimals, by the same 0.45 rule.
    EXPECT_NEAR(double(RoundPrice(1.234546L, 4)), 1.2346, 1e-12);
    // In steps of 0.0001 the value above is 12345.46 and goes up, while this one is 12345.4 and
    // goes down.
    EXPECT_NEAR(double(RoundPrice(1.23454L, 4)), 1.2345, 1e-12);
}

TEST(PricingRules, LevelsComputedFromTheirBase)
{
    // The margin is added to the purchase price, 100 * 1.20 = 120 net; the sale price of 500
    // passed in the rows plays no part.
    PriceLevel margin;
    margin.typHodnoty = LevelMargin;
    margin.hodnota = 20;
    margin.vychCena = BasePurchasePrice;
    margin.zaok = ToUnits;
    PriceLevel rabat = margin;
    // A rabat is a share of the resulting price, so the base is divided: 80 / (1 - 0.20) = 100. At
    // 100 % the divisor would be zero, and the price is expected to be 0.
    rabat.typHodnoty = LevelRabat;
    rabat.hodnota = 20;
    rabat.vychCena = BaseSalePrice;
    rabat.zaok = NoRounding;

    // The lambdas read margin and rabat by reference when the loop calls them, so both must keep
    // their values until then.
    const Case cases[] = {
        // The purchase price is a price without VAT even when the item's price is
        // entered with VAT.
        {"margin 20 % on purchase 100: net",
         [&] { return ComputedLevelPrice(margin, true, 500, 100, 21).net; }, 120},
        {"margin 20 % on purchase 100: gross (145.2 na koruny)",
         [&] { return ComputedLevelPrice(margin, true, 500, 100, 21).gross; }, 145},
        {"rabat 20 % on 80 without VAT: net",
         [&] { return ComputedLevelPrice(rabat, false, 80, 0, 21).net; }, 100},
        {"rabat 20 % on 80 without VAT: gross",
         [&] { return ComputedLevelPrice(rabat, false, 80, 0, 21).gross; }, 121},
        {"rabat 100 %",
         [&] {
             PriceLevel all = rabat;
             all.hodnota = 100;
             return ComputedLevelPrice(all, false, 80, 0, 21).gross;
         },
         0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(double(c.compute()), double(c.expected), double(kTolerance)) << c.what;
}

TEST(PricingRules, FixedLevelKeepsTheEnteredPrice)
{
    // With prepocitat off, the entered price counts and the other one is derived from it; sdph
    // tells which was entered. The base prices of 999 would show in the result if they were used.
    PriceLevel fixed;
    fixed.prepocitat = false;
    fixed.zaok = ToTenths;
    fixed.sdph = true;
    // The net of 5 is replaced by one derived from the gross of 110.
    PricePair pair = LevelPrice(fixed, {5, 110}, false, 999, 999, 21);
    EXPECT_NEAR(double(pair.gross), 110, 1e-12);
    EXPECT_NEAR(double(pair.net), 90.9, 1e-12); // 110 - 19.096, one decimal
    fixed.sdph = false;
    pair = LevelPrice(fixed, {100, 5}, false, 999, 999, 21);
    EXPECT_NEAR(double(pair.net), 100, 1e-12);
    EXPECT_NEAR(double(pair.gross), 121, 1e-12);
}

TEST(PricingRules, ActualMarginAndRabatWithoutDivisionByZero)
{
    // Both relate the profit of 20 to a price: the margin to the purchase price, 20 / 80, the
    // rabat to the sale price, 20 / 100. A zero divisor gives 0.
    EXPECT_NEAR(double(ActualMargin(100, 80)), 25, 1e-12);
    EXPECT_NEAR(double(ActualRabat(100, 80)), 20, 1e-12);
    EXPECT_EQ(ActualMargin(100, 0), 0);
    EXPECT_EQ(ActualRabat(0, 80), 0);
}

// Fills the slots from the first one and leaves the rest empty. The list must not be longer than
// LevelSlots, as the index is not checked.
LevelSlots slotsOf(std::initializer_list<const char*> codes)
{
    LevelSlots result{};
    size_t n = 0;
    for (const char* code : codes)
        result[n++].cenHlad = QString::fromUtf8(code);
    return result;
}

TEST(PricingRules, FindLevelSlot)
{
    // The result counts slots from 1, and 0 means not found. Case is ignored, for letters with
    // diacritics as well.
    EXPECT_EQ(FindLevelSlot(QStringLiteral("akce"), slotsOf({"VO", "AKCE", "X"})), 2);
    EXPECT_EQ(FindLevelSlot(QStringLiteral("Čárka"), slotsOf({"ČÁRKA"})), 1);
    EXPECT_EQ(FindLevelSlot(QStringLiteral("X"), slotsOf({"VO", "", "X"})), 0); // stops at a gap
    EXPECT_EQ(FindLevelSlot(QStringLiteral("Y"), slotsOf({"VO", "AKCE", "X"})), 0);
    EXPECT_EQ(FindLevelSlot(QString(), slotsOf({"VO"})), 0);
}

LevelRow row(const char* code, bool fixed, long double net, long double gross, bool sdph = false)
{
    LevelRow r;
    r.level.zkratka = QString::fromUtf8(code);
    r.level.prepocitat = !fixed;
    r.level.sdph = sdph;
    r.net = net;
    r.gross = gross;
    return r;
}

TEST(PricingRules, OnlyFixedLevelsAreStoredInTheSlots)
{
    // A computed level before two fixed ones: the fixed levels fill slots 1 and 2.
    LevelSlots stored =
        StoreLevelSlots({row("VO", false, 90, 108.9), row("AKCE", true, 80, 96.8, true),
                         row("SERVIS", true, 50, 60.5)});
    // The slot index is not the row index: VO is skipped, so the second row lands in the first
    // slot.
    EXPECT_EQ(stored[0].cenHlad, QStringLiteral("AKCE"));
    EXPECT_DOUBLE_EQ(stored[0].prCenaBDPH, 80);
    EXPECT_DOUBLE_EQ(stored[0].prCenaSDPH, 96.8);
    EXPECT_TRUE(stored[0].sdph);
    EXPECT_EQ(stored[1].cenHlad, QStringLiteral("SERVIS"));
    EXPECT_FALSE(stored[1].sdph);
    EXPECT_TRUE(stored[2].cenHlad.isEmpty());
    EXPECT_EQ(stored[2].prCenaBDPH, 0);
    EXPECT_EQ(stored[2].prCenaSDPH, 0);
    EXPECT_FALSE(stored[2].sdph);

    // At most three.
    stored = StoreLevelSlots(
        {row("A", true, 1, 1), row("B", true, 2, 2), row("C", true, 3, 3), row("D", true, 4, 4)});
    // The third row still holds the last slot, so the fourth was dropped and did not replace it.
    EXPECT_EQ(stored[2].cenHlad, QStringLiteral("C"));
}

} // namespace
