/*
 * Checks how delimited text files become tables of rows, how table names follow from file names,
 * and which errors a bad file gives. The tests that need their own input write its bytes into a
 * temporary folder, open the file through openImportSource and compare what comes back with
 * literals; one test reads shared sample files instead. Control follows the order a caller has to
 * keep: open the source, ask it for a table and its columns, then call next() before reading
 * values from a row reader. CzechNumbers and TableNamesFromTheFileName call their functions
 * directly and need no file.
 */
#include "import/TextSource.h"
#include "import/ImportSource.h"
#include "store/TextCodec.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

// Gives back the path, so a failed open can only be an EXPECT here: ASSERT needs a function
// returning void. The QFile closes when it goes out of scope, which flushes the bytes before the
// caller opens the path for reading.
QString writeFile(const TempFolder& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.file(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Every row of the source's only table, each value as text ("" for empty).
QList<QStringList> readAll(ImportSource& source)
{
    // value(0) yields an empty name instead of crashing when the source lists no table.
    const QString table = source.tables().value(0);
    // The header sets the width of each row read here, so fields beyond it never show up in the
    // result.
    const int columns = int(source.columns(table).size());
    auto rows = source.readRows(table);
    QList<QStringList> out;
    while (rows->next()) {
        QStringList row;
        // toString() turns an invalid QVariant into an empty string, so this helper can't tell an
        // empty field from ""; a test that cares must look at the QVariant itself.
        for (int i = 0; i < columns; ++i)
            row << rows->value(i).toString();
        out << row;
    }
    return out;
}

TEST(TextSource, FirstLineNamesTheColumnsPieceByPiece)
{
    // Quotes come off a piece before it is tested for emptiness: "\"\";X" gives an empty first
    // piece, the list ends there and X is never named. Data rows differ, since there a quoted ";"
    // does not split the field.
    const struct {
        QByteArray firstLine;
        QStringList columns;
    } cases[] = {
        {"\"Kód\";\"Název\";Cena", {"Kód", "Název", "Cena"}},
        {"A;;B", {"A"}}, // an empty piece ends the list
        {"Typ vozu;Cena (Kč);Poznámka;;", {"Typ vozu", "Cena (Kč)", "Poznámka"}},
        {"", {}},                           // an empty first line names nothing
        {"\"a;b\";c", {"\"a", "b\"", "c"}}, // the line is cut at every ";", quotes or not
        {"\"\";X", {}},                     // a piece of two quotes is empty once they go
        {"\" Cena \";\"Sleva",
         {" Cena ", "\"Sleva"}}, // only a piece quoted on both ends loses them
    };
    TempFolder folder;
    for (const auto& c : cases) {
        // The same h.csv is overwritten for each case, which works because WriteOnly truncates it
        // and the previous source is destroyed at the end of its iteration.
        const QString path =
            writeFile(folder, QStringLiteral("h.csv"), c.firstLine + "\r\n1;2;3\r\n");
        auto source = openImportSource(path, ImportSourceType::Text);
        EXPECT_EQ(source->columns(QStringLiteral("h#csv")), c.columns) << c.firstLine.constData();
    }
}

TEST(TextSource, QuotedFieldsCarrySeparatorsQuotesAndLineBreaks)
{
    TempFolder folder;
    const QString path =
        writeFile(folder, QStringLiteral("cenik.2024.csv"),
                  "Kat;Popis;Cena\r\n"
                  "A1;\"Šroub; M6 \"\"zinek\"\"\";12,50\r\n"
                  "A2;\"dva\r\nřádky\";\n"         // line break inside quotes, empty last field
                  "\n"                             // a blank line is no row
                  "A3;navíc;1;přebývá;\"a;b\"\r\n" // fields beyond the header are ignored
                  "A4\r\n"                         // missing fields are empty
                  "\"A5\"x;\"\";\n"                // text after a closing quote stays
                  "A6;konec bez zalomení");
    auto source = openImportSource(path, ImportSourceType::Text);
    EXPECT_EQ(source->tables(), QStringList{QStringLiteral("cenik#2024#csv")});
    // Inside quotes a doubled quote stands for one, so \"\"zinek\"\" arrives as \"zinek\", and the
    // CR LF within a quoted field is kept as it was written.
    const QList<QStringList> expected = {
        {"A1", "Šroub; M6 \"zinek\"", "12,50"},
        {"A2", "dva\r\nřádky", ""},
        {"A3", "navíc", "1"},
        {"A4", "", ""},
        {"A5x", "", ""},
        {"A6", "konec bez zalomení", ""},
    };
    EXPECT_EQ(readAll(*source), expected);
    // A second reader on the same source starts again at the first row, although readAll has
    // already run one to the end.
    auto rows = source->readRows(QStringLiteral("cenik#2024#csv"));
    // The hint counts rows, not lines: the 8 lines after the header hold 6 rows, as A2 spans two
    // lines and one line is blank. It is asked for before the first next().
    EXPECT_EQ(rows->rowCountHint(), 6);
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->value(0).typeId(), QMetaType::QString);
    ASSERT_TRUE(rows->next());
    EXPECT_FALSE(rows->value(2).isValid()); // an empty field is empty, not ""
    EXPECT_THROW(source->columns(QStringLiteral("jina")), ImportError);
}

TEST(TextSource, EncodingIsRecognisedByContent)
{
    const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");
    // The header is plain ASCII, so its bytes are the same in UTF-8 and Windows-1250 and only the
    // data row can tell the two apart.
    const QByteArray body = "Popis\r\n";
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"utf8", body + czech.toUtf8()},
        {"utf8-bom", "\xEF\xBB\xBF" + body + czech.toUtf8()},
        {"cp1250", body + TextCodec::toWindows1250(czech)},
        // Windows' "Unicode" text (UTF-16 with its byte order mark), both byte orders.
        {"utf16le", QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)
                        .encode(QString::fromUtf8(body) + czech)},
        {"utf16be", QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom)
                        .encode(QString::fromUtf8(body) + czech)},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        const QString path = writeFile(folder, QStringLiteral("%1.csv").arg(c.name), c.bytes);
        auto source = openImportSource(path, ImportSourceType::Text);
        // Also shows that a byte order mark doesn't stick to the first column's name.
        EXPECT_EQ(source->columns(source->tables().value(0)), QStringList{QStringLiteral("Popis")})
            << c.name;
        // The text has no closing line break, so the end of the file must finish the row, in
        // UTF-16 as well.
        EXPECT_EQ(readAll(*source), QList<QStringList>{{czech}}) << c.name;
    }
}

TEST(TextSource, QuoteNeverClosedIsAnErrorNamingItsLine)
{
    TempFolder folder;
    const QString path = writeFile(folder, QStringLiteral("q.csv"),
                                   "A;B\r\n1;2\r\n3;\"neuzavřeno\r\n4;5\r\n6;7\r\n");
    auto source = openImportSource(path, ImportSourceType::Text);
    auto rows = source->readRows(QStringLiteral("q#csv"));
    // Opening the file and reading the row before the open quote must still succeed; the error
    // comes only from the next() that reaches it.
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->value(1).toString(), QStringLiteral("2"));
    try {
        rows->next();
        FAIL() << "the rest of the file became one field";
    } catch (const ImportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("řádku 3"))) << e.message().toStdString();
    }
}

TEST(TextSource, RealFilesReadWhole)
{
    // A Czech address book (UTF-8, LF), a price list whose header ends in empty
    // pieces (UTF-8, CR LF) and a ","-separated list with a line break in quotes.
    auto addresses = openImportSource(
        sharedDataPath(QStringLiteral("samples/csv/vparys_adresar.csv")), ImportSourceType::Text);
    const QStringList columns = addresses->columns(QStringLiteral("vparys_adresar#csv"));
    EXPECT_EQ(columns.size(), 10);
    EXPECT_EQ(columns.value(5), QStringLiteral("PSČ"));
    const QList<QStringList> rows = readAll(*addresses);
    ASSERT_EQ(rows.size(), 20);
    // Only the first two fields are compared.
    EXPECT_EQ(rows[0].mid(0, 2),
              (QStringList{QStringLiteral("Miroslav"), QStringLiteral("Mička")}));

    auto prices = openImportSource(sharedDataPath(QStringLiteral("samples/csv/folie_cenik.csv")),
                                   ImportSourceType::Text);
    const QList<QStringList> priceRows = readAll(*prices);
    ASSERT_EQ(priceRows.size(), 10);
    EXPECT_EQ(priceRows[8],
              (QStringList{QStringLiteral("Autobus"), QString(), QStringLiteral("dohodou")}));

    // The call passes no separator, so the source has to work out by itself that this file uses
    // ",".
    auto doctor = openImportSource(sharedDataPath(QStringLiteral("samples/csv/doktorka_cenik.csv")),
                                   ImportSourceType::Text);
    const QList<QStringList> doctorRows = readAll(*doctor);
    ASSERT_EQ(doctorRows.size(), 24);
    // The line break must stay inside the first field of row 23 and not start a new row, which
    // would also change the count above.
    EXPECT_TRUE(doctorRows[22][0].contains(QLatin1Char('\n')));
}

TEST(TextSource, CzechNumbers)
{
    // A comma or a point may be the decimal mark, but not both in one number: "1.234,5" gives no
    // number. Spaces, the no-break one included, are accepted around the number and between its
    // digits, so "1 234,5" is 1234.5. Leftover text such as "Kč" or ",-" rejects the whole value
    // instead of cutting it short.
    const struct {
        QString text;
        std::optional<double> number;
    } cases[] = {
        {"12,50", 12.5},
        {"12.50", 12.5},
        {"-3,2", -3.2},
        {"1 234,5", 1234.5},
        {"1\u00A0234", 1234},
        {" 7 ", 7},
        {"+7", 7},
        {"1e3", 1000},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"2000,-", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1.234,5", std::nullopt},
        {"375 Kč", std::nullopt},
        {" ,", std::nullopt},
        {"12 ", 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseCzechNumber(c.text), c.number) << c.text.toStdString();
}

TEST(ImportSource, TableNamesFromTheFileName)
{
    // Both "\\" and "/" end the folder part, whatever system the test runs on.
    EXPECT_EQ(importTableName(QStringLiteral("C:\\DATA\\CENIK.DBF"), ImportSourceType::DBase),
              QStringLiteral("CENIK"));
    // For dBase only the last extension goes and earlier dots stay.
    EXPECT_EQ(importTableName(QStringLiteral("/data/cenik.2024.dbf"), ImportSourceType::DBase),
              QStringLiteral("cenik.2024"));
    // For text the extension stays in the name and each dot becomes "#"; a name without a dot is
    // left as it is.
    EXPECT_EQ(importTableName(QStringLiteral("C:\\DATA\\cenik.2024.csv"), ImportSourceType::Text),
              QStringLiteral("cenik#2024#csv"));
    EXPECT_EQ(importTableName(QStringLiteral("/data/ceník"), ImportSourceType::Text),
              QStringLiteral("ceník"));
}

TEST(ImportSource, MissingOrWrongFilesAreErrors)
{
    TempFolder folder;
    const QString text = writeFile(folder, QStringLiteral("seznam.xls"), "A;B\r\n1;2\r\n");
    const QString empty = writeFile(folder, QStringLiteral("prazdny.mdb"), "");
    // The type passed in decides which reader is used, not the extension, so one text file serves
    // for three wrong types. A folder exists but is no file, and gets a message of its own.
    const struct {
        QString path;
        ImportSourceType type;
        QString says;
    } cases[] = {
        {folder.file(QStringLiteral("neni.csv")), ImportSourceType::Text, "neexistuje"},
        {folder.file(QStringLiteral("neni.dbf")), ImportSourceType::DBase, "neexistuje"},
        {folder.file(QStringLiteral("neni.xlsx")), ImportSourceType::Excel, "neexistuje"},
        {folder.file(QStringLiteral("neni.mdb")), ImportSourceType::Access, "neexistuje"},
        {folder.path(), ImportSourceType::Text, "není soubor"},
        {text, ImportSourceType::Excel, "není sešit"},     // a text file named .xls
        {text, ImportSourceType::Access, "není databáze"}, // or taken for a database
        {text, ImportSourceType::DBase, "není tabulka dBase"},
        {empty, ImportSourceType::Access, "není databáze"},
        {empty, ImportSourceType::Excel, "není sešit"},
    };
    for (const auto& c : cases) {
        try {
            // The result is dropped because the error must come from opening, before any table is
            // asked for.
            openImportSource(c.path, c.type);
            // ADD_FAILURE doesn't leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.path.toStdString() << " opened";
        } catch (const ImportError& e) {
            // Only a fragment is matched, which leaves the rest of the message free to change.
            EXPECT_TRUE(e.message().contains(c.says)) << e.message().toStdString();
        }
    }
}

} // namespace
