/*
 * Checks how Access databases are read: table and column lists, typed row values, text in several
 * scripts, page-encoded files, and the refusal of locked, cut or altered ones. Tests that read a
 * database get a source from openImportSource; it lists tables and columns and hands out a cursor
 * over the rows of one table. The helpers turn a sample name into a path and drain a cursor into a
 * list. Damaged copies go to a temporary folder, so the samples stay unchanged. The password check
 * on header bytes and the conversion of day numbers are also called directly, without a source.
 */
#include "import/AccessSource.h"
#include "import/ImportSource.h"
#include "tests/support/TempFolder.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString samplePath(const QString& name)
{
    return sharedDataPath(QStringLiteral("samples/mdb/") + name);
}

// Walks the cursor to its end and copies each row in column order, so a test can index rows
// freely. The row width comes from columns(), which is therefore asked first. Nothing is caught
// here: an ImportError from any step reaches the caller, and the damage tests rely on that.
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

TEST(AccessSource, TablesWithoutSystemTablesAndTheirColumns)
{
    auto nwind =
        openImportSource(samplePath(QStringLiteral("nwind.mdb")), ImportSourceType::Access);
    const QStringList tables = nwind->tables();
    EXPECT_EQ(tables.size(), 9);
    EXPECT_TRUE(tables.contains(QStringLiteral("Umsätze")));
    EXPECT_TRUE(tables.contains(QStringLiteral("Order Details")));
    for (const QString& table : tables)
        EXPECT_FALSE(table.startsWith(QStringLiteral("MSys"))) << table.toStdString();
    // The lower-case name finds the table listed as "Order Details", so table lookup ignores case.
    EXPECT_EQ(nwind->columns(QStringLiteral("order details")),
              (QStringList{"OrderID", "ProductID", "UnitPrice", "Quantity", "Discount"}));
    // A system table is refused by name just like a table that does not exist, so a caller cannot
    // reach what tables() leaves out.
    EXPECT_THROW(nwind->columns(QStringLiteral("MSysObjects")), ImportError);
    EXPECT_THROW(nwind->readRows(QStringLiteral("Nic")), ImportError);
}

TEST(AccessSource, TypedValuesOfBothJetVersions)
{
    // Access 97: text, byte, integer, long, double, date, currency, Yes/No.
    auto v1997 =
        openImportSource(samplePath(QStringLiteral("testV1997.mdb")), ImportSourceType::Access);
    const QList<QVariantList> rows = readRows(*v1997, QStringLiteral("Table1"));
    ASSERT_EQ(rows.size(), 2);
    // Byte, integer and long all come out as qint64, currency as double, and the date as QDate
    // rather than QDateTime.
    EXPECT_EQ(rows[1], (QVariantList{QStringLiteral("abcdefg"), QStringLiteral("hijklmnop"),
                                     qint64(2), qint64(222), qint64(333333333), 444.555,
                                     QDate(1974, 9, 21), 3.5, true}));
    // No must read as false, not as an empty value.
    EXPECT_EQ(rows[0].value(8), false);

    // Jet 4: currency, a single (read as the decimal it shows), a memo.
    auto nwind =
        openImportSource(samplePath(QStringLiteral("Northwind.mdb")), ImportSourceType::Access);
    const QList<QVariantList> details = readRows(*nwind, QStringLiteral("Order Details"));
    ASSERT_EQ(details.size(), 2155);
    // A single stores 0.15 as about 0.150000006, so widening it straight to double would not equal
    // the 0.15 expected here.
    EXPECT_EQ(details[6], (QVariantList{qint64(10250), qint64(51), 42.4, qint64(35), 0.15}));
    auto employees = nwind->readRows(QStringLiteral("Employees"));
    const QStringList columns = nwind->columns(QStringLiteral("Employees"));
    ASSERT_TRUE(employees->next());
    EXPECT_TRUE(employees->value(int(columns.indexOf(QStringLiteral("Notes"))))
                    .toString()
                    .startsWith(QStringLiteral("Education includes a BA in psychology")));
    EXPECT_EQ(employees->value(int(columns.indexOf(QStringLiteral("BirthDate")))),
              QDate(1968, 12, 8));
    // The Photo value comes back as an invalid QVariant, not as bytes or text.
    EXPECT_FALSE(employees->value(int(columns.indexOf(QStringLiteral("Photo")))).isValid());
    // The hint is asked after one next() and still gives 9: it counts the rows of the table, not
    // those left to read.
    EXPECT_EQ(employees->rowCountHint(), 9);
}

TEST(AccessSource, TextsInEveryScriptAndEncryptedPages)
{
    auto unicode = openImportSource(samplePath(QStringLiteral("testUnicodeCompV2003.mdb")),
                                    ImportSourceType::Access);
    const QList<QVariantList> rows = readRows(*unicode, QStringLiteral("Table"));
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[1].value(1), QStringLiteral("ääkkösiä"));
    EXPECT_EQ(rows[2].value(1), QStringLiteral("Мир"));
    EXPECT_EQ(rows[4].value(1), QStringLiteral("漢字仮名交じり文"));
    // Page-encoded databases without a password read like any other.
    for (const char* file : {"db97-enc.mdb", "db-enc.mdb"}) {
        auto source =
            openImportSource(samplePath(QString::fromLatin1(file)), ImportSourceType::Access);
        EXPECT_EQ(readRows(*source, QStringLiteral("Table1")),
                  (QList<QVariantList>{{qint64(1), QStringLiteral("hello"), qint64(0)},
                                       {qint64(2), QStringLiteral("world"), qint64(42)}}))
            << file;
    }
}

TEST(AccessSource, PasswordAndDamageAreErrors)
{
    // Catching the error by hand, instead of using EXPECT_THROW, lets the test look at the
    // message, which must give both the reason and the file name.
    try {
        openImportSource(samplePath(QStringLiteral("V2000_with-password.mdb")),
                         ImportSourceType::Access);
        ADD_FAILURE() << "a password-protected database opened";
    } catch (const ImportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("chráněná heslem")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("V2000_with-password.mdb")));
    }
    // The header check names no database without a password.
    for (const char* file :
         {"nwind.mdb", "Northwind.mdb", "DateTestDatabase.mdb", "db-enc.mdb", "testV1997.mdb"}) {
        QFile f(samplePath(QString::fromLatin1(file)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The check works on the first 256 bytes of the file alone, with no source opened.
        // db-enc.mdb matters in this list because its pages are encoded although it has no
        // password.
        EXPECT_FALSE(accessHeaderHasPassword(f.read(0x100))) << file;
    }

    // A database cut short: an error when opened or read, never a crash.
    QFile whole(samplePath(QStringLiteral("testV1997.mdb")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    TempFolder folder;
    // Access 97 pages have 2048 bytes, so the cuts fall inside the first page (144), exactly after
    // the second (4096) and inside the tenth (20000 / 2048 = 9.77).
    for (const qsizetype size : {qsizetype(0x90), qsizetype(4096), qsizetype(20000)}) {
        const QString path = folder.file(QStringLiteral("cut%1.mdb").arg(size));
        QFile cut(path);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(size));
        // Closing writes out what is still buffered; otherwise the source could open a file
        // shorter than intended.
        cut.close();
        // Either step may throw. Every table is read because a cut can lie beyond what opening
        // needs and show up only in the rows.
        try {
            auto source = openImportSource(path, ImportSourceType::Access);
            for (const QString& table : source->tables())
                readRows(*source, table);
            ADD_FAILURE() << size << " bytes read as a whole database";
        } catch (const ImportError&) {
        }
    }
}

TEST(AccessSource, CatalogThatMdbtoolsCannotFinishIsAnError)
{
    // One byte of a catalog property length (found by fuzzing) sends mdbtools
    // into an endless loop that allocates without bound.
    QFile whole(samplePath(QStringLiteral("testV1997.mdb")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QByteArray bytes = whole.readAll();
    // The offset fits only this very sample. If the file is ever replaced, the test stops here
    // instead of altering some unrelated byte.
    ASSERT_EQ(bytes[100363], '\x01');
    bytes[100363] = '\x4C';
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("smycka.mdb"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    try {
        // No table is read afterwards, so the error has to come from opening itself.
        openImportSource(path, ImportSourceType::Access);
        ADD_FAILURE() << "the database opened";
    } catch (const ImportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("poškozený"))) << e.message().toStdString();
    }
}

TEST(AccessSource, DateValues)
{
    // Day 0 is 1899-12-30; the whole part counts days and the fraction is the time of day. For
    // -1.25 the date goes back one day to 12-29 and .25 then adds six hours, while plain addition
    // would give 12-28 18:00. The years 100 and 9999 are the outermost valid ones, and a number
    // outside them or NaN gives an invalid QDateTime.
    const struct {
        double value;
        QDateTime expected;
    } cases[] = {
        {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {45000.5, QDateTime(QDate(2023, 3, 15), QTime(12, 0))},
        {-1.25,
         QDateTime(QDate(1899, 12, 29), QTime(6, 0))}, // before 1900 the time still counts forward
        {2958465.0, QDateTime(QDate(9999, 12, 31), QTime(0, 0))},
        {-657434.0, QDateTime(QDate(100, 1, 1), QTime(0, 0))},
        {3e6, QDateTime()},
        {std::numeric_limits<double>::quiet_NaN(), QDateTime()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(accessDateTime(c.value), c.expected) << c.value;
}

} // namespace
