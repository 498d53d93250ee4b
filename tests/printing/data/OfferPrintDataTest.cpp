// The offer print data: header with firm and customer, the items without cost
// items, the VAT breakdown in fixed point, item pictures, the offer list with
// marks, marking an offer sent, and the offer reports laid out over real data.
#include "printing/OfferPrintData.h"
#include "printing/PrintJob.h"
#include "printing/ReportEngine.h"
#include "printing/ReportRegistry.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FirmSettings.h"
#include "store/Schema.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/PrintedTexts.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Fills the offer print tables from rows inserted into the firm database, checks the values and
// lays the real report files out over them. The fixture sets the firm settings and the user name
// before each test, because the header takes its supplier and author from them, and resets the
// settings afterwards. The static helpers insert rows and read the offers back sorted by number,
// so a row index stands for a known offer. FillOfferPrintData then fills the tables member, which
// the engines get by address, so it must be filled before a layout and outlive the engine.
struct OfferPrintDataTest : FirmDatabaseFixture {
    OfferPrintTables tables;

    // The settings are replaced after the base has run, so nothing it put there reaches a test.
    void SetUp() override
    {
        FirmDatabaseFixture::SetUp();
        firmSettings() = FirmSettings();
        firmSettings().name = QStringLiteral("Dodavatel s.r.o.");
        firmSettings().ico = QStringLiteral("12345678");
        app().userName = QStringLiteral("Jana Nováková");
    }
    // The shared offer dataset is closed before the base takes its turn, also when a failed
    // assertion left a test early with the dataset open.
    void TearDown() override
    {
        db().adqNabidky.close();
        firmSettings() = FirmSettings();
        FirmDatabaseFixture::TearDown();
    }

    // The ID is that of the last insert on this connection, so the SQL must be a single INSERT
    // into a table with an automatic ID.
    static qint64 insert(const QString& sql, const QVariantMap& params = {})
    {
        db().agenda.execute(sql, params);
        return db().agenda.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
    }
    // The issue date is a day number: 46371 reads back as 15.12.2026. The total without VAT is
    // simply celkem / 1.21 and is not rounded, so tests that check it against the breakdown insert
    // their own offer. An address of 0 links no customer card.
    static qint64 offer(const QString& doklad, double celkem, int state = 0, qint64 address = 0)
    {
        return insert(QStringLiteral("INSERT INTO Nabidky (Doklad, Popis, AdrCislo, AdrNazev, "
                                     "SazDPHZakl, SazDPHSniz, Celkem, CelkemBDPH, IDStav, "
                                     "DatVystaveni) VALUES (:D, 'Zakázka', :A, 'Odběratel a.s.', "
                                     "21, 12, :C, :B, :S, 46371)"),
                      {{QStringLiteral("D"), doklad},
                       {QStringLiteral("A"), address},
                       {QStringLiteral("C"), celkem},
                       {QStringLiteral("B"), celkem / 1.21},
                       {QStringLiteral("S"), state}});
    }
    // Two pieces at a purchase price of 10 are fixed for each item, which is where the expected
    // NakCenaPol of 20 comes from. The rate is stored as given and the VAT is not computed from
    // it, so a test can combine any rate with any amounts. A card of 0 means no stock card.
    static void item(qint64 offerId, int poradi, double rate, double net, double vat,
                     bool cost = false, qint64 card = 0)
    {
        insert(QStringLiteral("INSERT INTO NabPolozky (CisloNab, Poradi, Popis, SazbaDPH, "
                              "PCBDPHPOL, VyseDPHPol, PCSDPHPOL, PocetMJ, NakCena, Nakladova, "
                              "CisloKarty) VALUES (:N, :P, :Popis, :R, :B, :V, :S, 2, 10, :K, :C)"),
               {{QStringLiteral("N"), offerId},
                {QStringLiteral("P"), poradi},
                {QStringLiteral("Popis"), QStringLiteral("Položka %1").arg(poradi)},
                {QStringLiteral("R"), rate},
                {QStringLiteral("B"), net},
                {QStringLiteral("V"), vat},
                {QStringLiteral("S"), net + vat},
                {QStringLiteral("K"), cost},
                {QStringLiteral("C"), card}});
    }
    // Sorted by number, so that row indexes do not depend on the order in which the database
    // returns the rows.
    static Dataset offers()
    {
        Dataset ds = db().agenda.query(QStringLiteral("SELECT * FROM Nabidky"));
        ds.sortBy(QStringLiteral("Doklad"));
        return ds;
    }
    // Reads row 0, since the header holds the one offer that was filled last.
    double h(const char* field) const
    {
        return tables.header.number(0, QString::fromLatin1(field));
    }
};

} // namespace

TEST_F(OfferPrintDataTest, VatBreakdownCountsCostItemsAndSumsInFixedPoint)
{
    const qint64 adr = insert(QStringLiteral("INSERT INTO Adresar (Nazev, Telefon, Email) VALUES "
                                             "('Odběratel a.s.', '777 1', 'a@b.cz')"));
    const qint64 id = offer(QStringLiteral("NB00001"), 1000.0, 0, adr);
    // The items go in as 3, 1, 2, 5, 4, 6, so the order expected below can only come from sorting
    // by Poradi.
    item(id, 3, 21, 0.1, 0.021);
    item(id, 1, 21, 0.2, 0.042);
    item(id, 2, 12, 100, 12);
    item(id, 5, 0, 50, 0);
    item(id, 4, 21, 10, 2.1, /*cost*/ true); // not printed, but in the breakdown
    item(id, 6, 15, 70, 10.5);               // neither rate: printed, counted nowhere

    // The second argument is the row within the dataset, not the offer's ID, and 0 means success.
    ASSERT_EQ(FillOfferPrintData(offers(), 0, tables), 0);
    ASSERT_EQ(tables.items.rowCount(), 5);
    QList<qint64> order;
    for (int r = 0; r < tables.items.rowCount(); ++r)
        order << tables.items.integer(r, QStringLiteral("Poradi"));
    EXPECT_EQ(order, (QList<qint64>{1, 2, 3, 5, 6}));
    EXPECT_DOUBLE_EQ(tables.items.number(0, QStringLiteral("NakCenaPol")), 20);

    EXPECT_EQ(h("ZakladDPHZakl"), 10.3); // 0.1 + 0.2 + 10 exactly, not 10.300000000000001
    // 0.021 + 0.042 + 2.1 from the three items at 21 %, the cost item included. These comparisons
    // are exact on purpose: a tolerance would hide the errors of binary addition.
    EXPECT_EQ(h("DPHZakl"), 2.163);
    EXPECT_EQ(h("CelkemSDPHZakl"), 12.463);
    EXPECT_EQ(h("ZakladDPHSniz"), 100);
    EXPECT_EQ(h("DPHSniz"), 12);
    EXPECT_EQ(h("CelkemSDPHSniz"), 112);
    EXPECT_EQ(h("ZakladDPHNula"), 50);
    // 1000 - 174.463 = 825.537. The item at 15 % belongs to no rate of the offer, so its 80.5 is
    // missing from the sums and ends up in this difference.
    EXPECT_EQ(h("Zaokrouhleno"), 1000 - (12.463 + 112 + 50));
    EXPECT_EQ(h("ZaklSazbaDPH"), 21);
    EXPECT_EQ(h("SnizSazbaDPH"), 12);

    const Dataset& hd = tables.header;
    EXPECT_EQ(hd.text(0, QStringLiteral("Doklad")), QStringLiteral("NB00001"));
    EXPECT_EQ(hd.text(0, QStringLiteral("DatVystaveni")), QStringLiteral("15.12.2026"));
    EXPECT_EQ(hd.text(0, QStringLiteral("DodNazev")), QStringLiteral("Dodavatel s.r.o."));
    EXPECT_EQ(hd.text(0, QStringLiteral("DodICO")), QStringLiteral("12345678"));
    // The phone and the e-mail are not stored in the offer row; they come from the address that
    // AdrCislo points to.
    EXPECT_EQ(hd.text(0, QStringLiteral("AdrTelefon")), QStringLiteral("777 1"));
    EXPECT_EQ(hd.text(0, QStringLiteral("AdrEmail")), QStringLiteral("a@b.cz"));
    EXPECT_EQ(hd.text(0, QStringLiteral("Uzivatel")), QStringLiteral("Jana Nováková"));
    EXPECT_TRUE(hd.blob(0, hd.fieldIndex(QStringLiteral("Logo"))).isEmpty()); // no logo
}

// Four items whose VAT, each price with VAT rounded on its own, is 21,03 % of
// their base; the offer's totals rounded to whole crowns (NabZaok 1).
struct RoundedOffer {
    // These are the sums of the two arrays below and have to be changed together with them. The
    // price with VAT is 5447.70 + 1145.90 = 6593.60.
    double base = 5447.70, vat = 1145.90;
    // The totals are parameters because the two ways of computing VAT store a different Celkem for
    // the same items.
    qint64 insert(OfferPrintDataTest& t, double celkem, double celkemBDPH) const
    {
        const qint64 id = OfferPrintDataTest::insert(
            QStringLiteral("INSERT INTO Nabidky (Doklad, AdrNazev, SazDPHZakl, SazDPHSniz, "
                           "NabZaok, Celkem, CelkemBDPH, DatVystaveni) VALUES ('NB00011', "
                           "'Elektro Dvořák', 21, 12, 1, :C, :B, 46371)"),
            {{QStringLiteral("C"), celkem}, {QStringLiteral("B"), celkemBDPH}});
        const double nets[] = {1549.50, 1287.75, 1460.25, 1150.20};
        const double vats[] = {326.00, 271.00, 307.00, 241.90};
        for (int i = 0; i < 4; ++i)
            t.item(id, i + 1, 21, nets[i], vats[i]);
        return id;
    }
};

TEST_F(OfferPrintDataTest, TheBreakdownColumnsAddUpToTheTotalsWithTheRoundingLine)
{
    const RoundedOffer example;
    example.insert(*this, 6594.00, 5448.00);
    ASSERT_EQ(FillOfferPrintData(offers(), 0, tables), 0);
    EXPECT_NEAR(h("ZakladDPHZakl"), example.base, 1e-9);
    EXPECT_NEAR(h("DPHZakl"), example.vat, 1e-9);
    // 5448.00 - 5447.70 = 0.30 without VAT, and 6594.00 - 6593.60 = 0.40 with it. Each column has
    // its own difference.
    EXPECT_NEAR(h("ZaokrouhlenoBDPH"), 0.30, 1e-9);
    EXPECT_NEAR(h("Zaokrouhleno"), 0.40, 1e-9);
    EXPECT_NEAR(h("ZakladDPHZakl") + h("ZaokrouhlenoBDPH"), h("CelkemBDPH"), 1e-9);
    EXPECT_NEAR(h("CelkemSDPHZakl") + h("Zaokrouhleno"), h("Celkem"), 1e-9);

    // The printout: the rounding line stands in both columns, so that the base
    // column adds up to "Celkem bez DPH" as the last one adds up to the total.
    for (const char* report : {"_NABK", "_NABKP", "_NABKS", "_NABKSP"}) {
        ReportEngine engine;
        ASSERT_TRUE(engine.load(QStringLiteral(TARVEL_SOURCE_DIR "/res/reports/") +
                                QString::fromLatin1(report) + QStringLiteral(".PTS")));
        engine.setMaster(&tables.header);
        engine.bind(QStringLiteral("Položky nabídky"), &tables.items);
        ASSERT_EQ(engine.layout(), 1) << report;
        const QStringList texts = PrintedTexts::of(engine, 0);
        const qsizetype rounding = texts.indexOf(QStringLiteral("Zaokrouhlení"));
        // indexOf gives -1 for a missing label, and the texts after it would then be taken from
        // the start of the page.
        ASSERT_GE(rounding, 0) << report << ": " << texts.join('|').toStdString();
        // The two texts right after the label are the base column and the total column, so this
        // also relies on the order in which the texts of the page are returned.
        EXPECT_EQ(texts.mid(rounding + 1, 2), (QStringList{"0,30", "0,40"})) << report;
        EXPECT_TRUE(texts.contains(QStringLiteral("5 447,70"))) << report;
        EXPECT_TRUE(texts.contains(QStringLiteral("5 448,00 Kč"))) << report;
        EXPECT_TRUE(texts.contains(QStringLiteral("6 594,00 Kč"))) << report;
    }
}

TEST_F(OfferPrintDataTest, VatFromRateSumsComputesEachRatesVatFromItsBase)
{
    const RoundedOffer example;
    // The card stores the total with the VAT of the rate: 5447,70 + 1144,02.
    example.insert(*this, 6592.00, 5448.00);
    // The setting has to be in place before the tables are filled; TearDown puts the default back
    // for the next test.
    firmSettings().vatFromRateSums = true;
    ASSERT_EQ(FillOfferPrintData(offers(), 0, tables), 0);
    EXPECT_NEAR(h("ZakladDPHZakl"), example.base, 1e-9);
    EXPECT_NEAR(h("DPHZakl"), 1144.02, 1e-9); // 21 % of 5447,70 = 1144,017
    // 5447.70 + 1144.02 = 6591.72, and the stored 6592.00 leaves 0.28. The sum of the items' own
    // VAT would be 1145.90. The difference without VAT stays 0.30, because the base does not
    // depend on how the VAT is computed.
    EXPECT_NEAR(h("CelkemSDPHZakl"), 6591.72, 1e-9);
    EXPECT_NEAR(h("Zaokrouhleno"), 0.28, 1e-9);
    EXPECT_NEAR(h("ZaokrouhlenoBDPH"), 0.30, 1e-9);
    // The items keep their own prices.
    EXPECT_EQ(tables.items.number(0, QStringLiteral("VyseDPHPol")), 326.00);
}

TEST_F(OfferPrintDataTest, EmptyDatesAndAuthorLeaveTheirLabelsOut)
{
    // Only the issue date and the payment are filled in. The author is given as a null string and
    // the other columns are not named at all, so both ways of being empty are covered.
    const qint64 id = insert(QStringLiteral("INSERT INTO Nabidky (Doklad, SazDPHZakl, SazDPHSniz, "
                                            "Celkem, Vytvoril, DatVystaveni, ZpPlatby) VALUES "
                                            "('NB00012', 21, 12, 121, :V, 46371, 'převodem')"),
                             {{QStringLiteral("V"), QString()}});
    item(id, 1, 21, 100, 21);
    ASSERT_EQ(FillOfferPrintData(offers(), 0, tables), 0);
    // Walks the program's own list instead of naming files, so a report added there is checked as
    // well. Entries with another typSest are passed over, as they do not print a single offer.
    for (const ReportEntry& entry : programReports(1)) {
        if (entry.typSest != 1)
            continue;
        ReportEngine engine;
        ASSERT_TRUE(engine.load(QStringLiteral(TARVEL_SOURCE_DIR "/res/reports/") + entry.soubor +
                                QStringLiteral(".PTS")));
        engine.setMaster(&tables.header);
        engine.bind(QStringLiteral("Položky nabídky"), &tables.items);
        ASSERT_GE(engine.layout(), 1);
        const QStringList texts = PrintedTexts::of(engine, 0);
        for (const char* label : {"Vyřizuje do:", "Vystavil:", "Platnost do:", "Doprava:"})
            EXPECT_FALSE(texts.contains(QString::fromUtf8(label)))
                << entry.soubor.toStdString() << " " << label;
        // The counterpart of the check above: a value that is filled must keep its label, so
        // leaving out all labels would not pass in a report that shows the payment.
        if (texts.contains(QStringLiteral("převodem"))) { // reports that show the payment
            EXPECT_TRUE(texts.contains(QStringLiteral("Způsob platby:")))
                << entry.soubor.toStdString();
        }
    }
}

TEST_F(OfferPrintDataTest, AnItemMatchingBothRatesCountsInBoth)
{
    // The basic and the reduced rate are both 21 here, so the item matches each of them.
    const qint64 id = insert(QStringLiteral("INSERT INTO Nabidky (Doklad, SazDPHZakl, SazDPHSniz, "
                                            "Celkem) VALUES ('NB00002', 21, 21, 121)"));
    item(id, 1, 21, 100, 21);
    ASSERT_EQ(FillOfferPrintData(offers(), 0, tables), 0);
    EXPECT_EQ(h("ZakladDPHZakl"), 100);
    EXPECT_EQ(h("ZakladDPHSniz"), 100);
    // The item's 121 is in both sums, so the breakdown totals 242 and the difference is -121.
    EXPECT_EQ(h("Zaokrouhleno"), 121 - 242);
}

TEST_F(OfferPrintDataTest, AnOfferWithoutItemsAndTheLogoAndPictures)
{
    // The sides differ, so a logo that came back from the header's bytes with another shape would
    // be noticed.
    QImage logo(30, 10, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    firmSettings().logo = logo;
    firmSettings().loadPicturesForPrint = true;
    // The folder ends with a slash because the file name is expected right behind it, giving
    // "obr/a.jpg". The test does not create that file; only the path is checked.
    firmSettings().pictureFolder = tmp.path() + QStringLiteral("obr/");
    const qint64 card =
        insert(QStringLiteral("INSERT INTO Zasoby (Popis, Obrazek) VALUES ('A', 'a.jpg')"));
    // A card without a picture. Together with the first item, whose card has one, and the third,
    // which has no card, this covers the three ways an item can get its picture path.
    const qint64 bare = insert(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES ('B')"));
    const qint64 id = offer(QStringLiteral("NB00003"), 0);
    offer(QStringLiteral("NB00004"), 55.5); // without items
    item(id, 1, 21, 1, 0.21, false, card);
    item(id, 2, 21, 1, 0.21, false, bare);
    item(id, 3, 21, 1, 0.21, false, 0);

    Dataset list = offers();
    ASSERT_EQ(FillOfferPrintData(list, 0, tables), 0);
    ASSERT_EQ(tables.items.rowCount(), 3);
    EXPECT_EQ(tables.items.text(0, QStringLiteral("Obrazek")),
              tmp.path() + QStringLiteral("obr/a.jpg"));
    EXPECT_EQ(tables.items.text(1, QStringLiteral("Obrazek")), QString());
    EXPECT_EQ(
        QImage::fromData(tables.header.blob(0, tables.header.fieldIndex(QStringLiteral("Logo"))))
            .size(),
        logo.size());

    // The same tables are filled a second time, so the three items of the first offer must be
    // gone, not merely left unused.
    ASSERT_EQ(FillOfferPrintData(list, 1, tables), 0);
    EXPECT_EQ(tables.items.rowCount(), 0);
    // Without items the breakdown is zero, and the whole 55.5 becomes the difference.
    EXPECT_EQ(h("Zaokrouhleno"), 55.5);
    // The list has two rows, so row 7 does not exist and the result is -1.
    EXPECT_EQ(FillOfferPrintData(list, 7, tables), -1);

    // Every offer report lays the offer without items out on one page.
    for (const ReportEntry& entry : programReports(1)) {
        if (entry.typSest != 1)
            continue;
        ReportEngine engine;
        ASSERT_TRUE(engine.load(QStringLiteral(TARVEL_SOURCE_DIR "/res/reports/") + entry.soubor +
                                QStringLiteral(".PTS")))
            << engine.errorText().toStdString();
        engine.setMaster(&tables.header);
        engine.bind(QStringLiteral("Položky nabídky"), &tables.items);
        EXPECT_EQ(engine.layout(), 1) << entry.soubor.toStdString();
    }
}

TEST_F(OfferPrintDataTest, LongItemListsBreakPagesUnderRepeatedHeaders)
{
    const qint64 id = offer(QStringLiteral("NB00005"), 0);
    // Every third item carries a note of 40 repeated words, so 40 of the 120 rows are much taller
    // than the others and page breaks fall after rows of different heights. The long description
    // has to wrap inside its column as well.
    for (int i = 1; i <= 120; ++i)
        insert(
            QStringLiteral("INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Poznamka, SazbaDPH) "
                           "VALUES (:N, :P, :Popis, :Pozn, 21)"),
            {{QStringLiteral("N"), id},
             {QStringLiteral("P"), i},
             {QStringLiteral("Popis"), QStringLiteral("Velmi dlouhý popis položky číslo %1, "
                                                      "který se nevejde do svého sloupce")
                                           .arg(i)},
             {QStringLiteral("Pozn"),
              i % 3 ? QString() : QStringLiteral("Poznámka ").repeated(40)}});
    ASSERT_EQ(FillOfferPrintData(offers(), 0, tables), 0);
    for (const char* report : {"_NABKSP", "_NABK", "_NABKU", "_NABKPRP"}) {
        ReportEngine engine;
        ASSERT_TRUE(engine.load(QStringLiteral(TARVEL_SOURCE_DIR "/res/reports/") +
                                QString::fromLatin1(report) + QStringLiteral(".PTS")));
        engine.setMaster(&tables.header);
        engine.bind(QStringLiteral("Položky nabídky"), &tables.items);
        const int pages = engine.layout();
        EXPECT_GE(pages, 3) << report;
        const ReportBand* itemRow = nullptr; // the first detail band of the items
        // Looks among the direct children of the body for the data node bound to the items and
        // takes its first detail child. The pointer belongs to the engine's definition, and the
        // placements below are compared with it by address, so it is valid only while this engine
        // lives.
        for (const ReportNode& n : engine.definition()->body->children)
            if (n.data && n.data->source == QStringLiteral("Položky nabídky"))
                for (const ReportNode& c : n.data->children)
                    if (!itemRow && c.band && c.band->kind == BandKind::Detail)
                        itemRow = c.band.get();
        ASSERT_TRUE(itemRow) << report;
        int rows = 0;
        for (int p = 0; p < pages; ++p) {
            const auto placed = engine.placements(p);
            // In millimetres, measured from the top of the page. The 12 and 8 are written by hand
            // to suit these four reports; one with another bottom margin or footer height would
            // need other values.
            const double bottom = engine.pageSizeMM().height() - 12 - 8; // margin, page footer
            bool hasItems = false;
            for (const auto& b : placed) {
                EXPECT_LE(b.top + b.height, bottom + 0.01) << report << " page " << p;
                // Adds one for each placement of the item band, so the sum over all pages can be
                // compared with the number of items.
                rows += b.band == itemRow;
                hasItems = hasItems || b.band == itemRow;
            }
            // A last page that holds only what follows the items needs no column titles, so it is
            // left out.
            if (p > 0 && hasItems) { // items continue under the column titles
                EXPECT_EQ(placed.front().band->kind, BandKind::Header) << report << " page " << p;
            }
        }
        // An item lost at a page break or placed on both pages would change this count.
        EXPECT_EQ(rows, 120) << report;
    }
}

TEST_F(OfferPrintDataTest, OfferListTakesMarkedRowsInListOrder)
{
    offer(QStringLiteral("NB00003"), 300);
    offer(QStringLiteral("NB00001"), 100.1);
    offer(QStringLiteral("NB00002"), 200.2);
    Dataset list = offers();
    // Moved off the first row so that the last check can tell whether filling the list put the
    // current row back.
    list.setCurrentRow(1);
    FillOfferListPrintData(list, tables);
    EXPECT_EQ(tables.list.rowCount(), 3);
    // With no marks the whole list is taken: 100.1 + 200.2 + 300 = 600.3, compared exactly, so the
    // total must not carry errors of binary addition.
    EXPECT_EQ(tables.listHeader.number(0, QStringLiteral("CelkemSDPH")), 600.3);

    list.setMarked(2, true); // NB00003 marked first
    list.setMarked(0, true);
    // Filling again must replace the three rows from before, and the total becomes 100.1 + 300 =
    // 400.1.
    FillOfferListPrintData(list, tables);
    ASSERT_EQ(tables.list.rowCount(), 2);
    EXPECT_EQ(tables.list.text(0, QStringLiteral("Doklad")), QStringLiteral("NB00001"));
    EXPECT_EQ(tables.list.text(1, QStringLiteral("Doklad")), QStringLiteral("NB00003"));
    EXPECT_EQ(tables.listHeader.number(0, QStringLiteral("CelkemSDPH")), 400.1);
    EXPECT_EQ(tables.listHeader.text(0, QStringLiteral("FaNazev")),
              QStringLiteral("Dodavatel s.r.o."));
    EXPECT_EQ(list.currentRow(), 1);
}

TEST_F(OfferPrintDataTest, MarkOfferSentAsksOnlyForNewAndReturnedOffers)
{
    struct Case {
        int state;
        bool answer;
        int expected;
        bool asked;
    };
    // Only states 0 and 2 bring up the question, and only a yes moves the offer to state 1. The
    // other states stay as they are without being asked, even though a yes is waiting in the
    // queue.
    const Case cases[] = {{0, true, 1, true},  {2, true, 1, true},  {0, false, 0, true},
                          {1, true, 1, false}, {3, true, 3, false}, {4, true, 4, false}};
    for (const Case& c : cases) {
        // Emptied in each round, so the offer inserted next is the only row and the mark on row 0
        // belongs to it.
        db().agenda.execute(QStringLiteral("DELETE FROM Nabidky"));
        const qint64 id = offer(QStringLiteral("NB00009"), 10, c.state);
        Dataset& list = db().adqNabidky;
        list.setQuery(&db().agenda, QStringLiteral("SELECT * FROM Nabidky"));
        list.open();
        list.first();
        list.setMarked(0, true);
        ui.clear();
        // The answer is queued even where no question is expected: if one were asked after all,
        // the yes would be used and the checks below would show it.
        ui.confirmAnswers.enqueue(c.answer);
        MarkOfferSent(list);
        // Read from the database, not from the dataset, so the new state must really have been
        // stored.
        EXPECT_EQ(db().agenda
                      .scalar(QStringLiteral("SELECT IDStav FROM Nabidky WHERE ID = ") +
                              QString::number(id))
                      .toInt(),
                  c.expected)
            << c.state;
        EXPECT_EQ(ui.saw(QStringLiteral("Chcete nabídku NB00009 označit příznakem \"odeslaná "
                                        "(čekáme na vyjádření odběratele)\" ?")),
                  c.asked)
            << c.state;
        if (c.asked && c.answer) {
            // After a confirmed change the mark is gone, so the same offer is not taken again with
            // the next action on marked rows.
            EXPECT_EQ(list.markedCount(), 0);
        }
        // An answer that was not used must not stay in the queue, or the next round would get it
        // in place of its own.
        ui.confirmAnswers.clear();
        list.close();
        list.clearMarks();
    }
}

// Shows how the parts are joined: number, "-v" with the version from 2 up, a space and the
// customer. An empty customer leaves no trailing space, and if nothing usable remains the name is
// "sestava". No database is needed, so the test does without the fixture.
TEST(OfferFileName, NumberVersionAndCustomerWithUnsafeCharactersReplaced)
{
    // Characters are replaced one for one: "A/S" becomes "A_S" and the five at the end of
    // "Brno*?<>|" become five underscores. A tab or a line break turns into a space, another
    // control character into an underscore. Dots inside stay, but with the slashes replaced
    // "../../etc/passwd" is a single file name and no longer a path. Dots at the end are dropped,
    // as Windows does not keep them, so "..." leaves nothing and falls back to "sestava".
    const struct {
        const char *doklad, *customer;
        int version;
        const char* name;
    } cases[] = {
        {"NB00011", "Elektro Dvořák", 1, "NB00011 Elektro Dvořák"},
        {"NB00011", "Elektro Dvořák", 2, "NB00011-v2 Elektro Dvořák"},
        {" NB00011 ", "", 1, "NB00011"},
        {"NB00012", "A/S \\ \"Služby\": Brno*?<>|", 1, "NB00012 A_S _ _Služby__ Brno_____"},
        {"NB00013", "../../etc/passwd", 1, "NB00013 .._.._etc_passwd"},
        {"NB00014", "Firma\tse\nřádky\x01", 1, "NB00014 Firma se řádky_"},
        {"NB00015", "Konec s tečkou.", 1, "NB00015 Konec s tečkou"},
        {"", "...", 1, "sestava"},
        {"", "", 1, "sestava"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            OfferFileName(QString::fromUtf8(c.doklad), QString::fromUtf8(c.customer), c.version),
            QString::fromUtf8(c.name))
            << c.customer;
}
