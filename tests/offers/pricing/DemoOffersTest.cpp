/*
 * Checks the demonstration database against the program's own pricing code and against the variety
 * it has to show. Each test opens a fresh copy and reads the offers in order of their ids. One
 * test recomputes the totals and each item and compares them with the stored values, so a change
 * in pricing or rounding fails here until the stored data follows. The other goes through states,
 * customers, kinds of items, the number series and the templates.
 */
#include "offers/ItemPricing.h"
#include "offers/OfferItem.h"
#include "offers/OfferTotals.h"
#include "store/Connection.h"
#include "store/Dataset.h"
#include "store/OleDate.h"
#include "store/Rtf.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The demonstration firm's offers as the program ships them (Res/0003.res).
struct DemoOffers : ::testing::Test {
    // Members are destroyed in reverse order, so the connection goes before the folder that holds
    // its file.
    TempFolder tmp;
    ScriptedUi ui;
    Connection firm{QStringLiteral("demo")};
    Dataset offers;

    // A failed ASSERT here keeps GoogleTest from running the test body, so a missing file is
    // reported as such and not as a series of wrong values.
    void SetUp() override
    {
        const QString source = builtProgramFolder() + QStringLiteral("Res/0003.res");
        ASSERT_TRUE(QFile::exists(source));
        const QString copy = tmp.file(QStringLiteral("DEMO.MDB"));
        ASSERT_TRUE(QFile::copy(source, copy));
        // QFile::copy passes on the permissions of the source, which may be read-only; the copy is
        // made writable before it is opened.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        firm.open(copy);
        // The numbering check relies on this order: row r must hold document number r + 1.
        offers = firm.query(QStringLiteral("SELECT * FROM Nabidky ORDER BY ID"));
    }
    // Returns the items in their stored sequence, which is what lets the test compare Poradi with
    // the row index.
    Dataset itemsOf(int offerRow)
    {
        return firm.query(QStringLiteral("SELECT * FROM NabPolozky WHERE CisloNab = :CisloNab "
                                         "ORDER BY Poradi"),
                          {{QStringLiteral("CisloNab"), offers.integer(offerRow, "ID")}});
    }
};

TEST_F(DemoOffers, StoredTotalsAreThoseOfTheirItems)
{
    ASSERT_EQ(offers.rowCount(), 10);
    for (int r = 0; r < offers.rowCount(); ++r) {
        const Dataset items = itemsOf(r);
        const std::string doklad = offers.text(r, "Doklad").toStdString();
        ASSERT_GE(items.rowCount(), 3) << doklad;
        // The rates and the rounding are those stored with the offer, not the current settings.
        const OfferTotals t =
            ComputeOfferTotals(items, offers.number(r, "SazDPHZakl"),
                               offers.number(r, "SazDPHSniz"), int(offers.integer(r, "NabZaok")));
        // Allows a difference in the last binary digits, while the item amounts below must match
        // exactly.
        EXPECT_DOUBLE_EQ(offers.number(r, "Celkem"), t.celkem) << doklad;
        EXPECT_DOUBLE_EQ(offers.number(r, "CelkemBDPH"), t.celkemBDPH) << doklad;
        EXPECT_DOUBLE_EQ(offers.number(r, "Zisk"), t.zisk) << doklad;
        EXPECT_DOUBLE_EQ(offers.number(r, "CelkemNC"), t.celkemNC) << doklad;
        EXPECT_GT(t.celkem, 0) << doklad;

        // Every item is priced as the item dialog prices it: recomputing changes nothing.
        for (int i = 0; i < items.rowCount(); ++i) {
            const OfferItem stored = readOfferItem(items, i);
            // Works on a copy with the stored inputs, so a difference can only come from what the
            // recomputation overwrites.
            OfferItem again = stored;
            RecalculateOfferItem(again, ItemRecalc::Standard);
            EXPECT_EQ(again.prodCenaPo, stored.prodCenaPo) << doklad << " " << i;
            EXPECT_EQ(again.pcbdphMJ, stored.pcbdphMJ) << doklad << " " << i;
            EXPECT_EQ(again.pcsdphMJ, stored.pcsdphMJ) << doklad << " " << i;
            EXPECT_EQ(again.pcbdphPol, stored.pcbdphPol) << doklad << " " << i;
            EXPECT_EQ(again.pcsdphPol, stored.pcsdphPol) << doklad << " " << i;
            EXPECT_EQ(again.vyseDPHPol, stored.vyseDPHPol) << doklad << " " << i;
            EXPECT_EQ(again.ziskPol, stored.ziskPol) << doklad << " " << i;
            EXPECT_EQ(again.marze, stored.marze) << doklad << " " << i;
            EXPECT_EQ(again.rabat, stored.rabat) << doklad << " " << i;
            // Numbering starts at 1 and has neither gaps nor duplicates.
            EXPECT_EQ(stored.poradi, i + 1) << doklad;
        }
    }
}

TEST_F(DemoOffers, ShowEveryStateKindOfItemAndContinueTheSeries)
{
    ASSERT_EQ(offers.rowCount(), 10);
    const double today = toOleDate(QDate::currentDate());
    QSet<qint64> states;
    int cancelled = 0, expired = 0;
    for (int r = 0; r < offers.rowCount(); ++r) {
        // Pads to five digits: row 0 is NB00001, row 9 is NB00010.
        EXPECT_EQ(offers.text(r, "Doklad"),
                  QStringLiteral("NB%1").arg(r + 1, 5, 10, QLatin1Char('0')));
        const qint64 state = offers.integer(r, "IDStav");
        states.insert(state);
        cancelled += state == 6;
        // Counts only states that have no settlement date yet; an offer valid until today has not
        // expired.
        if (state <= 2 && offers.number(r, "DatPlatnosti") < today)
            ++expired;
        // Comparing two truth values checks both directions: state 2 must have no date and state 3
        // must have one.
        EXPECT_EQ(offers.isNull(r, offers.fieldIndex("DatVyrizeni")), state < 3)
            << "a settlement date exactly from state 3 on";

        // The customer is copied from the address book with its primary contact.
        const Dataset address = firm.query(QStringLiteral("SELECT * FROM Adresar WHERE ID = :ID"),
                                           {{QStringLiteral("ID"), offers.integer(r, "AdrCislo")}});
        // Row 0 is read next, so a missing address has to end the test here.
        ASSERT_EQ(address.rowCount(), 1);
        for (const char* f : {"Nazev", "Ulice", "Psc", "Misto", "ICO", "DIC"})
            EXPECT_EQ(offers.text(r, QStringLiteral("Adr") + QString::fromLatin1(f)),
                      address.text(0, f))
                << f;
        EXPECT_FALSE(offers.text(r, "AdrKontakt").isEmpty());
        // Markup alone makes the raw RTF non-empty, so it is converted and trimmed to see whether
        // words remain.
        EXPECT_FALSE(RtfToPlainText(offers.text(r, "TextPred")).trimmed().isEmpty());
    }
    EXPECT_EQ(states.size(), 7);
    EXPECT_EQ(cancelled, 1);
    // A lower bound, because the dates in the file are fixed while today moves on.
    EXPECT_GE(expired, 2);

    const Dataset items = firm.query(QStringLiteral("SELECT * FROM NabPolozky"));
    QSet<double> rates;
    bool cost = false, locked = false, discounted = false, level = false, free = false;
    for (int i = 0; i < items.rowCount(); ++i) {
        rates.insert(items.number(i, "SazbaDPH"));
        cost = cost || items.boolean(i, "Nakladova");
        // A cost item with IgnorHr set does not count, so an ordinary item has to be locked too.
        locked = locked || (items.boolean(i, "IgnorHr") && !items.boolean(i, "Nakladova"));
        discounted = discounted || items.number(i, "Sleva") != 0;
        level = level || !items.text(i, "CenHladina").isEmpty();
        free = free || items.integer(i, "CisloKarty") == 0;
    }
    EXPECT_EQ(rates, QSet<double>({0.0, 12.0, 21.0}));
    EXPECT_TRUE(cost && locked && discounted && level && free);

    const Dataset series =
        firm.query(QStringLiteral("SELECT Cislo FROM CisRady WHERE ModulOzn = 'NB'"));
    ASSERT_EQ(series.rowCount(), 1);
    EXPECT_EQ(series.integer(0, 0), 11) << "the next offer is NB00011";

    const Dataset templates =
        firm.query(QStringLiteral("SELECT * FROM NabSablony ORDER BY Zkratka"));
    ASSERT_EQ(templates.rowCount(), 2);
    EXPECT_EQ(templates.text(0, "Zkratka"), QStringLiteral("SERVIS"));
    EXPECT_EQ(templates.text(1, "Zkratka"), QStringLiteral("STD"));
    for (int r = 0; r < 2; ++r) {
        // The fragment stops before the ending, so both Vážení and Vážený match.
        EXPECT_TRUE(
            RtfToPlainText(templates.text(r, "TextPred")).contains(QStringLiteral("Vážen")));
        EXPECT_FALSE(RtfToPlainText(templates.text(r, "TextZa")).isEmpty());
    }
}

} // namespace
