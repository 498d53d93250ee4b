/*
 * Reprices the whole demonstration price list in one run and then compares each stored item with
 * its own item card. The run and the card are two ways to the same prices, and a difference
 * between them means that opening a card would show something other than the list. The test works
 * on a copy of the shipped file in a temporary folder, opened through the global db().agenda.
 */
#include "pricelist/ItemCard.h"
#include "pricelist/Repricing.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FirmSettings.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The demonstration firm's price list as the program ships it, open as the firm.
struct DemoRepricing : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;

    // The data folder has to be set before firmDatabasePath() is asked for, so the copy lands in
    // the temporary folder.
    void SetUp() override
    {
        resetAppState();
        tmp.useAsDataFolder(QStringLiteral("DEMO"));
        const QString source = builtProgramFolder() + QStringLiteral("Res/0003.res");
        ASSERT_TRUE(QFile::copy(source, app().firmDatabasePath()));
        // QFile::copy carries over the permissions of the source, so a copy of a read-only file
        // could not be written to.
        QFile::setPermissions(app().firmDatabasePath(), QFile::ReadOwner | QFile::WriteOwner);
        db().agenda.open(app().firmDatabasePath());
        readFirmSettings(db().agenda, firmSettings());
    }
    void TearDown() override
    {
        // The datasets are closed before the connection they read through.
        db().adqCenSkup.close();
        db().mtCenSkupPol.close();
        db().agenda.close();
        resetAppState();
    }
};

// After a repricing of the whole price list every item's prices and stored level
// slots are what its item card computes from the same values.
TEST_F(DemoRepricing, EveryItemAgreesWithItsCardAfterARun)
{
    RepricingSettings s;
    s.setValues = true;
    s.nakCena = {true, ValueAction::Multiply, 1.07};
    s.prodCena = {true, ValueAction::Raise, 3};
    BulkProgress progress;
    RepricingResult result;
    // A default selection names no sheet, group or item and therefore covers the whole list, as
    // the two counts below confirm.
    ASSERT_EQ(RunRepricing(s, BulkSelection{}, progress, result), 0);
    const Dataset items = db().agenda.query(QStringLiteral("SELECT * FROM Zasoby ORDER BY ID"));
    // Without a minimum the loop below would pass on an empty list.
    ASSERT_GE(items.rowCount(), 140);
    EXPECT_EQ(result.set, items.rowCount());
    EXPECT_EQ(result.recalculated, items.rowCount());
    for (int r = 0; r < items.rowCount(); ++r) {
        const QString popis = items.text(r, "Popis");
        EXPECT_FALSE(items.boolean(r, "Chyba")) << popis.toStdString();
        ItemCard card;
        ASSERT_EQ(card.load(items.integer(r, "ID")), 0);
        // Makes the card compute its prices anew, so the stored values are not just compared with
        // themselves.
        card.recalculateAll();
        EXPECT_NEAR(double(card.net()), items.number(r, "PrCenaBDPH"), 1e-9) << popis.toStdString();
        EXPECT_NEAR(double(card.gross()), items.number(r, "PrCenaSDPH"), 1e-9)
            << popis.toStdString();
        // Only fixed levels take a numbered slot. With fixed, not fixed, fixed, the first and
        // third rows are compared with CenHlad1 and CenHlad2.
        int slot = 1;
        for (const LevelRow& level : card.levelRows()) {
            if (!level.level.isFixed())
                continue;
            const QString n = QString::number(slot++);
            EXPECT_EQ(items.text(r, "CenHlad" + n), level.level.zkratka) << popis.toStdString();
            EXPECT_NEAR(double(level.gross), items.number(r, "PrCenaSDPH" + n), 1e-9)
                << popis.toStdString();
        }
    }
}

} // namespace
