#include "import/ImportRun.h"
#include "pricelist/ItemCard.h"
#include "store/SettingsText.h"
#include "store/Transaction.h"
#include "tests/import/run/ImportRunFixture.h"
#include "tests/support/DbfWriter.h"

#include <QFile>
#include <functional>
#include <utility>

namespace {

using Kind = Ui::MessageKind;

struct PriceListRun : ImportRunFixture {};

// The protocol without the dated first and last lines.
QStringList middle(const ProtocolLines& p)
{
    QStringList t = p.texts();
    // Two lines go at each end, so a protocol of 20 lines is compared on the 16 between them. The
    // remaining lines depend only on the definition and the data, which lets the tests compare
    // them word for word.
    return t.mid(2, t.size() - 4);
}

TEST_F(PriceListRun, ComparesByCatalogueUpdatesFoundItemsAndAddsTheRest)
{
    const qint64 a = addItem("ABC", "Kabel", 8);
    // No source row refers to X, so this item has to come through the run untouched. It keeps the
    // Znacka that addItem gave it, which is why the check of the run's time leaves it out.
    const qint64 b = addItem("X", "Jiný", 1);
    // Row 1 matches ABC although the case differs. Rows 2 and 3 share a number that no item has
    // yet, and row 4 has no number at all: it is warned about but still added. That makes 1
    // updated and 3 added out of 4 rows.
    supplier({{"abc", "Kabel nový", 10.5, 21},
              {"N1", "Nový 1", 20, 21},
              {"N1", "Nový 1 znovu", 30, 21},
              {QVariant(), "Bez katalogu", 5, 21}});
    ProtocolLines p;
    ImportCounters c;
    ASSERT_EQ(RunImport(stored(priceListDefinition()), p, &c), 0);

    EXPECT_TRUE(p.texts().first().startsWith("Import dat - Start "));
    EXPECT_TRUE(p.texts().last().startsWith("Import dat - Dokončeno "));
    EXPECT_EQ(middle(p),
              (QStringList{"Import ceníku", "• zdroj dat: Textový soubor (*.csv)",
                           "• zdrojový soubor: " + file, "• otevření databáze...",
                           "• zahájen import dat - hledat podle (ref. pol.): Katalogu, ref. pol. "
                           "zdroj. databáze: [Kat]",
                           "  - filtr: vypnutý (hledat ref. pol. ve všech listech)",
                           "• definice nemá sazbu DPH: nové položky dostanou základní sazbu "
                           "DPH 21 %",
                           "• operace může trvat delší dobu, prosím čekejte...",
                           "• I. fáze - import dat ze zdrojového souboru",
                           "• varování: zdroj. řádek č. 4 - prázdná referenční položka (Kat)",
                           "• II. fáze - přepočet cen importovaných záznamů... [počkejte prosím "
                           "na dokončení]",
                           "• počet záznamů ve zdrojové databázi: 4", "• ceník:",
                           "  + přidáno nových záznamů: 3", "  + zaktualizováno záznamů: 1",
                           "  = počet naimportovaných záznamů celkem: 4"}));
    EXPECT_EQ(p.texts(ImportProtocol::Bold).size(), 3);
    EXPECT_EQ(c.rows, 4);
    EXPECT_EQ(c.added, 3);
    EXPECT_EQ(c.updated, 1);

    // The found item took the row's values (its catalogue number as the source has it).
    EXPECT_EQ(column("SELECT Katalog || '|' || Popis || '|' || NakCena FROM Zasoby WHERE ID = " +
                     QString::number(a)),
              QStringList{"abc|Kabel nový|10.5"});
    EXPECT_EQ(column("SELECT Popis FROM Zasoby WHERE ID = " + QString::number(b)),
              QStringList{"Jiný"});
    // The same new number twice gives two items: the item list was read before the run.
    EXPECT_EQ(column("SELECT Katalog || '|' || Popis FROM Zasoby WHERE Skupina = " +
                     QString::number(newGroup) + " AND Sklad = " + QString::number(sheet) +
                     " ORDER BY ID"),
              (QStringList{"N1|Nový 1", "N1|Nový 1 znovu", "|Bez katalogu"}));
    // Every written item carries the run's time and is recalculated.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT Znacka) FROM Zasoby WHERE ID <> " + QString::number(b)),
              1);
    // Chyba is back to 0 on the whole price list, so phase II has reached the added items as well
    // as the updated one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Zasoby WHERE Chyba <> 0"), 0);
}

TEST_F(PriceListRun, TheFirstItemWithTheReferenceValueIsTheOneUpdated)
{
    // The two numbers differ only in case, and the row's X1 equals the second one exactly. The
    // first still wins: the search ignores case and keeps the earlier item, with no preference for
    // an exact match.
    const qint64 first = addItem("x1", "první", 1);
    const qint64 second = addItem("X1", "druhá", 1);
    supplier({{"X1", "nové", 2, 21}});
    ProtocolLines p;
    ASSERT_EQ(RunImport(stored(priceListDefinition()), p), 0);
    EXPECT_EQ(column("SELECT Popis FROM Zasoby ORDER BY ID"), (QStringList{"nové", "druhá"}));
    Q_UNUSED(first);
    Q_UNUSED(second);
}

// A is found and updated. B and the row without a number have no item to go to and create none, so
// they appear in `rows` (3) but in neither `added` nor `updated` (0 and 1).
TEST_F(PriceListRun, WithoutNewItemsUnfoundRowsAreSkippedAndCountOnlyAsRows)
{
    addItem("A", "a", 1);
    supplier({{"A", "a2", 1, 21}, {"B", "b", 1, 21}, {QVariant(), "c", 1, 21}});
    ImportDefinitionSettings s = priceListDefinition();
    s.createNew = false;
    s.sheetNew = s.groupNew = 0; // not needed when nothing new can arise
    ProtocolLines p;
    ImportCounters c;
    ASSERT_EQ(RunImport(stored(s), p, &c), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Zasoby"), 1);
    EXPECT_EQ(c.rows, 3);
    EXPECT_EQ(c.added, 0);
    EXPECT_EQ(c.updated, 1);
}

TEST_F(PriceListRun, TheFilterSearchesOneSheetAndGroupOnly)
{
    firm.execute("INSERT INTO Sklady (Nazev, Poradi) VALUES ('Druhý', 2)");
    const qint64 other = firm.lastInsertId();
    const qint64 otherGroup = addGroup(other, "Kabely", false);
    // The same number exists, but outside the filtered sheet and group. The row therefore counts
    // as not found and becomes a second K1 instead of changing this item.
    addItem("K1", "v prvním listu", 1); // not searched
    supplier({{"K1", "z ceníku", 1, 21}});
    ImportDefinitionSettings s = priceListDefinition();
    s.filter = true;
    s.sheetFilter = other;
    s.filterInGroup = true;
    s.groupFilter = otherGroup;
    ProtocolLines p;
    ImportCounters c;
    ASSERT_EQ(RunImport(stored(s), p, &c), 0);
    EXPECT_TRUE(p.contains("• filtr: zapnutý, hledat ref. pol. - pouze v listu \"Druhý\""));
    EXPECT_TRUE(p.contains(QString(47, ' ') + "- pouze ve skupině \"Kabely\""));
    EXPECT_EQ(c.added, 1);
    EXPECT_EQ(column("SELECT Popis FROM Zasoby ORDER BY ID"),
              (QStringList{"v prvním listu", "z ceníku"}));
}

// Phase I writes the basic price by the VAT conversions; phase II recalculates the
// item by the price rules. Cancelling phase II after its first item shows what
// phase I wrote on the others.
TEST_F(PriceListRun, PhaseOnePricesAndTheirRecalculation)
{
    supplier({{"D", "první", 1, 21}, {"P1", "s daní 21", 121, 21}, {"P2", "bez sazby", 121, {}}});
    ImportDefinitionSettings s = priceListDefinition(false);
    // The Cena column feeds the selling price in this test, so its mapping to the purchase price
    // is switched off.
    s.items[FNakCena].check = false;
    s.items[FSazbaDPH] = {true, 0, "DPH", {}, 0};
    s.items[FProdCena] = {true, 0, "Cena", {}, 0};
    s.prodCenaTypCeny = 1; // s daní
    s.checkTypCeny = true;
    s.typCeny = 1;
    s.checkZaokrouhleni = true;
    s.zaokrouhleni = 1; // na koruny
    CancellingProtocol p;
    // Progress 1 occurs in both phases; `inPhaseTwo` makes the protocol wait until the "II. fáze"
    // line is the last one written. Without it the cancel would hit phase I, which restores the
    // price list and leaves no items to look at.
    p.cancelAt = 1;
    p.inPhaseTwo = true;
    ui.confirmAnswers << true;
    ASSERT_EQ(RunImport(stored(s), p), 0);
    EXPECT_EQ(ui.texts(Kind::Confirmation),
              QStringList{QString::fromUtf8(ImportRunMessages::CancelPhaseTwo)});
    EXPECT_TRUE(cancelledAtTheEnd(p));
    EXPECT_FALSE(p.contains("• ceník:"));
    const Dataset items = firm.query("SELECT * FROM Zasoby ORDER BY ID");
    ASSERT_EQ(items.rowCount(), 3);
    EXPECT_FALSE(items.boolean(0, "Chyba"));
    EXPECT_DOUBLE_EQ(items.number(1, "PrCenaSDPH"), 121);
    // The price without VAT is 121 × (1 − 0.1736) = 99.9944, where 0.1736 is 21/121 rounded to
    // four decimals. Dividing 121 by 1.21 would give 100, so the tolerance of 1e-9 tells the two
    // methods apart.
    EXPECT_NEAR(items.number(1, "PrCenaBDPH"), 99.9944, 1e-9);
    EXPECT_TRUE(items.boolean(1, "Chyba"));
    EXPECT_DOUBLE_EQ(items.number(2, "PrCenaSDPH"), 121);
    // Without a rate there is no tax to take out, so both prices are 121.
    EXPECT_DOUBLE_EQ(items.number(2, "PrCenaBDPH"), 121);

    // The recalculation of the remaining items (as repricing would do it) rounds
    // the price without VAT "na koruny".
    ASSERT_EQ(RecalculateItem(items.integer(1, "ID")), 0);
    EXPECT_DOUBLE_EQ(firm.scalar("SELECT PrCenaBDPH FROM Zasoby WHERE ID = " +
                                 QString::number(items.integer(1, "ID")))
                         .toDouble(),
                     100);
}

// The found item starts with price group OLD and the definition sets NEW. With `onlyNew` the found
// item stays at OLD and just the added one gets NEW; without it both end at NEW.
TEST_F(PriceListRun, OptionsOnlyOnNewItemsLeaveFoundItemsTheirSettings)
{
    firm.execute("INSERT INTO CenSkup (Zkratka, Popis, Vlastni) VALUES ('OLD', 'o', -1)");
    firm.execute("INSERT INTO CenSkup (Zkratka, Popis, Vlastni) VALUES ('NEW', 'n', -1)");
    struct Case {
        bool onlyNew;
        QStringList groups; // of the found and the new item
    };
    for (const Case& k : {Case{true, {"OLD", "NEW"}}, Case{false, {"NEW", "NEW"}}}) {
        // Each case needs E1 as the only item and N1 as unknown. Left from the first case, N1
        // would be found in the second and no longer stand for a new item.
        firm.execute("DELETE FROM Zasoby");
        addItem("E1", "existující", 1, "OLD");
        supplier({{"E1", "e", 1, 21}, {"N1", "n", 1, 21}});
        ImportDefinitionSettings s = priceListDefinition();
        s.onlyNew = k.onlyNew;
        s.checkCenSkup = true;
        s.cenSkupina = "NEW";
        ProtocolLines p;
        ASSERT_EQ(RunImport(stored(s), p), 0);
        EXPECT_EQ(column("SELECT CenSkupina FROM Zasoby ORDER BY ID"), k.groups)
            << "only new " << k.onlyNew;
    }
}

// Comparing is off, so the row is added without a search. The number is cut from 25 to 20
// characters, the description from 60 to 50 and the PLU from 8 to 6; the PLU is a fixed text of
// the definition, so the limit holds for those too and not just for source columns.
TEST_F(PriceListRun, TextsLongerThanTheirLimitsAreCut)
{
    supplier({{QString(25, 'K'), QString(60, 'P'), 1, 21}});
    ImportDefinitionSettings s = priceListDefinition(false);
    s.items[FPLU] = {true, 1, {}, "12345678", 0};
    ProtocolLines p;
    ASSERT_EQ(RunImport(stored(s), p), 0);
    EXPECT_EQ(column("SELECT Katalog || '|' || Popis || '|' || PLU FROM Zasoby"),
              QStringList{QString(20, 'K') + "|" + QString(50, 'P') + "|123456"});
}

// An empty source is a success, not an error: the run returns 0 and writes a summary of zeros. The
// lines about the search, the VAT rate and the two phases do not appear.
TEST_F(PriceListRun, AnEmptySourceWritesItsLineAndASummaryOfZeros)
{
    supplier({});
    ProtocolLines p;
    ASSERT_EQ(RunImport(stored(priceListDefinition()), p), 0);
    EXPECT_EQ(
        middle(p),
        (QStringList{"Import ceníku", "• zdroj dat: Textový soubor (*.csv)",
                     "• zdrojový soubor: " + file, "• otevření databáze...",
                     "• zdrojová databáze je prázdná", "• počet záznamů ve zdrojové databázi: 0",
                     "• ceník:", "  + přidáno nových záznamů: 0", "  + zaktualizováno záznamů: 0",
                     "  = počet naimportovaných záznamů celkem: 0"}));
}

// Cancelling phase I puts the price list back as it was: the added items go, the
// updated ones get back every value they had, also across the run's batches.
TEST_F(PriceListRun, CancellingPhaseOneRestoresTheUpdatedItemsAndRemovesTheAdded)
{
    struct Case {
        int existing; // items A0, A1, ... before the run
        int cancelAt; // the row after which "Přerušit" is pressed
        bool answer;  // Yes: cancel
        qint64 afterwards;
    };
    // The first case cancels after one update and two additions, so both kinds must be undone. The
    // second answers No at the same row, and the run goes on to 2 + 2 = 4 items. The third cancels
    // after 2050 updates, before the two new rows, and so tests the restoring of a large number of
    // items.
    for (const Case& k :
         {Case{2, 3, true, 2}, Case{2, 3, false, 4}, Case{2100, 2050, true, 2100}}) {
        firm.execute("DELETE FROM Zasoby");
        {
            // One transaction holds all the inserts, up to 2100 of them, so that they are not
            // committed one by one.
            Transaction t(firm);
            for (int i = 0; i < k.existing; ++i)
                addItem("A" + QString::number(i), "původní", 8);
            t.commit();
        }
        QList<QVariantList> rows;
        // The lower-case numbers still find A0, A1 and so on, but they are written over the old
        // ones. Restoring therefore has to bring back the catalogue number too, not only the
        // description and the price.
        for (int i = 0; i < k.existing; ++i)
            rows.append(QVariantList{QString("a%1").arg(i), "změněno", 99, 21});
        rows.append(QVariantList{"N1", "nová", 1, 21});
        rows.append(QVariantList{"N2", "nová", 1, 21});
        if (k.existing == 2)
            rows.move(1, 3); // A0, N1, N2, A1
        supplier(rows);
        // The ID is part of the comparison, so an item deleted and inserted again under a new one
        // would fail. Chyba and Znacka are included because the run changes them as well as the
        // source's own columns.
        const QStringList before = column("SELECT ID || Katalog || Popis || NakCena || Chyba || "
                                          "Znacka || Skupina FROM Zasoby ORDER BY ID");
        CancellingProtocol p;
        p.cancelAt = k.cancelAt;
        // Questions from the previous case would otherwise be counted here, and the check expects
        // exactly one.
        ui.clear();
        ui.confirmAnswers << k.answer;
        ASSERT_EQ(RunImport(stored(priceListDefinition()), p), 0);
        EXPECT_EQ(ui.texts(Kind::Confirmation),
                  QStringList{QString::fromUtf8(ImportRunMessages::CancelPhaseOne)});
        // CancellingProtocol only ever sets the flag, so it is the run that clears it, after Yes
        // and after No. Left set, it would cancel the next run.
        EXPECT_FALSE(app().cancelRequested);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Zasoby"), k.afterwards);
        if (k.answer) {
            EXPECT_EQ(column("SELECT ID || Katalog || Popis || NakCena || Chyba || Znacka || "
                             "Skupina FROM Zasoby ORDER BY ID"),
                      before);
            EXPECT_TRUE(p.contains("• stisknuto \"Přerušit\" - probíhá oprava integrity "
                                   "(odstranění přidaných záznamů a obnovení aktualizovaných)..."));
            EXPECT_TRUE(cancelledAtTheEnd(p));
            EXPECT_FALSE(p.contains("• ceník:"));
        } else {
            EXPECT_TRUE(p.contains("  = počet naimportovaných záznamů celkem: 4"));
        }
    }
}

// A run that fails keeps what it wrote before the failure, marked as not
// recalculated, and says so in red.
TEST_F(PriceListRun, AFailedRunKeepsTheRowsWrittenBeforeIt)
{
    const qint64 a = addItem("A", "původní", 8);
    // The first two rows are good; the third has a price that is not a number. The failure thus
    // comes after one update and one addition, and before phase II.
    supplier({{"A", "změněno", 9, 21}, {"N1", "nová", 1, 21}, {"N2", "chybná", "abc", 21}});
    ProtocolLines p;
    ImportCounters c;
    EXPECT_EQ(RunImport(stored(priceListDefinition()), p, &c), -1);
    EXPECT_EQ(p.lines.last().text,
              "!CHYBA při čtení zdroje pro \"NakCena\": \"abc\" není platné číslo");
    EXPECT_EQ(p.lines.last().style, ImportProtocol::Red);
    EXPECT_FALSE(p.texts().last().startsWith("Import dat - Dokončeno"));
    EXPECT_EQ(column("SELECT Popis || Chyba FROM Zasoby ORDER BY ID"),
              (QStringList{"změněno1", "nová1"}));
    EXPECT_EQ(c.updated, 1);
    EXPECT_EQ(c.added, 1);
    Q_UNUSED(a);
}

// An item another workstation deletes while the run is on its way to it: its update
// changes no row. The run says so in its protocol and stops as a failed run; no
// message box waits for a click in the middle of the run.
TEST_F(PriceListRun, AnItemGoneMeanwhileIsAProtocolLineNotAMessageBox)
{
    addItem("A", "první", 1);
    const qint64 b = addItem("B", "druhá", 2);
    supplier({{"A", "první nová", 3, 21}, {"B", "druhá nová", 4, 21}});
    struct DeletingProtocol : ProtocolLines {
        std::function<void()> afterFirstRow;
        void setProgress(qint64 value) override
        {
            ProtocolLines::setProgress(value);
            // The deletion falls between the two rows: A is stored, and B is still in the item
            // list that the run read at its start. The exchange empties the function before
            // calling it, so the deletion happens once even if progress 1 is reported again.
            if (value == 1 && afterFirstRow) // source row 1 is stored
                std::exchange(afterFirstRow, nullptr)();
        }
    } p;
    p.afterFirstRow = [&] { firm.execute("DELETE FROM Zasoby WHERE ID = " + QString::number(b)); };
    EXPECT_EQ(RunImport(stored(priceListDefinition()), p), -1);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(u'|').toStdString();
    EXPECT_EQ(p.texts(ImportProtocol::Red),
              QStringList{"!CHYBA při ukládání do databáze: Při ukládání záznamu do \"Zasoby\" "
                          "došlo k chybě: metoda \"Execute\" selhala."});
    // The update of A was stored before the failure and stays; B is not created anew from its
    // source row.
    EXPECT_EQ(column("SELECT Popis FROM Zasoby"), QStringList{"první nová"});
}

// Numbers far beyond the 64-bit integers (1E+300 in a cell) in the columns the run
// reads as text and as prices: they are written out, never cast to an integer
// first (which is undefined for them; a build with -fsanitize=float-cast-overflow
// stops there).
TEST_F(PriceListRun, HugeNumbersInTheSourceAreReadWithoutAnIntegerCast)
{
    // Both the catalogue number and the description come from numeric cells here, so the run has
    // to turn them into text. The second row's 1e20 also lies beyond the 64-bit range, whose upper
    // end is about 9.2e18.
    supplier({{1e300, -1e300, 3, 21}, {"B", 1e20, 2.5, 21}});
    ProtocolLines p;
    ASSERT_EQ(RunImport(stored(priceListDefinition()), p), 0) << p.texts().join(u'|').toStdString();
    EXPECT_EQ(column("SELECT Popis FROM Zasoby WHERE Katalog = 'B'"),
              QStringList{fixedNumberText(1e20)});
    // The row is picked by not being B, which avoids spelling out the long number in the query.
    EXPECT_EQ(column("SELECT Katalog FROM Zasoby WHERE Katalog <> 'B'"),
              QStringList{fixedNumberText(1e300)});
}

// A text with a zero character is refused where it enters, on both engines
// alike (a server would cut it there, a file keep it whole).
TEST_F(PriceListRun, ATextWithAZeroCharacterEndsTheRunWithItsLine)
{
    // The text is joined from parts because QString stores its length: the zero character stays
    // inside the text and does not end it, so the run really receives it.
    supplier({{"N1", "nová", 1, 21},
              {"N2", QString(QStringLiteral("před") + QChar(0) + QStringLiteral("za")), 2, 21},
              {"N3", "další", 3, 21}});
    ProtocolLines p;
    ImportCounters c;
    EXPECT_EQ(RunImport(stored(priceListDefinition()), p, &c), -1);
    EXPECT_EQ(p.lines.last().text,
              "!CHYBA při čtení zdroje pro \"Popis\": text obsahuje znak s kódem 0, který "
              "nelze uložit");
    EXPECT_EQ(p.lines.last().style, ImportProtocol::Red);
    // N1 was stored before the bad row and stays. N2 is not stored in a shortened form, and N3 is
    // not reached because the run stops.
    EXPECT_EQ(column("SELECT Katalog || Popis FROM Zasoby ORDER BY ID"), QStringList{"N1nová"});
}

// Bad sources and definitions end the run with the red line before any item
// changes.
TEST_F(PriceListRun, BadInputEndsTheRunWithItsLineAndLeavesThePriceListAlone)
{
    struct Case {
        const char* name;
        // Gets the ready definition just before it is stored. Through `this` it can also change
        // the firm or the sources, as the cases with deleted sheets and groups do.
        std::function<void(ImportDefinitionSettings&)> prepare;
        QStringList red;
    };
    const QList<Case> cases = {
        {"reference column the source lacks",
         [](ImportDefinitionSettings& s) {
             s.items[FKatalog].column = "Kod";
             // The reference pair is settled again because priceListDefinition has already done so
             // with the column Kat.
             settleReferencePair(s);
         },
         {"!CHYBA při čtení zdroje: zdrojová tabulka nemá sloupec \"Kod\""}},
        {"missing file",
         [this](ImportDefinitionSettings& s) { s.fileName = tmp.file("chybi.csv"); },
         {"!CHYBA - zdrojový soubor neexistuje"}},
        {"file that is no source",
         [this](ImportDefinitionSettings& s) {
             // The file is created empty, so it exists on disk but is not registered in the memory
             // source. That separates a file that cannot be opened from the missing file of the
             // case above.
             s.fileName = tmp.file("jiny.csv");
             QFile f(s.fileName);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         {"!CHYBA - nepodařilo se otevřít databázi",
          "  soubor " + tmp.file("jiny.csv") + " nelze otevřít"}},
        {"sheet the workbook lacks",
         [this](ImportDefinitionSettings& s) {
             s.sourceType = ImportSourceType::Excel;
             s.tableName = "Cenik2$";
             // This adds a second table beside cenik#csv, so the red lines can list both. The list
             // and the heading show sheet names without the trailing $, while the middle line
             // keeps it.
             sources.add(file, "Ceník 2024$", {});
         },
         {"!CHYBA - nepodařilo se otevřít zdrojovou tabulku [Cenik2]",
          "  tabulka Cenik2$ neexistuje",
          "  zdroj obsahuje tyto tabulky: [cenik#csv], [Ceník 2024]"}},
        {"group for new items deleted meanwhile",
         [this](ImportDefinitionSettings&) {
             firm.execute("DELETE FROM Skupiny WHERE ID = " + QString::number(newGroup));
         },
         {"!CHYBA - list nebo skupina pro zařazení nových položek již neexistuje - opravte "
          "definici importu"}},
        {"filter sheet deleted meanwhile",
         [this](ImportDefinitionSettings& s) {
             firm.execute("INSERT INTO Sklady (Nazev, Poradi) VALUES ('Smazaný', 2)");
             s.filter = true;
             // The sheet is inserted and then deleted to get an ID that is certain to belong to no
             // sheet. It has to be read before the DELETE.
             s.sheetFilter = firm.lastInsertId();
             firm.execute("DELETE FROM Sklady WHERE ID = " + QString::number(s.sheetFilter));
         },
         {"!CHYBA - list, ve kterém má program hledat referenční položku (filtr) již neexistuje "
          "- opravte definici importu"}},
        {"filter group deleted meanwhile",
         [this](ImportDefinitionSettings& s) {
             s.filter = true;
             // The sheet is a valid one, so the run passes that check and stops at the group.
             s.sheetFilter = sheet;
             s.filterInGroup = true;
             s.groupFilter = addGroup(sheet, "Smazaná", false);
             firm.execute("DELETE FROM Skupiny WHERE ID = " + QString::number(s.groupFilter));
         },
         {"!CHYBA - skupina, ve které má program hledat referenční položku (filtr) již "
          "neexistuje - opravte definici importu"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        firm.execute("DELETE FROM Zasoby");
        // One case deletes this group, so each pass makes a fresh one. That must come before
        // priceListDefinition, which copies `newGroup` into the definition.
        newGroup = addGroup(sheet, "Nové", false);
        addItem("A", "původní", 8);
        supplier({{"A", "změněno", 9, 21}, {"N1", "nová", 1, 21}});
        ImportDefinitionSettings s = priceListDefinition();
        k.prepare(s);
        ProtocolLines p;
        EXPECT_EQ(RunImport(stored(s), p), -1);
        EXPECT_EQ(p.texts(ImportProtocol::Red), k.red);
        // The trailing 0 is Chyba: the item was not even marked for recalculation, although row A
        // would have matched it.
        EXPECT_EQ(column("SELECT Popis || Chyba FROM Zasoby"), QStringList{"původní0"});
    }
}

} // namespace

// The found item has a rate of 12 and the new one has none, and the definition maps no rate. The
// basic rate must fill only the gap: 12 stays, and the new item gets 21, so its price of 100
// becomes 121 with VAT.
TEST_F(PriceListRun, NewItemsWithoutAVatColumnGetTheBasicRateAndTheProtocolSaysSo)
{
    const qint64 found = addItem("ABC", "Kabel", 8);
    firm.execute("UPDATE Zasoby SET SazbaDPH = 12 WHERE ID = " + QString::number(found));
    supplier({{"abc", "Kabel", 100, {}}, {"N1", "Nový", 100, {}}});
    ImportDefinitionSettings s = priceListDefinition();
    s.items[FNakCena].check = false;
    s.items[FProdCena] = {true, 0, "Cena", {}, 0}; // bez daně
    const QString note = "nové položky dostanou základní sazbu DPH 21 %";
    // The window and the protocol are held to the same text, so a change of wording in one of them
    // shows up here.
    EXPECT_EQ(importWindowState(s).newItemVatNote, note); // the definition window shows it
    ProtocolLines p;
    ASSERT_EQ(RunImport(stored(s), p), 0) << p.texts().join("\n").toStdString();
    EXPECT_TRUE(p.contains("• definice nemá sazbu DPH: " + note))
        << p.texts().join("\n").toStdString();

    const Dataset items = firm.query("SELECT * FROM Zasoby ORDER BY ID");
    ASSERT_EQ(items.rowCount(), 2);
    EXPECT_EQ(items.number(0, "SazbaDPH"), 12) << "a found item keeps its rate";
    EXPECT_EQ(items.number(1, "SazbaDPH"), 21);
    EXPECT_DOUBLE_EQ(items.number(1, "PrCenaBDPH"), 100);
    EXPECT_DOUBLE_EQ(items.number(1, "PrCenaSDPH"), 121);

    // A definition that maps the rate writes no such line, and its window no note.
    s.items[FSazbaDPH] = {true, 0, "DPH", {}, 0};
    EXPECT_TRUE(importWindowState(s).newItemVatNote.isEmpty());
    ProtocolLines mapped;
    ASSERT_EQ(RunImport(stored(s), mapped), 0);
    // The text is searched for a fragment instead of the whole line, so the check also fails if
    // the line comes back with a different rate.
    EXPECT_FALSE(mapped.texts().join("\n").contains("sazbu DPH"));
}

TEST_F(PriceListRun, ACancelInPhaseTwoEndsInterruptedAndCountsTheItemsLeft)
{
    QList<QVariantList> rows;
    for (int i = 0; i < 12; ++i)
        rows.append(QVariantList{QString("N%1").arg(i), "nová", 10, 21});
    supplier(rows);
    CancellingProtocol p;
    p.cancelAt = 5;
    p.inPhaseTwo = true;
    ui.confirmAnswers << true;
    ImportCounters c;
    ASSERT_EQ(RunImport(stored(priceListDefinition()), p, &c), 0);
    EXPECT_TRUE(c.cancelled);
    EXPECT_TRUE(cancelledAtTheEnd(p)) << p.texts().join("\n").toStdString();
    // The number is taken from the database and then looked up in the protocol, so the test does
    // not depend on how soon after progress 5 the run notices the cancel.
    const qint64 left = count("SELECT COUNT(*) FROM Zasoby WHERE Chyba <> 0");
    ASSERT_GT(left, 0);
    EXPECT_TRUE(p.contains("• nepřepočteno zůstalo položek: " + QString::number(left) +
                           " (v ceníku přeškrtnuté, nelze je použít)"))
        << p.texts().join("\n").toStdString();
    EXPECT_TRUE(
        p.texts(ImportProtocol::Red).join("\n").contains("Přecenit nákupní a prodejní ceny"));

    // A run that finishes says so.
    ProtocolLines done;
    // The same counters are passed in again with `cancelled` still true from the first run, so
    // RunImport has to reset them. The 12 numbers exist by now, and this run goes through both
    // phases without a cancel.
    ASSERT_EQ(RunImport(stored(priceListDefinition()), done, &c), 0);
    EXPECT_FALSE(c.cancelled);
    EXPECT_TRUE(done.texts().last().startsWith("Import dat - Dokončeno "));
}

TEST_F(PriceListRun, AnExcelSheetIsNamedWithoutTheDriversDollarSign)
{
    ImportDefinitionSettings s = priceListDefinition();
    s.sourceType = ImportSourceType::Excel;
    s.fileName = tmp.file("cenik.xlsx");
    s.tableName = QString::fromUtf8("Ceník dodavatele$");
    MemoryTable t;
    t.columns = QStringList{"Kat"};
    // The workbook exists and can be opened, but it holds another sheet. The run therefore fails
    // on the sheet name, which is the message under test.
    sources.add(s.fileName, "Jiný list$", t);
    ProtocolLines p;
    EXPECT_EQ(RunImport(stored(s), p), -1);
    EXPECT_TRUE(p.contains(
        QString::fromUtf8("!CHYBA - nepodařilo se otevřít zdrojovou tabulku [Ceník dodavatele]")))
        << p.texts().join("\n").toStdString();
}

// The same three rows from a workbook in both formats, a dBase table and a text
// file: the .xlsx holds the first price as Excel wrote it after a calculation
// (21704,359999999997), the others hold 21704,36. Margin 25 % to whole crowns
// puts that price right on the rounding's edge, where the last bits decide.
TEST_F(PriceListRun, PricesAreTheSameFromEveryFormatAndAsTheCardComputesThem)
{
    // An empty opener puts the normal readers back in place of the memory source that SetUp
    // installed.
    setImportSourceOpener({}); // the real readers
    const QString data = QStringLiteral(TARVEL_SOURCE_DIR "/tests/import/run/data/");
    const QString dbf = tmp.file("ceny.dbf");
    {
        // The prices are padded to the field's full 14 characters. The column names are upper
        // case, as opposed to Kat, Nazev and Cena in the definition below, so the test also relies
        // on columns being found regardless of case.
        DbfWriter w({{"KAT", 'C', 10}, {"NAZEV", 'C', 20}, {"CENA", 'N', 14, 4}});
        w.addRecord({"K1", "Rozvadec", "    21704.3600"});
        w.addRecord({"K2", "Jistic", "     1049.9900"});
        w.addRecord({"K3", "Kabel", "        0.3000"});
        QFile f(dbf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(w.table());
    }
    const QString csv = tmp.file("ceny.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The prices are written the Czech way, with a space between thousands and a decimal
        // comma, so the text reader has to turn "21 704,36" into the number that the dBase file
        // states directly.
        f.write(
            "Kat;Nazev;Cena\r\nK1;Rozvadec;21 704,36\r\nK2;Jistic;1 049,99\r\nK3;Kabel;0,3\r\n");
    }
    // This local array hides the fixture's `sources`, which is not needed here because the files
    // are read from disk.
    const struct {
        ImportSourceType type;
        QString file, table;
    } sources[] = {{ImportSourceType::Excel, data + "ceny.xlsx", QString::fromUtf8("Ceník$")},
                   {ImportSourceType::Excel, data + "ceny.xls", QString::fromUtf8("Ceník$")},
                   {ImportSourceType::DBase, dbf, QString()},
                   {ImportSourceType::Text, csv, QString()}};
    QStringList first;
    for (const auto& source : sources) {
        SCOPED_TRACE(source.file.toStdString());
        firm.execute("DELETE FROM Zasoby");
        ImportDefinitionSettings s = priceListDefinition(false);
        s.sourceType = source.type;
        s.fileName = source.file;
        s.tableName = source.table;
        s.items[FKatalog] = {true, 0, "Kat", {}, 0};
        s.items[FPopis] = {true, 0, "Nazev", {}, 0};
        s.items[FNakCena] = {true, 0, "Cena", {}, 0};
        s.items[FHodnota] = {true, 1, {}, {}, 25}; // a fixed margin of 25 %
        s.typHodnota = 0;
        s.checkZaokrouhleni = true;
        s.zaokrouhleni = 1; // na koruny
        s.checkPrepocitat = true;
        s.prepocitat = 0;  // ano
        s.prepocPodle = 0; // podle pevné marže
        ProtocolLines p;
        ASSERT_EQ(RunImport(stored(s), p), 0) << p.texts().join("\n").toStdString();
        const QStringList prices = column("SELECT Katalog || '|' || NakCena || '|' || PrCenaBDPH "
                                          "FROM Zasoby ORDER BY Katalog");
        ASSERT_EQ(prices.size(), 3);
        // The purchase price as the card holds it (four decimals), whatever the reader gave.
        EXPECT_TRUE(prices.first().startsWith("K1|21704.36|")) << prices.first().toStdString();
        // The first workbook's prices become the standard for the other three sources. They are
        // compared as text, so a difference in any written digit counts.
        if (first.isEmpty())
            first = prices;
        EXPECT_EQ(prices, first);
        // The item card computes the same from what is stored.
        const Dataset ids = firm.query("SELECT ID FROM Zasoby");
        for (int r = 0; r < ids.rowCount(); ++r) {
            const qint64 id = ids.integer(r, "ID");
            // The price has to be read before RecalculateItem writes it again. Inside this loop
            // the name hides the fixture's method `stored`, which is called only before it.
            const double stored =
                firm.scalar("SELECT PrCenaBDPH FROM Zasoby WHERE ID = " + QString::number(id))
                    .toDouble();
            ASSERT_EQ(RecalculateItem(id), 0);
            // The comparison is exact on purpose: recalculating from the stored values must give
            // the very same number, and a tolerance could hide a difference in the last bits.
            EXPECT_EQ(firm.scalar("SELECT PrCenaBDPH FROM Zasoby WHERE ID = " + QString::number(id))
                          .toDouble(),
                      stored)
                << id;
        }
    }
}
