// The export branch of the print window for the price list: a price list built
// from the firm's data and exported through the program's template, read back
// (the items in order, cost items and filtered items left out, the dealer column
// as the pricing library computes it), and every question and message on the way.
#include "printing/PriceListExport.h"
#include "pricelist/Pricing.h"
#include "printing/PriceListPrintData.h"
#include "printing/ReportRegistry.h"
#include "tests/printing/xlsx/XlsxReadBack.h"
#include "tests/support/PricingFirmFixture.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Decodes the literal as UTF-8, so the Czech texts of the tests compare with the program's texts
// whatever the local 8-bit encoding is.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// TARVEL_SOURCE_DIR is joined by literal concatenation, so it has to expand to a string literal.
// The templates come from the source tree, not from an installed copy.
QString templateFile(const QString& name)
{
    return QStringLiteral(TARVEL_SOURCE_DIR "/res/reports/") + name + QStringLiteral(".xlsx");
}

// The leading true marks an entry of the program itself; with a missing template that decides
// whether the message advises a reinstallation. The template's path goes to ExportPriceList
// separately, so the tests pass this entry along with _CENSK as well.
const ReportEntry kProgramEntry{true, S("Dealerský 4 sloupce"), S("_CEND4SK"), QString(), 1};

// A test first calls priceList() for the firm's rows, then FillPriceListPrintTables to turn them
// into print tables, and then ExportPriceList. The export takes no tables as a parameter: the
// print tables are shared through priceListPrintTables(), which ties the last two calls together.
struct PriceListExportTest : PricingFirmFixture {
    // Returns the new row's key. @@IDENTITY holds the last generated value, so it is read right
    // after the insert, before another insert can replace it.
    qint64 insert(const QString& sql, const QVariantMap& params = {})
    {
        firm.execute(sql, params);
        return firm.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
    }
    // The price with tax is derived from net at the same 21 % that goes into SazbaDPH: 18.3 gives
    // 22.143. Each item belongs to the price group DEAL and has the purchase price 50, so
    // priceList() must have created that group for the VO level to apply.
    qint64 item(qint64 sheetId, qint64 groupId, const char* popis, const char* katalog, double net,
                bool cost = false)
    {
        return insert(
            QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, PrCenaBDPH, "
                           "PrCenaSDPH, SDPH, SazbaDPH, Nakladova, CenSkupina, NakCena, Obrazek) "
                           "VALUES (:Sk, :G, :P, :K, :B, :S, 0, 21, :N, 'DEAL', 50, '')"),
            {{"Sk", sheetId},
             {"G", groupId},
             {"P", S(popis)},
             {"K", S(katalog)},
             {"B", net},
             {"S", net * 1.21},
             {"N", cost}});
    }
    // One sheet with two groups; VO is 10 % off the basic price, to units.
    void priceList()
    {
        const qint64 groupId =
            insert("INSERT INTO CenSkup (Zkratka, Popis, Vlastni) VALUES ('DEAL', 'Dealeři', 1)");
        // These numbers have to agree with the PriceLevel built by hand in the first test:
        // TypHodnoty 0 is compared as LevelDiscount, VychCena 0 as BaseSalePrice and Zaok 1 as
        // ToUnits. VO is the one level of the group, which is what makes XX a missing level in the
        // second test.
        insert("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Prepocitat, TypHodnoty, Hodnota, "
               "VychCena, Zaok, SDPH, Prevzato) VALUES (:G, 'VO', 1, 0, 10, 0, 1, 0, 0)",
               {{"G", groupId}});
        const qint64 a = insert("INSERT INTO Sklady (Nazev, Poradi) VALUES ('Kabely', 1)");
        const qint64 g1 =
            insert("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES (:S, 'Silové', '', 0)",
                   {{"S", a}});
        const qint64 g2 =
            insert("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES (:S, 'Datové', '', 0)",
                   {{"S", a}});
        // The catalogue numbers are chosen so that each reason for leaving an item out has its own
        // row: K2 matches the filter K* and can drop out just as a cost item, while X4 is an
        // ordinary item that fails the filter.
        item(a, g1, "CYKY 3x1,5", "K1", 18.3);
        item(a, g1, "Doprava", "K2", 500, true); // a cost item never goes out
        item(a, g1, "CYKY 3x2,5", "K3", 25.5);
        item(a, g2, "UTP cat. 6", "X4", 9.9); // the item filter leaves it out
        item(a, g2, "FTP cat. 6", "K5", 14.2);
    }
    // The position in columns decides the place of the price: columns[0] ends up in Cena1 and
    // sheet column B, columns[1] in Cena2 and C. The flag asks for the price with tax. The
    // settings are returned as text because that is the form FillPriceListPrintTables takes.
    static QString dealerSettings()
    {
        PriceListPrintSettings s;
        s.dealer = true;
        s.columns[0] = {QStringLiteral("VO"), false, S("VO bez DPH")};
        s.columns[1] = {S(kColumnBasePrice), true, S("Základní s DPH")};
        return s.toText();
    }
    void TearDown() override
    {
        // The print tables do not belong to the fixture, so they are closed here and not left to
        // the destruction of the test object.
        priceListPrintTables().close();
        PricingFirmFixture::TearDown();
    }
};

} // namespace

TEST_F(PriceListExportTest, ExportsTheBuiltPriceListAsThePrintTablesHoldIt)
{
    priceList();
    PriceListPrintView view;
    // Descending by name puts Silové before Datové; an ascending sort would swap them and change
    // the rows checked below.
    view.groupSort = QStringLiteral("Nazev DESC");
    // The filter text and its switch are separate fields, so both are set.
    view.itemFilter = QStringLiteral("Katalog LIKE 'K*'");
    view.itemFilterOn = true;
    ASSERT_EQ(FillPriceListPrintTables(dealerSettings(), view), 0);
    const QString file = tmp.file("export/cenik.xlsx");
    // With the folder made in advance the export has no reason to ask about it, and the list of
    // texts below can be compared as a whole.
    QDir().mkpath(tmp.file("export"));
    ASSERT_EQ(ExportPriceList(102, kProgramEntry, templateFile("_CEND4SK"), file), 0);
    // Comparing the whole list also proves that no question was asked on the way.
    EXPECT_EQ(ui.texts(), QStringList{"Export ceníku do souboru \"" + file + "\" byl dokončen."});
    EXPECT_TRUE(ui.workingTexts.contains(S("Probíhá export sestavy\rprosím čekejte...")));
    EXPECT_FALSE(ui.workingVisible);
    EXPECT_EQ(ui.openedUrls, QStringList{QUrl::fromLocalFile(file).toString()});

    const ReadSheet s = readWorkbook(file)["Ceník"];
    EXPECT_EQ(s.text("B6"), S("VO bez DPH"));
    EXPECT_EQ(s.text("C6"), S("Základní s DPH"));
    EXPECT_EQ(s.column("A", 7), QStringList({"Kabely", "Silové", "CYKY 3x1,5", "CYKY 3x2,5",
                                             "Datové", "FTP cat. 6", "Ceny jsou uvedeny v Kč."}));
    // The dealer column: VO of the item's price group, as the pricing library prices it.
    PriceLevel vo;
    // The same level as the VO row in priceList(), built without the database, so that the
    // expected price does not depend on how the level was loaded.
    vo.zkratka = QStringLiteral("VO");
    vo.typHodnoty = LevelDiscount;
    vo.hodnota = 10;
    vo.vychCena = BaseSalePrice;
    vo.zaok = ToUnits;
    const Dataset& z = priceListPrintTables().zasoby;
    // Three rows are required before going on, because the loop below indexes both the table and
    // rows[] up to 2.
    ASSERT_EQ(z.rowCount(), 3);
    // Sheet rows of the three items: 7 is Kabely, 8 Silové, 9 and 10 its items, 11 the free line
    // after the group, 12 Datové and 13 its item.
    const int rows[] = {9, 10, 13};
    for (int i = 0; i < 3; ++i) {
        const QString r = QString::number(rows[i]);
        EXPECT_EQ(s.text("A" + r), z.text(i, "Popis"));
        // The inputs come from the same print table row, so the exported figure is checked against
        // the pricing library and not against a typed number. For 18.3 the discount gives 16.47
        // before rounding to units.
        const PricePair price =
            ComputedLevelPrice(vo, false, z.number(i, "PrCenaBDPH"), z.number(i, "NakCena"), 21);
        EXPECT_DOUBLE_EQ(s.cells.at("B" + r).value.toDouble(), double(price.net));
        EXPECT_DOUBLE_EQ(s.cells.at("C" + r).value.toDouble(), z.number(i, "PrCenaSDPH"));
        EXPECT_EQ(s.cells.at("B" + r).type, "n");
    }
}

TEST_F(PriceListExportTest, ColumnsWithoutAPriceStayEmptyAndTheFileGetsTheUsersMode)
{
    priceList();
    PriceListPrintSettings settings;
    settings.dealer = true;
    settings.columns[0] = {QStringLiteral("VO"), false, S("VO bez DPH")};
    settings.columns[1] = {S(kColumnBasePrice), true, S("Základní s DPH")};
    // columns[2] unset; a level that the item's price group lacks, without fallback:
    settings.columns[3] = {QStringLiteral("XX"), true, S("Chybí")};
    ASSERT_EQ(FillPriceListPrintTables(settings.toText(), PriceListPrintView()), 0);
    const Dataset& z = priceListPrintTables().zasoby;
    ASSERT_GE(z.rowCount(), 1);
    // Cena1 has to hold a value, otherwise the loop below would also pass on a row where no price
    // was computed at all.
    EXPECT_FALSE(z.isNull(0, z.fieldIndex("Cena1")));
    // Cena3 belongs to the unset columns[2] and Cena4 to the level XX; Cena5 and Cena6 have no
    // setting either. Null is required, since a 0 would be exported as a price.
    for (const char* empty : {"Cena3", "Cena4", "Cena5", "Cena6"})
        EXPECT_TRUE(z.isNull(0, z.fieldIndex(empty))) << empty;

    // The umask belongs to the whole process. Fixing it at 022 makes the expected mode 0666
    // without 022, that is 0644, on every machine. The result is kept in rc so that the old mask
    // is back before an ASSERT can leave the test.
    const mode_t before = ::umask(022);
    const QString file = tmp.file("cenik.xlsx");
    const int rc = ExportPriceList(102, kProgramEntry, templateFile("_CEND4SK"), file);
    ::umask(before);
    ASSERT_EQ(rc, 0) << ui.texts().join("\n").toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The mask 0777 drops the file type bits that st_mode also carries. The 0600 usual for private
    // temporary files would fail here.
    EXPECT_EQ(st.st_mode & 0777, 0644u) << std::oct << (st.st_mode & 0777);
    EXPECT_TRUE(ui.saw("Export ceníku do souboru \"" + file + "\" byl dokončen."));

    const ReadSheet sheet = readWorkbook(file)["Ceník"];
    int items = 0;
    for (int row = 7; row <= sheet.maxRow; ++row) {
        const QString r = QString::number(row);
        // Sheet, group and closing rows have no prices, and the items of Datové are passed over
        // too, so the checks run on the two CYKY rows.
        if (!sheet.text("A" + r).startsWith(S("CYKY")))
            continue;
        ++items;
        EXPECT_FALSE(sheet.text("B" + r).isEmpty()) << row;
        EXPECT_FALSE(sheet.text("C" + r).isEmpty()) << row;
        // The reader must hold no cell here at all; a 0 written in place of the missing price
        // would be found.
        EXPECT_EQ(sheet.cells.count("D" + r), 0u) << row << sheet.text("D" + r).toStdString();
        EXPECT_EQ(sheet.cells.count("E" + r), 0u) << row << sheet.text("E" + r).toStdString();
    }
    // Without this count the loop would pass even if no row matched.
    EXPECT_EQ(items, 2);
}

TEST_F(PriceListExportTest, FileNameFolderAndTemplateChecks)
{
    priceList();
    ASSERT_EQ(FillPriceListPrintTables(QString(), PriceListPrintView()), 0);
    const QString missing = tmp.file("PRINT/_CENSK.XLSX");
    const ReportEntry user{false, S("Můj ceník"), S("MUJ"), QString(), 1};
    const QString notZip = tmp.file("text.xlsx");
    QFile text(notZip);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("není sešit");
    text.close();
    // Each case spoils one thing. Two spaces count as no name, and a bare cenik.xlsx has no
    // folder. The third and fourth case differ just in the entry: the user's own report gets no
    // advice to reinstall. In the last one the template filler's message comes wrapped in the
    // export's general error text.
    const struct {
        QString file;
        ReportEntry entry;
        QString templ;
        Ui::MessageKind kind;
        QString message;
    } cases[] = {
        {"  ", kProgramEntry, templateFile("_CENSK"), Ui::MessageKind::Information,
         S("Musíte zadat název exportního souboru.")},
        {"cenik.xlsx", kProgramEntry, templateFile("_CENSK"), Ui::MessageKind::Information,
         S("Musíte zadat název složky, do které se má soubor exportovat (pro výběr použijte "
           "tlačítko \"tři tečky\").")},
        {tmp.file("a.xlsx"), kProgramEntry, missing, Ui::MessageKind::Warning,
         S("Převodní šablona - soubor \"") + missing +
             S("\" neexistuje.\r\rProveďte reinstalaci programu.")},
        {tmp.file("a.xlsx"), user, missing, Ui::MessageKind::Warning,
         S("Převodní šablona - soubor \"") + missing + S("\" neexistuje.")},
        {tmp.file("a.xlsx"), kProgramEntry, notZip, Ui::MessageKind::Error,
         S("Při exportu sestavy došlo k následující chybě: \"Šablona ") + notZip +
             S(" není sešit .xlsx (nelze ji otevřít jako balíček ZIP).\".")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The recorded messages are dropped before each case, otherwise the check for exactly one
        // message would fail from the second case on.
        ui.clear();
        EXPECT_EQ(ExportPriceList(102, c.entry, c.templ, c.file), -1);
        ASSERT_EQ(ui.messages.size(), 1) << ui.texts().join("\n").toStdString();
        EXPECT_EQ(ui.messages.first().kind, c.kind);
        EXPECT_EQ(ui.messages.first().text, c.message);
        EXPECT_FALSE(QFileInfo::exists(tmp.file("a.xlsx")));
        EXPECT_FALSE(ui.workingVisible);
        EXPECT_TRUE(ui.openedUrls.isEmpty());
    }
}

// The steps build on each other: the folder refused first is created next, and the file exported
// then is the one to be overwritten. One answer is queued before each call that asks.
TEST_F(PriceListExportTest, FolderAndOverwriteQuestions)
{
    priceList();
    ASSERT_EQ(FillPriceListPrintTables(QString(), PriceListPrintView()), 0);
    // Neither nova nor slozka exists yet, so the export has to create both levels.
    const QString folder = tmp.file("nova/slozka");
    const QString file = folder + "/cenik.xlsx";
    const QString folderQuestion =
        S("Složka pro export \"") + folder + S("\" neexistuje. Chcete ji vytvořit?");
    // No: nothing is created.
    ui.confirmAnswers.enqueue(false);
    EXPECT_EQ(ExportPriceList(102, kProgramEntry, templateFile("_CENSK"), file), -1);
    EXPECT_EQ(ui.texts(), QStringList{folderQuestion});
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Yes: the folder is made and the file written; without a program for it, the hint.
    ui.clear();
    ui.confirmAnswers.enqueue(true);
    ui.shellResult = Ui::ShellResult::NoAssociation;
    // The result is 0 although nothing could open the file: a missing viewer just lengthens the
    // final message.
    EXPECT_EQ(ExportPriceList(102, kProgramEntry, templateFile("_CENSK"), file), 0);
    ASSERT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(ui.texts(),
              QStringList({folderQuestion,
                           S("Export ceníku do souboru \"") + file + S("\" byl dokončen.\r\r") +
                               S("Se souborem \"") + file +
                               S("\" není asociován žádný program - pravděpodobně nemáte "
                                 "nainstalovaný MS Excel, resp. program, který dokáže *.XLS "
                                 "soubory zobrazit (prohlížeč MS Excel, 602Tab, apod.).\r"
                                 "Chcete-li si výsledný soubor prohlédnout, musíte mít takový "
                                 "program nainstalovaný.")}));
    // Put back so that the later successful export does not meet the missing viewer again.
    ui.shellResult = Ui::ShellResult::Ok;

    // An existing file: No keeps it, Yes replaces it.
    const QString overwrite = S("Soubor \"") + file + S("\" již existuje, chcete ho přepsat ?");
    QFile old(file);
    // Truncate replaces the exported workbook by a short text, which shows by its bytes whether
    // the export touched the file.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("předchozí");
    old.close();
    ui.clear();
    ui.confirmAnswers.enqueue(false);
    EXPECT_EQ(ExportPriceList(102, kProgramEntry, templateFile("_CENSK"), file), -1);
    EXPECT_EQ(ui.texts(), QStringList{overwrite});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("předchozí"));
    old.close();
    ui.clear();
    ui.confirmAnswers.enqueue(true);
    EXPECT_EQ(ExportPriceList(102, kProgramEntry, templateFile("_CENSK"), file), 0);
    // Row 7 is the first below the headings; finding Kabely there means a readable workbook has
    // replaced the text.
    EXPECT_EQ(readWorkbook(file)["Ceník"].text("A7"), S("Kabely"));

    // A target that cannot be removed (here a folder of that name).
    const QString busy = tmp.file("busy.xlsx");
    // Creates busy.xlsx as a folder with something in it. The name exists, so the question is
    // asked first and the removal fails after the Yes.
    QDir().mkpath(busy + "/inside");
    ui.clear();
    ui.confirmAnswers.enqueue(true);
    EXPECT_EQ(ExportPriceList(102, kProgramEntry, templateFile("_CENSK"), busy), -1);
    EXPECT_EQ(ui.texts(),
              QStringList({S("Soubor \"") + busy + S("\" již existuje, chcete ho přepsat ?"),
                           S("Chyba: nelze přepsat výstupní soubor \"") + busy +
                               S("\". Zkontrolujte, zda není používán jiným programem (např. "
                                 "zda není otevřen v MS Excel, apod.).")}));
    EXPECT_TRUE(QFileInfo(busy + "/inside").isDir());
}

TEST_F(PriceListExportTest, CancelInTheWorkingWindowLeavesNoFile)
{
    priceList();
    ASSERT_EQ(FillPriceListPrintTables(QString(), PriceListPrintView()), 0);
    Dataset& items = priceListPrintTables().zasoby;
    // The count is taken before the loop because rowCount() grows with each appended row. The
    // copies repeat the original rows in turn, links to sheet and group included, so they fall
    // under headings that exist.
    const int first = items.rowCount();
    for (int i = 0; i < 3000; ++i) { // enough rows for the window to be asked
        const int r = items.appendRow();
        for (int f = 0; f < items.fieldCount(); ++f)
            items.setValue(r, f, items.value(i % first, f));
    }
    // Each time the export lets events through, the cancel flag is set, as if the user had pressed
    // the button. The checks below read this object and not the fixture's ui.
    struct CancellingUi : ScriptedUi {
        void processEvents() override { app().cancelRequested = true; } // "Zrušit"
    } cancelling;
    const QString file = tmp.file("cenik.xlsx");
    EXPECT_EQ(ExportPriceList(102, kProgramEntry, templateFile("_CENSK"), file), -1);
    EXPECT_TRUE(cancelling.messages.isEmpty());
    EXPECT_TRUE(cancelling.openedUrls.isEmpty());
    EXPECT_FALSE(cancelling.workingVisible);
    // Hidden files are listed too and the pattern allows any prefix or suffix, so a half-written
    // file under a temporary name would show up.
    EXPECT_EQ(QDir(tmp.path()).entryList({"*cenik*"}, QDir::Files | QDir::Hidden), QStringList());

    // Cancelling after "přepsat" keeps the earlier export: it is replaced only by a whole new one.
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("předchozí");
    old.close();
    // The single answer is for the overwrite question; the cancel comes after it.
    cancelling.confirmAnswers.enqueue(true);
    EXPECT_EQ(ExportPriceList(102, kProgramEntry, templateFile("_CENSK"), file), -1);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("předchozí"));
    EXPECT_EQ(QDir(tmp.path()).entryList({"*cenik*"}, QDir::Files | QDir::Hidden),
              QStringList{"cenik.xlsx"});
}
