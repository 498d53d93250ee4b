/*
 * Checks the bulk operations on offer items in two halves: setting, adding or clearing a discount,
 * margin or rabat, and re-pricing items by price levels. The first half works on a table of free
 * items without a database; the second adds a firm database, so that items can be taken from a
 * price list that then changes under them. A test fills the table, makes the bulk call, compares
 * the returned lines, which name items left unchanged, and reads the rows back. Answers to
 * questions are queued in `ui` before the call that asks.
 */
#include "offers/BulkOperations.h"
#include "offers/ItemPricing.h"
#include "tests/offers/pricing/FirmFixture.h"

#include <gtest/gtest.h>

namespace {

// Leaves room for floating-point noise only; an amount that is off by a hundredth still fails.
constexpr double kTol = 1e-9;

// A result that is not empty starts with such a header and an empty line, followed by one bullet
// per item. The lists are compared whole, so a change of wording in the program has to be made
// here too.
const QString kZeroPurchaseHeader = QStringLiteral(
    "Upozornění: následující položky mají nulovou nákupní cenu - u těchto položek nebyla marže "
    "(resp. rabat) nastavena, protože výsledkem by byla nulová prodejní cena položky:");
const QString kNotUpdatedHeader =
    QStringLiteral("Upozornění - nebylo možné aktualizovat tyto položky:");

// Builds an item that is not linked to a price-list row. The recomputation at the end fills the
// derived prices from 2 pieces and 21 % VAT, so line amounts are twice the unit ones: 100 less 10
// % gives 90 a piece and 180 for the line. `locked` goes to `ignorHr`, which makes the bulk
// functions leave the item alone.
OfferItem freeItem(const char* popis, double nakCena, double prodCena, double sleva = 0,
                   bool locked = false)
{
    OfferItem item;
    item.popis = QString::fromUtf8(popis);
    item.nakCena = nakCena;
    item.prodCena = prodCena;
    item.sleva = sleva;
    item.sazbaDPH = 21;
    item.pocetMJ = 2;
    item.ignorHr = locked;
    RecalculateOfferItem(item, ItemRecalc::Standard);
    return item;
}

// Reads the table and not an OfferItem, so a new value counts only once the bulk function has
// written it back.
double field(const Dataset& items, int row, const char* name)
{
    return items.number(row, QString::fromLatin1(name));
}

// Free items carry their prices with them, so no firm database is needed; `ui` takes the place of
// the dialogs, recording messages and handing out queued answers.
struct BulkValues : ::testing::Test {
    ScriptedUi ui;
    Dataset items{offerItemFields()};
};

TEST_F(BulkValues, AddedDiscountKeepsTheSalePriceAndSkipsLockedItems)
{
    appendItem(items, freeItem("Alfa", 50, 100, 10));
    appendItem(items, freeItem("Beta", 50, 100, 10, true));
    appendItem(items, freeItem("Gama", 50, 100));
    items.setCurrentRow(1);

    // Nothing is marked, so the change reaches every unlocked item. Add builds on each item's own
    // discount: 10 + 5 = 15 leaves 85 of 100, or 170 for two pieces, and Gama goes from 0 to 5.
    // The locked Beta is passed over without a line in the result.
    const QStringList lines = BulkSetItemValue(items, BulkMode::Add, BulkKind::Discount, 5);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(items.currentRow(), 1);
    EXPECT_NEAR(field(items, 0, "Sleva"), 15, kTol);
    EXPECT_NEAR(field(items, 0, "ProdCena"), 100, kTol);
    EXPECT_NEAR(field(items, 0, "ProdCenaPo"), 85, kTol);
    EXPECT_NEAR(field(items, 0, "PCBDPHPOL"), 170, kTol);
    EXPECT_NEAR(field(items, 1, "Sleva"), 10, kTol);
    EXPECT_NEAR(field(items, 1, "ProdCenaPo"), 90, kTol);
    EXPECT_NEAR(field(items, 2, "Sleva"), 5, kTol);
    EXPECT_NEAR(field(items, 2, "ProdCenaPo"), 95, kTol);

    // A discount of 100 % gives nothing for sale and a loss of the purchase.
    BulkSetItemValue(items, BulkMode::Set, BulkKind::Discount, 100);
    EXPECT_NEAR(field(items, 0, "ProdCenaPo"), 0, kTol);
    EXPECT_NEAR(field(items, 0, "PCSDPHPOL"), 0, kTol);
    // Nothing is received for two pieces bought at 50 each: 0 - 2 * 50 = -100.
    EXPECT_NEAR(field(items, 0, "ZiskPol"), -100, kTol);
}

TEST_F(BulkValues, MarginOnMarkedItemsListsThoseWithoutPurchasePriceInGridOrder)
{
    appendItem(items, freeItem("Alfa", 100, 150));
    appendItem(items, freeItem("Beta", 0, 40));
    OfferItem gama = freeItem("Gama", 50, 50);
    // Price type and rounding change after freeItem has recomputed, so the derived prices are out
    // of date until the bulk call recomputes the item.
    gama.sdph = true;
    gama.zaok = 1;
    appendItem(items, gama);
    appendItem(items, freeItem("Delta", 10, 10));
    appendItem(items, freeItem("Epsilon", 0, 30));
    // Row numbers follow the sorted order from here on. Beta was appended before Epsilon, so the
    // result below can list Epsilon first only if it goes by the grid.
    items.sortBy(QStringLiteral("Popis"), false); // Gama, Epsilon, Delta, Beta, Alfa
    // Delta is left out: once items are marked, the call changes just those.
    for (const char* name : {"Alfa", "Beta", "Gama", "Epsilon"})
        items.setMarked(items.find(QStringLiteral("Popis"), QString::fromUtf8(name)), true);
    items.setCurrentRow(2);

    // A margin is counted on the purchase price, so 0 * 1.2 would price Beta and Epsilon at zero;
    // they keep their prices and are listed instead.
    const QStringList lines = BulkSetItemValue(items, BulkMode::Set, BulkKind::Margin, 20);
    EXPECT_EQ(lines, QStringList({kZeroPurchaseHeader, QString(), QStringLiteral("• Epsilon"),
                                  QStringLiteral("• Beta")}));
    EXPECT_EQ(items.currentRow(), 2);
    EXPECT_EQ(items.markedCount(), 4) << "the marks stay";

    // Finds rows by name, because after sorting they no longer match the order of appending.
    const auto row = [&](const char* name) {
        return items.find(QStringLiteral("Popis"), QString::fromUtf8(name));
    };
    EXPECT_NEAR(field(items, row("Alfa"), "ProdCena"), 120, kTol);
    // The same 20 of profit is 20 % of the purchase price but 20 / 120 = 16.67 % of the sale
    // price.
    EXPECT_NEAR(field(items, row("Alfa"), "Rabat"), 16.67, kTol);
    // With VAT in whole units: 60 net, 72.6 gross rounded to 73.
    EXPECT_NEAR(field(items, row("Gama"), "ProdCena"), 73, kTol);
    EXPECT_NEAR(field(items, row("Gama"), "Marze"), 20, kTol);
    EXPECT_NEAR(field(items, row("Beta"), "ProdCena"), 40, kTol);
    EXPECT_NEAR(field(items, row("Beta"), "Marze"), 0, kTol);
    EXPECT_NEAR(field(items, row("Delta"), "ProdCena"), 10, kTol) << "not marked";
}

TEST_F(BulkValues, ClearingTheMarginAsksAndSetsSalePricesToPurchasePrices)
{
    appendItem(items, freeItem("Alfa", 80, 100));
    OfferItem gross = freeItem("Beta", 80.4, 150);
    gross.sdph = true;
    gross.zaok = 1;
    appendItem(items, gross);
    appendItem(items, freeItem("Gama", 70, 100, 0, true));
    appendItem(items, freeItem("Delta", 0, 100));
    const QString question = QStringLiteral(
        "Varování - vynulování marže způsobí nastavení prodejních cen na hodnoty cen nákupních. "
        "Pokračovat ?");

    // Starts as false, so the true expected below can only come from the call.
    bool cancelled = false;
    // A refusal returns an empty list, just as full success does; `cancelled` is what tells the
    // two apart.
    ui.confirmAnswers.enqueue(false);
    EXPECT_TRUE(
        BulkSetItemValue(items, BulkMode::Clear, BulkKind::Margin, 0, &cancelled).isEmpty());
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(ui.saw(question));
    EXPECT_NEAR(field(items, 0, "ProdCena"), 100, kTol);

    ui.confirmAnswers.enqueue(true);
    const QStringList lines =
        BulkSetItemValue(items, BulkMode::Clear, BulkKind::Margin, 0, &cancelled);
    // The variable still holds true from the refused call, so the function has to write false and
    // not merely leave it alone.
    EXPECT_FALSE(cancelled);
    // Delta has no purchase price to fall back on, so it keeps 100 and is listed; the locked Gama
    // keeps its price without a line.
    EXPECT_EQ(lines, QStringList({kZeroPurchaseHeader, QString(), QStringLiteral("• Delta")}));
    EXPECT_NEAR(field(items, 0, "ProdCena"), 80, kTol);
    EXPECT_NEAR(field(items, 0, "Rabat"), 0, kTol);
    // In whole units: 80.4 gives 80 without VAT and 96.8, that is 97, with it.
    EXPECT_NEAR(field(items, 1, "ProdCena"), 97, kTol);
    EXPECT_NEAR(field(items, 2, "ProdCena"), 100, kTol) << "locked";
    EXPECT_NEAR(field(items, 3, "ProdCena"), 100, kTol);
}

TEST_F(BulkValues, RabatOfHundredPercentPricesZeroAndClearingNeedsNoPurchasePrice)
{
    appendItem(items, freeItem("Alfa", 80, 100));
    appendItem(items, freeItem("Beta", 0, 100));

    // Rabat is measured against the sale price, so the price is purchase / (1 - rabat): 80 at 20 %
    // gives 100. At 100 % the divisor is zero and the price is set to 0.
    QStringList lines = BulkSetItemValue(items, BulkMode::Set, BulkKind::Rabat, 100);
    EXPECT_EQ(lines, QStringList({kZeroPurchaseHeader, QString(), QStringLiteral("• Beta")}));
    EXPECT_NEAR(field(items, 0, "ProdCena"), 0, kTol);
    EXPECT_NEAR(field(items, 0, "Rabat"), 100, kTol);
    EXPECT_NEAR(field(items, 1, "ProdCena"), 100, kTol);

    // Clearing the rabat is warned about and then applies to every item.
    ui.confirmAnswers.enqueue(true);
    // Unlike clearing the margin, this does not hold back items without a purchase price: Beta
    // drops from 100 to 0. The `cancelled` argument is optional.
    lines = BulkSetItemValue(items, BulkMode::Clear, BulkKind::Rabat, 0);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(ui.sawContaining(QStringLiteral("vynulování rabatu")));
    EXPECT_NEAR(field(items, 0, "ProdCena"), 80, kTol);
    EXPECT_NEAR(field(items, 1, "ProdCena"), 0, kTol);
}

// ---- re-pricing from the price list

struct LevelsToItems : FirmFixture {
    // Ids given by the database to the three price-list items; the expected messages quote them.
    qint64 socket = 0, switchId = 0, clamp = 0;
    Dataset items{offerItemFields()};

    void SetUp() override
    {
        // The inserts below go through the firm connection, so the base fixture has to set it up
        // first.
        FirmFixture::SetUp();
        // Level codes belong to a group: VO takes 10 % off the basic price in VELK, MO 5 % in
        // MALO. Asking for VO prices Zásuvka at 180, while Vypínač, being in MALO, has no such
        // level.
        const qint64 velk = addGroup(QStringLiteral("VELK"));
        addLevel(velk, QStringLiteral("VO"), false, 0, 10, 0, false);
        const qint64 malo = addGroup(QStringLiteral("MALO"));
        addLevel(malo, QStringLiteral("MO"), false, 0, 5, 0, false);
        socket = addPriceListItem({{"Popis", "Zásuvka"},
                                   {"NakCena", 150.0},
                                   {"PrCenaBDPH", 200.0},
                                   {"PrCenaSDPH", 242.0},
                                   {"CenSkupina", "VELK"}});
        switchId = addPriceListItem({{"Popis", "Vypínač"},
                                     {"NakCena", 60.0},
                                     {"PrCenaBDPH", 100.0},
                                     {"PrCenaSDPH", 121.0},
                                     {"CenSkupina", "MALO"}});
        clamp = addPriceListItem({{"Popis", "Svorka"},
                                  {"NakCena", 1.0},
                                  {"PrCenaBDPH", 2.0},
                                  {"PrCenaSDPH", 2.42},
                                  {"CenSkupina", "VELK"}});
    }
    int addFromPriceList(qint64 id, const QString& level = QString())
    {
        // An empty level gives the basic sale price. A new item has one piece, so the line amounts
        // must be recomputed for 2 pieces before the row is written.
        OfferItem item = NewOfferItemFromPriceList(priceListItem(id), 0, level);
        item.pocetMJ = 2;
        RecalculateOfferItem(item, ItemRecalc::Standard);
        return appendItem(items, item);
    }
};

TEST_F(LevelsToItems, OffersLevelOverAllItemsListsWhatItCannotChangeAndKeepsMarks)
{
    const int socketRow = addFromPriceList(socket);
    OfferItem discounted = readOfferItem(items, socketRow);
    discounted.sleva = 5;
    // AfterDiscount keeps the sale price of 200 and derives the other prices from the new
    // discount.
    RecalculateOfferItem(discounted, ItemRecalc::AfterDiscount);
    writeOfferItem(items, socketRow, discounted);
    const int switchRow = addFromPriceList(switchId);
    const int clampRow = addFromPriceList(clamp);
    OfferItem locked = readOfferItem(items, clampRow);
    // Svorka is in the group that has VO, so the lock alone keeps it from being re-priced.
    locked.ignorHr = true;
    writeOfferItem(items, clampRow, locked);
    OfferItem gone = freeItem("Zrušená", 10, 20);
    // Links the item to an id that the price list does not have, which is reported; a free item
    // such as Práce has no link and is skipped without a line.
    gone.cisloKarty = 9999;
    appendItem(items, gone);
    const int freeRow = appendItem(items, freeItem("Práce", 0, 500));
    // The purchase price in the price list moved since: only re-pricing by the
    // items' own levels takes it.
    firm.execute(QStringLiteral("UPDATE Zasoby SET NakCena = 155 WHERE ID = ") +
                 QString::number(socket));
    // Two rows are marked although the scope is All: unmarked rows must be handled as well, and
    // the marks must survive.
    items.setMarked(switchRow, true);
    items.setMarked(freeRow, true);
    items.setCurrentRow(freeRow);

    const QStringList lines =
        ApplyLevelToItems(items, LevelSource::OfferLevel, ItemScope::All, QStringLiteral("vo"));
    EXPECT_EQ(
        lines,
        QStringList({kNotUpdatedHeader, QString(),
                     QStringLiteral("• Vypínač (ID %1) - hladina \"vo\" na položce v ceníku "
                                    "neexistuje")
                         .arg(switchId),
                     QStringLiteral("• Svorka (ID %1) - položka je uzamčena").arg(clamp),
                     QStringLiteral("• Zrušená (ID 9999) - položka v ceníku již neexistuje")}));

    const OfferItem s = readOfferItem(items, socketRow);
    // The item takes the code as the caller spelled it, not the VO of the price list.
    EXPECT_EQ(s.cenHladina, QStringLiteral("vo"));
    EXPECT_NEAR(s.prodCena, 180, kTol);
    EXPECT_NEAR(s.sleva, 5, kTol) << "the discount stays";
    // The level and the item's own discount apply one after the other: 200 less 10 % is 180, less
    // 5 % is 171, and two pieces make 342.
    EXPECT_NEAR(s.prodCenaPo, 171, kTol);
    EXPECT_NEAR(s.pcbdphPol, 342, kTol);
    // Stays at 150 although the price list now says 155, hence the margin of 30 / 150 = 20 %.
    EXPECT_NEAR(s.nakCena, 150, kTol);
    EXPECT_NEAR(s.marze, 20, kTol);
    EXPECT_NEAR(readOfferItem(items, switchRow).prodCena, 100, kTol);
    EXPECT_NEAR(readOfferItem(items, clampRow).prodCena, 2, kTol);
    EXPECT_NEAR(readOfferItem(items, freeRow).prodCena, 500, kTol);

    EXPECT_EQ(items.currentRow(), freeRow);
    EXPECT_EQ(items.markedRows(), QList<int>({switchRow, freeRow}));
    // Progress is shown for the free item too, though its price does not change; by the end the
    // working window must be closed.
    EXPECT_TRUE(
        ui.workingTexts.contains(QStringLiteral("Aktualizace cen, prosím čekejte...\rPráce")));
    EXPECT_FALSE(ui.workingVisible);
}

TEST_F(LevelsToItems, OwnLevelsFollowTheChangedPriceList)
{
    const int socketRow = addFromPriceList(socket, QStringLiteral("VO"));
    const int switchRow = addFromPriceList(switchId);
    const int clampRow = addFromPriceList(clamp);
    OfferItem missing = readOfferItem(items, clampRow);
    // No group has this code, so the item's own level cannot be found.
    missing.cenHladina = QStringLiteral("XX");
    writeOfferItem(items, clampRow, missing);
    firm.execute(QStringLiteral("UPDATE Zasoby SET NakCena = 160, SazbaDPH = 12, PrCenaBDPH = 220 "
                                "WHERE ID = ") +
                 QString::number(socket));
    // Vypínač changes in the price list as well; its purchase price staying at 60 shows that
    // unmarked items were not visited.
    firm.execute(QStringLiteral("UPDATE Zasoby SET NakCena = 70 WHERE ID = ") +
                 QString::number(switchId));
    // Only the marked items are visited.
    items.setMarked(socketRow, true);
    items.setMarked(clampRow, true);

    // With ItemLevel each item's own code decides and the last argument has no effect: Zásuvka
    // stays on VO, and the line for Svorka names XX, not MO.
    const QStringList lines = ApplyLevelToItems(items, LevelSource::ItemLevel,
                                                ItemScope::MarkedOrAll, QStringLiteral("MO"));
    EXPECT_EQ(lines, QStringList({kNotUpdatedHeader, QString(),
                                  QStringLiteral("• Svorka (ID %1) - hladina \"XX\" na položce v "
                                                 "ceníku neexistuje")
                                      .arg(clamp)}));
    const OfferItem s = readOfferItem(items, socketRow);
    EXPECT_EQ(s.cenHladina, QStringLiteral("VO"));
    EXPECT_NEAR(s.nakCena, 160, kTol);
    EXPECT_NEAR(s.sazbaDPH, 12, kTol);
    // All inputs come from the changed price list: 220 less 10 % is 198, and with the new rate 198
    // * 1.12 = 221.76.
    EXPECT_NEAR(s.prodCena, 198, kTol);
    EXPECT_NEAR(s.pcsdphMJ, 221.76, kTol);
    EXPECT_NEAR(readOfferItem(items, switchRow).nakCena, 60, kTol) << "not marked";
    EXPECT_EQ(items.markedCount(), 2);

    // Without any item nothing happens.
    Dataset none(offerItemFields());
    // Texts left from the call above would hide whether this one showed any.
    ui.workingTexts.clear();
    EXPECT_TRUE(
        ApplyLevelToItems(none, LevelSource::OfferLevel, ItemScope::All, QString()).isEmpty());
    EXPECT_TRUE(ui.workingTexts.isEmpty());
}

} // namespace
