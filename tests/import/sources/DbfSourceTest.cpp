/*
 * Checks how dBase and FoxPro tables are read, with real samples of several dialects and with
 * small tables built by DbfWriter. Most tests go through readTable, which opens a path, takes its
 * first table and copies columns and rows into a Read; column() then picks one value by row and
 * field name. Memo and .cpg files are found beside the table by name, so a test controls them by
 * what it writes into its temporary folder. The choice of code page is also tested directly, from
 * the language byte and from the .cpg text.
 */
#include "import/DbfSource.h"
#include "import/ImportSource.h"
#include "store/TextCodec.h"
#include "tests/support/DbfWriter.h"
#include "tests/support/TempFolder.h"

#include <QDateTime>
#include <QFile>
#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {

QString samplePath(const QString& name)
{
    return sharedDataPath(QStringLiteral("samples/dbf/") + name);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // A failed ASSERT leaves only this helper, not the calling test, which then fails on the
    // missing file. The file is closed, and so written out, when the object goes out of scope.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // EXPECT is used because ASSERT returns without a value and compiles only in functions
    // returning void.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A whole table held in memory; the values of each row stand in the order of `columns`.
struct Read {
    QStringList columns;
    QList<QVariantList> rows;
};

Read readTable(const QString& path)
{
    auto source = openImportSource(path, ImportSourceType::DBase);
    // With no table listed, value(0) gives an empty name instead of reading past the end. Errors
    // from opening or reading are not caught, so callers can test for them.
    const QString table = source->tables().value(0);
    Read read;
    read.columns = source->columns(table);
    auto rows = source->readRows(table);
    while (rows->next()) {
        QVariantList row;
        for (int i = 0; i < read.columns.size(); ++i)
            row << rows->value(i);
        read.rows << row;
    }
    return read;
}

QVariant column(const Read& read, int row, const QString& name)
{
    // A row or name that does not exist gives an invalid QVariant, the same as an empty value,
    // since value() accepts -1 and other positions out of range.
    return read.rows.value(row).value(int(read.columns.indexOf(name)));
}

TEST(DbfSource, RealTablesOfEveryDialect)
{
    const QDateTime called(QDate(1994, 11, 21), QTime(13, 35, 39));
    // Each case names one value to look up besides the total of columns and rows. A file may
    // appear more than once to cover several field types, as dbase_31.dbf does for currency,
    // logical and integer.
    const struct {
        const char* file;
        int columns;
        int rows;
        int row;
        const char* column;
        QVariant value;
    } cases[] = {
        // dBase III, language byte 0x57 ("ANSI"): Czech windows-1250 texts
        {"vo_senat_010616.dbf", 3, 81, 0, "NAZEV_VO",
         QStringLiteral("Volební obvod č. 1, sídlo: Karlovy Vary")},
        // no language byte, a .cpg file says 1250
        {"encoding_1250.dbf", 3, 18, 1, "encoding", QStringLiteral("ISO-8859-2")},
        // Visual FoxPro: currency, integers, logicals; _NullFlags is no column
        {"dbase_31.dbf", 10, 77, 0, "UNITPRICE", 18.0},
        {"dbase_31.dbf", 10, 77, 4, "DISCONTINU", true},
        {"dbase_31.dbf", 10, 77, 0, "UNITSINSTO", qint64(39)},
        // VFP with a .FPT memo file whose name is upper case; a deleted record is skipped
        {"memotest.dbf", 3, 2, 1, "MEMO", QStringLiteral("Bob memo")},
        {"memotest.dbf", 3, 2, 0, "BIRTHDATE", QDate(1987, 3, 1)},
        // dBase IV memo (the block's own length), numbers with decimals
        {"dbase_8b.dbf", 6, 10, 0, "MEMO", QStringLiteral("First memo\r\n")},
        {"dbase_8b.dbf", 6, 10, 1, "NUMERICAL", 2.0},
        {"dbase_8b.dbf", 6, 10, 2, "LOGICAL", QVariant()},
        // dBase III memo up to the end mark, windows-1250 "…" (0x85)
        {"dbase_83.dbf", 15, 67, 1, "CODE", QStringLiteral("CPKG")},
        // Visual FoxPro date-time, language byte 0x03 (1252) and 0xC9 (1251)
        {"foxprodb/calls.dbf", 6, 16, 0, "CALL_DATE", called},
        {"cp1251.dbf", 2, 4, 1, "NAME", QStringLiteral("больничное")},
        // FoxPro 2 with memo, 975 records of 59 fields
        {"dbase_f5.dbf", 59, 975, 0, "NOM", QStringLiteral("joan-ramon")},
    };
    for (const auto& c : cases) {
        const Read read = readTable(samplePath(QString::fromLatin1(c.file)));
        EXPECT_EQ(read.columns.size(), c.columns) << c.file;
        EXPECT_FALSE(read.columns.contains(QStringLiteral("_NullFlags"))) << c.file;
        // A wrong row count ends the test, because the values of a table read wrongly would only
        // add noise.
        ASSERT_EQ(read.rows.size(), c.rows) << c.file;
        EXPECT_EQ(column(read, c.row, QString::fromLatin1(c.column)), c.value)
            << c.file << " " << c.column;
    }
    const Read products = readTable(samplePath(QStringLiteral("dbase_83.dbf")));
    EXPECT_TRUE(column(products, 1, QStringLiteral("DESC"))
                    .toString()
                    .startsWith(QStringLiteral("Gift wrap you don't have to do…")));
}

TEST(DbfSource, CodePageFromTheLanguageByteOrTheCpgFile)
{
    // A zero byte means no language was recorded and falls back to windows-1250, while an unknown
    // byte such as 0xFE gives an empty name, so the two can be told apart.
    const struct {
        unsigned char languageByte;
        QByteArray codePage;
    } languages[] = {
        {0x64, "IBM852"},
        {0x1F, "IBM852"},
        {0xC8, "windows-1250"},
        {0x01, "IBM437"},
        {0x02, "IBM850"},
        {0x03, "windows-1252"},
        {0x57, "windows-1250"},
        {0xC9, "windows-1251"},
        {0x00, "windows-1250"},
        {0x26, "IBM866"},
        {0xFE, ""},
    };
    for (const auto& c : languages)
        EXPECT_EQ(dbfCodePageForLanguage(c.languageByte), c.codePage) << int(c.languageByte);

    // The text of a .cpg file comes in several forms: a bare number, a prefix and a line end
    // around it ("ANSI 1250\r\n"), or an ISO name without hyphens ("88592"). Text that names no
    // code page gives an empty result.
    const struct {
        QByteArray cpg;
        QByteArray codePage;
    } cpgs[] = {
        {"1250", "windows-1250"}, {"ANSI 1250\r\n", "windows-1250"}, {"UTF-8", "UTF-8"},
        {"852", "IBM852"},        {"ISO-8859-2", "ISO-8859-2"},      {"88592", "ISO-8859-2"},
        {"cokoli", ""},
    };
    for (const auto& c : cpgs)
        EXPECT_EQ(dbfCodePageForCpg(c.cpg), c.codePage) << c.cpg.constData();

    // A Czech DOS table (852) reads right; a .cpg beside it wins over the byte.
    const QString czech = QStringLiteral("Příliš žluťoučký kůň");
    QStringEncoder to852("IBM852");
    // Byte 0x64 stands for 852, the encoding of the text below. The field is 30 bytes wide and the
    // text has 20 characters, so the comparison also shows that the padding is dropped.
    DbfWriter writer({{"POPIS", 'C', 30}}, 0x64);
    writer.addRecord({QByteArray(to852.encode(czech))});
    TempFolder folder;
    writeFile(folder.file(QStringLiteral("dos.dbf")), writer.table());
    EXPECT_EQ(readTable(folder.file(QStringLiteral("dos.dbf"))).rows.value(0).value(0), czech);
    // The upper-case name must still be found beside dos.dbf. As 1252 the same bytes read wrong:
    // "ř" is 0xFD in 852 and turns into "ý".
    writeFile(folder.file(QStringLiteral("DOS.CPG")), "1252");
    EXPECT_NE(readTable(folder.file(QStringLiteral("dos.dbf"))).rows.value(0).value(0), czech);
}

TEST(DbfSource, WrittenTableWithMemosDeletedRecordsAndEmptyValues)
{
    DbfWriter writer({{"KATALOG", 'C', 10},
                      {"CENA", 'N', 10, 2},
                      {"KUSY", 'N', 5},
                      {"DATUM", 'D', 8},
                      {"AKTIVNI", 'L', 1},
                      {"POZNAMKA", 'M', 10}});
    const QString memo = QStringLiteral("první\r\ndruhý řádek");
    writer.addRecord({"A-1", "12.50", "3", "20240131", "T", TextCodec::toWindows1250(memo)});
    // The last argument marks the record as deleted. Three records go in and two rows must come
    // out.
    writer.addRecord({"SMAZANY", "1", "1", "20240101", "F", "pryc"}, true);
    writer.addRecord({"", "", "", "", "?", ""});
    TempFolder folder;
    writeFile(folder.file(QStringLiteral("cenik.dbf")), writer.table());
    writeFile(folder.file(QStringLiteral("cenik.dbt")), writer.memo());
    const Read read = readTable(folder.file(QStringLiteral("cenik.dbf")));
    ASSERT_EQ(read.rows.size(), 2);
    // A number field with decimals gives a double (12.50 is 12.5), one without gives qint64. The
    // line break inside the memo must survive.
    EXPECT_EQ(read.rows[0], (QVariantList{QStringLiteral("A-1"), 12.5, qint64(3),
                                          QDate(2024, 1, 31), true, memo}));
    // Blank fields of every type used here, and the "?" of a logical field, read as invalid
    // values, not as 0, false or an empty text.
    for (const QVariant& v : read.rows[1])
        EXPECT_FALSE(v.isValid()) << v.toString().toStdString();
}

TEST(DbfSource, StrayDecimalsOfATextFieldKeepTheLayout)
{
    // FoxPro keeps a long text's high length byte there; in a short table it is noise.
    DbfWriter writer({{"KOD", 'C', 5, 3}, {"CENA", 'N', 8, 2}});
    writer.addRecord({"A1", "1.50"});
    TempFolder folder;
    writeFile(folder.file(QStringLiteral("kody.dbf")), writer.table());
    const Read read = readTable(folder.file(QStringLiteral("kody.dbf")));
    EXPECT_EQ(read.rows, (QList<QVariantList>{{QStringLiteral("A1"), 1.5}}));
}

TEST(DbfSource, DamagedTablesAndMissingMemosAreErrors)
{
    TempFolder folder;
    const QByteArray table = readFile(samplePath(QStringLiteral("dbase_83.dbf")));
    // Cut inside the records, inside the header, and a header naming more fields than fit.
    const QString cutRecords = folder.file(QStringLiteral("cut.dbf"));
    writeFile(cutRecords, table.left(table.size() / 2));
    const QString cutHeader = folder.file(QStringLiteral("head.dbf"));
    // The header has 32 bytes and then 32 for each field, so 100 bytes end inside the third of the
    // 15 field descriptions.
    writeFile(cutHeader, table.left(100));
    for (const QString& path : {cutRecords, cutHeader}) {
        try {
            readTable(path);
            ADD_FAILURE() << path.toStdString() << " read";
        } catch (const ImportError& e) {
            // Both cuts must be reported as an incomplete file, whether they fall in the header or
            // in the records.
            EXPECT_TRUE(e.message().contains(QStringLiteral("neúplný")))
                << e.message().toStdString();
        }
    }
    QByteArray wide = table;
    // Bytes 10 and 11 of the header hold the record length, low byte first.
    wide[10] = 4; // record length 4: the fields do not fit
    wide[11] = 0;
    const QString widePath = folder.file(QStringLiteral("wide.dbf"));
    writeFile(widePath, wide);
    EXPECT_THROW(readTable(widePath), ImportError);

    // Without its memo file the table lists its columns and reads its other
    // values; reading a memo says what is missing.
    const QString alone = folder.file(QStringLiteral("produkty.dbf"));
    writeFile(alone, table);
    auto source = openImportSource(alone, ImportSourceType::DBase);
    const QStringList columns = source->columns(QStringLiteral("produkty"));
    // The table answers to its file name with or without the extension and in any case; columns()
    // above used the plain lower-case form.
    auto rows = source->readRows(QStringLiteral("PRODUKTY.DBF"));
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->value(int(columns.indexOf(QStringLiteral("CODE")))).toString(),
              QStringLiteral("1"));
    try {
        // The memo is fetched only when its value is asked for. That is why opening the table,
        // next() and the CODE value above all work without the memo file.
        rows->value(int(columns.indexOf(QStringLiteral("DESC"))));
        ADD_FAILURE() << "a memo read without its file";
    } catch (const ImportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("produkty.dbt")))
            << e.message().toStdString();
    }
}

} // namespace
