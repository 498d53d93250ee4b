/*
 * Compares the databases made by createGlobalSchema and createFirmSchema with lists written by
 * hand, then checks how their keys, codes and indexes behave. The expected lists describe the
 * newest version, and older versions are derived from them by taking away what the upgrades add.
 * actualTables reads the real tables from the catalogue in the same text form, and expectTables
 * compares the two. The tests share one pattern: open a new database on conn, create the schema,
 * check it, and close conn before opening the next one. Tests that depend on the file engine's
 * catalogue or query plans are skipped on a server.
 */
#include "store/Schema.h"
#include "store/Connection.h"
#include "store/Dataset.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

// Every table and column of both databases with its declared type, written out
// here independently of the schema code, so that a misspelt or missing column
// there shows up.
using TableList = QMap<QString, QStringList>;

// The map is built on the first call and shared afterwards, so callers get a const reference and
// the helpers below work on copies. An entry is the column name, one space and the declared type,
// exactly as actualTables puts it together; "PSC TEXT(10)" and "PSC TEXT(5)" count as different.
// The order of columns does not matter, because expectTables sorts both sides.
const TableList& expectedGlobal()
{
    static const TableList t = {
        {"Verze", {"VerID INTEGER"}},
        {"KonfigTab", {"ID INTEGER", "IDZalohy INTEGER"}},
        {"Login",
         {"ID INTEGER", "UzivID INTEGER", "Jmeno TEXT(50)", "Konfigurace TEXT(10)",
          "Pwd LONGTEXT"}},
        {"Poznamky",
         {"ID INTEGER", "Nazev TEXT(50)", "Detail LONGTEXT", "Firma TEXT(255)", "ZobrazOst BIT",
          "VytvorID INTEGER", "Vyrizeno BIT"}},
        {"Mista", {"ID INTEGER", "PSC TEXT(10)", "Misto TEXT(50)"}},
        {"Sestavy",
         {"IDModulu INTEGER", "Nazev TEXT(50)", "Soubor TEXT(255)", "Popis TEXT(255)",
          "TypSest INTEGER"}},
        {"Uzivatelske",
         {"ID INTEGER", "IDHodnoty INTEGER", "Popis TEXT(255)", "Hodnota LONGTEXT",
          "Konfigurace TEXT(10)"}},
    };
    return t;
}

// Describes version 7. A column or table that a later upgrade adds belongs here and also in the
// upgrade lists below; otherwise the test of version 5 would expect it in the old database too.
const TableList& expectedFirm()
{
    static const TableList t = {
        {"Verze", {"VerID INTEGER"}},
        {"Nastaveni", {"ID INTEGER", "IDHodnoty INTEGER", "Popis TEXT(255)", "Hodnota LONGTEXT"}},
        {"ImgData", {"ID INTEGER", "IDHodnoty INTEGER", "Popis TEXT(255)", "Hodnota BLOB"}},
        {"Uzivatelske",
         {"ID INTEGER", "IDHodnoty INTEGER", "Popis TEXT(255)", "Hodnota LONGTEXT",
          "Konfigurace TEXT(10)"}},
        {"UzivMemo",
         {"ID INTEGER", "IDHodnoty INTEGER", "Popis TEXT(255)", "Hodnota LONGTEXT",
          "Konfigurace TEXT(10)"}},
        {"CisRady",
         {"ID INTEGER", "ModulOzn TEXT(255)", "PrefixOzn TEXT(5)", "PocetMist INTEGER",
          "Cislo INTEGER"}},
        {"Filtry",
         {"ID INTEGER", "IDModulu INTEGER", "Nazev TEXT(50)", "Konfigurace TEXT(10)",
          "Hodnota LONGTEXT"}},
        {"Import",
         {"ID INTEGER", "TypOperace INTEGER", "Nazev TEXT(50)", "Popis LONGTEXT",
          "Nastaveni LONGTEXT"}},
        {"Adresar",
         {"ID INTEGER", "Nazev TEXT(50)", "Ulice TEXT(30)", "Psc TEXT(10)", "Misto TEXT(40)",
          "Stat TEXT(20)", "ICO TEXT(10)", "DIC TEXT(20)", "Telefon TEXT(30)", "Fax TEXT(30)",
          "Email TEXT(50)", "WWW TEXT(50)", "Poznamka LONGTEXT", "EANKod TEXT(20)",
          "Zprava TEXT(255)", "CenHladina TEXT(10)", "Znacka DATETIME"}},
        {"Kontakty",
         {"ID INTEGER", "CisloAdr INTEGER", "TitulPred TEXT(15)", "TitulZa TEXT(20)",
          "Prijmeni TEXT(30)", "Jmeno TEXT(20)", "Ulice TEXT(30)", "PSC TEXT(10)", "Misto TEXT(40)",
          "Telefon TEXT(30)", "Mobil TEXT(30)", "Email TEXT(50)", "Poznamka LONGTEXT",
          "Funkce TEXT(35)", "Zobrazit BIT"}},
        {"Dokumenty", {"ID INTEGER", "CisloAdr INTEGER", "Popis TEXT(50)", "Soubor TEXT(255)"}},
        {"DokumentyNab", {"ID INTEGER", "CisloNab INTEGER", "Popis TEXT(50)", "Soubor TEXT(255)"}},
        {"Sklady", {"ID INTEGER", "Nazev TEXT(30)", "Poradi INTEGER"}},
        {"Skupiny",
         {"ID INTEGER", "Sklad INTEGER", "Nazev TEXT(50)", "Kod TEXT(10)", "Zakladni BIT"}},
        {"Zasoby", {"ID INTEGER",          "Sklad INTEGER",      "Skupina INTEGER",
                    "Popis TEXT(50)",      "Katalog TEXT(20)",   "BarCode TEXT(20)",
                    "Poznamka LONGTEXT",   "NakCena DOUBLE",     "PrCenaSDPH DOUBLE",
                    "PrCenaBDPH DOUBLE",   "SDPH BIT",           "SazbaDPH DOUBLE",
                    "TextMJ TEXT(10)",     "Nakladova BIT",      "PLU TEXT(6)",
                    "Zkratka TEXT(20)",    "Zaok INTEGER",       "Prepocitat BIT",
                    "CenSkupina TEXT(10)", "Chyba BIT",          "Identif TEXT(255)",
                    "Znacka DATETIME",     "PrCenaSDPH1 DOUBLE", "PrCenaSDPH2 DOUBLE",
                    "PrCenaSDPH3 DOUBLE",  "PrCenaBDPH1 DOUBLE", "PrCenaBDPH2 DOUBLE",
                    "PrCenaBDPH3 DOUBLE",  "SDPH1 BIT",          "SDPH2 BIT",
                    "SDPH3 BIT",           "CenHlad1 TEXT(10)",  "CenHlad2 TEXT(10)",
                    "CenHlad3 TEXT(10)",   "TypHodnoty INTEGER", "Marze DOUBLE",
                    "Rabat DOUBLE",        "Dostupnost TEXT(1)", "Obrazek TEXT(30)"}},
        {"CenHlad",
         {"ID INTEGER", "Zkratka TEXT(10)", "Popis TEXT(50)", "Hodnota DOUBLE", "SDPH BIT",
          "Prepocitat BIT", "Zaok INTEGER", "TypHodnoty INTEGER", "VychCena INTEGER"}},
        {"CenSkup",
         {"ID INTEGER", "Zkratka TEXT(10)", "Popis TEXT(50)", "Marze DOUBLE", "Rabat DOUBLE",
          "SDPH BIT", "Prepocitat BIT", "Zaok INTEGER", "Vlastni BIT", "TypHodnoty INTEGER"}},
        {"CenSkupPol",
         {"ID INTEGER", "IDCenSkup INTEGER", "Zkratka TEXT(10)", "Hodnota DOUBLE",
          "TypHodnoty INTEGER", "VychCena INTEGER", "Prevzato BIT", "Zaok INTEGER",
          "Prepocitat BIT", "SDPH BIT"}},
        {"SezIdentif", {"ID INTEGER", "Zkratka TEXT(10)", "Popis TEXT(50)", "Nepouzivat BIT"}},
        {"NabSablony",
         {"ID INTEGER", "Zkratka TEXT(10)", "Nazev TEXT(50)", "Nadpis TEXT(50)",
          "TextPred LONGTEXT", "TextZa LONGTEXT"}},
        {"Nabidky", {"ID INTEGER",           "Doklad TEXT(10)",       "Popis TEXT(50)",
                     "ZpPlatby TEXT(20)",    "Doprava TEXT(20)",      "DatVystaveni DATETIME",
                     "DatVyrizeni DATETIME", "DatPlatnosti DATETIME", "AdrCislo INTEGER",
                     "AdrNazev TEXT(50)",    "AdrUlice TEXT(30)",     "AdrPsc TEXT(10)",
                     "AdrMisto TEXT(40)",    "AdrICO TEXT(10)",       "AdrDIC TEXT(20)",
                     "AdrKontakt TEXT(85)",  "Nadpis TEXT(50)",       "TextPred LONGTEXT",
                     "TextZa LONGTEXT",      "Poznamka LONGTEXT",     "IDStav INTEGER",
                     "SazDPHZakl DOUBLE",    "SazDPHSniz DOUBLE",     "NabZaok INTEGER",
                     "Celkem DOUBLE",        "CelkemBDPH DOUBLE",     "Zisk DOUBLE",
                     "CelkemNC DOUBLE",      "CenHladAdr BIT",        "CenHladina TEXT(10)",
                     "VytvorID INTEGER",     "UpravID INTEGER",       "Vytvoril TEXT(50)",
                     "Verze INTEGER"}},
        {"NabPolozky", {"ID INTEGER",         "CisloNab INTEGER",    "Poradi INTEGER",
                        "CisloKarty INTEGER", "CisloSkladu INTEGER", "CisloSkup INTEGER",
                        "Popis TEXT(50)",     "Katalog TEXT(20)",    "BarCode TEXT(20)",
                        "Poznamka LONGTEXT",  "Zaok INTEGER",        "ProdCena DOUBLE",
                        "SDPH BIT",           "SazbaDPH DOUBLE",     "Sleva DOUBLE",
                        "NakCena DOUBLE",     "PocetMJ DOUBLE",      "MJ TEXT(10)",
                        "PCSDPHMJ DOUBLE",    "PCBDPHMJ DOUBLE",     "PCSDPHPOL DOUBLE",
                        "PCBDPHPOL DOUBLE",   "ZiskMJ DOUBLE",       "ZiskPol DOUBLE",
                        "ProdCenaPo DOUBLE",  "VyseDPHMJ DOUBLE",    "VyseDPHPol DOUBLE",
                        "Nakladova BIT",      "PLU TEXT(6)",         "Zkratka TEXT(20)",
                        "Marze DOUBLE",       "Rabat DOUBLE",        "CenHladina TEXT(10)",
                        "IgnorHr BIT",        "Identif TEXT(255)",   "Volitelna BIT"}},
        // The earlier versions of offers: a header and its items as they stood.
        {"NabidkyVerze", {"ID INTEGER",           "CisloNab INTEGER",
                          "Verze INTEGER",        "Doklad TEXT(10)",
                          "Popis TEXT(50)",       "ZpPlatby TEXT(20)",
                          "Doprava TEXT(20)",     "DatVystaveni DATETIME",
                          "DatVyrizeni DATETIME", "DatPlatnosti DATETIME",
                          "AdrCislo INTEGER",     "AdrNazev TEXT(50)",
                          "AdrUlice TEXT(30)",    "AdrPsc TEXT(10)",
                          "AdrMisto TEXT(40)",    "AdrICO TEXT(10)",
                          "AdrDIC TEXT(20)",      "AdrKontakt TEXT(85)",
                          "Nadpis TEXT(50)",      "TextPred LONGTEXT",
                          "TextZa LONGTEXT",      "Poznamka LONGTEXT",
                          "IDStav INTEGER",       "SazDPHZakl DOUBLE",
                          "SazDPHSniz DOUBLE",    "NabZaok INTEGER",
                          "Celkem DOUBLE",        "CelkemBDPH DOUBLE",
                          "Zisk DOUBLE",          "CelkemNC DOUBLE",
                          "CenHladAdr BIT",       "CenHladina TEXT(10)",
                          "VytvorID INTEGER",     "UpravID INTEGER",
                          "Vytvoril TEXT(50)"}},
        {"NabPolozkyVerze", {"ID INTEGER",          "CisloVerze INTEGER", "CisloNab INTEGER",
                             "Poradi INTEGER",      "CisloKarty INTEGER", "CisloSkladu INTEGER",
                             "CisloSkup INTEGER",   "Popis TEXT(50)",     "Katalog TEXT(20)",
                             "BarCode TEXT(20)",    "Poznamka LONGTEXT",  "Zaok INTEGER",
                             "ProdCena DOUBLE",     "SDPH BIT",           "SazbaDPH DOUBLE",
                             "Sleva DOUBLE",        "NakCena DOUBLE",     "PocetMJ DOUBLE",
                             "MJ TEXT(10)",         "PCSDPHMJ DOUBLE",    "PCBDPHMJ DOUBLE",
                             "PCSDPHPOL DOUBLE",    "PCBDPHPOL DOUBLE",   "ZiskMJ DOUBLE",
                             "ZiskPol DOUBLE",      "ProdCenaPo DOUBLE",  "VyseDPHMJ DOUBLE",
                             "VyseDPHPol DOUBLE",   "Nakladova BIT",      "PLU TEXT(6)",
                             "Zkratka TEXT(20)",    "Marze DOUBLE",       "Rabat DOUBLE",
                             "CenHladina TEXT(10)", "IgnorHr BIT",        "Identif TEXT(255)",
                             "Volitelna BIT"}},
    };
    return t;
}

// The columns added by the upgrades to 6 and 7, absent from databases of version 5,
// and the tables added by the upgrade to 7.
const QStringList kFirmUpgradeColumns = {"NabPolozky.Identif", "SezIdentif.Nepouzivat",
                                         "NabSablony.Nadpis",  "Zasoby.Obrazek",
                                         "Nabidky.Verze",      "NabPolozky.Volitelna"};
// These tables are taken away whole, so their columns need no entries in kFirmUpgradeColumns,
// which is for tables that already exist in version 5.
const QStringList kFirmUpgradeTables = {"NabidkyVerze", "NabPolozkyVerze"};

// Takes the map by value, so the shared list behind expectedFirm() stays complete for the other
// tests. A name that is not in the map is passed over without any error.
TableList withoutTables(TableList tables, const QStringList& names)
{
    for (const QString& name : names)
        tables.remove(name);
    return tables;
}

// Gives every table of the open database in the form of the expected lists; Mista, for instance,
// becomes "ID INTEGER", "PSC TEXT(10)", "Misto TEXT(50)". It relies on SQLite's own catalogue,
// which is why the tests calling it skip the server.
TableList actualTables(Connection& c)
{
    TableList out;
    for (const QString& table : c.tables()) {
        // SQLite creates this table itself to remember the last autonumbers. It is not part of the
        // schema and would show up as an unexpected table.
        if (table == QLatin1String("sqlite_sequence"))
            continue;
        const Dataset info =
            c.query(QStringLiteral("SELECT name, type FROM pragma_table_info(:T)"), {{"T", table}});
        QStringList cols;
        for (int r = 0; r < info.rowCount(); ++r)
            cols << info.text(r, 0) + QLatin1Char(' ') + info.text(r, 1);
        out.insert(table, cols);
    }
    return out;
}

// Each entry is "Table.Column". "Nabidky.Verze" removes "Verze INTEGER" from Nabidky and leaves
// both the table NabidkyVerze and its own column Verze alone. As in withoutTables, only the copy
// is changed.
TableList withoutColumns(TableList tables, const QStringList& dotted)
{
    for (const QString& d : dotted) {
        const QString table = d.section(QLatin1Char('.'), 0, 0);
        const QString column = d.section(QLatin1Char('.'), 1, 1);
        // The reference is needed so that the erase reaches the map. For a table that is not
        // there, operator[] adds an empty entry, so a misspelt table name fails the comparison of
        // table names in expectTables. A misspelt column removes nothing, and the comparison of
        // columns then fails.
        QStringList& cols = tables[table];
        // remove_if only moves the kept entries to the front; erase then cuts off the rest.
        cols.erase(std::remove_if(cols.begin(), cols.end(),
                                  [&](const QString& c) {
                                      // Compares the whole name before the space, not a prefix, so
                                      // "PrCenaSDPH" would not take "PrCenaSDPH1" with it.
                                      return c.section(QLatin1Char(' '), 0, 0) == column;
                                  }),
                   cols.end());
    }
    return tables;
}

// One connection serves both databases of a test in turn. Close it before calling openNew a second
// time; the helpers always read whichever database is open at that moment.
struct SchemaFixture : ::testing::Test {
    TempFolder tmp;
    Connection conn{QStringLiteral("schema")};
    void openNew(const QString& name) { openNewTestDatabase(conn, tmp.file(name)); }
    void expectTables(const TableList& expected)
    {
        const TableList actual = actualTables(conn);
        // Keys of a QMap come out sorted, so this finds missing tables as well as surplus ones.
        // The loop below goes over the expected tables only and would not notice a surplus one.
        EXPECT_EQ(actual.keys(), expected.keys());
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            QStringList want = it.value();
            // A missing table gives an empty list here, so it fails with its name and the columns
            // it should have had, and the loop goes on to the next table.
            QStringList have = actual.value(it.key());
            // Both lists are local copies. Sorting them leaves the position of a column out of the
            // comparison, so only its name and type count.
            want.sort();
            have.sort();
            EXPECT_EQ(have, want) << it.key().toStdString();
        }
    }
    int version() { return int(conn.scalar(QStringLiteral("SELECT VerID FROM Verze")).toInt()); }
};

TEST_F(SchemaFixture, FreshDatabasesHaveEveryTableAndColumn)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "reads the file's catalogue; the server's columns and types are checked in "
                        "store/server";
    openNew(QStringLiteral("Global.MDB"));
    createGlobalSchema(conn);
    expectTables(expectedGlobal());
    // Called without a version, createGlobalSchema makes version 3 and createFirmSchema version 7.
    // Raise these numbers together with the expected lists when a version is added.
    EXPECT_EQ(version(), 3);
    // version() reads a single value, so a second row in Verze would go unnoticed without this
    // count.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Verze")).toInt(), 1);
    conn.close();

    openNew(QStringLiteral("Firma1.MDB"));
    createFirmSchema(conn);
    expectTables(expectedFirm());
    EXPECT_EQ(version(), 7);
}

// Creates the databases as they stood before the upgrades: the global one at version 2, the firm
// one at version 5. An upgrade column that is already present here fails the test just as a
// missing old column does.
TEST_F(SchemaFixture, OlderVersionsLackTheUpgradeColumns)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "reads the file's catalogue; the server's columns and types are checked in "
                        "store/server";
    openNew(QStringLiteral("Global.MDB"));
    createGlobalSchema(conn, 2);
    // Version 2 differs from version 3 in this one column, so no list of tables is needed.
    expectTables(withoutColumns(expectedGlobal(), {"Poznamky.Vyrizeno"}));
    EXPECT_EQ(version(), 2);
    conn.close();

    openNew(QStringLiteral("Firma1.MDB"));
    createFirmSchema(conn, 5);
    // Six columns go from five tables, NabPolozky losing two of them, and then the two tables of
    // earlier offer versions go as well.
    expectTables(
        withoutTables(withoutColumns(expectedFirm(), kFirmUpgradeColumns), kFirmUpgradeTables));
    EXPECT_EQ(version(), 5);
}

TEST_F(SchemaFixture, KeysAreAutonumbersExceptVersionAndReports)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "reads the file's catalogue; the server's keys are checked in store/server";
    openNew(QStringLiteral("Global.MDB"));
    createGlobalSchema(conn);
    for (const QString& table : expectedGlobal().keys()) {
        // Neither of these two tables has a column named ID, so the query below finds no row for
        // them and the test of pk has to come out false.
        const bool keyed = table != QLatin1String("Verze") && table != QLatin1String("Sestavy");
        const QVariant pk =
            conn.scalar(QStringLiteral("SELECT pk FROM pragma_table_info(:T) WHERE name = 'ID'"),
                        {{"T", table}});
        // In SQLite's table information pk is 0 for a column outside the primary key and otherwise
        // its position in the key, counted from 1. ID therefore has to be the first column of the
        // key, not merely present.
        EXPECT_EQ(pk.isValid() && pk.toInt() == 1, keyed) << table.toStdString();
    }
    // Autonumbers are not reused after the last row is deleted.
    conn.execute(QStringLiteral("INSERT INTO Mista (PSC, Misto) VALUES ('1', 'a')"));
    conn.execute(QStringLiteral("DELETE FROM Mista"));
    conn.execute(QStringLiteral("INSERT INTO Mista (PSC, Misto) VALUES ('1', 'a')"));
    // The first insert took 1 and its row is gone. A key chosen as the highest present plus one
    // would be 1 again; 2 shows that the number used up is remembered. A reused number could make
    // a leftover reference point to the wrong record.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT @@IDENTITY")).toInt(), 2);
}

// The codes are written with Czech letters on purpose. SQLite's built-in NOCASE folds only the
// letters A to Z, so it would not match "čížek" with "ČÍŽEK"; the columns need a comparison that
// knows the accented letters too.
TEST_F(SchemaFixture, CodesCompareWithoutRegardToCase)
{
    const QStringList global = {"Login.Konfigurace", "Uzivatelske.Konfigurace", "Poznamky.Firma"};
    const QStringList firm = {
        "CenHlad.Zkratka",       "CenSkup.Zkratka",         "CenSkupPol.Zkratka",
        "Zasoby.CenSkupina",     "Zasoby.CenHlad1",         "Zasoby.CenHlad2",
        "Zasoby.CenHlad3",       "Adresar.CenHladina",      "Nabidky.CenHladina",
        "NabPolozky.CenHladina", "Uzivatelske.Konfigurace", "UzivMemo.Konfigurace",
        "Filtry.Konfigurace",    "SezIdentif.Zkratka",      "NabSablony.Zkratka"};
    // Works on whichever database conn has open, so it must be called after the schema is created
    // and with the list that belongs to that database.
    auto check = [&](const QStringList& columns) {
        for (const QString& d : columns) {
            const QString table = d.section(QLatin1Char('.'), 0, 0);
            const QString column = d.section(QLatin1Char('.'), 1, 1);
            // Table and column names cannot be bound as parameters, so they are put into the text
            // with arg(), while the value is bound. Each insert fills one column only. Zasoby is
            // visited four times, yet each count stays at 1, because the earlier rows hold the
            // word in a different column.
            conn.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (:V)").arg(table, column),
                         {{"V", QStringLiteral("čížek")}});
            EXPECT_EQ(
                conn.scalar(
                        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :V").arg(table, column),
                        {{"V", QStringLiteral("ČÍŽEK")}})
                    .toInt(),
                1)
                << d.toStdString();
        }
    };
    openNew(QStringLiteral("Global.MDB"));
    createGlobalSchema(conn);
    check(global);
    conn.close();
    openNew(QStringLiteral("Firma1.MDB"));
    createFirmSchema(conn);
    check(firm);
    // Other texts stay case-sensitive.
    conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES ('čížek')"));
    // The row just added holds the lower-case word in Popis, and the upper-case one must not find
    // it, although the same pair matched in Zasoby.CenHlad1 above. This fails if the
    // case-insensitive comparison is applied to every text column instead of the codes alone.
    EXPECT_EQ(
        conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Zasoby WHERE Popis = 'ČÍŽEK'")).toInt(),
        0);
}

TEST_F(SchemaFixture, LookupsUseAnIndex)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "reads the file engine's query plans";
    // Columns that are searched by value in the global database. A column added here needs an
    // index of its own or one that begins with it.
    const QStringList global = {"Login.Konfigurace", "Uzivatelske.Konfigurace",
                                "Uzivatelske.IDHodnoty", "Mista.PSC"};
    // The same for the firm database: settings by their number or configuration, and child rows by
    // the record they belong to, such as the items of an offer by CisloNab.
    const QStringList firm = {"Uzivatelske.Konfigurace",
                              "UzivMemo.Konfigurace",
                              "Filtry.Konfigurace",
                              "Nastaveni.IDHodnoty",
                              "UzivMemo.IDHodnoty",
                              "ImgData.IDHodnoty",
                              "CisRady.ModulOzn",
                              "Kontakty.CisloAdr",
                              "Dokumenty.CisloAdr",
                              "NabPolozky.CisloNab",
                              "DokumentyNab.CisloNab",
                              "Skupiny.Sklad",
                              "Zasoby.Sklad",
                              "Zasoby.Skupina"};
    auto check = [&](const QStringList& columns) {
        for (const QString& d : columns) {
            const QString table = d.section(QLatin1Char('.'), 0, 0);
            const QString column = d.section(QLatin1Char('.'), 1, 1);
            // EXPLAIN QUERY PLAN describes the search without running it, so empty tables are
            // enough and the bound "x" need not suit the column's type. Selecting every column
            // matters: if the index alone held all that was asked for, SQLite would write "USING
            // COVERING INDEX", which the check below does not accept.
            const Dataset plan =
                conn.query(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM %1 WHERE %2 = :V")
                               .arg(table, column),
                           {{"V", QStringLiteral("x")}});
            QString detail;
            // The description is the last column of each plan row. The rows are joined so that the
            // check does not depend on how many there are.
            for (int r = 0; r < plan.rowCount(); ++r)
                detail += plan.text(r, plan.fieldCount() - 1);
            // A search through the whole table reads "SCAN" with no index named. SQLite also
            // passes over an index whose collation differs from that of the comparison, so for the
            // code columns this shows that the index follows the column's case-insensitive order.
            EXPECT_TRUE(detail.contains(QLatin1String("USING INDEX")))
                << d.toStdString() << ": " << detail.toStdString();
        }
    };
    openNew(QStringLiteral("Global.MDB"));
    createGlobalSchema(conn);
    check(global);
    // Without closing first, conn would still belong to the global database when the firm one is
    // opened.
    conn.close();
    openNew(QStringLiteral("Firma1.MDB"));
    createFirmSchema(conn);
    check(firm);
}

} // namespace
