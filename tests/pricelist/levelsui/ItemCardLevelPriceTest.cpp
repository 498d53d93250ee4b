/*
 * Checks the way of a typed level price from the dialog back into an item card: the test builds a
 * firm database with one price group, applies the group to the card, and then accepts one price
 * and cancels another. The database connection and the settings are shared program state, so they
 * are set up at the start, and the datasets and the connection are closed at the end.
 */
#include "pricelist/ItemCard.h"
#include "pricelist/ui/PriceLevelDialogs.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/FirmSettings.h"
#include "store/Schema.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <QDialog>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The level price dialog opened from a level row of the item card writes the
// hand-entered price back into the card, which completes the pair by the level's
// rounding.
TEST(ItemCardLevelPrice, HandEnteredPriceGoesBackIntoTheCard)
{
    TempFolder tmp;
    ScriptedUi ui;
    resetAppState();
    tmp.useAsDataFolder(QStringLiteral("FIRMA1"));
    Connection& firm = db().agenda;
    openNewTestDatabase(firm, app().firmDatabasePath());
    createFirmSchema(firm);
    // The defaults replace the whole settings object, so they must come before the two rates.
    firmSettings() = FirmSettings::defaults();
    firmSettings().vatBasic = 21;
    firmSettings().vatReduced = 12;
    firm.execute("INSERT INTO CenSkup (Zkratka, Popis, Vlastni) VALUES ('SK', 'Skupina', 1)");
    // Read before the next INSERT, which would change the last ID.
    const qint64 group = firm.lastInsertId();
    // Prepocitat 0 makes the level's price one that is typed by hand, SDPH 1 makes the typed price
    // include VAT, and Zaok 2 rounds to one decimal.
    firm.execute(
        QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Prepocitat, TypHodnoty, "
                       "Hodnota, VychCena, Zaok, SDPH, Prevzato) VALUES (:G, 'AKCE', 0, 0, 0, "
                       "0, 2, 1, 0)"),
        {{"G", group}});
    {
        // The inner block ends the card's life before the datasets and the connection are closed.
        ItemCard card;
        card.setRate(21);
        card.setEnteredPrice(100);
        card.ApplyPriceGroup(group);
        ASSERT_EQ(card.levelCount(), 1);
        ui.dialogs << [](QDialog& d) {
            auto* price = d.findChild<QDoubleSpinBox*>("curCena");
            // With the old text selected, the typed digits replace the price instead of being
            // added to it.
            price->selectAll();
            QTest::keyClicks(price, "110");
            d.findChild<QPushButton*>("btnOK")->click();
            return d.result();
        };
        EXPECT_EQ(EditFixedLevelPrice(card, 0), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(double(card.levelPrice(0).gross), 110.0);
        // 110 - 110 x 0.1736 = 90.904, to one decimal.
        EXPECT_DOUBLE_EQ(double(card.levelPrice(0).net), 90.9);

        ui.dialogs << [](QDialog& d) {
            auto* price = d.findChild<QDoubleSpinBox*>("curCena");
            price->selectAll();
            QTest::keyClicks(price, "500");
            // 500 has been typed but the dialog is rejected, so the card must keep 110.
            return int(QDialog::Rejected);
        };
        EXPECT_EQ(EditFixedLevelPrice(card, 0), QDialog::Rejected);
        EXPECT_DOUBLE_EQ(double(card.levelPrice(0).gross), 110.0);
    }
    db().adqCenSkup.close();
    db().mtCenSkupPol.close();
    firm.close();
}

} // namespace
