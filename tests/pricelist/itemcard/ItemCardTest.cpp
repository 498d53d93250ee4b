/*
 * Checks how an item's sale price, its VAT halves and its price levels follow from the item's own
 * values and its price group. Tests insert groups, levels and items with plain SQL, then run
 * RecalculateItem on the stored row or drive an ItemCard through load, setters, ApplyPriceGroup
 * and save, and read the row back to compare. A group has to be inserted before its levels, which
 * carry its ID, while an item refers to its group and fixed levels by code. The fixture's ui
 * records messages, so silence can be asserted as well as wording.
 */
#include "pricelist/ItemCard.h"
#include "pricelist/PriceGroupTables.h"
#include "store/AppState.h"
#include "store/ChangeStamps.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/FirmSettings.h"
#include "store/Schema.h"
#include "tests/support/PricingFirmFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Absorbs binary floating point residue in sums such as 80 * 1.21, yet is far below 0.1, so a
// price that missed a rounding step still fails.
constexpr double kTol = 1e-9;

// Short form of one CenSkupPol row. For a fixed level the tests leave typHodnoty, hodnota and
// vychCena at 0, because its price comes from a slot on the item and not from a calculation.
struct Level {
    const char* code;
    // Stored inverted: fixed = true is written as Prepocitat = false.
    bool fixed;
    int typHodnoty;
    double hodnota;
    int vychCena;
    int zaok;
    bool sdph;
};

// A firm database in a temporary data folder, open as the firm connection, with
// the VAT rates 21 and 12.
struct ItemCardFixture : PricingFirmFixture {
    // Returns the new group's ID, which addLevels needs. With vlastni true the group leaves the
    // pricing settings to its items; with false it imposes sdph, zaok, prepocitat, typHodnoty,
    // marze and rabat on them.
    qint64 addGroup(const QString& code, bool vlastni, bool sdph = false, int zaok = 0,
                    bool prepocitat = false, int typHodnoty = 0, double marze = 0, double rabat = 0)
    {
        firm.execute(QStringLiteral("INSERT INTO CenSkup (Zkratka, Popis, Vlastni, SDPH, Zaok, "
                                    "Prepocitat, TypHodnoty, Marze, Rabat) VALUES (:Zkratka, "
                                    ":Popis, :Vlastni, :SDPH, :Zaok, :Prepocitat, :TypHodnoty, "
                                    ":Marze, :Rabat)"),
                     {{"Zkratka", code},
                      {"Popis", code},
                      {"Vlastni", vlastni},
                      {"SDPH", sdph},
                      {"Zaok", zaok},
                      {"Prepocitat", prepocitat},
                      {"TypHodnoty", typHodnoty},
                      {"Marze", marze},
                      {"Rabat", rabat}});
        // Has to be read straight after the insert, since a further insert on the same connection
        // would replace the value.
        return firm.lastInsertId();
    }
    void addLevels(qint64 group, std::initializer_list<Level> levels)
    {
        // Rows go in one by one in list order, and the tests rely on that order when they address
        // a level by its row number. Prevzato is false, so the rows stand on their own values and
        // no matching CenHlad level has to exist.
        for (const Level& l : levels) {
            firm.execute(
                QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Prepocitat, "
                               "TypHodnoty, Hodnota, VychCena, Zaok, SDPH, Prevzato) VALUES "
                               "(:IDCenSkup, :Zkratka, :Prepocitat, :TypHodnoty, :Hodnota, "
                               ":VychCena, :Zaok, :SDPH, :Prevzato)"),
                {{"IDCenSkup", group},
                 {"Zkratka", QString::fromUtf8(l.code)},
                 {"Prepocitat", !l.fixed},
                 {"TypHodnoty", l.typHodnoty},
                 {"Hodnota", l.hodnota},
                 {"VychCena", l.vychCena},
                 {"Zaok", l.zaok},
                 {"SDPH", l.sdph},
                 {"Prevzato", false}});
        }
    }
    // An item with neutral pricing values, overridden by `values`.
    qint64 addItem(const QVariantMap& values)
    {
        // Defaults for a plain item: 21 % VAT, no rounding, no recalculation, no group. A test
        // then names just the columns it is about.
        QVariantMap row = {{"Popis", QStringLiteral("Kabel CYKY 3x1,5")},
                           {"NakCena", 0.0},
                           {"PrCenaSDPH", 0.0},
                           {"PrCenaBDPH", 0.0},
                           {"SDPH", false},
                           {"SazbaDPH", 21.0},
                           {"Zaok", 0},
                           {"Prepocitat", false},
                           {"TypHodnoty", 0},
                           {"Marze", 0.0},
                           {"Rabat", 0.0},
                           {"CenSkupina", QString()},
                           {"Chyba", false}};
        // insert replaces a default of the same key or adds a further column such as CenHlad1. The
        // keys become column names in the SQL, so a misspelt one makes a different statement.
        for (auto it = values.begin(); it != values.end(); ++it)
            row.insert(it.key(), it.value());
        // One key list builds both the column list and the placeholders, so the two cannot drift
        // apart: "Chyba" gives the column Chyba and the parameter :Chyba.
        const QStringList names = row.keys();
        firm.execute(QStringLiteral("INSERT INTO Zasoby (") + names.join(", ") +
                         QStringLiteral(") VALUES (:") + names.join(", :") + ")",
                     row);
        return firm.lastInsertId();
    }
    // Queries the database again on each call, so the assertions see what was stored and not what
    // a card still holds.
    Dataset item(qint64 id)
    {
        return firm.query(QStringLiteral("SELECT * FROM Zasoby WHERE ID = ") + QString::number(id));
    }
};

// Tests look levels up by code because row numbers shift when another group is applied. The result
// is -1 when the group has no such level, and the search ignores case.
int rowOf(const ItemCard& card, const QString& code)
{
    return card.levels().find(ItemCard::kZkratka, code);
}

// Runs two items with the same purchase price and margin through the recalculation. The one in
// ELEKTRO must take over the group's settings, the one in VLASTNI must keep its own.
TEST_F(ItemCardFixture, RecalculationImposesOnlyTheSettingsOfAGroupThatDoesNotLeaveThemToItems)
{
    const qint64 imposing = addGroup("ELEKTRO", false, true, ToUnits, true, FixedMargin, 25);
    addLevels(imposing, {{"VO", false, LevelDiscount, 10, BaseSalePrice, ToUnits, false},
                         {"AKCE", true, 0, 0, 0, ToTenths, true}});
    // The settings differ sharply from the item's so that a wrong imposition shows: with them the
    // second item would cost 80 + 50 % = 120 net instead of 50.25.
    addGroup("VLASTNI", true, true, ToUnits, true, FixedMargin, 50);

    // Several stored values are stale on purpose: margin 5, net 1.0 in the level slot and the
    // Chyba mark. Both codes are in lower case to prove that group and level are matched without
    // regard to case.
    const qint64 governed = addItem({{"CenSkupina", "elektro"},
                                     {"NakCena", 80.0},
                                     {"PrCenaBDPH", 50.0},
                                     {"PrCenaSDPH", 60.5},
                                     {"Marze", 5.0},
                                     {"CenHlad1", "akce"},
                                     {"PrCenaSDPH1", 110.0},
                                     {"PrCenaBDPH1", 1.0},
                                     {"SDPH1", true},
                                     {"Chyba", true}});
    const qint64 own = addItem({{"CenSkupina", "VLASTNI"},
                                {"NakCena", 80.0},
                                {"PrCenaBDPH", 50.25},
                                {"PrCenaSDPH", 0.0},
                                {"Marze", 5.0}});
    ASSERT_EQ(RecalculateItem(governed), 0);
    ASSERT_EQ(RecalculateItem(own), 0);

    Dataset g = item(governed);
    EXPECT_EQ(g.integer(0, "Zaok"), ToUnits);
    EXPECT_TRUE(g.boolean(0, "SDPH"));
    EXPECT_TRUE(g.boolean(0, "Prepocitat"));
    EXPECT_DOUBLE_EQ(g.number(0, "Marze"), 25);
    // 80 + 25 % = 100 net, 121 gross; entered with VAT, so the net is completed from
    // 121: 99.9944 to whole units.
    EXPECT_NEAR(g.number(0, "PrCenaSDPH"), 121, kTol);
    // 99.9944 is 121 - 121 * 0.1736, where 0.1736 is 21 / 121 to four places. The rounding to
    // whole units brings it back to 100.
    EXPECT_NEAR(g.number(0, "PrCenaBDPH"), 100, kTol);
    // The item was stored with the mark set; a successful recalculation clears it.
    EXPECT_FALSE(g.boolean(0, "Chyba"));
    // The item's spelling of the group code is left alone, unlike the slot's level code, which
    // takes the group's spelling.
    EXPECT_EQ(g.text(0, "CenSkupina"), QStringLiteral("elektro"));
    // The fixed level keeps its stored price with VAT; only the fixed level is stored.
    EXPECT_EQ(g.text(0, "CenHlad1"), QStringLiteral("AKCE"));
    EXPECT_NEAR(g.number(0, "PrCenaSDPH1"), 110, kTol);
    // The net is derived from the price with VAT: 110 - 110 * 0.1736 = 90.904, to tenths 90.9. The
    // stored 1.0 is overwritten.
    EXPECT_NEAR(g.number(0, "PrCenaBDPH1"), 90.9, kTol);
    EXPECT_TRUE(g.boolean(0, "SDPH1"));
    // VO is a computed level, so it occupies no slot although it comes before AKCE in the group.
    EXPECT_TRUE(g.text(0, "CenHlad2").isEmpty());

    Dataset o = item(own);
    EXPECT_EQ(o.integer(0, "Zaok"), NoRounding);
    EXPECT_FALSE(o.boolean(0, "SDPH"));
    EXPECT_FALSE(o.boolean(0, "Prepocitat"));
    EXPECT_DOUBLE_EQ(o.number(0, "Marze"), 5);
    EXPECT_NEAR(o.number(0, "PrCenaBDPH"), 50.25, kTol);
    // The item's price is entered without VAT, so 50.25 stays and the other half is completed from
    // it: 50.25 * 1.21 = 60.8025, unrounded. The stored 0 is replaced.
    EXPECT_NEAR(o.number(0, "PrCenaSDPH"), 60.8025, kTol);

    // The statement stamped the price list for the other workstations (a server
    // firm stamps a table instead, tested in store.lockserver).
    if (!testsRunOnServer())
        EXPECT_TRUE(QFile::exists(changeStampPath(QStringLiteral("Zasoby"))));
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Uses the same kind of imposing group as the recalculation test, but through load. Opening a card
// computes the level prices from the item's present price and leaves the item's own settings as
// stored.
TEST_F(ItemCardFixture, OpeningAnItemPricesItsLevelsWithoutImposingTheGroup)
{
    const qint64 group = addGroup("ELEKTRO", false, true, ToUnits, true, FixedMargin, 25);
    addLevels(group, {{"VO", false, LevelDiscount, 10, BaseSalePrice, ToTenths, false},
                      {"PARTNER", false, LevelMargin, 20, BasePurchasePrice, ToUnits, false},
                      {"AKCE", true, 0, 0, 0, ToTenths, true}});
    const qint64 id = addItem({{"CenSkupina", "ELEKTRO"},
                               {"NakCena", 80.0},
                               {"PrCenaBDPH", 50.0},
                               {"PrCenaSDPH", 60.5},
                               {"CenHlad1", "AKCE"},
                               {"PrCenaSDPH1", 110.0},
                               {"PrCenaBDPH1", 90.9},
                               {"SDPH1", true}});
    ItemCard card;
    ASSERT_EQ(card.load(id), 0);
    // The group has ToUnits and prices with VAT; had load imposed it, the net would be 100 from 80
    // + 25 % instead of the stored 50.
    EXPECT_EQ(card.rounding(), NoRounding);
    EXPECT_FALSE(card.priceWithVat());
    EXPECT_NEAR(double(card.net()), 50, kTol);
    ASSERT_EQ(card.levelCount(), 3);
    EXPECT_EQ(card.level(0).zkratka, QStringLiteral("VO"));
    // A discount on the base sale price: 50 less 10 % is 45.
    EXPECT_NEAR(double(card.levelPrice(0).net), 45, kTol);
    // 45 * 1.21 = 54.45, to tenths 54.5. The rounding is the level's own, as the item itself does
    // not round.
    EXPECT_NEAR(double(card.levelPrice(0).gross), 54.5, kTol);
    // A margin on the purchase price: 80 + 20 % = 96, independent of the sale price of 50.
    EXPECT_NEAR(double(card.levelPrice(1).net), 96, kTol);
    EXPECT_NEAR(double(card.levelPrice(1).gross), 116, kTol); // 116.16 to whole units
    // The fixed level shows the price stored in the item's slot named AKCE.
    EXPECT_NEAR(double(card.levelPrice(2).gross), 110, kTol);
    // Profit of level row 1 for a quantity of 2: (96 - 80) * 2 = 32, counted on prices without
    // VAT.
    EXPECT_NEAR(double(card.levelProfit(1, 2)), 32, kTol);
    EXPECT_TRUE(card.rateMismatchMessage().isEmpty());
}

// Slots are refilled in the order of the group's fixed levels. Prices are carried over by level
// code, so the stored B, A, OLD become A, B and an empty slot.
TEST_F(ItemCardFixture, TwoFixedLevelsAndOneComputedFillSlotsOneAndTwo)
{
    const qint64 group = addGroup("SKUP", true);
    // The computed level comes first so that level rows and slot numbers differ: A is level row 1
    // but belongs in the first slot.
    addLevels(group, {{"VO", false, LevelDiscount, 10, BaseSalePrice, NoRounding, false},
                      {"A", true, 0, 0, 0, ToUnits, false},
                      {"B", true, 0, 0, 0, ToUnits, true}});
    // The stored itemSlots are in another order than the group's levels.
    const qint64 id = addItem({{"CenSkupina", "SKUP"},
                               {"PrCenaBDPH", 200.0},
                               {"CenHlad1", "B"},
                               {"PrCenaSDPH1", 121.0},
                               {"PrCenaBDPH1", 7.0},
                               {"SDPH1", true},
                               {"CenHlad2", "A"},
                               {"PrCenaSDPH2", 3.0},
                               {"PrCenaBDPH2", 50.0},
                               {"CenHlad3", "OLD"},
                               {"PrCenaSDPH3", 9.0},
                               {"PrCenaBDPH3", 9.0},
                               {"SDPH3", true}});
    ASSERT_EQ(RecalculateItem(id), 0);
    const Dataset r = item(id);
    EXPECT_EQ(r.text(0, "CenHlad1"), QStringLiteral("A"));
    EXPECT_NEAR(r.number(0, "PrCenaBDPH1"), 50, kTol);
    EXPECT_NEAR(r.number(0, "PrCenaSDPH1"), 61, kTol); // 60.5 to whole units
    // The flag moves together with the level. This slot held B with SDPH1 set, and now holds A,
    // which is entered without VAT.
    EXPECT_FALSE(r.boolean(0, "SDPH1"));
    EXPECT_EQ(r.text(0, "CenHlad2"), QStringLiteral("B"));
    EXPECT_NEAR(r.number(0, "PrCenaSDPH2"), 121, kTol);
    // B is entered with VAT, so its net comes from 121: 99.9944, to whole units 100.
    EXPECT_NEAR(r.number(0, "PrCenaBDPH2"), 100, kTol);
    EXPECT_TRUE(r.boolean(0, "SDPH2"));
    // OLD is not a level of the group, so its slot is emptied whole: code, both prices and the
    // flag. A leftover price would otherwise belong to no level.
    EXPECT_TRUE(r.text(0, "CenHlad3").isEmpty());
    EXPECT_EQ(r.number(0, "PrCenaSDPH3"), 0);
    EXPECT_EQ(r.number(0, "PrCenaBDPH3"), 0);
    EXPECT_FALSE(r.boolean(0, "SDPH3"));
}

// The settings know 21 and 12 %, the item has 19 %. The recalculation and the card must work with
// the item's rate and not replace it by a current one.
TEST_F(ItemCardFixture, ARateNotAmongTheSettingsIsKept)
{
    const qint64 old = addItem({{"SazbaDPH", 19.0},
                                {"NakCena", 100.0},
                                {"Prepocitat", true},
                                {"Marze", 10.0},
                                {"PrCenaBDPH", 1.0}});
    ASSERT_EQ(RecalculateItem(old), 0);
    const Dataset r = item(old);
    EXPECT_DOUBLE_EQ(r.number(0, "SazbaDPH"), 19);
    // 100 + 10 % = 110 net, and 110 * 1.19 = 130.9 gross, so the old rate is really used in the
    // calculation.
    EXPECT_NEAR(r.number(0, "PrCenaBDPH"), 110, kTol);
    EXPECT_NEAR(r.number(0, "PrCenaSDPH"), 130.9, kTol);
    EXPECT_TRUE(ui.messages.isEmpty()); // silent in the recalculation

    ItemCard card;
    ASSERT_EQ(card.load(old), 0);
    EXPECT_EQ(
        card.rateMismatchMessage(),
        QStringLiteral(
            "Upozornění: sazba DPH na kartě neodpovídá aktuálně nastavené sazbě v programu!"));
    // The item's own rate is appended after those of the settings, which lets the card offer and
    // keep it.
    EXPECT_EQ(card.rates(), (QList<double>{0, 21, 12, 19}));
    EXPECT_DOUBLE_EQ(card.rate(), 19);

    // Loads a second item into the same card object. The extra 19 and the warning belonged to the
    // previous item and must not survive the load.
    ASSERT_EQ(card.load(addItem({{"SazbaDPH", 12.0}})), 0);
    EXPECT_TRUE(card.rateMismatchMessage().isEmpty());
    EXPECT_EQ(card.rates().size(), 3);
    EXPECT_DOUBLE_EQ(card.rate(), 12);
}

// The group is deleted between load and save. Save has to look the group up again and clear the
// item's group code and slots, not write back what the card read earlier.
TEST_F(ItemCardFixture, APriceGroupThatVanishedIsRemovedFromTheItem)
{
    const qint64 group = addGroup("ZRUSENA", true);
    addLevels(group, {{"AKCE", true, 0, 0, 0, NoRounding, false}});
    const qint64 id = addItem({{"CenSkupina", "ZRUSENA"},
                               {"CenHlad1", "AKCE"},
                               {"PrCenaBDPH1", 10.0},
                               {"PrCenaSDPH1", 12.1}});
    ItemCard card;
    ASSERT_EQ(card.load(id), 0);
    // Makes sure the level was really there before the delete; otherwise the empty slot after the
    // save would prove nothing.
    ASSERT_EQ(card.levelCount(), 1);
    firm.execute(QStringLiteral("DELETE FROM CenSkup WHERE ID = ") + QString::number(group));
    ASSERT_EQ(card.save(false), id);
    Dataset r = item(id);
    EXPECT_TRUE(r.text(0, "CenSkupina").isEmpty());
    EXPECT_TRUE(r.text(0, "CenHlad1").isEmpty());
    // The hand-entered 10 goes with the level, so no price stays in a slot without a code.
    EXPECT_EQ(r.number(0, "PrCenaBDPH1"), 0);

    // The recalculation drops a code no group has.
    const qint64 orphan = addItem({{"CenSkupina", "NENI"}});
    // RecalculateItem reaches the same result on its own, without a card having been opened for
    // the item.
    ASSERT_EQ(RecalculateItem(orphan), 0);
    EXPECT_TRUE(item(orphan).text(0, "CenSkupina").isEmpty());
}

// Drives the setters without any stored item. A setter brings the dependent prices up to date at
// once, and the formulas that divide give 0 where the divisor would be 0.
TEST_F(ItemCardFixture, CardReactionsGuardTheDivisions)
{
    ItemCard card;
    card.setRecalculates(true);
    card.setValueType(FixedRabat);
    card.setPurchasePrice(80);
    card.setRabat(20);
    // A rabat is a share of the sale price, so the net is 80 / (1 - 0.20) = 100, whereas a margin
    // of 20 % would give 96.
    EXPECT_NEAR(double(card.net()), 100, kTol);
    EXPECT_NEAR(double(card.gross()), 121, kTol);
    EXPECT_NEAR(double(card.actualRabat()), 20, kTol);
    // At 100 % the divisor 1 - 1.00 is 0. Both prices become 0, and the actual rabat, itself a
    // division by the net, becomes 0 too.
    card.setRabat(100);
    EXPECT_EQ(card.net(), 0);
    EXPECT_EQ(card.gross(), 0);
    EXPECT_EQ(card.actualRabat(), 0);

    // With recalculation off the entered price stands alone, so the purchase price can drop to 0
    // without moving it.
    card.setRecalculates(false);
    card.setEnteredPrice(100);
    card.setPurchasePrice(0);
    EXPECT_NEAR(double(card.net()), 100, kTol); // no recalculation
    // The actual margin divides by the purchase price, here 0, and therefore reports 0. The actual
    // rabat divides by the net and stays defined: (100 - 0) / 100 = 100 %.
    EXPECT_EQ(card.actualMargin(), 0);
    EXPECT_NEAR(double(card.actualRabat()), 100, kTol);

    // A new price type keeps the entered number and derives the other half.
    card.setRounding(ToUnits);
    card.setPriceWithVat(true);
    EXPECT_NEAR(double(card.gross()), 100, kTol);
    EXPECT_NEAR(double(card.net()), 83, kTol); // 82.64 to whole units
    card.setRate(12);
    // The price with VAT is the entered half, so a new rate changes the net: 89.29, to whole units
    // 89.
    EXPECT_NEAR(double(card.net()), 89, kTol); // 100 - 10.71
}

// Moves a card from one group to another and then to none. A hand-entered price follows its fixed
// level by code, while computed levels are worked out afresh.
TEST_F(ItemCardFixture, ApplyingAGroupKeepsTheHandEnteredPriceOfAFixedLevel)
{
    const qint64 first = addGroup("PRVNI", true);
    addLevels(first, {{"VO", false, LevelDiscount, 10, BaseSalePrice, ToUnits, false},
                      {"AKCE", true, 0, 0, 0, ToTenths, true}});
    // This group imposes prices with VAT and whole units but has recalculation off, so the sale
    // price may change its form, not its worth. Its level is spelt "akce" to test matching without
    // regard to case.
    const qint64 second = addGroup("DRUHA", false, true, ToUnits, false);
    addLevels(second, {{"akce", true, 0, 0, 0, ToTenths, true},
                       {"PARTNER", false, LevelMargin, 15, BasePurchasePrice, NoRounding, false}});

    ItemCard card;
    card.setPurchasePrice(60);
    card.setEnteredPrice(100);
    card.ApplyPriceGroup(first);
    EXPECT_EQ(card.priceGroupCode(), QStringLiteral("PRVNI"));
    ASSERT_EQ(card.levelCount(), 2);
    // A computed level refuses a typed price and returns false, because its price follows from the
    // calculation.
    EXPECT_FALSE(card.setFixedLevelPrice(rowOf(card, "VO"), 50, false));
    ASSERT_TRUE(card.setFixedLevelPrice(rowOf(card, "AKCE"), 110, true));
    // The net half is derived as soon as the price with VAT is set: 90.904 to tenths.
    EXPECT_NEAR(double(card.levelPrice(rowOf(card, "AKCE")).net), 90.9, kTol);

    card.ApplyPriceGroup(second);
    EXPECT_EQ(card.priceGroupCode(), QStringLiteral("DRUHA"));
    EXPECT_EQ(card.priceGroupId(), second);
    // The group's settings: the same price, now entered with VAT.
    EXPECT_TRUE(card.priceWithVat());
    // The net of 100 entered before is turned into its price with VAT, 121, because the group
    // wants the price entered that way. Keeping the bare number 100 would have made the item
    // cheaper.
    EXPECT_NEAR(double(card.enteredPrice()), 121, kTol);
    EXPECT_NEAR(double(card.net()), 100, kTol);
    ASSERT_EQ(card.levelCount(), 2);
    // VO belongs to the first group alone, so it is gone and not merged into the new list.
    EXPECT_EQ(rowOf(card, "VO"), -1);
    const int akce = rowOf(card, "AKCE");
    ASSERT_GE(akce, 0);
    EXPECT_NEAR(double(card.levelPrice(akce).gross), 110, kTol);
    EXPECT_NEAR(double(card.levelPrice(akce).net), 90.9, kTol);
    // 60 + 15 % = 69, from the purchase price already on the card.
    EXPECT_NEAR(double(card.levelPrice(rowOf(card, "PARTNER")).net), 69, kTol);

    // ID 0 takes the item out of its group: the code is cleared and no levels remain.
    card.ApplyPriceGroup(0);
    EXPECT_TRUE(card.priceGroupCode().isEmpty());
    EXPECT_EQ(card.levelCount(), 0);
}

// When the base price is entered with VAT, the discount is taken from that price.
TEST_F(ItemCardFixture, DiscountLevelOnAPriceWithVat)
{
    const qint64 group = addGroup("VO", true);
    addLevels(group, {{"VO", false, LevelDiscount, 10, BaseSalePrice, ToUnits, false}});
    ItemCard card;
    card.setPriceWithVat(true);
    card.setEnteredPrice(121);
    card.ApplyPriceGroup(group);
    ASSERT_EQ(card.levelCount(), 1);
    // 121 less 10 % is 108.9, to whole units 109. The net below is then derived from the rounded
    // 109 and not from the exact 108.9.
    EXPECT_NEAR(double(card.levelPrice(0).gross), 109, kTol);
    EXPECT_NEAR(double(card.levelPrice(0).net), 90, kTol); // 90.0776 to whole units
}

// save(true) inserts a new row and save(false) updates the row the card stands on; both return the
// ID of the row written. A second card reads the data back, so the comparison goes through the
// database.
TEST_F(ItemCardFixture, SaveWritesEveryFieldAndACopyIsANewItem)
{
    ItemCard card;
    card.sklad = 3;
    card.skupina = 7;
    card.popis = QStringLiteral("Jistič LSN 16B/1");
    card.katalog = QStringLiteral("OEZ-41913");
    card.barCode = QStringLiteral("8595188141913");
    card.plu = QStringLiteral("1234567"); // over the limit of 6
    card.poznamka = QStringLiteral("řada LSN\r\nvypínací charakteristika B");
    card.zkratka = QStringLiteral("LSN16B");
    card.textMJ = QStringLiteral("ks");
    card.identif = QStringLiteral("_JIST_");
    card.dostupnost = QStringLiteral("O");
    card.obrazek = QStringLiteral("jistic.jpg");
    card.setRate(12);
    card.setRounding(ToTenths);
    // Recalculation is switched on before the margin and the purchase price are set, so the sale
    // price follows from them: 85.5 * 1.3 = 111.15.
    card.setRecalculates(true);
    card.setMargin(30);
    card.setPurchasePrice(85.5);
    const qint64 id = card.save(true);
    ASSERT_GT(id, 0);

    const Dataset r = item(id);
    EXPECT_EQ(r.integer(0, "Sklad"), 3);
    EXPECT_EQ(r.integer(0, "Skupina"), 7);
    // The code is cut to its first six characters on saving; the seventh is dropped without the
    // save failing.
    EXPECT_EQ(r.text(0, "PLU"), QStringLiteral("123456"));
    EXPECT_NEAR(r.number(0, "PrCenaBDPH"), 111.2, kTol); // 111.15 to one decimal
    // Computed from the rounded net: 111.2 * 1.12 = 124.544, to tenths 124.5.
    EXPECT_NEAR(r.number(0, "PrCenaSDPH"), 124.5, kTol); // 124.544
    EXPECT_FALSE(r.boolean(0, "Chyba"));
    EXPECT_FALSE(r.boolean(0, "Nakladova"));

    ItemCard loaded;
    ASSERT_EQ(loaded.load(id), 0);
    EXPECT_EQ(loaded.popis, card.popis);
    EXPECT_EQ(loaded.katalog, card.katalog);
    EXPECT_EQ(loaded.barCode, card.barCode);
    EXPECT_EQ(loaded.poznamka, card.poznamka);
    EXPECT_EQ(loaded.zkratka, card.zkratka);
    EXPECT_EQ(loaded.textMJ, card.textMJ);
    EXPECT_EQ(loaded.identif, card.identif);
    EXPECT_EQ(loaded.dostupnost, QStringLiteral("O"));
    EXPECT_EQ(loaded.obrazek, card.obrazek);
    EXPECT_DOUBLE_EQ(loaded.rate(), 12);
    EXPECT_EQ(loaded.rounding(), ToTenths);
    EXPECT_TRUE(loaded.recalculates());
    EXPECT_NEAR(double(loaded.margin()), 30, kTol);
    EXPECT_NEAR(double(loaded.purchasePrice()), 85.5, kTol);
    EXPECT_NEAR(double(loaded.net()), 111.2, kTol);

    // A copy is saved as a new item; editing updates in place.
    loaded.skupina = 8;
    // From here the card stands on the copy, which is why the next save(false) returns the copy's
    // ID and leaves the first item untouched.
    const qint64 copy = loaded.save(true);
    ASSERT_GT(copy, id);
    EXPECT_EQ(item(copy).text(0, "Popis"), card.popis);
    loaded.popis = QStringLiteral("Jistič LSN 16B/1 (kopie)");
    EXPECT_EQ(loaded.save(false), copy);
    EXPECT_EQ(item(copy).text(0, "Popis"), loaded.popis);
    EXPECT_EQ(item(id).text(0, "Popis"), card.popis);
    // Two inserts and one update leave two rows; a third would mean that save(false) had inserted.
    EXPECT_EQ(firm.scalar("SELECT COUNT(*) FROM Zasoby").toInt(), 2);
}

// The stored prices of 1.0 are out of date and the item is marked. Opening it recalculates at
// once: 80 + 25 % = 100 net and 121 gross.
TEST_F(ItemCardFixture, ItemMarkedAsNotRecalculatedOpensRecalculatedAndSavesClean)
{
    const qint64 id = addItem({{"NakCena", 80.0},
                               {"Prepocitat", true},
                               {"Marze", 25.0},
                               {"PrCenaBDPH", 1.0},
                               {"PrCenaSDPH", 1.0},
                               {"Chyba", true},
                               {"Dostupnost", "s"}});
    ItemCard card;
    ASSERT_EQ(card.load(id), 0);
    // The card still reports the mark after it has recalculated; the mark in the row is cleared by
    // the save.
    EXPECT_TRUE(card.chyba());
    // The availability letter is brought to upper case on loading.
    EXPECT_EQ(card.dostupnost, QStringLiteral("S"));
    EXPECT_NEAR(double(card.net()), 100, kTol);
    EXPECT_NEAR(double(card.gross()), 121, kTol);
    ASSERT_EQ(card.save(false), id);
    const Dataset r = item(id);
    EXPECT_FALSE(r.boolean(0, "Chyba"));
    EXPECT_NEAR(r.number(0, "PrCenaBDPH"), 100, kTol);

    // An item deleted meanwhile cannot be saved.
    firm.execute(QStringLiteral("DELETE FROM Zasoby WHERE ID = ") + QString::number(id));
    // The update finds no row, so save returns -1 and reports the failure instead of inserting the
    // item again.
    EXPECT_EQ(card.save(false), -1);
    EXPECT_TRUE(ui.saw(QStringLiteral(
        "Při ukládání záznamu do \"Zasoby\" došlo k chybě: metoda \"Execute\" selhala.")));
    ui.clear();
    // A missing item gives -1 here too, with exactly one message; the messages were cleared before
    // so that the count is reliable.
    EXPECT_EQ(RecalculateItem(id), -1);
    EXPECT_EQ(ui.messages.size(), 1);
}

// Covers the in-memory copies of groups and levels, then the price of one level asked for
// directly, without a card.
TEST_F(ItemCardFixture, PriceGroupTablesInMemoryAndTheLevelPriceOfAGroup)
{
    // B-SKUP gets the lower ID, so ordering by code and ordering by ID give different results:
    // groups come out by code, levels by group ID.
    const qint64 second = addGroup("B-SKUP", true);
    const qint64 first = addGroup("A-SKUP", false);
    // Stored in another order than the groups'.
    addLevels(first, {{"VO", false, LevelDiscount, 10, BaseSalePrice, ToUnits, true}});
    addLevels(second, {{"VO", false, LevelDiscount, 20, BaseSalePrice, NoRounding, false},
                       {"AKCE", true, 0, 0, 0, ToUnits, true}});

    LoadPriceGroupsToMemory();
    ASSERT_EQ(db().mtCenSkup.rowCount(), 2);
    EXPECT_EQ(db().mtCenSkup.text(0, "Zkratka"), QStringLiteral("A-SKUP"));

    // A filter that matches no level is left on the table. Loading must drop it, otherwise the
    // freshly loaded rows would stay hidden.
    ASSERT_TRUE(db().mtCenSkupPol.setFilter(QStringLiteral("IDCenSkup = 0")));
    LoadPriceGroupLevels(second);
    EXPECT_TRUE(db().mtCenSkupPol.filter().isEmpty());
    ASSERT_EQ(db().mtCenSkupPol.rowCount(), 2);
    // Group 0 stands for the levels of all groups: two of B-SKUP and one of A-SKUP.
    LoadPriceGroupLevels(0);
    ASSERT_EQ(db().mtCenSkupPol.rowCount(), 3);
    EXPECT_EQ(db().mtCenSkupPol.integer(0, "IDCenSkup"), second); // ordered by group
    EXPECT_EQ(db().mtCenSkupPol.integer(2, "IDCenSkup"), first);

    LevelSlots itemSlots{};
    // The order is code, price with VAT, net, entered with VAT; 80 * 1.21 = 96.8.
    itemSlots[0] = {QStringLiteral("AKCE"), 96.8, 80, true};
    // The group's own value of the level, found without regard to case.
    std::optional<PricePair> pair =
        ComputeGroupLevelPrice(second, QStringLiteral("vo"), false, itemSlots, 21, 100, 50);
    // The 20 % come off the 100 passed as the sale price, giving 80; taken off the purchase price
    // of 50 they would give 40.
    ASSERT_TRUE(pair);
    EXPECT_NEAR(double(pair->net), 80, kTol);
    EXPECT_NEAR(double(pair->gross), 96.8, kTol);
    pair = ComputeGroupLevelPrice(first, QStringLiteral("VO"), false, itemSlots, 21, 100, 50);
    ASSERT_TRUE(pair);
    // The same level code in the other group carries 10 %, so the group ID decides which row is
    // used.
    EXPECT_NEAR(double(pair->net), 90, kTol);
    // A fixed level takes the item's slot, 0 without one.
    pair = ComputeGroupLevelPrice(second, QStringLiteral("akce"), false, itemSlots, 21, 100, 50);
    ASSERT_TRUE(pair);
    EXPECT_DOUBLE_EQ(double(pair->gross), 96.8);
    EXPECT_DOUBLE_EQ(double(pair->net), 80);
    pair = ComputeGroupLevelPrice(second, QStringLiteral("AKCE"), false, LevelSlots{}, 21, 100, 50);
    // Without a slot the result is still a pair, holding 0. Callers can thus tell a fixed level
    // with no price yet from a level that does not exist.
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->gross, 0);
    // No price for an empty code or a level the group does not have.
    EXPECT_FALSE(ComputeGroupLevelPrice(second, QString(), false, itemSlots, 21, 100, 50));
    // The item has a slot for AKCE, but the group A-SKUP does not have that level, so the slot
    // alone yields no price.
    EXPECT_FALSE(
        ComputeGroupLevelPrice(first, QStringLiteral("AKCE"), false, itemSlots, 21, 100, 50));
}

// Runs without the fixture, on a card given its connection explicitly. It checks messages and name
// rules that need no item or group rows.
TEST(ItemCardChecks, MessagesTheCardShows)
{
    ItemCard card(db().agenda);
    // Spaces alone count as an empty description.
    card.popis = QStringLiteral("   ");
    EXPECT_EQ(card.descriptionMessage(), QStringLiteral("Musíte vyplnit popis položky."));
    card.popis = QStringLiteral("Zásuvka");
    EXPECT_TRUE(card.descriptionMessage().isEmpty());

    const QString longName = QStringLiteral("/tmp/Zasuvka_dvojnasobna_bila_IP44_123456.jpg");
    const ItemCard::PictureName shortened = ItemCard::pictureStoreName(longName);
    EXPECT_EQ(shortened.name, QStringLiteral("Zasuvka_dvojnasobna_bila_I.jpg"));
    // The stem is cut and the extension kept: 26 characters plus ".jpg" make 30. The folder part
    // is dropped before the length is measured.
    EXPECT_EQ(shortened.name.size(), 30);
    EXPECT_EQ(shortened.warning,
              QStringLiteral("Maximální délka názvu souboru včetně přípony je 30 znaků. Do "
                             "interního úložiště obrázků bude soubor zkopírován s oříznutým "
                             "názvem \"Zasuvka_dvojnasobna_bila_I.jpg\"."));
    const ItemCard::PictureName kept =
        ItemCard::pictureStoreName(QStringLiteral("/a/b/jistic.jpg"));
    EXPECT_EQ(kept.name, QStringLiteral("jistic.jpg"));
    EXPECT_TRUE(kept.warning.isEmpty());

    // A lower-case letter is accepted, and the unlisted Q falls back to index 0.
    EXPECT_EQ(ItemCard::availabilityIndex(QStringLiteral("x")), 5);
    EXPECT_EQ(ItemCard::availabilityIndex(QStringLiteral("Q")), 0);
}

} // namespace
