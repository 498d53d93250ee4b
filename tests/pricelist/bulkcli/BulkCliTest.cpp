/*
 * Runs the command line's bulk operations end to end: each test starts a command, checks its exit
 * code and output, then reads the firm's database to see what really changed. The fixture first
 * creates a data folder with init, and the later commands and queries work on the DEMO firm in it.
 * Expected counts and sums are mostly queried from that data rather than written as constants, so
 * they have to be taken before the command that changes them. Refused commands are held to the
 * opposite rule: the item values read before them must be found again afterwards.
 */
#include "store/Connection.h"
#include "store/Dataset.h"
#include "tests/support/CliRun.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// The demonstration firm in a new data folder, changed by the command line and
// read back through its own connection.
struct BulkCli : ::testing::Test {
    TempFolder tmp;
    QString data = tmp.file("d");

    void SetUp() override { ASSERT_EQ(run({"init"}).code, 0); }

    // Prepends the data folder and the firm to the arguments; only the exact list {"init"} goes
    // without --firm.
    CliResult run(const QStringList& args)
    {
        QStringList all = {"--data", data, "--firm", "DEMO"};
        if (args == QStringList{"init"})
            all = {"--data", data};
        return runCli(all + args);
    }
    // Returns the first column of each row as text. A query without rows gives an empty list, so
    // value(0) on it is an empty string and not a failure.
    QStringList column(const QString& sql)
    {
        Connection c(QStringLiteral("cli-test"));
        c.open(data + "/DEMO.MDB");
        const Dataset d = c.query(sql);
        QStringList out;
        for (int r = 0; r < d.rowCount(); ++r)
            out << d.text(r, 0);
        return out;
    }
};

TEST_F(BulkCli, RepricesWithValuesOrOnlyRecalculates)
{
    const QString count = column("SELECT COUNT(*) FROM Zasoby").value(0);
    const QString sum = column("SELECT printf('%.4f', SUM(NakCena)) FROM Zasoby").value(0);
    CliResult r = run({"reprice", "--set", "NakCena=*1.1", "--set", "Zaok=1"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "nastaveno: " + count + "\npřepočteno: " + count + "\n");
    EXPECT_TRUE(r.err.contains("Přecenění položek bylo dokončeno."));
    // Both sides are rounded to four decimals as text, so the total must grow by the coefficient
    // without visible per-item rounding.
    EXPECT_EQ(column("SELECT printf('%.4f', SUM(NakCena)) FROM Zasoby").value(0),
              QString::number(sum.toDouble() * 1.1, 'f', 4));
    // DISTINCT giving exactly one row proves two things: such items exist, and they all hold 1.
    EXPECT_EQ(column("SELECT DISTINCT Zaok FROM Zasoby WHERE CenSkupina = ''"), QStringList{"1"});
    EXPECT_EQ(column("SELECT COUNT(*) FROM Zasoby WHERE Chyba = True"), QStringList{"0"});

    // Without --set nothing is set, and the rate narrows the recalculation to the items counted
    // below.
    r = run({"reprice", "--rate", "21"});
    ASSERT_EQ(r.code, 0);
    const QString with21 = column("SELECT COUNT(*) FROM Zasoby WHERE SazbaDPH = 21").value(0);
    EXPECT_EQ(r.out, "nastaveno: 0\npřepočteno: " + with21 + "\n");
}

// Bad options and values exit non-zero without a change; an inconsistent price
// group prints its problems.
TEST_F(BulkCli, RefusesWithoutAChange)
{
    // Compared once, at the very end, so it covers the refused cases and the inconsistent group
    // together.
    const QStringList before = column("SELECT NakCena || PrCenaBDPH || Znacka FROM Zasoby");
    struct Case {
        QStringList args;
        int code;
        const char* message;
    };
    // A setting that cannot be read exits with 2, one that is read but refused with 1. "+-100000"
    // is a raise by a negative amount; its message names an item, so only a fixed piece of it is
    // compared.
    const QList<Case> cases = {
        {{"reprice", "--set", "Marze=*2"}, 2, "Neplatné nastavení: Marze=*2"},
        {{"reprice", "--set", "NakCena=*0"}, 1, "Koeficient musí být větší než nula."},
        {{"reprice", "--set", "SazbaDPH=17"},
         1,
         "Zvolená sazba DPH není mezi sazbami v nastavení programu."},
        {{"reprice", "--set", "NakCena=+-100000"}, 1, "by položka"},
        {{"reprice", "--sheet", "999"}, 1, "List 999 neexistuje."},
        {{"bulk-text", "--identifiers", "add", ""}, 1, "Vyberte alespoň jeden identifikátor"},
        {{"move-items", "--items", "1,2", "--sheet", "1", "--group", "999"},
         1,
         "Musíte vybrat skupinu."},
    };
    for (const Case& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message)))
            << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    {
        // Written by direct SQL; the block ends this connection's scope before column() makes
        // another of the same name.
        Connection c(QStringLiteral("cli-test"));
        c.open(data + "/DEMO.MDB");
        c.execute("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Prepocitat, TypHodnoty, Hodnota, "
                  "VychCena, Zaok, SDPH, Prevzato) SELECT MIN(ID), 'ZMIZELA', -1, 0, 5, 0, 0, 0, 0 "
                  "FROM CenSkup");
    }
    // The value itself is acceptable, so the refusal comes from the price group. Its problems are
    // expected on standard output, unlike the messages above.
    const CliResult r = run({"reprice", "--set", "NakCena=+1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains("Zjištěna nekonzistence v databázi:")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Nelze pokračovat, nejprve opravte cenovou skupinu!"));
    EXPECT_EQ(column("SELECT NakCena || PrCenaBDPH || Znacka FROM Zasoby"), before);
}

TEST_F(BulkCli, SetsTextsAndMovesItemsAndGroups)
{
    const QString group = column("SELECT MIN(ID) FROM Skupiny WHERE Zakladni = 0").value(0);
    const QString sheet = column("SELECT Sklad FROM Skupiny WHERE ID = " + group).value(0);
    const QString inGroup = column("SELECT COUNT(*) FROM Zasoby WHERE Skupina = " + group).value(0);
    CliResult r = run({"bulk-text", "--group", group, "--set", "TextMJ=bal.", "--set",
                       "Dostupnost=S", "--identifiers", "add", "nove,x"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "změněno: " + inGroup + "\n");
    EXPECT_EQ(column("SELECT DISTINCT TextMJ || Dostupnost FROM Zasoby WHERE Skupina = " + group),
              QStringList{"bal.S"});
    // An underscore is a wildcard in LIKE, hence the escapes: "nove,x" must be stored as _NOVE_X_,
    // in capitals with an underscore around each identifier.
    EXPECT_EQ(column("SELECT COUNT(*) FROM Zasoby WHERE Skupina = " + group +
                     " AND Identif LIKE '%\\_NOVE\\_X\\_' ESCAPE '\\'"),
              QStringList{inGroup});

    // Moving a group must also change the sheet stored in its items, not just the group's own.
    const QString other = column("SELECT MIN(ID) FROM Sklady WHERE ID <> " + sheet).value(0);
    r = run({"move-groups", "--groups", group, "--sheet", other});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "přesunuto: 1\n");
    EXPECT_EQ(column("SELECT DISTINCT Sklad FROM Zasoby WHERE Skupina = " + group),
              QStringList{other});
    // After the move this item lies on the other sheet, so the next command has to change both its
    // sheet and its group.
    const QString item = column("SELECT MIN(ID) FROM Zasoby WHERE Skupina = " + group).value(0);
    const QString basic =
        column("SELECT ID FROM Skupiny WHERE Zakladni = True AND Sklad = " + sheet).value(0);
    r = run({"move-items", "--items", item, "--sheet", sheet, "--group", basic});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(column("SELECT Sklad || ':' || Skupina FROM Zasoby WHERE ID = " + item),
              QStringList{sheet + ":" + basic});
}

} // namespace
