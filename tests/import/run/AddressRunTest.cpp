/*
 * Runs whole address imports against a test firm and checks the protocol lines and the resulting
 * Adresar rows. A test states its source as an in-memory table, builds a definition that matches
 * on the ICO column, passes it through `stored`, which saves and reloads it, and hands the result
 * to RunImport. The table has to be registered before the run, which opens it by the fixture's
 * file name.
 */
#include "import/ImportRun.h"
#include "tests/import/run/ImportRunFixture.h"

namespace {

struct AddressRun : ImportRunFixture {
    void addresses(const QList<QVariantList>& rows)
    {
        MemoryTable t;
        t.columns = QStringList{"ICO", "Firma", "Mesto", "Poznamka"};
        t.rows = rows;
        sources.add(file, "cenik#csv", t);
    }
    ImportDefinitionSettings addressDefinition()
    {
        ImportDefinitionSettings s;
        s.setDefaults(ImportKind::Addresses);
        s.kind = ImportKind::Addresses;
        s.sourceType = ImportSourceType::Text;
        s.fileName = file;
        s.compare = true;
        s.referenceChoice = 0; // IČO
        s.addresses[AICO] = {true, 0, "ico", {}, 0};
        s.addresses[ANazev] = {true, 0, "Firma", {}, 0};
        s.addresses[AMisto] = {true, 0, "Mesto", {}, 0};
        // With 1 as the second value the field takes the fixed text, so both rows get this
        // country; with 0 it reads the named source column.
        s.addresses[AStat] = {true, 1, {}, "Česká republika", 0};
        s.checkCenHlad = true;
        s.cenHlad = "VELKOOBCHOD"; // cut to 10
        s.onlyNewAddresses = true;
        settleReferencePair(s);
        return s;
    }
};

TEST_F(AddressRun, ComparesByIcoUpdatesFoundAddressesAndAddsNewOnes)
{
    firm.execute("INSERT INTO Adresar (Nazev, ICO, Misto, CenHladina) VALUES ('Stará', "
                 "'12345678', 'Brno', 'A')");
    addresses(
        {{"12345678", "Nová firma", QString(45, 'M'), "x"}, {"87654321", "Druhá", "Praha", "y"}});
    ProtocolLines p;
    ImportCounters c;
    ASSERT_EQ(RunImport(stored(addressDefinition()), p, &c), 0);
    const QStringList t = p.texts();
    EXPECT_EQ(t.mid(2, t.size() - 4),
              (QStringList{"Import adresáře", "• zdroj dat: Textový soubor (*.csv)",
                           "• zdrojový soubor: " + file, "• otevření databáze...",
                           "• zahájen import dat - hledat podle (ref. pol.): IČO, ref. pol. zdroj. "
                           "databáze: [ico]",
                           "• operace může trvat delší dobu, prosím čekejte...",
                           "• počet záznamů ve zdrojové databázi: 2", "• adresář:",
                           "  + přidáno nových záznamů: 1", "  + zaktualizováno záznamů: 1",
                           "  = počet naimportovaných záznamů celkem: 2"}));
    // The 45 letters M are cut to 40. The found address keeps level A because the definition's
    // level goes to new addresses only. It also has a Znacka while the added one has none; the
    // CASE keeps that NULL from making the whole joined text NULL.
    EXPECT_EQ(column("SELECT Nazev || '|' || Misto || '|' || Stat || '|' || CenHladina || '|' || "
                     "(CASE WHEN Znacka IS NULL THEN 1 ELSE 0 END) FROM Adresar ORDER BY ID"),
              (QStringList{"Nová firma|" + QString(40, 'M') + "|Česká republika|A|0",
                           "Druhá|Praha|Česká republika|VELKOOBCHO|1"}));
}

TEST_F(AddressRun, CancellingKeepsTheAddressesWritten)
{
    addresses({{"1", "A", "", ""}, {"2", "B", "", ""}, {"3", "C", "", ""}});
    CancellingProtocol p;
    p.cancelAt = 2;
    ui.confirmAnswers << true;
    ASSERT_EQ(RunImport(stored(addressDefinition()), p), 0);
    EXPECT_EQ(ui.texts(Ui::MessageKind::Confirmation),
              QStringList{"Opravdu chcete přerušit import ?"});
    EXPECT_EQ(column("SELECT Nazev FROM Adresar ORDER BY ID"), (QStringList{"A", "B"}));
    EXPECT_TRUE(cancelledAtTheEnd(p));
}

} // namespace
