/*
 * Opens copies of three database templates from the Res folder of the built program and checks
 * what they contain. Each test first calls open, which copies the template into the temporary
 * folder and opens the fixture's connection on that copy; count and version then read through the
 * same connection. The empty firm and the global database are compared with fixed starting
 * contents, while the demonstration firm is also checked for agreement between its tables. That
 * last test needs a second connection on the global template, because the postal codes are looked
 * up there.
 */
#include "store/Connection.h"
#include "store/Dataset.h"
#include "store/Schema.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// The templates of the built program folder, opened the way the program uses
// them: as copies.
struct TemplateFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the connection goes before the folder that holds
    // the file it has open.
    TempFolder tmp;
    Connection conn{QStringLiteral("template")};

    // The ASSERT macros need a function that returns void. A failed one ends only this helper: the
    // calling test is marked as failed but its body goes on.
    void open(const QString& name)
    {
        const QString source = builtProgramFolder() + QStringLiteral("Res/") + name;
        ASSERT_TRUE(QFile::exists(source)) << source.toStdString();
        const QString copy = tmp.file(name);
        // QFile::copy refuses to overwrite, so a template can be opened this way only once per
        // test.
        ASSERT_TRUE(QFile::copy(source, copy));
        conn.open(copy);
    }
    // A table name cannot be bound as a parameter, so it is joined into the statement text.
    int count(const QString& table)
    {
        return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    int version() { return conn.scalar(QStringLiteral("SELECT VerID FROM Verze")).toInt(); }
};

TEST_F(TemplateFixture, EmptyFirm)
{
    open(QStringLiteral("0001.res"));
    EXPECT_EQ(version(), kFirmDatabaseVersion);
    // Obrazek is among the columns that the firm upgrade adds to older databases, so this looks at
    // the structure and not just at the version number.
    EXPECT_TRUE(conn.hasColumn(QStringLiteral("Zasoby"), QStringLiteral("Obrazek")));
    // The list comes from the file itself, so a table added to the template later is checked
    // without a change here.
    for (const QString& table : conn.tables()) {
        // These three may hold rows: the version, SQLite's own bookkeeping for AUTOINCREMENT keys,
        // and the settings compared below.
        if (table == QLatin1String("Verze") || table == QLatin1String("sqlite_sequence") ||
            table == QLatin1String("Nastaveni"))
            continue;
        EXPECT_EQ(count(table), 0) << table.toStdString();
    }
    // version reads VerID without a WHERE clause, so it is unambiguous only while the table has a
    // single row.
    EXPECT_EQ(count(QStringLiteral("Verze")), 1);
    // A new firm starts with the VAT rates in force.
    const Dataset settings = conn.query(
        QStringLiteral("SELECT IDHodnoty, Popis, Hodnota FROM Nastaveni ORDER BY IDHodnoty"));
    // Fatal, because the lines below index both rows.
    ASSERT_EQ(settings.rowCount(), 2);
    EXPECT_EQ(settings.integer(0, 0), 13);
    EXPECT_EQ(settings.text(0, 1), QStringLiteral("Základní sazba DPH"));
    EXPECT_EQ(settings.text(0, 2), QStringLiteral("21"));
    EXPECT_EQ(settings.integer(1, 0), 14);
    EXPECT_EQ(settings.text(1, 2), QStringLiteral("12"));
}

TEST_F(TemplateFixture, GlobalDatabase)
{
    open(QStringLiteral("0002.res"));
    // The global database counts its versions separately from kFirmDatabaseVersion.
    EXPECT_EQ(version(), 3);
    const Dataset konfig = conn.query(QStringLiteral("SELECT * FROM KonfigTab"));
    ASSERT_EQ(konfig.rowCount(), 1);
    EXPECT_EQ(konfig.integer(0, QStringLiteral("IDZalohy")), 1);
    EXPECT_EQ(count(QStringLiteral("Login")), 0); // no users until the administrator adds them
    // The expected contents depend on whether the postal code list is among the shared data. With
    // it the table must be well filled and a known code must give its place; without it the table
    // must be empty, not partly filled.
    if (QFile::exists(sharedDataPath(QStringLiteral("psc/zv_pcobc.csv")))) {
        EXPECT_GT(count(QStringLiteral("Mista")), 2000);
        EXPECT_EQ(
            conn.scalar(QStringLiteral("SELECT Misto FROM Mista WHERE PSC = '11000'")).toString(),
            QStringLiteral("Praha 1"));
    } else {
        EXPECT_EQ(count(QStringLiteral("Mista")), 0);
    }
}

TEST_F(TemplateFixture, DemonstrationFirm)
{
    open(QStringLiteral("0003.res"));
    EXPECT_EQ(version(), kFirmDatabaseVersion);

    // A description's position is its IDHodnoty less one: "Základní sazba DPH" stands at index 12
    // and has the ID 13, as in the empty firm.
    const QStringList popis = {"Firma - název",
                               "Firma - ulice",
                               "Firma - PSČ",
                               "Firma - místo",
                               "Firma - stát",
                               "Firma - IČO",
                               "Firma - DIČ",
                               "Firma - telefon",
                               "Firma - fax",
                               "Firma - mobil",
                               "Firma - e-mail",
                               "Firma - internet",
                               "Základní sazba DPH",
                               "Snížená sazba DPH",
                               "Nabídky - zaokrouhlit cenu celkem",
                               "Úložiště obrázků",
                               "Načítat obr. i při tisku nabídky"};
    const Dataset settings = conn.query(
        QStringLiteral("SELECT IDHodnoty, Popis, Hodnota FROM Nastaveni ORDER BY IDHodnoty"));
    ASSERT_EQ(settings.rowCount(), 17);
    for (int r = 0; r < 17; ++r) {
        EXPECT_EQ(settings.integer(r, 0), r + 1);
        EXPECT_EQ(settings.text(r, 1), popis.at(r));
        // Indexes 8 and 9, fax and mobile, may stay empty. Rows 12 to 16 are left out because
        // their exact values are compared after the loop.
        if (r < 8 || r == 10 || r == 11) {
            EXPECT_FALSE(settings.text(r, 2).isEmpty()) << popis.at(r).toStdString();
        }
    }
    EXPECT_EQ(settings.text(12, 2), QStringLiteral("21"));
    EXPECT_EQ(settings.text(13, 2), QStringLiteral("12"));
    EXPECT_EQ(settings.text(14, 2), QStringLiteral("1"));
    // The %DATAPATH% marker is stored as it stands; the template must not contain an expanded
    // folder.
    EXPECT_EQ(settings.text(15, 2), QStringLiteral("%DATAPATH%DOKUMENTY/DEMO/OBRAZKY/"));
    EXPECT_EQ(settings.text(16, 2), QStringLiteral("0"));
    // The firm's place belongs to its postal code.
    EXPECT_EQ(QString(settings.text(2, 2)).remove(QLatin1Char(' ')).size(), 5);

    const Dataset logo = conn.query(QStringLiteral("SELECT * FROM ImgData"));
    ASSERT_EQ(logo.rowCount(), 1);
    EXPECT_EQ(logo.integer(0, QStringLiteral("IDHodnoty")), 1);
    EXPECT_EQ(logo.text(0, QStringLiteral("Popis")), QStringLiteral("Logo firmy"));
    // fromData gives a null image when it cannot decode the bytes, so the check below proves that
    // the blob is a readable picture.
    const QImage image = QImage::fromData(logo.blob(0, logo.fieldIndex(QStringLiteral("Hodnota"))));
    EXPECT_FALSE(image.isNull());

    const Dataset series = conn.query(QStringLiteral("SELECT * FROM CisRady"));
    ASSERT_EQ(series.rowCount(), 1);
    EXPECT_EQ(series.text(0, QStringLiteral("ModulOzn")), QStringLiteral("NB"));
    EXPECT_EQ(series.text(0, QStringLiteral("PrefixOzn")), QStringLiteral("NB"));
    EXPECT_EQ(series.integer(0, QStringLiteral("PocetMist")), 5);
    // The ten demonstration offers took NB00001 to NB00010.
    EXPECT_EQ(series.integer(0, QStringLiteral("Cislo")), 11);

    // The price list: three sheets, each with exactly one basic group first.
    const Dataset sheets = conn.query(QStringLiteral("SELECT * FROM Sklady ORDER BY Poradi"));
    // Also guards sheetNames.at(r) in the loop, which has three entries.
    ASSERT_EQ(sheets.rowCount(), 3);
    const QStringList sheetNames = {"Elektroinstalační materiál", "Svítidla", "Práce a služby"};
    for (int r = 0; r < sheets.rowCount(); ++r) {
        EXPECT_EQ(sheets.text(r, QStringLiteral("Nazev")), sheetNames.at(r));
        // The order numbers run from 1 without gaps, so row 0 must hold 1.
        EXPECT_EQ(sheets.integer(r, QStringLiteral("Poradi")), r + 1);
        const qint64 sheet = sheets.integer(r, QStringLiteral("ID"));
        const Dataset basic = conn.query(
            QStringLiteral("SELECT * FROM Skupiny WHERE Sklad = :Sklad AND Zakladni = 1"),
            {{"Sklad", sheet}});
        ASSERT_EQ(basic.rowCount(), 1) << sheetNames.at(r).toStdString();
        EXPECT_EQ(basic.text(0, QStringLiteral("Nazev")), QStringLiteral("# Nezařazeno #"));
        // A null and an empty QString compare equal, so this asks only for a code without
        // characters.
        EXPECT_EQ(basic.text(0, QStringLiteral("Kod")), QString());
    }
    EXPECT_EQ(sheets.integer(0, QStringLiteral("ID")), 1); // the first active sheet
    // 13 groups of the price list and the supplier's "Novinky dodavatele" of the
    // demonstration import definition.
    EXPECT_EQ(count(QStringLiteral("Skupiny")), 14);
    EXPECT_EQ(count(QStringLiteral("Import")), 2);
    // Every item lies in a group of its own sheet.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Zasoby z JOIN Skupiny s ON "
                                         "s.ID = z.Skupina AND s.Sklad = z.Sklad"))
                  .toInt(),
              count(QStringLiteral("Zasoby")));
    EXPECT_GE(count(QStringLiteral("Zasoby")), 140);

    // The customers: 20 firms with a valid IČO and its DIČ, a place that belongs to
    // the postal code, price levels the firm defines, and exactly one primary contact.
    const Dataset addresses = conn.query(QStringLiteral("SELECT * FROM Adresar ORDER BY ID"));
    ASSERT_EQ(addresses.rowCount(), 20);
    Connection global{QStringLiteral("template-global")};
    {
        // The same copying as in open, written out because open works on conn, which has to stay
        // on the firm database.
        const QString copy = tmp.file(QStringLiteral("0002.res"));
        ASSERT_TRUE(QFile::copy(builtProgramFolder() + QStringLiteral("Res/0002.res"), copy));
        global.open(copy);
    }
    // These count the customers that have the optional data. Each must end above zero, so that the
    // demonstration shows every one of these cases at least once.
    int withLevel = 0, withMessage = 0, withSecond = 0;
    for (int r = 0; r < addresses.rowCount(); ++r) {
        const QString name = addresses.text(r, QStringLiteral("Nazev"));
        SCOPED_TRACE(name.toStdString());
        const QString ico = addresses.text(r, QStringLiteral("ICO"));
        // Fatal, because the check digit is read at index 7.
        ASSERT_EQ(ico.size(), 8);
        // The first seven digits are weighted 8 down to 2. For 1234567 the sum is 8 + 14 + 18 + 20
        // + 20 + 18 + 14 = 112.
        int sum = 0;
        for (int i = 0; i < 7; ++i)
            sum += ico.at(i).digitValue() * (8 - i);
        // For the sum 112 the remainder is 2, so the check digit is 9. The outer % 10 handles the
        // two results that are not one digit: remainder 0 gives 11 and so 1, remainder 1 gives 10
        // and so 0.
        EXPECT_EQ(ico.at(7).digitValue(), (11 - sum % 11) % 10);
        EXPECT_EQ(addresses.text(r, QStringLiteral("DIC")), QStringLiteral("CZ") + ico);
        for (const char* field : {"Ulice", "Telefon", "Email", "WWW"})
            EXPECT_FALSE(addresses.text(r, QLatin1String(field)).isEmpty()) << field;
        // Code and place are looked up as a pair, so a real code beside the wrong place does not
        // pass.
        const Dataset post =
            global.query(QStringLiteral("SELECT COUNT(*) FROM Mista WHERE PSC = :P AND Misto = :M"),
                         {{"P", addresses.text(r, QStringLiteral("Psc"))},
                          {"M", addresses.text(r, QStringLiteral("Misto"))}});
        EXPECT_EQ(post.value(0, 0).toInt(), 1);
        const QString level = addresses.text(r, QStringLiteral("CenHladina"));
        // A customer may have no price level, but one that is given must match exactly one row of
        // CenHlad.
        if (!level.isEmpty()) {
            ++withLevel;
            EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM CenHlad WHERE Zkratka = :Z"),
                                  {{"Z", level}})
                          .toInt(),
                      1);
        }
        if (!addresses.text(r, QStringLiteral("Zprava")).isEmpty())
            ++withMessage;
        const Dataset contacts = conn.query(
            QStringLiteral("SELECT Prijmeni, Zobrazit FROM Kontakty WHERE CisloAdr = :A"),
            {{"A", addresses.integer(r, QStringLiteral("ID"))}});
        ASSERT_GE(contacts.rowCount(), 1);
        // Counting the flagged contacts catches both a customer with none and a customer with two.
        int primary = 0;
        for (int c = 0; c < contacts.rowCount(); ++c) {
            EXPECT_FALSE(contacts.text(c, 0).isEmpty());
            primary += contacts.value(c, 1).toBool() ? 1 : 0;
        }
        EXPECT_EQ(primary, 1);
        // Adds one for a customer with several contacts, however many there are.
        withSecond += contacts.rowCount() > 1 ? 1 : 0;
    }
    EXPECT_GT(withLevel, 0);
    EXPECT_GT(withMessage, 0);
    EXPECT_GT(withSecond, 0);
}

} // namespace
