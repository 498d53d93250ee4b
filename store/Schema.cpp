/*
 * Holds the table lists of the global and the firm database and turns them into SQL. Small helpers
 * build the column descriptions, and the two build functions assemble them into lists that are
 * made on first use and then shared by every caller. To create a database, createSchema walks one
 * list inside a transaction, runs the CREATE TABLE and CREATE INDEX statements made from each
 * entry, and records the structure version last. The version passed in decides which tables and
 * columns are left out, so the same lists also describe older structures.
 */
#include "store/Schema.h"

#include "store/Connection.h"
#include "store/Transaction.h"

namespace {

// These names go into CREATE TABLE as they stand. SQLite, whose AUTOINCREMENT syntax the
// statements use, derives a column's affinity from the declared name: LONGTEXT contains TEXT and
// so holds text, DOUBLE gives REAL, BIT and DATETIME give NUMERIC. Renaming a type can therefore
// change how values are stored and compared.
constexpr char Int[] = "INTEGER";
constexpr char Dbl[] = "DOUBLE";
constexpr char Bit[] = "BIT";
constexpr char Date[] = "DATETIME";
constexpr char Memo[] = "LONGTEXT";
constexpr char Ole[] = "BLOB";

// text(50) gives "TEXT(50)". SQLite itself does not enforce the length, so the number documents
// the intended limit rather than guarding it.
QString text(int size)
{
    return QStringLiteral("TEXT(%1)").arg(size);
}

// A column that is in every version: sinceVersion 0 is never greater than the version asked for.
// The initialiser goes by position, so the order of the fields in ColumnDef matters here and in
// the two helpers below.
ColumnDef col(const char* name, const QString& type)
{
    return ColumnDef{QString::fromLatin1(name), type, false, 0};
}

// Sets noCase, which makes createTableStatement append COLLATE UNICASE. Use it for codes that must
// match whatever their case; a column made with col() keeps the default comparison.
ColumnDef code(const char* name, int size)
{
    return ColumnDef{QString::fromLatin1(name), text(size), true, 0};
}

// `version` is the first structure version that has the column. With 6, a database built as
// version 5 lacks it and one built as version 6 or 7 has it. The column gets no collation, so a
// later code column would need noCase set as well.
ColumnDef added(const char* name, const QString& type, int version)
{
    return ColumnDef{QString::fromLatin1(name), type, false, version};
}

// Both databases keep per-user values in a table of this shape.
TableDef profileValues()
{
    // The fields are given in the order of TableDef: name, hasKey, columns, indexed and, where
    // needed, sinceVersion. A change to this function alters both the global and the firm
    // database, because both lists call it.
    return {QStringLiteral("Uzivatelske"),
            true,
            {col("IDHodnoty", Int), col("Popis", text(255)), col("Hodnota", Memo),
             code("Konfigurace", 10)},
            {QStringLiteral("Konfigurace"), QStringLiteral("IDHodnoty")}};
}

// The table has no ID and nothing in it limits the number of rows; createSchema puts in the single
// row. Each list has to contain this table, or that final INSERT fails and the whole creation with
// it.
TableDef version()
{
    return {QStringLiteral("Verze"), false, {col("VerID", Int)}, {}};
}

// List order is creation order. Vyrizeno in Poznamky is the one column here that depends on the
// version: createGlobalSchema with version 2 leaves it out, with 3 it is created.
QList<TableDef> buildGlobalTables()
{
    return {
        version(),
        {QStringLiteral("KonfigTab"), true, {col("IDZalohy", Int)}, {}},
        {QStringLiteral("Login"),
         true,
         {col("UzivID", Int), col("Jmeno", text(50)), code("Konfigurace", 10), col("Pwd", Memo)},
         {QStringLiteral("Konfigurace")}},
        {QStringLiteral("Poznamky"),
         true,
         {col("Nazev", text(50)), col("Detail", Memo), code("Firma", 255), col("ZobrazOst", Bit),
          col("VytvorID", Int), added("Vyrizeno", Bit, 3)},
         {}},
        {QStringLiteral("Mista"),
         true,
         {col("PSC", text(10)), col("Misto", text(50))},
         {QStringLiteral("PSC")}},
        {QStringLiteral("Sestavy"),
         false,
         {col("IDModulu", Int), col("Nazev", text(50)), col("Soubor", text(255)),
          col("Popis", text(255)), col("TypSest", Int)},
         {}},
        profileValues(),
    };
}

// The earlier versions of an offer: the header as it stood when the next version
// was made (the columns of Nabidky), owned by the offer's row in Nabidky
// (CisloNab) and numbered by Verze. Nabidky keeps the current version only.
TableDef offerVersions()
{
    // After CisloNab and Verze the columns repeat those of Nabidky by hand, so a column added
    // there needs its counterpart here if earlier versions are to keep it. Verze is a plain
    // column, although Nabidky marks its own as added in 7, because this whole table exists only
    // from version 7.
    return {QStringLiteral("NabidkyVerze"),
            true,
            {col("CisloNab", Int),      col("Verze", Int),           col("Doklad", text(10)),
             col("Popis", text(50)),    col("ZpPlatby", text(20)),   col("Doprava", text(20)),
             col("DatVystaveni", Date), col("DatVyrizeni", Date),    col("DatPlatnosti", Date),
             col("AdrCislo", Int),      col("AdrNazev", text(50)),   col("AdrUlice", text(30)),
             col("AdrPsc", text(10)),   col("AdrMisto", text(40)),   col("AdrICO", text(10)),
             col("AdrDIC", text(20)),   col("AdrKontakt", text(85)), col("Nadpis", text(50)),
             col("TextPred", Memo),     col("TextZa", Memo),         col("Poznamka", Memo),
             col("IDStav", Int),        col("SazDPHZakl", Dbl),      col("SazDPHSniz", Dbl),
             col("NabZaok", Int),       col("Celkem", Dbl),          col("CelkemBDPH", Dbl),
             col("Zisk", Dbl),          col("CelkemNC", Dbl),        col("CenHladAdr", Bit),
             code("CenHladina", 10),    col("VytvorID", Int),        col("UpravID", Int),
             col("Vytvoril", text(50))},
            {QStringLiteral("CisloNab")},
            7};
}

// The items of the earlier versions: the columns of NabPolozky, owned by the
// version's row (CisloVerze = NabidkyVerze.ID); CisloNab is the offer's row in
// Nabidky, so an offer's delete finds them.
TableDef offerVersionItems()
{
    // Apart from CisloVerze the columns repeat NabPolozky and have to be kept in step with it.
    // Identif and Volitelna carry no version of their own, unlike in NabPolozky: the table starts
    // at version 7, when both already exist. The two indexes serve the two ways in, by one version
    // and by the whole offer.
    return {QStringLiteral("NabPolozkyVerze"),
            true,
            {col("CisloVerze", Int), col("CisloNab", Int),      col("Poradi", Int),
             col("CisloKarty", Int), col("CisloSkladu", Int),   col("CisloSkup", Int),
             col("Popis", text(50)), col("Katalog", text(20)),  col("BarCode", text(20)),
             col("Poznamka", Memo),  col("Zaok", Int),          col("ProdCena", Dbl),
             col("SDPH", Bit),       col("SazbaDPH", Dbl),      col("Sleva", Dbl),
             col("NakCena", Dbl),    col("PocetMJ", Dbl),       col("MJ", text(10)),
             col("PCSDPHMJ", Dbl),   col("PCBDPHMJ", Dbl),      col("PCSDPHPOL", Dbl),
             col("PCBDPHPOL", Dbl),  col("ZiskMJ", Dbl),        col("ZiskPol", Dbl),
             col("ProdCenaPo", Dbl), col("VyseDPHMJ", Dbl),     col("VyseDPHPol", Dbl),
             col("Nakladova", Bit),  col("PLU", text(6)),       col("Zkratka", text(20)),
             col("Marze", Dbl),      col("Rabat", Dbl),         code("CenHladina", 10),
             col("IgnorHr", Bit),    col("Identif", text(255)), col("Volitelna", Bit)},
            {QStringLiteral("CisloVerze"), QStringLiteral("CisloNab")},
            7};
}

// Building version 6 leaves out Verze in Nabidky, Volitelna in NabPolozky and the two tables of
// earlier offer versions. Version 5 also lacks Obrazek in Zasoby, Nepouzivat in SezIdentif, Nadpis
// in NabSablony and Identif in NabPolozky. A new column belongs in added() with the next version
// number, and kFirmDatabaseVersion has to rise with it, or new databases are created without the
// column.
QList<TableDef> buildFirmTables()
{
    // The position in a list is the position in a new table only. Nadpis of NabSablony stands
    // before TextPred here, while SQLite's ALTER TABLE ADD COLUMN can only append at the end, so
    // columns are better addressed by name than by number.
    return {
        version(),
        {QStringLiteral("Nastaveni"),
         true,
         {col("IDHodnoty", Int), col("Popis", text(255)), col("Hodnota", Memo)},
         {QStringLiteral("IDHodnoty")}},
        {QStringLiteral("ImgData"),
         true,
         {col("IDHodnoty", Int), col("Popis", text(255)), col("Hodnota", Ole)},
         {QStringLiteral("IDHodnoty")}},
        profileValues(),
        {QStringLiteral("UzivMemo"),
         true,
         {col("IDHodnoty", Int), col("Popis", text(255)), col("Hodnota", Memo),
          code("Konfigurace", 10)},
         {QStringLiteral("Konfigurace"), QStringLiteral("IDHodnoty")}},
        {QStringLiteral("CisRady"),
         true,
         {col("ModulOzn", text(255)), col("PrefixOzn", text(5)), col("PocetMist", Int),
          col("Cislo", Int)},
         {QStringLiteral("ModulOzn")}},
        {QStringLiteral("Filtry"),
         true,
         {col("IDModulu", Int), col("Nazev", text(50)), code("Konfigurace", 10),
          col("Hodnota", Memo)},
         {QStringLiteral("Konfigurace")}},
        {QStringLiteral("Import"),
         true,
         {col("TypOperace", Int), col("Nazev", text(50)), col("Popis", Memo),
          col("Nastaveni", Memo)},
         {}},
        {QStringLiteral("Adresar"),
         true,
         {col("Nazev", text(50)), col("Ulice", text(30)), col("Psc", text(10)),
          col("Misto", text(40)), col("Stat", text(20)), col("ICO", text(10)), col("DIC", text(20)),
          col("Telefon", text(30)), col("Fax", text(30)), col("Email", text(50)),
          col("WWW", text(50)), col("Poznamka", Memo), col("EANKod", text(20)),
          col("Zprava", text(255)), code("CenHladina", 10), col("Znacka", Date)},
         {}},
        {QStringLiteral("Kontakty"),
         true,
         {col("CisloAdr", Int), col("TitulPred", text(15)), col("TitulZa", text(20)),
          col("Prijmeni", text(30)), col("Jmeno", text(20)), col("Ulice", text(30)),
          col("PSC", text(10)), col("Misto", text(40)), col("Telefon", text(30)),
          col("Mobil", text(30)), col("Email", text(50)), col("Poznamka", Memo),
          col("Funkce", text(35)), col("Zobrazit", Bit)},
         {QStringLiteral("CisloAdr")}},
        {QStringLiteral("Dokumenty"),
         true,
         {col("CisloAdr", Int), col("Popis", text(50)), col("Soubor", text(255))},
         {QStringLiteral("CisloAdr")}},
        {QStringLiteral("DokumentyNab"),
         true,
         {col("CisloNab", Int), col("Popis", text(50)), col("Soubor", text(255))},
         {QStringLiteral("CisloNab")}},
        {QStringLiteral("Sklady"), true, {col("Nazev", text(30)), col("Poradi", Int)}, {}},
        {QStringLiteral("Skupiny"),
         true,
         {col("Sklad", Int), col("Nazev", text(50)), col("Kod", text(10)), col("Zakladni", Bit)},
         {QStringLiteral("Sklad")}},
        {QStringLiteral("Zasoby"),
         true,
         {col("Sklad", Int),          col("Skupina", Int),
          col("Popis", text(50)),     col("Katalog", text(20)),
          col("BarCode", text(20)),   col("Poznamka", Memo),
          col("NakCena", Dbl),        col("PrCenaSDPH", Dbl),
          col("PrCenaBDPH", Dbl),     col("SDPH", Bit),
          col("SazbaDPH", Dbl),       col("TextMJ", text(10)),
          col("Nakladova", Bit),      col("PLU", text(6)),
          col("Zkratka", text(20)),   col("Zaok", Int),
          col("Prepocitat", Bit),     code("CenSkupina", 10),
          col("Chyba", Bit),          col("Identif", text(255)),
          col("Znacka", Date),        col("PrCenaSDPH1", Dbl),
          col("PrCenaSDPH2", Dbl),    col("PrCenaSDPH3", Dbl),
          col("PrCenaBDPH1", Dbl),    col("PrCenaBDPH2", Dbl),
          col("PrCenaBDPH3", Dbl),    col("SDPH1", Bit),
          col("SDPH2", Bit),          col("SDPH3", Bit),
          code("CenHlad1", 10),       code("CenHlad2", 10),
          code("CenHlad3", 10),       col("TypHodnoty", Int),
          col("Marze", Dbl),          col("Rabat", Dbl),
          col("Dostupnost", text(1)), added("Obrazek", text(30), 6)},
         {QStringLiteral("Sklad"), QStringLiteral("Skupina")}},
        {QStringLiteral("CenHlad"),
         true,
         {code("Zkratka", 10), col("Popis", text(50)), col("Hodnota", Dbl), col("SDPH", Bit),
          col("Prepocitat", Bit), col("Zaok", Int), col("TypHodnoty", Int), col("VychCena", Int)},
         {}},
        {QStringLiteral("CenSkup"),
         true,
         {code("Zkratka", 10), col("Popis", text(50)), col("Marze", Dbl), col("Rabat", Dbl),
          col("SDPH", Bit), col("Prepocitat", Bit), col("Zaok", Int), col("Vlastni", Bit),
          col("TypHodnoty", Int)},
         {}},
        {QStringLiteral("CenSkupPol"),
         true,
         {col("IDCenSkup", Int), code("Zkratka", 10), col("Hodnota", Dbl), col("TypHodnoty", Int),
          col("VychCena", Int), col("Prevzato", Bit), col("Zaok", Int), col("Prepocitat", Bit),
          col("SDPH", Bit)},
         {}},
        {QStringLiteral("SezIdentif"),
         true,
         {code("Zkratka", 10), col("Popis", text(50)), added("Nepouzivat", Bit, 6)},
         {}},
        {QStringLiteral("NabSablony"),
         true,
         {code("Zkratka", 10), col("Nazev", text(50)), added("Nadpis", text(50), 6),
          col("TextPred", Memo), col("TextZa", Memo)},
         {}},
        {QStringLiteral("Nabidky"),
         true,
         {col("Doklad", text(10)),   col("Popis", text(50)),    col("ZpPlatby", text(20)),
          col("Doprava", text(20)),  col("DatVystaveni", Date), col("DatVyrizeni", Date),
          col("DatPlatnosti", Date), col("AdrCislo", Int),      col("AdrNazev", text(50)),
          col("AdrUlice", text(30)), col("AdrPsc", text(10)),   col("AdrMisto", text(40)),
          col("AdrICO", text(10)),   col("AdrDIC", text(20)),   col("AdrKontakt", text(85)),
          col("Nadpis", text(50)),   col("TextPred", Memo),     col("TextZa", Memo),
          col("Poznamka", Memo),     col("IDStav", Int),        col("SazDPHZakl", Dbl),
          col("SazDPHSniz", Dbl),    col("NabZaok", Int),       col("Celkem", Dbl),
          col("CelkemBDPH", Dbl),    col("Zisk", Dbl),          col("CelkemNC", Dbl),
          col("CenHladAdr", Bit),    code("CenHladina", 10),    col("VytvorID", Int),
          col("UpravID", Int),       col("Vytvoril", text(50)), added("Verze", Int, 7)},
         {}},
        {QStringLiteral("NabPolozky"),
         true,
         {col("CisloNab", Int),      col("Poradi", Int),
          col("CisloKarty", Int),    col("CisloSkladu", Int),
          col("CisloSkup", Int),     col("Popis", text(50)),
          col("Katalog", text(20)),  col("BarCode", text(20)),
          col("Poznamka", Memo),     col("Zaok", Int),
          col("ProdCena", Dbl),      col("SDPH", Bit),
          col("SazbaDPH", Dbl),      col("Sleva", Dbl),
          col("NakCena", Dbl),       col("PocetMJ", Dbl),
          col("MJ", text(10)),       col("PCSDPHMJ", Dbl),
          col("PCBDPHMJ", Dbl),      col("PCSDPHPOL", Dbl),
          col("PCBDPHPOL", Dbl),     col("ZiskMJ", Dbl),
          col("ZiskPol", Dbl),       col("ProdCenaPo", Dbl),
          col("VyseDPHMJ", Dbl),     col("VyseDPHPol", Dbl),
          col("Nakladova", Bit),     col("PLU", text(6)),
          col("Zkratka", text(20)),  col("Marze", Dbl),
          col("Rabat", Dbl),         code("CenHladina", 10),
          col("IgnorHr", Bit),       added("Identif", text(255), 6),
          added("Volitelna", Bit, 7)},
         {QStringLiteral("CisloNab")}},
        offerVersions(),
        offerVersionItems(),
    };
}

// The database has to be empty: the statements have no IF NOT EXISTS, so a table that is already
// there makes its CREATE TABLE fail.
void createSchema(Connection& connection, const QList<TableDef>& tables, int version)
{
    // A new file is built whole or not at all.
    Transaction create(connection);
    // Each table comes before its own indexes, since CREATE INDEX needs the table to exist.
    for (const TableDef& table : tables) {
        // Skipping the table skips its indexes too. At version 6 both tables marked 7 are passed
        // over here, before any SQL is made for them.
        if (table.sinceVersion > version)
            continue;
        connection.execute(createTableStatement(table, version));
        // createIndexStatements knows nothing of the version. An indexed column must therefore be
        // as old as its table: if a column made by added() were indexed, creating an older version
        // would name a column that createTableStatement had left out.
        for (const QString& statement : createIndexStatements(table))
            connection.execute(statement);
    }
    // The row tells which structure the file has, so it takes the version that was asked for and
    // not the newest one: createFirmSchema with version 6 writes 6. It can be written only now,
    // once the loop has created Verze.
    connection.execute(QStringLiteral("INSERT INTO Verze (VerID) VALUES (:VerID)"),
                       {{QStringLiteral("VerID"), version}});
    // Reached only when every statement succeeded; an exception from any of them leaves the
    // function before this line.
    create.commit();
}

} // namespace

// The reference stays valid until the program ends, so callers may keep pointers into the list.
const QList<TableDef>& globalTables()
{
    // Built on the first call and initialised once even if several threads arrive together.
    static const QList<TableDef> tables = buildGlobalTables();
    return tables;
}

const QList<TableDef>& firmTables()
{
    static const QList<TableDef> tables = buildFirmTables();
    return tables;
}

// Example: SezIdentif at version 5 gives "CREATE TABLE SezIdentif (ID INTEGER PRIMARY KEY
// AUTOINCREMENT, Zkratka TEXT(10) COLLATE UNICASE, Popis TEXT(50))"; at version 6 ", Nepouzivat
// BIT" follows Popis. The table's own sinceVersion is not looked at here, so the caller has to
// check it first, as createSchema does. Names are inserted unquoted and must be plain identifiers
// that are not SQL keywords.
QString createTableStatement(const TableDef& table, int version)
{
    QStringList parts;
    // With AUTOINCREMENT SQLite does not give the ID of a deleted row to a new one, so a number
    // left in another table cannot come to mean a different row.
    if (table.hasKey)
        parts << QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT");
    for (const ColumnDef& c : table.columns) {
        // A column belongs to its own version too: sinceVersion 7 is skipped at 6 and kept at 7.
        if (c.sinceVersion > version)
            continue;
        QString part = c.name + QLatin1Char(' ') + c.type;
        // UNICASE is not one of SQLite's built-in collations, so the connection must know it
        // before this statement runs. An index on such a column takes over the collation from the
        // column.
        if (c.noCase)
            part += QLatin1String(" COLLATE UNICASE");
        parts << part;
    }
    // At least one part is needed, since empty parentheses are not valid SQL. A table without a
    // key, such as Verze, must therefore have a column present at the version asked for.
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, parts.join(QLatin1String(", ")));
}

// Makes one single-column index for each name in `indexed`, not one index over them all; a table
// with none gives an empty list. Example: NabPolozky gives "CREATE INDEX IX_NabPolozky_CisloNab ON
// NabPolozky (CisloNab)". The table name is part of the index name because SQLite wants index
// names unique in the whole database, and CisloNab is indexed in several tables.
QStringList createIndexStatements(const TableDef& table)
{
    QStringList out;
    for (const QString& column : table.indexed)
        out << QStringLiteral("CREATE INDEX IX_%1_%2 ON %1 (%2)").arg(table.name, column);
    return out;
}

// The version is not checked against the list: a number above kGlobalDatabaseVersion would create
// the present columns but record the higher number.
void createGlobalSchema(Connection& connection, int version)
{
    createSchema(connection, globalTables(), version);
}

// Like createGlobalSchema, but for the firm tables, where versions below 7 also leave out whole
// tables.
void createFirmSchema(Connection& connection, int version)
{
    createSchema(connection, firmTables(), version);
}
