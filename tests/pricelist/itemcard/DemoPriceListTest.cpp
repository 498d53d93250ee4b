/*
 * Tests the demonstration price list shipped with the program as data: its stored prices must
 * agree with the pricing routines, and its rows must cover the various ways of pricing. The
 * fixture opens a writable copy of the database for each test, so repricing does not touch the
 * shipped file. One test reprices all items and compares every field with a snapshot taken before;
 * the other walks the items, collects what occurs in them and checks that their references to
 * identifiers and price groups exist.
 */
#include "pricelist/ItemCard.h"
#include "pricelist/PriceGroupTables.h"
#include "store/Connection.h"
#include "store/Dataset.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The demonstration firm's price list as the program ships it (Res/0003.res).
struct DemoPriceList : ::testing::Test {
    // Declared before the connection on purpose: members are destroyed in reverse order, so the
    // connection goes before the folder holding its database file.
    TempFolder tmp;
    ScriptedUi ui;
    Connection firm{QStringLiteral("demo")};

    void SetUp() override
    {
        const QString source = builtProgramFolder() + QStringLiteral("Res/0003.res");
        ASSERT_TRUE(QFile::exists(source));
        const QString copy = tmp.file(QStringLiteral("DEMO.MDB"));
        ASSERT_TRUE(QFile::copy(source, copy));
        // QFile::copy carries the source's permissions over, and a read-only source would give a
        // copy that repricing cannot write to.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        firm.open(copy);
    }
    // The order by ID matters, because the repricing test compares two results row by row by
    // index. Each call runs the query again.
    Dataset items() { return firm.query(QStringLiteral("SELECT * FROM Zasoby ORDER BY ID")); }
};

// Every price was computed by the pricing routines: a repricing of the whole
// price list changes nothing.
TEST_F(DemoPriceList, RepricingChangesNoPrice)
{
    const Dataset before = items();
    // An empty or badly shortened list would let the loops below pass without checking much.
    ASSERT_GE(before.rowCount(), 140);
    // Groups and levels are read once and passed to every recalculation, as repricing the items
    // does not alter them here.
    const Dataset groups = firm.query(QStringLiteral("SELECT * FROM CenSkup"));
    const Dataset levels = firm.query(priceGroupLevelsStatement(0));
    for (int r = 0; r < before.rowCount(); ++r)
        ASSERT_EQ(RecalculateItem(firm, groups, levels, before.integer(r, "ID")), 0);
    const Dataset after = items();
    ASSERT_EQ(after.rowCount(), before.rowCount());
    for (int r = 0; r < before.rowCount(); ++r) {
        // All fields are compared, not just the prices, so a side effect of repricing on another
        // column is found too. The message names the item and the field.
        for (int f = 0; f < before.fieldCount(); ++f) {
            EXPECT_EQ(after.value(r, f), before.value(r, f))
                << before.text(r, "Popis").toStdString() << " "
                << before.field(f).name.toStdString();
        }
        // A price of zero could survive repricing unnoticed, so an unchanged value alone is not
        // enough.
        EXPECT_GT(before.number(r, "PrCenaBDPH"), 0) << before.text(r, "Popis").toStdString();
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(DemoPriceList, ShowsEveryKindOfPricing)
{
    const Dataset list = items();
    QSet<double> rates;
    QSet<QString> units;
    // Each pair is set through a conditional expression that picks the variable to assign, so an
    // item sets exactly one flag of a pair. They are tested after the loop, since no single item
    // can set both.
    bool withVat = false, withoutVat = false, recalculated = false, fixedPrice = false;
    bool fixedLevelStored = false;
    const QSet<QString> codes = [&] {
        QSet<QString> set;
        const Dataset ids = firm.query(QStringLiteral("SELECT Zkratka FROM SezIdentif"));
        for (int r = 0; r < ids.rowCount(); ++r)
            set.insert(ids.text(r, 0));
        return set;
    }();
    for (int r = 0; r < list.rowCount(); ++r) {
        rates.insert(list.number(r, "SazbaDPH"));
        units.insert(list.text(r, "TextMJ"));
        (list.boolean(r, "SDPH") ? withVat : withoutVat) = true;
        (list.boolean(r, "Prepocitat") ? recalculated : fixedPrice) = true;
        if (!list.text(r, "CenHlad1").isEmpty() && list.number(r, "PrCenaSDPH1") > 0)
            fixedLevelStored = true;
        // Identifier strings are well formed and name listed identifiers.
        const QString identif = list.text(r, "Identif");
        if (!identif.isEmpty()) {
            EXPECT_TRUE(identif.startsWith('_') && identif.endsWith('_')) << identif.toStdString();
            // The separators at both ends produce empty parts, which are skipped: "_A_B_" gives A
            // and B. Each code must be in the set read from SezIdentif.
            for (const QString& code : identif.split('_', Qt::SkipEmptyParts))
                EXPECT_TRUE(codes.contains(code)) << code.toStdString();
        }
        const QString group = list.text(r, "CenSkupina");
        // An item may have no group. Otherwise the group must exist, and scalar returns an invalid
        // value when the query finds no row.
        if (!group.isEmpty()) {
            EXPECT_TRUE(firm.scalar(QStringLiteral("SELECT ID FROM CenSkup WHERE Zkratka = :Z"),
                                    {{"Z", group}})
                            .isValid());
        }
    }
    // The rates must match exactly, so an item with any other rate fails the test, whereas the
    // units below only have to be present among others.
    EXPECT_EQ(rates, (QSet<double>{0, 12, 21}));
    EXPECT_TRUE(units.contains("m") && units.contains("ks") && units.contains("hod") &&
                units.contains("bal"));
    EXPECT_TRUE(withVat && withoutVat && recalculated && fixedPrice && fixedLevelStored);

    // Price groups that impose their settings and groups that leave them to the
    // items; computed and fixed levels.
    EXPECT_GT(firm.scalar("SELECT COUNT(*) FROM CenSkup WHERE Vlastni = 1").toInt(), 0);
    EXPECT_GT(firm.scalar("SELECT COUNT(*) FROM CenSkup WHERE Vlastni = 0").toInt(), 0);
    EXPECT_GT(firm.scalar("SELECT COUNT(*) FROM CenHlad WHERE Prepocitat = 0").toInt(), 0);
    EXPECT_GT(firm.scalar("SELECT COUNT(*) FROM CenHlad WHERE Prepocitat = 1").toInt(), 0);
    // A group's level rows name existing levels.
    EXPECT_EQ(firm.scalar("SELECT COUNT(*) FROM CenSkupPol p WHERE NOT EXISTS (SELECT 1 FROM "
                          "CenHlad h WHERE h.Zkratka = p.Zkratka)")
                  .toInt(),
              0);
}

} // namespace
