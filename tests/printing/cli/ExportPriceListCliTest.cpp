// tarvel-cli export-pricelist: the demonstration firm's price list exported
// through the program's templates and read back, stored settings naming sheets
// that are gone, and the failures with their exit codes.
#include "store/Connection.h"
#include "tests/printing/xlsx/XlsxReadBack.h"
#include "tests/support/CliRun.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QString writeText(const QString& path, const QString& text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    return path;
}

} // namespace

TEST(ExportPriceListCli, ExportsTheDemoPriceListAndRefusesWhatItCannotDo)
{
    TempFolder tmp;
    const QString data = tmp.file("data");
    ASSERT_EQ(runCli({"--data", data, "init"}).code, 0);
    qint64 items = 0, firstSheetItems = 0;
    {
        // A cost item, which never goes out.
        Connection demo;
        demo.open(data + "/DEMO.MDB");
        demo.execute("UPDATE Zasoby SET Nakladova = 1, Popis = 'Doprava (náklad)' WHERE ID = "
                     "(SELECT MIN(ID) FROM Zasoby WHERE Sklad = 2)");
        items = demo.scalar("SELECT COUNT(*) FROM Zasoby WHERE Nakladova = 0").toLongLong();
        firstSheetItems =
            demo.scalar("SELECT COUNT(*) FROM Zasoby WHERE Nakladova = 0 AND Sklad = 2")
                .toLongLong();
        demo.close();
    }
    const QStringList base = {"--data", data, "--firm", "DEMO", "export-pricelist"};

    // The named dealer setting of the demonstration firm (all sheets, three levels).
    const QString dealer = tmp.file("dealer.xlsx");
    CliResult r = runCli(base + QStringList{"--report", "_CEND4SK", "--out", dealer, "--settings",
                                            "Dealerský ceník (3 hladiny)"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("items: %1\n").arg(items));
    ReadSheet s = readWorkbook(dealer)["Ceník"];
    int numbers = 0;
    QStringList popisy;
    for (int row = 7; row <= s.maxRow; ++row) {
        const auto price = s.cells.find("E" + QString::number(row));
        if (price == s.cells.end())
            continue;
        EXPECT_EQ(price->second.type, "n") << row;
        ++numbers;
        popisy << s.text("A" + QString::number(row));
    }
    EXPECT_EQ(numbers, items); // one row of prices per item, nothing else
    EXPECT_FALSE(popisy.contains("Doprava (náklad)"));

    // A settings file naming a sheet that is gone and one that exists: the one left.
    const QString one = tmp.file("one.xlsx");
    const QString settings = writeText(tmp.file("nastaveni.txt"),
                                       "VyberListu=3\r\nList1=999\r\nList2=2\r\nOznacListu=2");
    r = runCli(base + QStringList{"--report", "_CEN", "--out", one, "--settings-file", settings,
                                  "--no-groups"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("items: %1\n").arg(firstSheetItems));
    EXPECT_EQ(readWorkbook(one)["Ceník"].text("A7"), "Svítidla");

    // A dealer column naming a price level that is gone: no price, an empty cell for
    // every item (the print leaves it empty too).
    const QString gone = tmp.file("gone-level.xlsx");
    r = runCli(base + QStringList{"--report", "_CEND4SK", "--out", gone, "--settings-file",
                                  writeText(tmp.file("level.txt"),
                                            "VyberListu=2\r\nDealersky=-1\r\nCena1=NENI\r\n"
                                            "Nadpis1=Zrušená hladina")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    s = readWorkbook(gone)["Ceník"];
    EXPECT_EQ(s.text("B6"), "Zrušená hladina");
    QStringList levelPrices;
    for (int row = 7; row <= s.maxRow; ++row)
        if (s.cells.count("B" + QString::number(row)))
            levelPrices << s.text("B" + QString::number(row));
    EXPECT_EQ(levelPrices, QStringList{}) << "no 0 written for a missing price";

    const struct {
        QStringList args;
        int code;
        QString err;
    } failures[] = {
        {{"--report", "_CENSK", "--out", tmp.file("x.xlsx"), "--settings-file",
          writeText(tmp.file("gone-group.txt"), "VyberSkupin=2\r\nSkupina1=999\r\nOznacSkupin=1")},
         1,
         "Vyberte alespoň jednu skupinu nebo filtr vypněte.\n"},
        {{"--report", "_CEN", "--out", tmp.file("x.xlsx"), "--settings-file",
          writeText(tmp.file("gone.txt"), "VyberListu=3\r\nList1=999\r\nOznacListu=1")},
         1,
         "Vyberte alespoň jeden list nebo filtr vypněte.\n"},
        // Not one of the program's templates, though its name starts with "_": no
        // reinstalling brings it back.
        {{"--report", "_NENI", "--out", tmp.file("x.xlsx")},
         1,
         "Převodní šablona - soubor \"" + data + "/PRINT/_NENI.XLSX\" neexistuje.\n"},
        {{"--report", "_CENSK", "--out", tmp.file("chybi/x.xlsx")},
         1,
         "Složka pro export \"" + tmp.file("chybi") + "\" neexistuje.\n"},
        {{"--report", "_CENSK"}, 2, QString()},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.args.join(' ').toStdString());
        r = runCli(base + f.args);
        EXPECT_EQ(r.code, f.code);
        if (!f.err.isEmpty()) {
            EXPECT_EQ(r.err, f.err);
        }
        EXPECT_FALSE(QFile::exists(tmp.file("x.xlsx")));
    }
}
