// The identifier breakdown window over an offer's items.
#include "offers/OfferItem.h"
#include "offers/ui/OfferItemDialogs.h"
#include "offers/ui/TfrmRozpisIdentif.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/FirmProfile.h"
#include "store/Schema.h"
#include "store/ui/ListGrid.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Holds the items in a Dataset of its own, with no offer behind them. A test fills it with item(),
// opens the window with run() and reads the outcome from the marks on the same dataset.
class BreakdownWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAppState();
        tmp.useAsDataFolder(QStringLiteral("FIRMA1"));
        openNewTestDatabase(db().agenda, app().firmDatabasePath());
        createFirmSchema(db().agenda);
        // The third code is flagged as no longer used, so the window must leave it out even when
        // an item carries it.
        db().agenda.execute("INSERT INTO SezIdentif (Zkratka, Popis, Nepouzivat) VALUES "
                            "('A', 'Alfa', 0), ('B', 'Beta', 0), ('N', 'Stará řada', 1)");
        app().purchasePricesShown = true;
        firmProfile().sumMarkedItems = true;
        // Creates the columns first; item() appends rows to them.
        items = Dataset(offerItemFields());
    }
    void TearDown() override { db().agenda.close(); }

    // The codes also serve as the description. The numbers are purchase price per piece, quantity,
    // item price without and with VAT, and profit. They are stored as given, with nothing computed
    // from one another.
    void item(const char* identif, double nakCena, double pocet, double bez, double s, double zisk)
    {
        OfferItem i;
        i.popis = QString::fromUtf8(identif);
        i.identif = QString::fromUtf8(identif);
        i.nakCena = nakCena;
        i.pocetMJ = pocet;
        i.pcbdphPol = bez;
        i.pcsdphPol = s;
        i.ziskPol = zisk;
        writeOfferItem(items, items.appendRow(), i);
    }

    QStringList markedItems() const
    {
        QStringList marked;
        for (int row = 0; row < items.rowCount(); ++row)
            if (items.isMarked(row))
                marked << items.text(row, QStringLiteral("Identif"));
        return marked;
    }

    // Queues the body as the user of the next dialog and then opens the window, so the body runs
    // inside ShowIdentifierBreakdown. Returned is what that call reports: true when the items were
    // marked, false when the window was just closed.
    bool run(const std::function<void(TfrmRozpisIdentif&)>& body)
    {
        ui.dialogs << [body](QDialog& d) {
            d.show();
            QApplication::setActiveWindow(&d);
            QApplication::processEvents();
            // A cast to a reference throws if some other dialog was opened, so the body cannot
            // work on the wrong window.
            body(dynamic_cast<TfrmRozpisIdentif&>(d));
            return d.result();
        };
        return ShowIdentifierBreakdown(items);
    }

    TempFolder tmp;
    ScriptedUi ui;
    Dataset items;
};

// Letter case does not matter in the codes: "_a_B_" counts for both A and B.
TEST_F(BreakdownWindow, MarkedCodesMarkTheItemsCarryingThem)
{
    item("_A_", 10, 2, 100, 121, 80);
    item("_a_B_", 5, 1, 50, 60.5, 45);
    item("", 1, 1, 10, 12.1, 9);
    item("_N_", 3, 1, 30, 36.3, 27);
    item("_B_", 2, 3, 40, 48.4, 34);

    const bool marked = run([](TfrmRozpisIdentif& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Rozpis identifikátorů"));
        EXPECT_TRUE(w.markButton()->isEnabled());
        EXPECT_TRUE(w.sumMarked());                    // profile value 39
        ASSERT_EQ(w.grid()->dataset()->rowCount(), 2); // N is not used, no code is left out
        EXPECT_EQ(w.footerText("ProdSDPH"), QStringLiteral("0,00 "));
        const int b = w.grid()->dataset()->find("ZkrIdent", "B");
        ASSERT_GE(b, 0);
        w.grid()->toggleMark(b);
        // B: the second and the fifth item.
        EXPECT_EQ(w.footerText("NakCena"), QStringLiteral("11,00 "));
        // The sums for B take whole items. The purchase cost is multiplied by the quantity, 5 x 1
        // + 2 x 3 = 11, while the item amounts are added as they are: 50 + 40 = 90, 60.50 + 48.40
        // = 108.90 and 45 + 34 = 79.
        EXPECT_EQ(w.footerText("ProdBDPH"), QStringLiteral("90,00 "));
        EXPECT_EQ(w.footerText("ProdSDPH"), QStringLiteral("108,90 "));
        EXPECT_EQ(w.footerText("Zisk"), QStringLiteral("79,00 "));
        // The click turns the setting off in the firm profile, which the next run then finds
        // switched off.
        w.findChild<QCheckBox*>("chckSoucetOzn")->click(); // stored for the next time
        QTest::keyClick(w.grid(), Qt::Key_Return);
    });
    EXPECT_TRUE(marked);
    EXPECT_EQ(markedItems(), (QStringList{"_a_B_", "_B_"}));
    EXPECT_FALSE(firmProfile().sumMarkedItems);

    // Nothing marked: the current row counts (A, in either case).
    EXPECT_TRUE(run([](TfrmRozpisIdentif& w) {
        EXPECT_FALSE(w.sumMarked());
        w.grid()->dataset()->locate("ZkrIdent", "A");
        w.grid()->showCurrentRow();
        w.markButton()->click();
    }));
    // The new choice replaces the old marks and does not add to them: "_B_" was marked by the
    // first run and no longer is.
    EXPECT_EQ(markedItems(), (QStringList{"_A_", "_a_B_"}));

    // "Zavřít" leaves the items' marks alone.
    EXPECT_FALSE(
        run([](TfrmRozpisIdentif& w) { w.findChild<QPushButton*>("btnZavrit")->click(); }));
    EXPECT_EQ(markedItems(), (QStringList{"_A_", "_a_B_"}));
}

TEST_F(BreakdownWindow, WithoutIdentifiersNothingCanBeMarkedAndCtrlQHidesTheCosts)
{
    item("", 10, 1, 100, 121, 90);
    run([&](TfrmRozpisIdentif& w) {
        EXPECT_EQ(w.grid()->dataset()->rowCount(), 0);
        EXPECT_FALSE(w.markButton()->isEnabled());
        EXPECT_TRUE(w.isColumnShown("NakCena"));
        // Two answers for the two presses of Ctrl+Q below, one hiding the costs and one bringing
        // them back.
        ui.confirmAnswers << true << true;
        QTest::keyClick(w.grid(), Qt::Key_Q, Qt::ControlModifier);
        EXPECT_FALSE(w.isColumnShown("NakCena"));
        // The profit goes together with the purchase price, since the price could be worked out
        // from it; the sale price stays.
        EXPECT_FALSE(w.isColumnShown("Zisk"));
        EXPECT_TRUE(w.isColumnShown("ProdSDPH"));
        QTest::keyClick(w.grid(), Qt::Key_Q, Qt::ControlModifier);
        EXPECT_TRUE(w.isColumnShown("Zisk"));
        QTest::keyClick(w.grid(), Qt::Key_Escape);
    });
    EXPECT_EQ(markedItems(), QStringList());
}

} // namespace
