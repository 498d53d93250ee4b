/*
 * Checks how an offer is broken down by the identifier codes of its items, and how items are
 * marked by chosen codes. An item holds its codes between underscores, while the firm database
 * holds the list of known codes. The breakdown sums the items' line amounts per code and takes
 * descriptions and the hidden flag from that list; marking works on the item table alone.
 */
#include "offers/IdentifierBreakdown.h"
#include "offers/ItemPricing.h"
#include "tests/offers/pricing/FirmFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr double kTol = 1e-9;

struct Breakdown : FirmFixture {
    Dataset items{offerItemFields()};

    void SetUp() override
    {
        FirmFixture::SetUp();
        // The list has an upper-case A and a lower-case b, while items use a and B, so
        // descriptions are found only if case is ignored.
        insert(QStringLiteral("SezIdentif"),
               {{"Zkratka", "A"}, {"Popis", "Montáž"}, {"Nepouzivat", false}});
        insert(QStringLiteral("SezIdentif"),
               {{"Zkratka", "b"}, {"Popis", "Materiál"}, {"Nepouzivat", false}});
        insert(QStringLiteral("SezIdentif"),
               {{"Zkratka", "X"}, {"Popis", "Interní"}, {"Nepouzivat", true}});
    }
    int add(const char* identif, double nakCena, double prodCena, double quantity)
    {
        OfferItem item;
        // The code string doubles as the item's description.
        item.popis = QString::fromUtf8(identif);
        item.identif = QString::fromUtf8(identif);
        item.nakCena = nakCena;
        item.prodCena = prodCena;
        item.sazbaDPH = 21;
        item.pocetMJ = quantity;
        RecalculateOfferItem(item, ItemRecalc::Standard);
        return appendItem(items, item);
    }
};

TEST_F(Breakdown, SumsEveryItemUnderEachOfItsCodesCaseIgnored)
{
    add("_a_", 10, 20, 2);  // A: 20 purchase, 40 net, 48.4 gross, 20 profit
    add("_A_B_", 5, 10, 1); // A and B: 5, 10, 12.1, 5
    add("", 100, 100, 1);   // no identifier: hidden under the empty code
    add("_C_", 1, 3, 3);    // not in the list: shown without a description
    add("_X_", 7, 8, 1);    // "nepoužívat v rozpisu": hidden
    add("_AB_", 2, 4, 1);   // AB is not A

    // An item with two codes counts in full under both: A gets 20 + 5 = 25 purchase and 40 + 10 =
    // 50 net, and B gets the 5 and 10 again.
    const Dataset table = BuildIdentifierBreakdown(items);
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.currentRow(), 0);
    struct Expected {
        const char* code;
        const char* popis;
        double nakCena, bdph, sdph, zisk;
    };
    // Rows follow the first appearance of a code and keep the spelling of that item, not the one
    // in the list.
    const Expected expected[] = {
        {"a", "Montáž", 25, 50, 60.5, 25},
        {"B", "Materiál", 5, 10, 12.1, 5},
        {"C", "", 3, 9, 10.89, 6},
        {"AB", "", 2, 4, 4.84, 2},
    };
    for (int row = 0; row < 4; ++row) {
        const Expected& e = expected[row];
        EXPECT_EQ(table.text(row, QStringLiteral("ZkrIdent")), QString::fromUtf8(e.code)) << row;
        EXPECT_EQ(table.text(row, QStringLiteral("PopisIdent")), QString::fromUtf8(e.popis)) << row;
        EXPECT_NEAR(table.number(row, QStringLiteral("NakCena")), e.nakCena, kTol) << row;
        EXPECT_NEAR(table.number(row, QStringLiteral("ProdBDPH")), e.bdph, kTol) << row;
        EXPECT_NEAR(table.number(row, QStringLiteral("ProdSDPH")), e.sdph, kTol) << row;
        EXPECT_NEAR(table.number(row, QStringLiteral("Zisk")), e.zisk, kTol) << row;
    }
    // The hidden rows are there behind the filter.
    EXPECT_EQ(table.storageRowCount(), 6);
}

TEST_F(Breakdown, NoIdentifiersGiveAnEmptyBreakdown)
{
    add("", 1, 2, 1);
    add("", 3, 4, 1);
    // Both items fall under the empty code, whose row is filtered out.
    EXPECT_EQ(BuildIdentifierBreakdown(items).rowCount(), 0);
    EXPECT_EQ(BuildIdentifierBreakdown(Dataset(offerItemFields())).rowCount(), 0);
}

TEST_F(Breakdown, MarksTheItemsCarryingTheChosenCodes)
{
    const int a = add("_a_", 1, 1, 1);
    const int ab = add("_A_B_", 1, 1, 1);
    const int none = add("", 1, 1, 1);
    const int longer = add("_AB_", 1, 1, 1);
    const int c = add("_C_", 1, 1, 1);
    items.setMarked(none, true);

    MarkItemsByIdentifiers(items, {QStringLiteral("A")});
    EXPECT_EQ(items.markedRows(), QList<int>({a, ab})) << "earlier marks are cleared";
    // One matching code is enough, but it must match whole: b finds _A_B_ and not _AB_.
    MarkItemsByIdentifiers(items, {QStringLiteral("b"), QStringLiteral("C")});
    EXPECT_EQ(items.markedRows(), QList<int>({ab, c}));
    MarkItemsByIdentifiers(items, {QStringLiteral("ab")});
    EXPECT_EQ(items.markedRows(), QList<int>({longer}));
}

} // namespace
