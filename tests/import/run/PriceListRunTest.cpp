#include "import/ImportRun.h"
#include "pricelist/ItemCard.h"
#include "store/Transaction.h"
#include "tests/import/run/ImportRunFixture.h"

#include <QFile>

namespace {

using Kind = Ui::MessageKind;

struct PriceListRun : ImportRunFixture {};

// The protocol without the dated first and last lines.
QStringList middle(const ProtocolLines& p)
{
    QStringList t = p.texts();
    return t.mid(2, t.size() - 4);
}

TEST_F(PriceListRun, ComparesByCatalogueUpdatesFoundItemsAndAddsTheRest)
{
    const qint64 a = addItem("ABC", "Kabel", 8);
    const qint64 b = addItem("X", "Jiný", 1);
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
    EXPECT_EQ(count("SELECT COUNT(*) FROM Zasoby WHERE Chyba <> 0"), 0);
}

TEST_F(PriceListRun, TheFirstItemWithTheReferenceValueIsTheOneUpdated)
{
    const qint64 first = addItem("x1", "první", 1);
    const qint64 second = addItem("X1", "druhá", 1);
    supplier({{"X1", "nové", 2, 21}});
    ProtocolLines p;
    ASSERT_EQ(RunImport(stored(priceListDefinition()), p), 0);
    EXPECT_EQ(column("SELECT Popis FROM Zasoby ORDER BY ID"), (QStringList{"nové", "druhá"}));
    Q_UNUSED(first);
    Q_UNUSED(second);
}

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
    s.items[FNakCena].check = false;
    s.items[FSazbaDPH] = {true, 0, "DPH", {}, 0};
    s.items[FProdCena] = {true, 0, "Cena", {}, 0};
    s.prodCenaTypCeny = 1; // s daní
    s.checkTypCeny = true;
    s.typCeny = 1;
    s.checkZaokrouhleni = true;
    s.zaokrouhleni = 1; // na koruny
    CancellingProtocol p;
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
    EXPECT_NEAR(items.number(1, "PrCenaBDPH"), 99.9944, 1e-9);
    EXPECT_TRUE(items.boolean(1, "Chyba"));
    EXPECT_DOUBLE_EQ(items.number(2, "PrCenaSDPH"), 121);
    EXPECT_DOUBLE_EQ(items.number(2, "PrCenaBDPH"), 121);

    // The recalculation of the remaining items (as repricing would do it) rounds
    // the price without VAT "na koruny".
    ASSERT_EQ(RecalculateItem(items.integer(1, "ID")), 0);
    EXPECT_DOUBLE_EQ(firm.scalar("SELECT PrCenaBDPH FROM Zasoby WHERE ID = " +
                                 QString::number(items.integer(1, "ID")))
                         .toDouble(),
                     100);
}

TEST_F(PriceListRun, OptionsOnlyOnNewItemsLeaveFoundItemsTheirSettings)
{
    firm.execute("INSERT INTO CenSkup (Zkratka, Popis, Vlastni) VALUES ('OLD', 'o', -1)");
    firm.execute("INSERT INTO CenSkup (Zkratka, Popis, Vlastni) VALUES ('NEW', 'n', -1)");
    struct Case {
        bool onlyNew;
        QStringList groups; // of the found and the new item
    };
    for (const Case& k : {Case{true, {"OLD", "NEW"}}, Case{false, {"NEW", "NEW"}}}) {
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
    for (const Case& k :
         {Case{2, 3, true, 2}, Case{2, 3, false, 4}, Case{2100, 2050, true, 2100}}) {
        firm.execute("DELETE FROM Zasoby");
        {
            Transaction t(firm);
            for (int i = 0; i < k.existing; ++i)
                addItem("A" + QString::number(i), "původní", 8);
            t.commit();
        }
        QList<QVariantList> rows;
        for (int i = 0; i < k.existing; ++i)
            rows.append(QVariantList{QString("a%1").arg(i), "změněno", 99, 21});
        rows.append(QVariantList{"N1", "nová", 1, 21});
        rows.append(QVariantList{"N2", "nová", 1, 21});
        if (k.existing == 2)
            rows.move(1, 3); // A0, N1, N2, A1
        supplier(rows);
        const QStringList before = column("SELECT ID || Katalog || Popis || NakCena || Chyba || "
                                          "Znacka || Skupina FROM Zasoby ORDER BY ID");
        CancellingProtocol p;
        p.cancelAt = k.cancelAt;
        ui.clear();
        ui.confirmAnswers << k.answer;
        ASSERT_EQ(RunImport(stored(priceListDefinition()), p), 0);
        EXPECT_EQ(ui.texts(Kind::Confirmation),
                  QStringList{QString::fromUtf8(ImportRunMessages::CancelPhaseOne)});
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

// A text with a zero character is refused where it enters, on both engines
// alike (a server would cut it there, a file keep it whole).
TEST_F(PriceListRun, ATextWithAZeroCharacterEndsTheRunWithItsLine)
{
    supplier({{"N1", "nová", 1, 21},
              {"N2", QStringLiteral("před") + QChar(0) + QStringLiteral("za"), 2, 21},
              {"N3", "další", 3, 21}});
    ProtocolLines p;
    ImportCounters c;
    EXPECT_EQ(RunImport(stored(priceListDefinition()), p, &c), -1);
    EXPECT_EQ(p.lines.last().text,
              "!CHYBA při čtení zdroje pro \"Popis\": text obsahuje znak s kódem 0, který "
              "nelze uložit");
    EXPECT_EQ(p.lines.last().style, ImportProtocol::Red);
    EXPECT_EQ(column("SELECT Katalog || Popis FROM Zasoby ORDER BY ID"), QStringList{"N1nová"});
}

// Bad sources and definitions end the run with the red line before any item
// changes.
TEST_F(PriceListRun, BadInputEndsTheRunWithItsLineAndLeavesThePriceListAlone)
{
    struct Case {
        const char* name;
        std::function<void(ImportDefinitionSettings&)> prepare;
        QStringList red;
    };
    const QList<Case> cases = {
        {"reference column the source lacks",
         [](ImportDefinitionSettings& s) {
             s.items[FKatalog].column = "Kod";
             settleReferencePair(s);
         },
         {"!CHYBA při čtení zdroje: zdrojová tabulka nemá sloupec \"Kod\""}},
        {"missing file",
         [this](ImportDefinitionSettings& s) { s.fileName = tmp.file("chybi.csv"); },
         {"!CHYBA - zdrojový soubor neexistuje"}},
        {"file that is no source",
         [this](ImportDefinitionSettings& s) {
             s.fileName = tmp.file("jiny.csv");
             QFile f(s.fileName);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         {"!CHYBA - nepodařilo se otevřít databázi",
          "  soubor " + tmp.file("jiny.csv") + " nelze otevřít"}},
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
             s.sheetFilter = firm.lastInsertId();
             firm.execute("DELETE FROM Sklady WHERE ID = " + QString::number(s.sheetFilter));
         },
         {"!CHYBA - list, ve kterém má program hledat referenční položku (filtr) již neexistuje "
          "- opravte definici importu"}},
        {"filter group deleted meanwhile",
         [this](ImportDefinitionSettings& s) {
             s.filter = true;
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
        newGroup = addGroup(sheet, "Nové", false);
        addItem("A", "původní", 8);
        supplier({{"A", "změněno", 9, 21}, {"N1", "nová", 1, 21}});
        ImportDefinitionSettings s = priceListDefinition();
        k.prepare(s);
        ProtocolLines p;
        EXPECT_EQ(RunImport(stored(s), p), -1);
        EXPECT_EQ(p.texts(ImportProtocol::Red), k.red);
        EXPECT_EQ(column("SELECT Popis || Chyba FROM Zasoby"), QStringList{"původní0"});
    }
}

} // namespace
