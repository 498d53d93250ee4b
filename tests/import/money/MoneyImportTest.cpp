/*
 * Tests the import of orders from Money's table files into offers, from the settings text and the
 * table layer up to whole runs with their protocol. A test describes orders, items and stock cards
 * in a MoneySample, writes them as files with writeMoneySample, runs ImportMoneyOffers and
 * compares the protocol lines, the counters and the rows of Nabidky and NabPolozky. A
 * MoneyFileShape distorts the files on purpose, and triggers in the firm database make chosen
 * writes fail. Several tests run the import twice, since orders already imported are recognised by
 * their number.
 */
#include "import/MoneyImport.h"
#include "import/TBFTable.h"
#include "offers/ItemPricing.h"
#include "offers/OfferItem.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/Rtf.h"
#include "tests/support/PricingFirmFixture.h"
#include "tests/support/QtPrinters.h"
#include "tools/MoneySample.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using Style = ImportProtocol::Style;

struct MoneyImportTest : PricingFirmFixture {
    QString agenda;
    QString year;

    void SetUp() override
    {
        PricingFirmFixture::SetUp();
        // Both folders end with a slash, because the expected protocol lines are built by
        // appending the file name directly.
        agenda = tmp.file("money/agenda/");
        year = tmp.file("money/2026/");
    }
    void TearDown() override
    {
        // The cancel flag belongs to the whole program, so one left set by a test that ended early
        // would stop the run of the next test.
        app().cancelRequested = false;
        PricingFirmFixture::TearDown();
    }

    // Filled directly and not through LoadMoneyImportSettings, so the run tests do not depend on
    // how a definition is read.
    MoneyImportSettings settings(bool importPC = true, const QString& druh = "N")
    {
        MoneyImportSettings s;
        s.agendaPath = agenda;
        s.yearPath = year;
        s.importPC = importPC;
        s.druhDokl = druh;
        return s;
    }
    // Writes the complete set of files each time, so a second call also restores a file that was
    // removed or damaged.
    void write(const MoneySample& sample, const MoneyFileShape& shape = {})
    {
        QString error;
        ASSERT_TRUE(writeMoneySample(sample, agenda, year, shape, &error)) << error.toStdString();
    }
    // Gives 0 for a run that reached its end, a cancelled one included, and -1 for one that an
    // error stopped.
    int run(ProtocolLines& p, MoneyImportCounters* c = nullptr, bool importPC = true)
    {
        return ImportMoneyOffers(settings(importPC), p, c);
    }
    qint64 count(const QString& sql) { return firm.scalar(sql).toLongLong(); }
    QStringList column(const QString& sql)
    {
        const Dataset d = firm.query(sql);
        QStringList out;
        for (int r = 0; r < d.rowCount(); ++r)
            out << d.text(r, 0);
        return out;
    }
};

// An order without a settlement date and, by default, of kind "N", which is what the default
// settings import.
MoneySampleOrder order(qint64 cislo, const QString& doklad, const QString& druh = "N")
{
    MoneySampleOrder o;
    o.cislo = cislo;
    o.doklad = doklad;
    o.druh = druh;
    return o;
}

// The price goes into slevaZakl, the field from which the import takes an item's price.
MoneySampleItem item(qint64 cislo, const QString& popis, double price, double quantity = 1)
{
    MoneySampleItem i;
    i.cislo = cislo;
    i.popis = popis;
    i.slevaZakl = price;
    i.pocetMJ = quantity;
    return i;
}

// The whole protocol of a run over the demonstration files, what it creates, and
// a second run that finds every order already imported.
TEST_F(MoneyImportTest, TheDemonstrationFilesAndASecondRun)
{
    const MoneySample sample = moneyDemonstrationSample();
    write(sample);
    qint64 wanted = 0, wantedItems = 0, sets = 0;
    for (const MoneySampleOrder& o : sample.orders) {
        // The expected numbers are counted from the sample by the import's own rules: the right
        // kind, not settled, and of the items only those with masterCisl 0. The sample can
        // therefore grow without a change here.
        if (o.druh != "N" || o.vyrizeno.isValid())
            continue;
        ++wanted;
        for (const MoneySampleItem& i : sample.items)
            if (i.cislo == o.cislo && i.masterCisl == 0) {
                ++wantedItems;
                sets += i.typ == "S";
            }
    }
    // Guards against a sample that would prove nothing: it needs at least one set for the warnings
    // and at least one order that is passed over.
    ASSERT_GT(sets, 0);
    ASSERT_LT(wanted, sample.orders.size());

    ProtocolLines p;
    MoneyImportCounters c;
    ASSERT_EQ(run(p, &c), 0) << p.texts().join("\n").toStdString();
    // orders counts every order read, offers just those created, so the two differ here.
    EXPECT_EQ(c.orders, sample.orders.size());
    EXPECT_EQ(c.offers, wanted);
    EXPECT_EQ(c.items, wantedItems);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nabidky"), wanted);
    EXPECT_EQ(count("SELECT COUNT(*) FROM NabPolozky"), wantedItems);

    const QStringList t = p.texts();
    EXPECT_TRUE(t[0].startsWith("Import dat z Money - Start ") && t[0].endsWith(" hod"));
    EXPECT_EQ(p.lines[0].style, Style::Bold);
    // The fixed part of the protocol in its exact order: the files are checked, opened and
    // indexed, the firm's own tables are opened, and only then does the import of orders begin.
    const QStringList head{"",
                           "Objednávky/nabídky",
                           "• kontrola souborů na disku...",
                           year + "ObSezObj.dat",
                           year + "ObPolObj.dat",
                           agenda + "SkSezZas.dat",
                           "...kontrola OK",
                           "• otevření databází...",
                           year + "ObSezObj",
                           year + "ObPolObj",
                           agenda + "SkSezZas",
                           "...otevření OK",
                           "• nastavení indexu...",
                           "SkSezZas",
                           "ObPolObj",
                           "...index OK",
                           "• otevření interních databází...",
                           "Nabidky",
                           "NabPolozky",
                           ".. interní databáze OK",
                           "• import nových dokladů... prosím čekejte..."};
    EXPECT_EQ(t.mid(1, head.size()), head);
    // One warning per set, in red.
    const QStringList red = p.texts(Style::Red);
    EXPECT_EQ(red.size(), sets);
    for (const QString& line : red)
        EXPECT_TRUE(line.startsWith("• VAROVÁNÍ - importovaný doklad č. OP26") &&
                    line.endsWith(" obsahuje položku typu SADA, - záznam bude naimportován s "
                                  "nulovou sazbou DPH. Otevřete naimportovaný doklad a sazbu DPH "
                                  "doplňte ručně!"))
            << line.toStdString();
    // The end is addressed from the back, because the number of warnings moves it. The last five
    // lines are the total, an empty line, the closing line and two empty lines.
    const int n = t.size();
    EXPECT_EQ(t[n - 5], QString("• celkem naimportovaných dokladů: %1").arg(wanted));
    EXPECT_EQ(t[n - 4], "");
    EXPECT_TRUE(t[n - 3].startsWith("Import dat z Money - Dokončeno "));
    EXPECT_EQ(p.lines[n - 3].style, Style::Bold);
    EXPECT_EQ(t.mid(n - 2), QStringList({"", ""}));

    // An offer as the order gave it.
    const Dataset offer = firm.query("SELECT * FROM Nabidky WHERE Doklad = 'OP260001'");
    ASSERT_EQ(offer.rowCount(), 1);
    EXPECT_EQ(offer.text(0, "AdrNazev"), "Elektro Novák s.r.o.");
    EXPECT_EQ(offer.text(0, "AdrKontakt"), "Ing. Jan Novák");
    EXPECT_EQ(offer.text(0, "Nadpis"), "Nabídka");
    EXPECT_EQ(offer.integer(0, "AdrCislo"), 0);
    // Only unsettled orders are imported, so the offer starts without a settlement date.
    EXPECT_TRUE(offer.isNull(0, offer.requireField("DatVyrizeni")));
    EXPECT_EQ(RtfToPlainText(offer.text(0, "TextPred")).trimmed(),
              "Na základě Vaší objednávky č. OP260001 Vám nabízíme:");
    // The RTF itself is checked here: character set 238 is the Central European one that the Czech
    // letters need, and \fs counts half points, so 18 is a size of 9 points.
    EXPECT_TRUE(offer.text(0, "TextPred").contains("\\fcharset238 Arial;"));
    EXPECT_TRUE(offer.text(0, "TextPred").contains("\\fs18 "));
    EXPECT_DOUBLE_EQ(offer.number(0, "SazDPHZakl"), 21);
    EXPECT_DOUBLE_EQ(offer.number(0, "SazDPHSniz"), 12);

    // Every imported item's prices are what the item dialog computes for it.
    const Dataset items = firm.query("SELECT * FROM NabPolozky");
    // Recalculating a stored item must change nothing. The comparison has no tolerance, so the
    // import has to round exactly as the item dialog does; otherwise opening an imported item
    // would alter its prices.
    for (int r = 0; r < items.rowCount(); ++r) {
        const OfferItem stored = readOfferItem(items, r);
        OfferItem again = stored;
        RecalculateOfferItem(again, ItemRecalc::Standard);
        EXPECT_EQ(again.pcbdphPol, stored.pcbdphPol) << stored.popis.toStdString();
        EXPECT_EQ(again.pcsdphPol, stored.pcsdphPol);
        EXPECT_EQ(again.ziskPol, stored.ziskPol);
        EXPECT_EQ(again.marze, stored.marze);
        EXPECT_EQ(again.rabat, stored.rabat);
        EXPECT_EQ(again.vyseDPHPol, stored.vyseDPHPol);
    }

    // The second run finds every number and creates nothing.
    ProtocolLines second;
    // The same counter object is passed again, so the 0 below also shows that a run does not add
    // to the earlier counts.
    ASSERT_EQ(run(second, &c), 0);
    EXPECT_EQ(c.offers, 0);
    EXPECT_TRUE(second.contains("• celkem naimportovaných dokladů: 0"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nabidky"), wanted);
    EXPECT_EQ(count("SELECT COUNT(*) FROM NabPolozky"), wantedItems);
}

// Which orders become offers: the document kind, the settlement, the number and
// the offers already there (whatever the letter case of the number).
TEST_F(MoneyImportTest, WhichOrdersAreImported)
{
    struct Case {
        const char* what;
        MoneySampleOrder order;
        bool imported;
    };
    // The settlement date is the one difference from an importable order; that it is set decides.
    MoneySampleOrder settled = order(3, "N-3");
    settled.vyrizeno = QDate(2026, 12, 1);
    // The orders stand in the file in this sequence, which matters for the last one: the first
    // case has already turned "N-1" into an offer when the repeated number is reached.
    const QList<Case> cases{
        {"an unsettled order of the kind", order(1, "N-1"), true},
        {"another kind", order(2, "V-2", "V"), false},
        {"a settled order", settled, false},
        {"no number", order(4, "   "), false},
        {"its number is an offer already, in other letters", order(5, "ab-5"), false},
        {"the kind in lower case", order(6, "N-6", "n"), true},
        {"an order without items", order(7, "N-7"), true},
        {"the same number twice in the file", order(8, "N-1"), false},
    };
    // An offer made by hand, marked by its Popis so that the query below can tell it from an
    // imported one with the same number.
    firm.execute("INSERT INTO Nabidky (Doklad, Popis) VALUES ('AB-5', 'ruční')");
    MoneySample sample;
    for (const Case& c : cases) {
        sample.orders.append(c.order);
        // Order 7 stays without items on purpose; it must still become an offer, an empty one.
        if (c.order.cislo != 7)
            sample.items.append(item(c.order.cislo, "položka", 10));
    }
    write(sample);
    ProtocolLines p;
    ASSERT_EQ(run(p), 0);
    for (const Case& c : cases) {
        // IS NOT also counts offers whose Popis is NULL, which a plain inequality would leave out.
        const bool there =
            count(QString("SELECT COUNT(*) FROM Nabidky WHERE Doklad = '%1' AND Popis IS NOT "
                          "'ruční'")
                      .arg(c.order.doklad.trimmed())) > 0;
        if (c.order.cislo != 8) { // its number belongs to the first case
            EXPECT_EQ(there, c.imported) << c.what;
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nabidky WHERE Doklad = 'N-1'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM NabPolozky WHERE CisloNab = (SELECT ID FROM Nabidky "
                    "WHERE Doklad = 'N-7')"),
              0);

    // Another kind by the definition's key.
    ProtocolLines other;
    // The same files with kind "V": only order 2 fits, so one offer is added to those already
    // there.
    MoneyImportCounters c;
    ASSERT_EQ(ImportMoneyOffers(settings(true, "V"), other, &c), 0);
    EXPECT_EQ(c.offers, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nabidky WHERE Doklad = 'V-2'"), 1);
}

// Item prices with ImportPC: the price type by "Cena s DPH", the purchase price
// from the stock card (0 without one or when it is missing), the item dialog's
// prices, and the offer's totals.
TEST_F(MoneyImportTest, ItemPricesAndOfferTotals)
{
    // The expected prices follow from 21 % tax and rounding to whole units. With tax, 121 gives
    // 121 / 1.21 = 100 without it, two pieces make 200, and the profit is 200 - 2 * 80 = 40.
    // Without tax, 100 less 10 % is 90, and 90 * 1.21 = 108.9 rounds to 109. A price of 50 gives
    // 60.5, rounded to 61, and against a purchase price of 80 two pieces lose 60.
    struct Case {
        const char* popis;
        int cenaSDPH;
        double price, quantity, sleva;
        qint64 card; // 0 none, 99 missing
        bool sdph;
        double nakCena, pcbdphMJ, pcsdphMJ, pcbdphPol, ziskPol;
    };
    // The kinds 1 and 4 of "Cena s DPH" mean a price that includes tax; 0, 2 and 3 mean one
    // without it.
    const QList<Case> cases{
        {"s DPH 1", 1, 121, 2, 0, 1, true, 80, 100, 121, 200, 40},
        {"s DPH 4", 4, 242, 1, 0, 2, true, 150, 200, 242, 200, 50},
        {"bez DPH 0", 0, 100, 3, 0, 0, false, 0, 100, 121, 300, 300},
        {"bez DPH 2", 2, 100, 1, 10, 99, false, 0, 90, 109, 90, 90},
        {"bez DPH 3", 3, 50, 2, 0, 1, false, 80, 50, 61, 100, -60},
    };
    MoneySample sample;
    MoneySampleOrder o = order(1, "N-1");
    o.celkem = 1234.5;
    // The bases 1, 10 and 100 add up to 111, so a base left out or counted twice would show in the
    // digit it changes.
    o.zaklad0 = 1;
    o.zaklad5 = 10;
    o.zaklad22 = 100;
    sample.orders.append(o);
    int poradi = 0;
    for (const Case& c : cases) {
        MoneySampleItem i = item(1, c.popis, c.price, c.quantity);
        i.cenaSDPH = c.cenaSDPH;
        i.sleva = c.sleva;
        // Numbered from 1 so that sorting by Poradi gives the items back in the sequence of the
        // cases.
        i.poradi = ++poradi;
        i.sklad = "hl"; // the card's store in other letters
        i.cisloZas = c.card;
        sample.items.append(i);
    }
    // Card 99 exists only in another store. A search by the number alone would find its price 1,
    // while the expected purchase price is 0.
    sample.cards = {{"HL", 1, 80}, {"HL", 2, 150}, {"JINY", 99, 1}};
    write(sample);
    ProtocolLines p;
    ASSERT_EQ(run(p), 0) << p.texts().join("\n").toStdString();

    const Dataset items = firm.query("SELECT * FROM NabPolozky ORDER BY Poradi");
    ASSERT_EQ(items.rowCount(), cases.size());
    double zisk = 0, purchase = 0;
    for (int r = 0; r < cases.size(); ++r) {
        const Case& c = cases[r];
        const OfferItem i = readOfferItem(items, r);
        SCOPED_TRACE(c.popis);
        EXPECT_EQ(i.sdph, c.sdph);
        EXPECT_EQ(i.nakCena, c.nakCena);
        // The selling price stays as the order gave it; tax and discount appear only in the
        // computed prices.
        EXPECT_EQ(i.prodCena, c.price);
        EXPECT_EQ(i.pocetMJ, c.quantity);
        EXPECT_EQ(i.sleva, c.sleva);
        EXPECT_EQ(i.sazbaDPH, 21);
        EXPECT_EQ(i.zaok, 1);
        EXPECT_EQ(i.pcbdphMJ, c.pcbdphMJ);
        EXPECT_EQ(i.pcsdphMJ, c.pcsdphMJ);
        EXPECT_EQ(i.pcbdphPol, c.pcbdphPol);
        EXPECT_EQ(i.ziskPol, c.ziskPol);
        zisk += i.ziskPol;
        // Adds up to 160 + 150 + 0 + 0 + 160 = 470. The profits summed beside it come to 40 + 50 +
        // 300 + 90 - 60 = 420.
        purchase += c.nakCena * c.quantity;
    }
    const Dataset offer = firm.query("SELECT * FROM Nabidky");
    EXPECT_EQ(offer.number(0, "Celkem"), 1234.5);
    EXPECT_EQ(offer.number(0, "CelkemBDPH"), 111);
    EXPECT_EQ(offer.number(0, "Zisk"), zisk);
    EXPECT_EQ(offer.number(0, "CelkemNC"), purchase); // price times quantity
}

// Without ImportPC: no stock cards are read (the file may be missing), the totals
// are 0, each item's purchase price is its "SlevaZakl" and the purchase total sums
// them times the quantities.
TEST_F(MoneyImportTest, WithoutPrices)
{
    MoneySample sample;
    sample.orders.append(order(1, "N-1"));
    // Totals that must not get through: without prices the offer has to show 0 in spite of them.
    sample.orders.last().celkem = 999;
    sample.orders.last().zaklad22 = 800;
    sample.items = {item(1, "a", 10.555, 3), item(1, "b", 2.5, 2)};
    sample.items[0].sazba = 12;
    sample.items[0].cenaSDPH = 1;
    // The item refers to a stock card, and the file is removed below, so any attempt to look the
    // card up would end the run.
    sample.items[0].cisloZas = 1;
    write(sample);
    QFile::remove(agenda + "SkSezZas.dat");
    ProtocolLines p;
    ASSERT_EQ(run(p, nullptr, false), 0) << p.texts().join("\n").toStdString();
    EXPECT_FALSE(p.contains(agenda + "SkSezZas.dat"));
    EXPECT_FALSE(p.contains("SkSezZas"));

    const Dataset offer = firm.query("SELECT * FROM Nabidky");
    EXPECT_EQ(offer.number(0, "Celkem"), 0);
    EXPECT_EQ(offer.number(0, "CelkemBDPH"), 0);
    EXPECT_EQ(offer.number(0, "Zisk"), 0);
    // Each item is rounded before the sum: 10.555 * 3 = 31.665 becomes 31.67, and 2.5 * 2 adds 5.
    // The item itself keeps the unrounded 10.555.
    EXPECT_DOUBLE_EQ(offer.number(0, "CelkemNC"), 31.67 + 5);
    const Dataset items = firm.query("SELECT * FROM NabPolozky ORDER BY ID");
    const OfferItem a = readOfferItem(items, 0);
    EXPECT_EQ(a.nakCena, 10.555);
    EXPECT_EQ(a.pocetMJ, 3);
    EXPECT_EQ(a.sazbaDPH, 12);
    // The order marked the price as including tax, but that mark is dropped along with the prices.
    EXPECT_FALSE(a.sdph);
    EXPECT_EQ(a.prodCena, 0);
    EXPECT_EQ(a.pcsdphPol, 0);
    EXPECT_EQ(a.ziskPol, 0);
}

// Files that do not fit end the run with their red lines before anything is
// written; once mended, the run imports the orders.
TEST_F(MoneyImportTest, BadFiles)
{
    struct Case {
        const char* what;
        MoneyFileShape shape;
        QString removed;
        QStringList red;
    };
    MoneyFileShape noKind;
    noKind.omitted = {"Druh dokl."};
    MoneyFileShape textQuantity;
    // 'C' is the dBase character type, so the field exists under its right name but holds text.
    textQuantity.types = {{"PocetMJ", 'C'}};
    MoneyFileShape textDate;
    textDate.types = {{"Vystaveno", 'C'}};
    MoneyFileShape cutItems;
    cutItems.truncated = {{"ObPolObj", 40}};
    MoneyFileShape noCardNumber;
    noCardNumber.omitted = {"Cislo Zas."};
    const QString orders = year + "ObSezObj.dat";
    const QString items = year + "ObPolObj.dat";
    const QString cards = agenda + "SkSezZas.dat";
    // `red` lists the first red lines expected. The cut file is checked by its first line alone,
    // which names the table that could not be opened.
    const QList<Case> cases{
        {"missing orders", {}, orders, {"!CHYBA - soubor " + orders + " neexistuje"}},
        {"missing stock cards", {}, cards, {"!CHYBA - soubor " + cards + " neexistuje"}},
        {"an order field missing",
         noKind,
         {},
         {"!CHYBA - nelze otevřít databázi " + orders,
          "  Tabulka ObSezObj.dat nemá pole \"Druh dokl.\"."}},
        {"an item field missing",
         noCardNumber,
         {},
         {"!CHYBA - nelze otevřít databázi " + items,
          "  Tabulka ObPolObj.dat nemá pole \"Cislo Zas.\"."}},
        {"text in a number field",
         textQuantity,
         {},
         {"!CHYBA - nelze otevřít databázi " + items,
          "  Pole \"PocetMJ\" tabulky ObPolObj.dat má být číslo (záznam č. 1)."}},
        {"text in a date field",
         textDate,
         {},
         {"!CHYBA - nelze otevřít databázi " + orders,
          "  Pole \"Vystaveno\" tabulky ObSezObj.dat má být datum (záznam č. 1)."}},
        {"items cut short", cutItems, {}, {"!CHYBA - nelze otevřít databázi " + items}},
    };
    MoneySample sample;
    sample.orders = {order(1, "N-1"), order(2, "N-2")};
    // Gives the first record a date, so that the case with a text date has something to refuse in
    // record 1.
    sample.orders[0].vystaveno = QDate(2026, 3, 1);
    sample.items = {item(1, "a", 5), item(2, "b", 6)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a full set of files, so the damage of the case before does not
        // carry over.
        write(sample, c.shape);
        if (!c.removed.isEmpty())
            QFile::remove(c.removed);
        ProtocolLines p;
        EXPECT_EQ(run(p), -1);
        const QStringList red = p.texts(Style::Red);
        EXPECT_EQ(red.mid(0, c.red.size()), c.red) << red.join("\n").toStdString();
        EXPECT_FALSE(p.texts().last().startsWith("Import dat z Money - Dokončeno"));
        // Nothing may be stored even when the orders are readable and only the items or the cards
        // are at fault, since all files are opened before the first order is imported.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Nabidky"), 0);
    }
    write(sample);
    ProtocolLines p;
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nabidky"), 2);
}

// The fields may carry the names dBase tools give them ("DRUH_DOKL_").
TEST_F(MoneyImportTest, FieldNamesInDBaseForm)
{
    MoneySample sample;
    sample.orders = {order(1, "N-1")};
    sample.items = {item(1, "a", 121, 2)};
    sample.items[0].cenaSDPH = 1;
    sample.items[0].sklad = "HL";
    sample.items[0].cisloZas = 7;
    sample.cards = {{"HL", 7, 80}};
    MoneyFileShape shape;
    // Only the field names change, not the values. The tax mark and the price 80 checked below can
    // arrive only if "Cena s DPH" and the fields leading to the card are found under their altered
    // names.
    shape.dbaseNames = true;
    write(sample, shape);
    ProtocolLines p;
    ASSERT_EQ(run(p), 0) << p.texts().join("\n").toStdString();
    const Dataset items = firm.query("SELECT * FROM NabPolozky");
    ASSERT_EQ(items.rowCount(), 1);
    EXPECT_TRUE(items.boolean(0, "SDPH"));
    EXPECT_EQ(items.number(0, "NakCena"), 80);
}

// A failure while an order is stored leaves nothing of that order; the orders
// stored before stay whole, and the next run imports the rest, that order whole.
TEST_F(MoneyImportTest, AFailureInsideAnOrderLeavesNoHalfOffer)
{
    MoneySample sample;
    sample.orders = {order(1, "N-1"), order(2, "N-2"), order(3, "N-3")};
    // The refused item stands between "c" and "d", so when the failure comes, order 2 already has
    // its offer and one item in the database, and both must go.
    sample.items = {item(1, "a", 1),     item(1, "b", 2), item(2, "c", 3),
                    item(2, "vadná", 4), item(2, "d", 5), item(3, "e", 6)};
    write(sample);
    // The trigger refuses just this one item, which stands for a database that fails in the middle
    // of an order.
    addRefusingTrigger(firm, "Porucha", "NabPolozky", "INSERT", "NEW.Popis = 'vadná'",
                       TriggerAction::Refuse, "disk je plný");
    ProtocolLines p;
    EXPECT_EQ(run(p), -1);
    // value(0) gives an empty text when there is no red line, so the check fails instead of
    // reading past the end of the list.
    EXPECT_TRUE(
        p.texts(Style::Red).value(0).startsWith("!CHYBA při ukládání do databáze: disk je plný"));
    // N-3 is missing as well, because the run stops at the first order that cannot be stored.
    EXPECT_EQ(column("SELECT Doklad FROM Nabidky ORDER BY ID"), QStringList{"N-1"});
    EXPECT_EQ(column("SELECT Popis FROM NabPolozky ORDER BY ID"), QStringList({"a", "b"}));

    dropRefusingTrigger(firm, "Porucha", "NabPolozky");
    ProtocolLines again;
    MoneyImportCounters c;
    ASSERT_EQ(run(again, &c), 0);
    // N-1 is recognised as imported; N-2 and N-3 make the two new offers.
    EXPECT_EQ(c.offers, 2);
    EXPECT_EQ(column("SELECT p.Popis FROM NabPolozky p JOIN Nabidky n ON n.ID = p.CisloNab "
                     "WHERE n.Doklad = 'N-2' ORDER BY p.ID"),
              QStringList({"c", "vadná", "d"}));
}

// When what a failed order wrote cannot be taken out again, the run keeps nothing
// of the orders written with it rather than a half offer.
TEST_F(MoneyImportTest, AFailureThatCannotBeUndoneKeepsNoPartOfItsBatch)
{
    MoneySample sample;
    sample.orders = {order(1, "N-1"), order(2, "N-2")};
    sample.items = {item(1, "a", 1), item(2, "c", 3), item(2, "vadná", 4)};
    write(sample);
    addRefusingTrigger(firm, "Porucha", "NabPolozky", "INSERT", "NEW.Popis = 'vadná'",
                       TriggerAction::Refuse, "disk je plný");
    // With deletions refused too, the item "c" already written for N-2 cannot be removed on its
    // own, which leaves giving up the whole batch as the way to avoid a half offer.
    addRefusingTrigger(firm, "Zamceno", "NabPolozky", "DELETE", "", TriggerAction::Refuse,
                       "zamčeno");
    ProtocolLines p;
    EXPECT_EQ(run(p), -1);
    // N-1 was complete but belonged to the same batch, so it is gone too, unlike in the test
    // before. The next run brings it back.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nabidky"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM NabPolozky"), 0);

    dropRefusingTrigger(firm, "Porucha", "NabPolozky");
    dropRefusingTrigger(firm, "Zamceno", "NabPolozky");
    ProtocolLines again;
    ASSERT_EQ(run(again), 0);
    EXPECT_EQ(column("SELECT Popis FROM NabPolozky ORDER BY ID"), QStringList({"a", "c", "vadná"}));
}

// "Přerušit" stops the walk within five orders; the closing lines are written and
// a later run imports the rest.
TEST_F(MoneyImportTest, CancelHalfWay)
{
    // Uses the progress report as a hook into the running import: the flag is set from within the
    // walk, as a click on the button would do while the window shows the progress.
    struct Cancelling : ProtocolLines {
        void setProgress(qint64 value) override
        {
            ProtocolLines::setProgress(value);
            if (value == 10)
                app().cancelRequested = true;
        }
    };
    MoneySample sample;
    for (int k = 1; k <= 23; ++k) {
        sample.orders.append(order(k, QString("N-%1").arg(k)));
        sample.items.append(item(k, "x", k));
    }
    write(sample);
    Cancelling p;
    MoneyImportCounters c;
    // Cancelling is not an error, so the result is 0 and the protocol ends like that of a finished
    // run.
    ASSERT_EQ(run(p, &c), 0);
    EXPECT_EQ(c.offers, 10);
    // The import clears the flag itself; left set, it would stop the next run as well.
    EXPECT_FALSE(app().cancelRequested);
    EXPECT_TRUE(p.contains("• celkem naimportovaných dokladů: 10"));
    EXPECT_TRUE(p.texts()[p.lines.size() - 3].startsWith("Import dat z Money - Dokončeno "));

    ProtocolLines rest;
    ASSERT_EQ(run(rest, &c), 0);
    // 23 orders less the 10 imported before the cancellation, with none of them skipped or
    // repeated.
    EXPECT_EQ(c.offers, 13);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nabidky"), 23);
    EXPECT_EQ(count("SELECT COUNT(*) FROM NabPolozky"), 23);
}

// The definition's keys and their defaults.
TEST(MoneyImportSettingsTest, KeysAndDefaults)
{
    // An empty definition is valid: the prices are imported and the kind is "N", while the folders
    // stay empty.
    const MoneyImportSettings empty = LoadMoneyImportSettings("");
    EXPECT_EQ(empty.agendaPath, "");
    EXPECT_EQ(empty.yearPath, "");
    EXPECT_TRUE(empty.importPC);
    EXPECT_EQ(empty.druhDokl, "N");
    // Keys are found without regard to case. The first path loses its trailing blank and gains a
    // slash, the second already has one and gets no other, and the kind is put in upper case.
    const MoneyImportSettings s = LoadMoneyImportSettings(
        "agendapath=/data/money/firma \r\nYearPath=/data/money/2026/\r\nImportPC=0\r\nDruhDokl=v");
    EXPECT_EQ(s.agendaPath, "/data/money/firma/");
    EXPECT_EQ(s.yearPath, "/data/money/2026/");
    EXPECT_FALSE(s.importPC);
    EXPECT_EQ(s.druhDokl, "V");
    // A value that cannot be read as a switch falls back to the default, which is on; "-1" counts
    // among these, while the "0" above turns it off.
    for (const char* unreadable : {"ano", "-1", "x"})
        EXPECT_TRUE(LoadMoneyImportSettings(QString("ImportPC=") + unreadable).importPC)
            << unreadable;
}

// The table layer: the index order, seeks by one and two values (texts without
// regard to case), a seek that finds nothing, the walk's end.
TEST_F(MoneyImportTest, TheTableLayer)
{
    MoneySample sample;
    sample.orders = {order(1, "x")};
    // Stored unsorted and in mixed case. By store and number the sequence is A 1, a 2, B 2, b 2,
    // hence the prices 5, 10, 20, 21.
    sample.cards = {{"B", 2, 20}, {"a", 2, 10}, {"A", 1, 5}, {"b", 2, 21}};
    write(sample);
    TBFTable t;
    ASSERT_EQ(t.open(agenda + "SkSezZas", MoneyFiles::stockCardFields()), TBFTable::Opened);
    EXPECT_EQ(t.recordCount(), 4);
    // A name that is no index is refused without harming the open table, which takes a proper
    // index right after.
    EXPECT_EQ(t.setIndex("Nic"), TBFTable::Failed);
    ASSERT_EQ(t.setIndex("Sklad+Cislo"), TBFTable::IndexSet);
    QList<double> order;
    for (t.first(); !t.eof(); t.next())
        order << t.number("Posl.N.Cen");
    EXPECT_EQ(order, QList<double>({5, 10, 20, 21})); // same keys keep the file's order
    // The trailing blank, the letter case and the number given as a double make no difference. Of
    // two equal keys the seek stops at the first, so the price is 20, one step leads to 21, and
    // the next one passes the end.
    EXPECT_EQ(t.seek(QVariantList{"b ", 2.0}), TBFTable::Found);
    EXPECT_EQ(t.number("Posl.N.Cen"), 20);
    EXPECT_EQ(t.next(), 0);
    EXPECT_EQ(t.next(), TBFTable::PastEnd);
    EXPECT_NE(t.seek(QVariantList{"A", 3}), TBFTable::Found);
    EXPECT_NE(t.seek(QVariantList{"C", 1}), TBFTable::Found);
    // "C" lies behind the last key, so the failed seek leaves the table at its end and not on some
    // nearby record.
    EXPECT_TRUE(t.eof());
    // Asking for a field the table does not have throws, so a misspelt name cannot pass for an
    // empty value.
    EXPECT_THROW(t.text("Popis"), ImportError);
    ASSERT_EQ(t.setIndex("Cislo"), TBFTable::IndexSet);
    // An index over one field takes a bare value instead of a list.
    EXPECT_EQ(t.seek(1), TBFTable::Found);
    EXPECT_EQ(t.text("Sklad"), "A");
    // The table is given without its extension, and the message adds ".dat" but leaves out the
    // folder.
    EXPECT_EQ(t.open(agenda + "Chybi", MoneyFiles::stockCardFields()), TBFTable::Failed);
    EXPECT_EQ(t.errorText(), "Soubor Chybi.dat neexistuje.");
}

} // namespace
