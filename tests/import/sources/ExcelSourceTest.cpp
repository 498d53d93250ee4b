/*
 * Checks how Excel workbooks are read, both the zipped XML format and the older binary one.
 * Workbooks of the first kind are built by hand: workbookParts() gives the XML parts by name, a
 * test may alter some of them, and writeZip() packs them into a file. Real samples cover both
 * formats, and two of them are cut or patched to show that damage ends in an ImportError. Sources
 * are read through readRows(), or through readError() when the message matters. The rules for
 * sheet names, date numbers and number formats are tested directly at the end.
 */
#include "import/ImportSource.h"
#include "import/SheetTable.h"
#include "import/XlsxSource.h"
#include "tests/support/TempFolder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <zip.h>

#include <map>
#include <string>

namespace {

QString samplePath(const QString& name)
{
    return sharedDataPath(QStringLiteral("samples/") + name);
}

// Collects every row with as many values as the sheet has named columns. Errors are passed on to
// the caller, and a second call on the same source starts again from the first row.
QList<QVariantList> readRows(ImportSource& source, const QString& table)
{
    const int columns = int(source.columns(table).size());
    auto rows = source.readRows(table);
    QList<QVariantList> out;
    while (rows->next()) {
        QVariantList row;
        for (int i = 0; i < columns; ++i)
            row << rows->value(i);
        out << row;
    }
    return out;
}

// Packs the parts into a new archive, replacing a file that already exists. A failed ASSERT leaves
// only this function; the test goes on and fails when it opens the file.
void writeZip(const QString& path, const std::map<std::string, std::string>& parts)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, data] : parts) {
        // libzip does not copy the buffer and reads it only in zip_close(). `data` must therefore
        // be a reference into the map, which outlives the call; a copy made in the loop would be
        // gone by then.
        zip_source_t* source = zip_source_buffer(zip, data.data(), data.size(), 0);
        ASSERT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    // The file is written only here, so this result also covers errors in compressing or writing
    // the parts.
    ASSERT_EQ(zip_close(zip), 0);
}

const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A workbook as Excel and other programs write them: shared strings with runs
// and phonetic text, inline strings, styles with date formats, a formula with its
// cached value, an error value, a gap in the rows, a sheet with prefixed names.
std::map<std::string, std::string> workbookParts(bool date1904)
{
    // The returned map belongs to the caller, who can change or drop parts before packing. With
    // `date1904` set, only the workbook properties differ; the sheets keep the same numbers.
    std::map<std::string, std::string> parts;
    parts["[Content_Types].xml"] = "<?xml version=\"1.0\"?><Types/>";
    parts["_rels/.rels"] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                           "xmlns=\"http://schemas.openxmlformats.org/"
                           "package/2006/relationships\"><Relationship Id=\"rId1\" "
                           "Type=\"http://schemas.openxmlformats.org/"
                           "officeDocument/2006/relationships/officeDocument\" "
                           "Target=\"xl/workbook.xml\"/></Relationships>";
    parts["xl/workbook.xml"] =
        std::string("<?xml version=\"1.0\"?><workbook xmlns=\"") + kMain +
        "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
        (date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>") +
        "<sheets><sheet name=\"Ceník 2024\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"List 2\" "
        "sheetId=\"2\" "
        "r:id=\"rId2\"/></sheets></workbook>";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // The target of the first sheet is relative to xl/, that of the second an absolute path in the
    // package. Both forms must lead to the right part.
    parts["xl/_rels/workbook.xml.rels"] =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        rel +
        "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"" +
        rel +
        "worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"" +
        rel +
        "sharedStrings\" Target=\"sharedStrings.xml\"/>"
        "<Relationship Id=\"rId4\" Type=\"" +
        rel + "styles\" Target=\"styles.xml\"/></Relationships>";
    // Cells refer to these texts by position from 0: "Katalog", "Popis" joined from two runs
    // without the phonetic text, and a third in which _x000D_ stands for a carriage return. There
    // are three entries, so the highest valid index is 2.
    parts["xl/sharedStrings.xml"] =
        std::string("<sst xmlns=\"") + kMain +
        "\"><si><t>Katalog</t></si>"
        "<si><r><t>Po</t></r><r><rPr><b/></rPr><t>pis</t></r><rPh><t>ポ</t></rPh></si>"
        "<si><t xml:space=\"preserve\">Šroub_x000D_M6 &lt;zinek&gt;</t></si></sst>";
    // The s attribute of a cell is a position in cellXfs, not a format number. So s="1" leads to
    // 164 and s="2" to 14, both dates, s="3" to the currency format 165, and s="4" to 22, a date
    // with time.
    parts["xl/styles.xml"] =
        std::string("<styleSheet xmlns=\"") + kMain +
        "\"><numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"d\\.m\\.yyyy\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"#,##0.00\\ &quot;Kč&quot;\"/></numFmts>"
        "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/>"
        "<xf numFmtId=\"165\"/><xf numFmtId=\"22\"/></cellXfs></styleSheet>";
    // Row 1 names the columns and leaves F1 without a value. Row 3 is absent, row 5 has only empty
    // cells, and H4 lies beyond the last named column.
    parts["xl/worksheets/sheet1.xml"] =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<worksheet "
                    "xmlns=\"") +
        kMain +
        "\"><dimension ref=\"A1:G5\"/><sheetData>"
        "<row r=\"1\" spans=\"1:7\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" "
        "t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>Cena</t></is></c><c r=\"D1\" "
        "t=\"inlineStr\"><is><t>Datum</t></is></c>"
        "<c r=\"E1\" t=\"inlineStr\"><is><t>Aktivní</t></is></c><c r=\"F1\" s=\"0\"/>"
        "<c r=\"G1\" t=\"inlineStr\"><is><r><t>Pozn</t></r><r><t>.</t></r></is></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>12345</v></c><c r=\"B2\" t=\"s\"><v>2</v></c><c r=\"C2\" "
        "s=\"3\"><v>12.5</v></c>"
        "<c r=\"D2\" s=\"1\"><v>45322</v></c><c r=\"E2\" t=\"b\"><v>1</v></c>"
        "<c r=\"G2\" t=\"str\"><f>IF(E2,\"ok\",\"ne\")</f><v>ok</v></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
        "<c r=\"B4\" t=\"inlineStr\"><is><t>a &amp; b &#x10D;</t></is></c><c r=\"D4\" "
        "s=\"4\"><v>45322.75</v></c>"
        "<c r=\"E4\" t=\"b\"><v>0</v></c><c r=\"H4\"><v>99</v></c></row>"
        "<row r=\"5\"><c r=\"A5\" s=\"2\"/><c r=\"B5\" t=\"s\"/></row>"
        "</sheetData></worksheet>";
    // A single date cell with the number 1, whose day depends on the date system of the workbook.
    parts["xl/worksheets/sheet2.xml"] =
        std::string("<x:worksheet xmlns:x=\"") + kMain +
        "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" "
        "t=\"inlineStr\"><x:is><x:t>Jen</x:t></x:is></x:c></x:row>"
        "<x:row r=\"2\"><x:c r=\"A2\" "
        "s=\"2\"><x:v>1</x:v></x:c></x:row></x:sheetData></x:worksheet>";
    return parts;
}

TEST(XlsxSource, ValuesOfEveryKind)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("cenik.xlsx"));
    writeZip(path, workbookParts(false));
    auto source = openImportSource(path, ImportSourceType::Excel);
    EXPECT_EQ(source->tables(),
              (QStringList{QStringLiteral("Ceník 2024$"), QStringLiteral("List 2$")}));
    // F1 has a style but no value, so the column gets a name from its position, F6. "Pozn." is
    // joined from two runs of an inline string.
    EXPECT_EQ(source->columns(QStringLiteral("Ceník 2024$")),
              (QStringList{"Katalog", "Popis", "Cena", "Datum", "Aktivní", "F6", "Pozn."}));
    // The quoted form of the name must find the same sheet as the plain one.
    const QList<QVariantList> rows = readRows(*source, QStringLiteral("'Ceník 2024$'"));
    ASSERT_EQ(rows.size(), 2); // the gap and the row of empty cells are no rows
    // A number without a fraction gives qint64, and 12.5 stays a number despite its currency
    // format. 45322 becomes a date only through its style, and the formula cell gives its stored
    // result, "ok".
    EXPECT_EQ(rows[0], (QVariantList{qint64(12345), QStringLiteral("Šroub\rM6 <zinek>"), 12.5,
                                     QDate(2024, 1, 31), true, QVariant(), QStringLiteral("ok")}));
    // The error in A4 reads as an empty value. 45322.75 adds three quarters of a day to the date,
    // which is 18:00. The 99 of H4 shows up nowhere, because the rows end at the seventh column.
    EXPECT_EQ(rows[1], (QVariantList{QVariant(), QStringLiteral("a & b č"), QVariant(),
                                     QDateTime(QDate(2024, 1, 31), QTime(18, 0)), false, QVariant(),
                                     QVariant()}));
    // The sheet is found without its "$" and in lower case.
    EXPECT_EQ(readRows(*source, QStringLiteral("list 2")),
              (QList<QVariantList>{{QDate(1900, 1, 1)}}));
    EXPECT_THROW(source->columns(QStringLiteral("List3$")), ImportError);

    // The 1904 date system moves every date.
    const QString path1904 = folder.file(QStringLiteral("mac.xlsx"));
    writeZip(path1904, workbookParts(true));
    auto mac = openImportSource(path1904, ImportSourceType::Excel);
    // The number 1 is 1900-01-01 in the usual system. Counted from 1904-01-01 as day 0, it becomes
    // 1904-01-02.
    EXPECT_EQ(readRows(*mac, QStringLiteral("List 2$")),
              (QList<QVariantList>{{QDate(1904, 1, 2)}}));
}

TEST(XlsxSource, DamagedPackagesAreErrors)
{
    TempFolder folder;
    auto parts = workbookParts(false);
    std::string& sheet = parts["xl/worksheets/sheet1.xml"];
    // The searched text has 11 characters, so 9 more are kept and the part ends within the tag of
    // the first cell, right after r="A4".
    sheet.resize(sheet.find("<row r=\"4\">") + 20); // the sheet ends inside a row
    const QString cut = folder.file(QStringLiteral("cut-sheet.xlsx"));
    writeZip(cut, parts);
    // Opening stands outside EXPECT_THROW on purpose: it has to succeed, and the damage is
    // reported only while the rows are read.
    auto source = openImportSource(cut, ImportSourceType::Excel);
    EXPECT_THROW(readRows(*source, QStringLiteral("Ceník 2024$")), ImportError);

    parts = workbookParts(false);
    // The first match is cell B2. It now asks for text 7, while the table has only 0 to 2; the
    // length 8 is that of the replaced element.
    parts["xl/worksheets/sheet1.xml"].replace(parts["xl/worksheets/sheet1.xml"].find("<v>2</v>"), 8,
                                              "<v>7</v>");
    const QString badIndex = folder.file(QStringLiteral("bad-index.xlsx"));
    writeZip(badIndex, parts);
    EXPECT_THROW(readRows(*openImportSource(badIndex, ImportSourceType::Excel),
                          QStringLiteral("Ceník 2024$")),
                 ImportError);

    parts = workbookParts(false);
    // What remains is a proper zip archive, but without the part that lists the sheets.
    parts.erase("xl/workbook.xml");
    const QString noWorkbook = folder.file(QStringLiteral("zip.xlsx"));
    writeZip(noWorkbook, parts);
    EXPECT_THROW(openImportSource(noWorkbook, ImportSourceType::Excel), ImportError);

    QFile whole(samplePath(QStringLiteral("xlsx/kadernictvi_cenik.xlsx")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString truncated = folder.file(QStringLiteral("truncated.xlsx"));
    QFile out(truncated);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // A zip archive keeps its directory at the end of the file, so the shortened copy has lost it
    // and cannot be opened at all.
    out.write(whole.readAll().left(60000));
    out.close();
    EXPECT_THROW(openImportSource(truncated, ImportSourceType::Excel), ImportError);
}

// The message of the ImportError reading every row of `table` throws; empty when
// the rows read.
QString readError(ImportSource& source, const QString& table)
{
    // The rows themselves are thrown away. A caller that expects an error checks the text for
    // certain words, so an empty result fails that check too.
    try {
        readRows(source, table);
    } catch (const ImportError& e) {
        return e.message();
    }
    return QString();
}

// A small workbook whose shared-text table is huge (a million empty texts packed
// into a few kilobytes) and whose one cell refers to the last of them: the sheets
// cannot use that many texts, so the workbook is refused at once instead of
// keeping a million entries. Texts that do fit what the sheet can use still stop
// at the memory limit, with the reason.
TEST(XlsxSource, SharedTextsAreBoundedByWhatTheSheetsCanUseAndByMemory)
{
    TempFolder folder;
    auto parts = workbookParts(false);
    // Entry 0 is "Katalog" and the loop adds 999 999 empty ones of 5 bytes each, about 5 MB of
    // XML. The cell in A2 uses index 999 999, the last valid one, so the index itself is no reason
    // for an error.
    const int count = 1000000;
    std::string sst = std::string("<sst xmlns=\"") + kMain + "\"><si><t>Katalog</t></si>";
    sst.reserve(sst.size() + size_t(count) * 5 + 8);
    for (int i = 1; i < count; ++i)
        sst += "<si/>";
    parts["xl/sharedStrings.xml"] = sst + "</sst>";
    parts["xl/worksheets/sheet1.xml"] =
        std::string("<worksheet xmlns=\"") + kMain +
        "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>" +
        std::to_string(count - 1) + "</v></c></row></sheetData></worksheet>";
    const QString hostile = folder.file(QStringLiteral("hostile.xlsx"));
    writeZip(hostile, parts);
    // Confirms the premise of the test: the file on disk stays small, so its size gives no hint of
    // the million entries inside.
    EXPECT_LT(QFileInfo(hostile).size(), 100 * 1024);
    auto source = openImportSource(hostile, ImportSourceType::Excel);
    // The column names can still be read, although they come from the same table of shared texts.
    // Only reading the rows is refused.
    EXPECT_EQ(source->columns(QStringLiteral("Ceník 2024$")),
              QStringList{QStringLiteral("Katalog")});
    const QString refused = readError(*source, QStringLiteral("Ceník 2024$"));
    // The message has to give the number of texts, the file and the sheets as the measure, so that
    // this refusal can be told from the memory limit below.
    EXPECT_TRUE(refused.contains(QStringLiteral("1000000")) &&
                refused.contains(QStringLiteral("hostile.xlsx")) &&
                refused.contains(QStringLiteral("listy sešitu")))
        << refused.toStdString();

    // Three texts of 400 000 characters, each used by a cell, with 1 MB for texts.
    parts = workbookParts(false);
    // Three such texts make 1 200 000 characters, more than the 1 048 576 bytes allowed below even
    // at one byte for each.
    const std::string big(400000, 'x');
    parts["xl/sharedStrings.xml"] = std::string("<sst xmlns=\"") + kMain +
                                    "\"><si><t>Popis</t></si><si><t>" + big + "</t></si><si><t>" +
                                    big + "</t></si><si><t>" + big + "</t></si></sst>";
    std::string rows;
    // Row i + 1 refers to text i: A1 gets "Popis" as the column name, and A2 to A4 get the three
    // long texts. Every text is used, so the check against the sheets cannot be what refuses this
    // workbook.
    for (int i = 0; i < 4; ++i)
        rows += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A" + std::to_string(i + 1) +
                "\" t=\"s\"><v>" + std::to_string(i) + "</v></c></row>";
    parts["xl/worksheets/sheet1.xml"] = std::string("<worksheet xmlns=\"") + kMain +
                                        "\"><sheetData>" + rows + "</sheetData></worksheet>";
    const QString large = folder.file(QStringLiteral("large.xlsx"));
    writeZip(large, parts);
    // openXlsxSource is called directly because it accepts the memory limit as an argument.
    const QString memory =
        readError(*openXlsxSource(large, 1024 * 1024), QStringLiteral("Ceník 2024$"));
    EXPECT_TRUE(memory.contains(QStringLiteral("large.xlsx")) &&
                memory.contains(QStringLiteral("paměti")) &&
                memory.contains(QStringLiteral("1 MB")))
        << memory.toStdString();
    // With the normal limit the same workbook reads whole.
    auto whole = openXlsxSource(large);
    EXPECT_EQ(readRows(*whole, QStringLiteral("Ceník 2024$")),
              (QList<QVariantList>{{QString::fromStdString(big)},
                                   {QString::fromStdString(big)},
                                   {QString::fromStdString(big)}}));
}

TEST(ExcelSource, RealWorkbooksOfBothFormats)
{
    // `row` is the position among the data rows, counted from 0 without the row of names, and
    // `values` is that whole row. Tables are named with or without the closing "$".
    const struct {
        const char* file;
        const char* table;
        QStringList columns;
        int rows;
        int row;
        QVariantList values;
    } cases[] = {
        // the error value in A1 names no column; a formula gives its cached text
        {"xlsx/kadernictvi_cenik.xlsx",
         "Sheet1$",
         {"F1", "Služba", "Cena", "Popis/Služby"},
         5,
         0,
         {QVariant(), QStringLiteral("Střihy a účesy"), QStringLiteral("375 Kč"),
          QStringLiteral("Střihy a účesy")}},
        {"xlsx/atrium_cenik.xlsx",
         "cenik$",
         {"Column1", "Column2", "Column3"},
         22,
         1,
         {QStringLiteral("1lůžkový pokoj"), qint64(500), qint64(600)}},
        {"xlsx/inventory-table.xlsx",
         "Sheet1",
         {"Item", "Type", "Quantity"},
         4,
         3,
         {qint64(4), QStringLiteral("Pear"), qint64(100)}},
        {"xls/profiles.xls",
         "PROFILEDEF$",
         {"PROFIL", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"},
         14,
         0,
         {QStringLiteral("P8.2"), qint64(100), qint64(101), qint64(102), qint64(103), qint64(104),
          qint64(105), qint64(106), qint64(107), qint64(108), qint64(109), qint64(110),
          qint64(111)}},
        {"xls/merge_cells.xls",
         "Sheet1$",
         {"Row Merge", "F2", "Not Merged"},
         1,
         0,
         {QStringLiteral("Column Merge"), QStringLiteral("Chunk Merged"), QVariant()}},
        // 8-bit strings of a CODEPAGE 1252 workbook
        {"xls/sheet_name_parsing.xls",
         "Sheet1$",
         {"Titel", "Orginaltitel", "År", "Regissör", "Ditt betyg", "Datum", "IMDB#"},
         0,
         0,
         {}},
    };
    for (const auto& c : cases) {
        auto source =
            openImportSource(samplePath(QString::fromLatin1(c.file)), ImportSourceType::Excel);
        const QString table = QString::fromLatin1(c.table);
        // A column without a usable title is named by its position, as with "F1" for an error
        // value and "F2" in merge_cells.xls.
        EXPECT_EQ(source->columns(table), c.columns) << c.file;
        const QList<QVariantList> rows = readRows(*source, table);
        ASSERT_EQ(rows.size(), c.rows) << c.file;
        // A sheet with no data rows has nothing to compare, and rows[0] would be out of range.
        if (!c.values.isEmpty()) {
            EXPECT_EQ(rows[c.row], c.values) << c.file;
        }
    }

    // A Czech census workbook: the title row names the columns, Czech texts whole.
    auto census =
        openImportSource(samplePath(QStringLiteral("xls/zvcr034.xls")), ImportSourceType::Excel);
    EXPECT_EQ(census->tables(), QStringList{QStringLiteral("Data$")});
    const QList<QVariantList> rows = readRows(*census, QStringLiteral("Data$"));
    // The test stops on a wrong count, as rows[3] below needs at least four rows.
    ASSERT_EQ(rows.size(), 93);
    EXPECT_EQ(rows[3].value(1), QStringLiteral("Hlavní město Praha"));
    EXPECT_EQ(readRows(*census, QStringLiteral("Data$")).size(), 93); // a second read starts over

    auto errors =
        openImportSource(samplePath(QStringLiteral("xlsx/errors.xlsx")), ImportSourceType::Excel);
    EXPECT_EQ(errors->tables(), (QStringList{"Feuil1$", "Feuil2$", "Feuil3$"}));
    EXPECT_TRUE(errors->columns(QStringLiteral("Feuil1$")).isEmpty()); // error values only
}

TEST(ExcelSource, ContentDecidesNotTheName)
{
    // Each sample is copied under the extension of the other format. If the name decided, the
    // reader for the wrong format would get the file and fail.
    TempFolder folder;
    const struct {
        const char* sample;
        const char* copy;
    } cases[] = {{"xlsx/inventory-table.xlsx", "prices.xls"}, {"xls/profiles.xls", "prices.xlsx"}};
    for (const auto& c : cases) {
        const QString copy = folder.file(QString::fromLatin1(c.copy));
        ASSERT_TRUE(QFile::copy(samplePath(QString::fromLatin1(c.sample)), copy));
        EXPECT_FALSE(openImportSource(copy, ImportSourceType::Excel)->tables().isEmpty()) << c.copy;
    }
}

TEST(ExcelSource, RefusedWorkbooksSayWhy)
{
    // Both files are recognised but cannot be read, and each must be refused with its own reason:
    // one is encrypted, the other in an old format.
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"xls/issue_385.xls", "zašifrovaný"},
        {"xls/biff4_no_format_no_window2.xls", "starém formátu"},
    };
    for (const auto& c : cases) {
        try {
            openImportSource(samplePath(QString::fromLatin1(c.file)), ImportSourceType::Excel);
            ADD_FAILURE() << c.file << " opened";
        } catch (const ImportError& e) {
            // The expected words contain Czech letters, so they are converted from UTF-8; the file
            // names are plain ASCII, for which Latin-1 is enough.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says)))
                << e.message().toStdString();
        }
    }
}

TEST(ExcelSource, WorkbookWithSheetNamesOutsideAsciiImports)
{
    // Reported as damaged while the import read .xls files through FreeXL.
    auto source =
        openImportSource(samplePath(QStringLiteral("xls/Formate.xls")), ImportSourceType::Excel);
    EXPECT_EQ(source->tables(), (QStringList{"Blätt1$", "ÖÄÜ$", "Blätt3$", "Formate$"}));
    // A date in the first row names its column.
    EXPECT_EQ(source->columns(QStringLiteral("Blätt1$")), (QStringList{"Huber", "3.7.1907"}));
    const QList<QVariantList> rows = readRows(*source, QStringLiteral("Blätt1"));
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows[0], (QVariantList{QStringLiteral("Äcker"), QDate(2005, 2, 23)}));
    // The cell holds a time without a date, a number below 1 (17:47:13 is about 0.7411 of a day),
    // so it falls on day 0, 1899-12-30.
    EXPECT_EQ(rows[4], (QVariantList{QStringLiteral("Abends"),
                                     QDateTime(QDate(1899, 12, 30), QTime(17, 47, 13))}));
    EXPECT_EQ(rows[8], (QVariantList{QStringLiteral("wenig"), 1.2}));
    // The sheet's first value, -100, names its only column.
    EXPECT_EQ(source->columns(QStringLiteral("ÖÄÜ$")), QStringList{QStringLiteral("-100")});
    EXPECT_EQ(readRows(*source, QStringLiteral("Blätt3$")).size(), 11);
    // The first row has gone into the column names, so only the two rows after it are left here.
    EXPECT_EQ(readRows(*source, QStringLiteral("Formate$")),
              (QList<QVariantList>{{QStringLiteral("GREEN"), QStringLiteral("GREEN")},
                                   {QStringLiteral("BLUE"), QStringLiteral("BLUE")}}));
}

TEST(ExcelSource, WorkbookWithDamagedSheetRecordsIsAnError)
{
    // Seventeen bytes of a sheet's records (found by fuzzing) leave a FORMULA
    // record shorter than its fixed part.
    QFile whole(samplePath(QStringLiteral("xls/profiles.xls")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QByteArray bytes = whole.readAll();
    // Pairs of file offset and new byte value. The offsets fit only this sample and would hit
    // other records if the file were replaced.
    const std::pair<int, unsigned char> patch[] = {
        {17130, 11}, {17145, 37}, {17146, 0}, {17186, 50}, {17240, 50}, {17294, 50},
        {17295, 0},  {17348, 0},  {17349, 0}, {17352, 0},  {17353, 0},  {17356, 0},
        {17357, 0},  {17361, 0},  {17365, 0}, {17367, 2},  {17369, 0},
    };
    for (const auto& [at, value] : patch)
        bytes[at] = char(value);
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("profily.xls"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    try {
        auto source = openImportSource(path, ImportSourceType::Excel);
        // Opening may still succeed, since the damage lies in the records of a sheet. Reading
        // every sheet makes sure the damaged one is reached.
        for (const QString& table : source->tables())
            readRows(*source, table);
        ADD_FAILURE() << "the workbook read";
    } catch (const ImportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("poškozený"))) << e.message().toStdString();
    }
}

TEST(ExcelSource, SheetNamesDatesAndFormats)
{
    // The third sheet has a name that itself ends in "$", the sign that otherwise marks a sheet as
    // a table.
    const QStringList sheets = {QStringLiteral("List1"), QStringLiteral("Ceník 2024"),
                                QStringLiteral("A$")};
    // Quotes, case and a closing "$" do not matter. "A$" must match the full name as well: with
    // the "$" always cut off first, it would look for a sheet "A" and find none. "A$$" is the same
    // name with the sign added. An unknown or empty name gives -1.
    const struct {
        QString table;
        int index;
    } names[] = {{"List1$", 0}, {"list1", 0}, {"'Ceník 2024$'", 1}, {"Ceník 2024", 1},
                 {"A$", 2},     {"A$$", 2},   {"List2$", -1},       {"", -1}};
    for (const auto& c : names)
        EXPECT_EQ(findSheet(sheets, c.table), c.index) << c.table.toStdString();

    // Excel counts a 29 February 1900 that never existed as number 60. So 59 is 28 February,
    // counted from 1899-12-31, while 61 is 1 March, counted from 1899-12-30. A whole number gives
    // a QDate and a fraction a QDateTime. Unlike accessDateTime(), negative numbers are not dates
    // here and give an empty value, as do numbers far too large.
    const struct {
        double serial;
        bool date1904;
        QVariant value;
    } dates[] = {
        {1, false, QDate(1900, 1, 1)},
        {59, false, QDate(1900, 2, 28)},
        {61, false, QDate(1900, 3, 1)},
        {45322, false, QDate(2024, 1, 31)},
        {45322.5, false, QDateTime(QDate(2024, 1, 31), QTime(12, 0))},
        {0.25, false, QDateTime(QDate(1899, 12, 30), QTime(6, 0))},
        {0, true, QDate(1904, 1, 1)},
        {-1, false, QVariant()},
        {1e9, false, QVariant()},
    };
    for (const auto& c : dates)
        EXPECT_EQ(sheetDate(c.serial, c.date1904), c.value) << c.serial;

    // Built-in formats such as 14 and 22 are known by their number and come without a code. In the
    // other codes a date letter counts only outside quotes and most brackets: the "d" of [Red] and
    // the "s" of " ks" do not make a date, nor does the currency sign [$Kč-405]. [h] is the
    // exception, since it stands for elapsed hours.
    const struct {
        int id;
        QByteArray code;
        bool date;
    } formats[] = {
        {14, "", true},
        {22, "", true},
        {0, "", false},
        {4, "#,##0.00", false},
        {164, "d\\.m\\.yyyy", true},
        {165, "#,##0.00\\ \"Kč\"", false},
        {166, "[Red]0.00", false},
        {167, "[h]:mm", true},
        {168, "hh:mm;@", true},
        {169, "General", false},
        {170, "0\" ks\"", false},
        {171, "[$-405]d\\. mmmm yyyy", true},
        {172, "#,##0 [$Kč-405]", false},
    };
    for (const auto& c : formats)
        EXPECT_EQ(xlsxIsDateFormat(c.id, c.code), c.date) << c.code.constData();
}

} // namespace
