// The workbook template filler: the program's price-list templates filled from
// print tables and read back with an independent reader, the texts a cell can
// hold, the note as a comment, and every template or target that cannot be used.
#include "printing/WorkbookTemplate.h"
#include "import/XlsxSource.h"
#include "store/AppState.h"
#include "store/Dataset.h"
#include "tests/printing/xlsx/XlsxReadBack.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The anonymous namespace keeps this helper apart from the one of the same name in the price list
// export tests.
QString templateFile(const QString& name)
{
    return QStringLiteral(TARVEL_SOURCE_DIR "/res/reports/") + name + QStringLiteral(".xlsx");
}

// The four print tables of a price list, with the fields the templates name.
struct Tables {
    // Field names are the contract with the templates: a tag such as {{mtTiskZasoby.Popis}} is
    // looked up by table and field, and a field that the table lacks makes the fill fail. The
    // header table is meant to hold a single row, added by the constructor.
    Dataset hlavicka{{{"NadpisCen", FieldType::String},
                      {"DodNazev", FieldType::String},
                      {"DodUlice", FieldType::String},
                      {"DodPSC", FieldType::String},
                      {"DodMisto", FieldType::String},
                      {"DodICO", FieldType::String},
                      {"DodDIC", FieldType::String},
                      {"DodTel", FieldType::String},
                      {"DodEmail", FieldType::String},
                      {"DodWWW", FieldType::String},
                      {"Nadpis1", FieldType::String},
                      {"Nadpis2", FieldType::String},
                      {"Nadpis3", FieldType::String},
                      {"Nadpis4", FieldType::String},
                      {"Nadpis5", FieldType::String},
                      {"Nadpis6", FieldType::String}}};
    Dataset sklady{{{"ID", FieldType::Integer}, {"Nazev", FieldType::String}}};
    // Sklad points to the ID of a row in sklady. The groups of one sheet are found through it.
    Dataset skupiny{{{"Sklad", FieldType::Integer},
                     {"Nazev", FieldType::String},
                     {"Kod", FieldType::String},
                     {"ID", FieldType::Integer}}};
    // Skupina points to the ID in skupiny and Sklad to the ID in sklady, so an item can be placed
    // with groups or without them.
    Dataset zasoby{{{"Sklad", FieldType::Integer},
                    {"Skupina", FieldType::Integer},
                    {"Popis", FieldType::String},
                    {"ID", FieldType::Integer},
                    {"Katalog", FieldType::String},
                    {"Poznamka", FieldType::String},
                    {"PrCenaBDPH", FieldType::Double},
                    {"PrCenaSDPH", FieldType::Double},
                    {"TextMJ", FieldType::String},
                    {"Cena1", FieldType::Double},
                    {"Cena2", FieldType::Double},
                    {"Cena3", FieldType::Double},
                    {"Cena4", FieldType::Double}}};

    // Fills the header just in part: DodUlice and DodPSC stay unset on purpose, which gives the
    // address line ",  Brno" checked in the first test. The other three tables start empty.
    Tables()
    {
        hlavicka.appendRow();
        hlavicka.setValue(0, "NadpisCen", "Ceník");
        hlavicka.setValue(0, "DodNazev", "Elektro Novák s.r.o.");
        hlavicka.setValue(0, "DodMisto", "Brno");
        hlavicka.setValue(0, "Nadpis1", "Velkoobchod");
    }
    // The caller picks the id and has to repeat it in group() and item(); nothing here checks that
    // they agree.
    void sheet(qint64 id, const QString& nazev)
    {
        const int r = sklady.appendRow();
        sklady.setValue(r, "ID", id);
        sklady.setValue(r, "Nazev", nazev);
    }
    void group(qint64 id, qint64 sklad, const QString& nazev)
    {
        const int r = skupiny.appendRow();
        skupiny.setValue(r, "ID", id);
        skupiny.setValue(r, "Sklad", sklad);
        skupiny.setValue(r, "Nazev", nazev);
    }
    // ID and Katalog follow from the row's position: the first item gets ID 1 and K-001, padded to
    // three digits. The other prices are derived from bez: 25.5 gives 30.855 with tax and 22.95
    // for Cena1. Cena2 to Cena4 stay unset.
    void item(qint64 sklad, qint64 skupina, const QString& popis, double bez,
              const QString& poznamka = QString())
    {
        const int r = zasoby.appendRow();
        zasoby.setValue(r, "ID", r + 1);
        zasoby.setValue(r, "Sklad", sklad);
        zasoby.setValue(r, "Skupina", skupina);
        zasoby.setValue(r, "Popis", popis);
        zasoby.setValue(r, "Katalog", QStringLiteral("K-%1").arg(r + 1, 3, 10, QLatin1Char('0')));
        zasoby.setValue(r, "TextMJ", "ks");
        zasoby.setValue(r, "PrCenaBDPH", bez);
        zasoby.setValue(r, "PrCenaSDPH", bez * 1.21);
        zasoby.setValue(r, "Cena1", bez * 0.9);
        // Without a note the field is left unset, so that the templates with notes meet both kinds
        // of items.
        if (!poznamka.isNull())
            zasoby.setValue(r, "Poznamka", poznamka);
    }
    // The result holds pointers to the tables of this object, not copies. The Tables object
    // therefore has to outlive the TemplateData and stay where it is until the fill is over.
    TemplateData data(bool groups) const
    {
        TemplateData d;
        d.tables = {{"mtTiskHlavicka", &hlavicka},
                    {"mtTiskSklady", &sklady},
                    {"mtTiskSkupiny", &skupiny},
                    {"mtTiskZasoby", &zasoby}};
        // A link names the child table, the parent table, the child's field and the parent's
        // field. The first one reads: a group belongs to the sheet whose ID equals its Sklad.
        if (groups)
            d.links = {{"mtTiskSkupiny", "mtTiskSklady", "Sklad", "ID"},
                       {"mtTiskZasoby", "mtTiskSkupiny", "Skupina", "ID"}};
        // The direct link from item to sheet is given in both cases. Without groups it is the one
        // that puts the items under their sheet.
        d.links << TemplateLink{"mtTiskZasoby", "mtTiskSklady", "Sklad", "ID"};
        return d;
    }
};

// Two sheets; the first with two groups, the second with one.
Tables sample()
{
    // The sheet ids 10 and 20 share no value with the group ids 1 to 3, so joining an item to a
    // sheet by its group number would find nothing. The first and the last item carry a note, the
    // two between them do not.
    Tables t;
    t.sheet(10, "Kabely");
    t.sheet(20, "Svítidla");
    t.group(1, 10, "Silové");
    t.group(2, 10, "Datové");
    t.group(3, 20, "Stropní");
    t.item(10, 1, "CYKY 3x2,5", 25.5, "balení 100 m");
    t.item(10, 1, "CYKY 5x1,5", 31);
    t.item(10, 2, "UTP cat. 6", 9.9);
    t.item(20, 3, "Plafon LED 18 W", 450, "teplá bílá");
    return t;
}

// Hidden files count as well, so a temporary file left under a dot name is noticed. Subfolders are
// not listed.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(WorkbookTemplate, FillsSheetsGroupsAndItemsInOrderWithNumbersAsNumbers)
{
    TempFolder tmp;
    Tables t = sample();
    const QString out = tmp.file("cenik.xlsx");
    ASSERT_EQ(FillWorkbookTemplate(templateFile("_CENSK"), out, t.data(true)), FillResult::Done);
    QString error;
    auto book = readWorkbook(out, &error);
    // The sheet's presence is checked first, since looking up a missing name with [] would quietly
    // give an empty sheet and hide the reader's error.
    ASSERT_EQ(book.count("Ceník"), 1u) << error.toStdString();
    const ReadSheet& s = book["Ceník"];
    // The firm's header and the column headings stay where the template has them.
    EXPECT_EQ(s.text("A1"), "Ceník");
    EXPECT_EQ(s.text("A2"), "Elektro Novák s.r.o.");
    // The comma and spaces between the address fields belong to the template's text and stay even
    // if the fields around them are empty.
    EXPECT_EQ(s.text("A3"), ",  Brno"); // street and postal code empty
    EXPECT_EQ(s.text("D6"), "Cena bez DPH");
    // Sheet, its groups, their items, a free line after each group.
    EXPECT_EQ(s.column("A", 7),
              QStringList({"Kabely", "Silové", "CYKY 3x2,5", "CYKY 5x1,5", "Datové", "UTP cat. 6",
                           "Svítidla", "Stropní", "Plafon LED 18 W", "Ceny jsou uvedeny v Kč."}));
    // The filled rows are: 7 Kabely, 8 Silové, 9 and 10 its items, 11 free, 12 Datové, 13 its
    // item, 14 free, 15 Svítidla, 16 Stropní, 17 its item, 18 free. The row numbers in the other
    // tests with this sample and groups follow the same layout. column() passes over the free
    // lines, so they are checked by address.
    EXPECT_EQ(s.text("A9"), "CYKY 3x2,5");
    EXPECT_EQ(s.text("A11"), ""); // the line closing the group
    EXPECT_EQ(s.text("A12"), "Datové");
    EXPECT_EQ(s.text("B9"), "K-001"); // a catalogue number stays a text
    const ReadCell price = s.cells.at("D9");
    // The type is checked along with the value, because a number written as text would convert to
    // the same double.
    EXPECT_EQ(price.type, "n");
    EXPECT_DOUBLE_EQ(price.value.toDouble(), 25.5);
    // The number format has to come along from the template's cell when the item row is filled.
    EXPECT_EQ(price.format, "[$-405]#,##0.00");
    EXPECT_DOUBLE_EQ(s.cells.at("E9").value.toDouble(), 25.5 * 1.21);
    // Merged headings repeat with their rows; the print area reaches the new end.
    EXPECT_TRUE(s.merged.contains("A1:E1"));
    EXPECT_TRUE(s.merged.contains("A7:E7"));   // "Kabely"
    // Row 12 is the second copy of the group heading and row 15 the second copy of the sheet
    // heading, so each merge must be repeated at the copy's own row and not just kept at the first
    // one.
    EXPECT_TRUE(s.merged.contains("A12:E12")); // "Datové"
    EXPECT_TRUE(s.merged.contains("A15:E15")); // "Svítidla"
    // The closing note is the last row of the sheet. A print area still ending at the template's
    // old row would cut the list off before it.
    const int last = s.maxRow;
    EXPECT_EQ(s.text("A" + QString::number(last)), "Ceny jsou uvedeny v Kč.");
    EXPECT_TRUE(s.printArea.endsWith("$E$" + QString::number(last))) << s.printArea.toStdString();
}

TEST(WorkbookTemplate, WithoutGroupsItemsFollowTheirSheetAndEmptyTablesGiveTheHeaderOnly)
{
    TempFolder tmp;
    Tables t = sample();
    const QString out = tmp.file("bez.xlsx");
    // The template _CEN goes with data(false): the three items of sheet 10 come in one run,
    // although they belong to groups 1 and 2.
    ASSERT_EQ(FillWorkbookTemplate(templateFile("_CEN"), out, t.data(false)), FillResult::Done);
    auto book = readWorkbook(out);
    EXPECT_EQ(book["Ceník"].column("A", 7),
              QStringList({"Kabely", "CYKY 3x2,5", "CYKY 5x1,5", "UTP cat. 6", "Svítidla",
                           "Plafon LED 18 W", "Ceny jsou uvedeny v Kč."}));

    // No item after the filter: a workbook with the header and nothing else.
    Tables none;
    // A sheet without groups and items still gets its heading row. What disappears are the rows of
    // the tables that have no records, and the closing note stays.
    none.sheet(10, "Kabely");
    const QString empty = tmp.file("prazdny.xlsx");
    ASSERT_EQ(FillWorkbookTemplate(templateFile("_CENSK"), empty, none.data(true)),
              FillResult::Done);
    auto emptyBook = readWorkbook(empty);
    EXPECT_EQ(emptyBook["Ceník"].text("A1"), "Ceník");
    EXPECT_EQ(emptyBook["Ceník"].column("A", 7),
              QStringList({"Kabely", "Ceny jsou uvedeny v Kč."}));
}

TEST(WorkbookTemplate, NotesGoUnderTheItemOrIntoItsCommentOnlyWhereThereIsOne)
{
    TempFolder tmp;
    Tables t = sample();
    const QString under = tmp.file("pod.xlsx");
    // Reading starts at row 9, the first item, so the headings above are left out of the
    // comparison. The notes appear right after the first and the last item, the two that have one.
    ASSERT_EQ(FillWorkbookTemplate(templateFile("_CENSKP"), under, t.data(true)), FillResult::Done);
    EXPECT_EQ(
        readWorkbook(under)["Ceník"].column("A", 9),
        QStringList({"CYKY 3x2,5", "balení 100 m", "CYKY 5x1,5", "Datové", "UTP cat. 6", "Svítidla",
                     "Stropní", "Plafon LED 18 W", "teplá bílá", "Ceny jsou uvedeny v Kč."}));

    const QString comments = tmp.file("komentare.xlsx");
    ASSERT_EQ(FillWorkbookTemplate(templateFile("_CENSKP2"), comments, t.data(true)),
              FillResult::Done);
    const ReadSheet s = readWorkbook(comments)["Ceník"];
    // Collects every comment found anywhere in the sheet, so one put on a wrong cell or on an item
    // without a note makes the comparison fail.
    QStringList noted;
    for (const auto& [ref, cell] : s.cells)
        if (!cell.comment.isEmpty())
            noted << ref + "=" + cell.value.toString() + "/" + cell.comment;
    // The cells come sorted by their address as text, which is why A17 stands before A9. The notes
    // take up no rows here: the items keep rows 9 and 17.
    EXPECT_EQ(noted, QStringList({"A17=Plafon LED 18 W/teplá bílá", "A9=CYKY 3x2,5/balení 100 m"}));
}

TEST(WorkbookTemplate, ATemplateSavedByLibreOfficeFillsTheSame)
{
    // _CENSKP2 saved again by LibreOffice Calc: shared strings, its own namespaces.
    TempFolder tmp;
    Tables t = sample();
    const QString out = tmp.file("lo.xlsx");
    ASSERT_EQ(
        FillWorkbookTemplate(
            QStringLiteral(TARVEL_SOURCE_DIR "/tests/printing/xlsx/data/CENSKP2-libreoffice.xlsx"),
            out, t.data(true)),
        FillResult::Done);
    // With shared strings a cell holds just an index into a common table of texts, so the tags
    // have to be found there and not in the sheet itself. Rows, number types and comments must
    // come out as from the program's own template.
    const ReadSheet s = readWorkbook(out)["Ceník"];
    EXPECT_EQ(s.text("A1"), "Ceník");
    EXPECT_EQ(s.column("A", 7),
              QStringList({"Kabely", "Silové", "CYKY 3x2,5", "CYKY 5x1,5", "Datové", "UTP cat. 6",
                           "Svítidla", "Stropní", "Plafon LED 18 W", "Ceny jsou uvedeny v Kč."}));
    EXPECT_EQ(s.cells.at("D9").type, "n");
    EXPECT_EQ(s.cells.at("A9").comment, "balení 100 m");
    EXPECT_EQ(s.cells.at("A17").comment, "teplá bílá");
    // Row 10 is an item without a note; a comment repeated with every copy of the row would show
    // up here.
    EXPECT_TRUE(s.cells.at("A10").comment.isEmpty());
}

TEST(WorkbookTemplate, FormulasMoveWithTheirRowsAndTotalsSpanTheCopies)
{
    TempFolder tmp;
    const QString templ = tmp.file("vzorce.xlsx");
    // Item row 9: a relative and an absolute reference, a text and a function that
    // look like references; below the block: a total.
    QProcess::execute("/usr/bin/python3",
                      {"-c",
                       "from openpyxl import load_workbook; import sys\n"
                       "wb=load_workbook(sys.argv[1]); ws=wb.active\n"
                       "ws['F9']='=D9*2+$D$2'; ws['G9']='=IF(D9>\"D9\",LOG10(D9),0)'\n"
                       "ws['D13']='=SUM(D9:D9)'; ws['E13']='=D13+D12'\n"
                       "wb.save(sys.argv[2])",
                       templateFile("_CENSK"), templ});
    // The script's exit code is not looked at. The existence of its output is what tells that
    // Python and openpyxl did their work.
    ASSERT_TRUE(QFileInfo::exists(templ));
    Tables t = sample();
    const QString out = tmp.file("out.xlsx");
    ASSERT_EQ(FillWorkbookTemplate(templ, out, t.data(true)), FillResult::Done);
    const ReadSheet s = readWorkbook(out)["Ceník"];
    QStringList got;
    // The four item rows. In each copy D9 follows the row while $D$2 stays, the quoted "D9" is
    // text and stays, and LOG10 stays although it reads like column LOG, row 10.
    for (const int row : {9, 10, 13, 17})
        got << s.text("F" + QString::number(row)) + " " + s.text("G" + QString::number(row));
    EXPECT_EQ(got, QStringList({"=D9*2+$D$2 =IF(D9>\"D9\",LOG10(D9),0)",
                                "=D10*2+$D$2 =IF(D10>\"D9\",LOG10(D10),0)",
                                "=D13*2+$D$2 =IF(D13>\"D9\",LOG10(D13),0)",
                                "=D17*2+$D$2 =IF(D17>\"D9\",LOG10(D17),0)"}));
    // Row 13 of the template (below the block) is now row 21.
    EXPECT_EQ(s.text("D21"), "=SUM(D9:D17)");
    // The four template rows from 7 to 10 became twelve, two sheet headings, three group headings,
    // four items and three free lines, so what lies below moved by 8: D13+D12 turns into D21+D20.
    // The total's range D9:D9 covers the item row itself and stretches from its first copy in row
    // 9 to its last in row 17.
    EXPECT_EQ(s.text("E21"), "=D21+D20");
}

TEST(WorkbookTemplate, TextsAreEscapedAndWhatXmlCannotCarryIsLeftOut)
{
    // Control characters and U+FFFE or U+FFFF are not allowed in XML 1.0 and are dropped, while a
    // tab and a leading space survive. Both \r\n and a lone \r become \n. Text that looks like an
    // Excel escape, _x0041_, must not come back as the letter A. The last text of 40000 characters
    // is cut to 32767, the most an Excel cell holds.
    const struct {
        QString in, out;
    } cases[] = {
        {"Kabel & spojka <3 m> \"A\"", "Kabel & spojka <3 m> \"A\""},
        {QString("zvonek\x01\x07\x0B\x1F!"), "zvonek!"},
        {"řádek 1\r\nřádek 2\rřádek 3", "řádek 1\nřádek 2\nřádek 3"},
        {"tab\tve textu", "tab\tve textu"},
        {"kód _x0041_ zůstane", "kód _x0041_ zůstane"},
        {QString(" konec").prepend(QChar(0xFFFF)).prepend(QChar(0xFFFE)), " konec"},
        {QString(40000, QLatin1Char('x')), QString(32767, QLatin1Char('x'))},
    };
    TempFolder tmp;
    // One sheet and one group, so the items fill consecutive rows from 9 on and the checking loop
    // can simply count.
    Tables t;
    t.sheet(1, "List");
    t.group(1, 1, "Skupina");
    for (const auto& c : cases)
        t.item(1, 1, c.in, 1);
    const QString out = tmp.file("texty.xlsx");
    ASSERT_EQ(FillWorkbookTemplate(templateFile("_CENSK"), out, t.data(true)), FillResult::Done);
    const ReadSheet s = readWorkbook(out)["Ceník"];
    int row = 9;
    for (const auto& c : cases) {
        const QString got = s.text("A" + QString::number(row++));
        if (c.in.contains("_x0041_")) // openpyxl leaves Excel's "_xHHHH_" escapes as they are
            EXPECT_EQ(got, "kód _x005F_x0041_ zůstane");
        else
            EXPECT_EQ(got, c.out) << c.in.left(40).toStdString();
    }
    // The import's reader decodes those escapes as Excel and LibreOffice do.
    auto source = openXlsxSource(out);
    auto rows = source->readRows(source->tables().first());
    QStringList texts;
    while (rows->next())
        texts << rows->value(0).toString();
    EXPECT_TRUE(texts.contains("kód _x0041_ zůstane")) << texts.join("|").toStdString();
}

TEST(WorkbookTemplate, TemplatesThatCannotBeFilledAreReportedAndWriteNothing)
{
    TempFolder tmp;
    Tables t = sample();
    QFile text(tmp.file("text.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("toto není sešit");
    text.close();
    // A ZIP that is no workbook: a copy of a template without its workbook.
    const QString noWorkbook = tmp.file("nosheet.xlsx");
    // The script below reads [Content_Types].xml from this copy before it opens the same file for
    // writing, which empties it. The result is a valid ZIP with that single part, so the missing
    // _rels/.rels is what gets reported.
    QFile::copy(templateFile("_CEN"), noWorkbook);
    QProcess::execute("/usr/bin/python3",
                      {"-c",
                       "import zipfile,sys; src=sys.argv[1]; d=zipfile.ZipFile(src).read('[Content_"
                       "Types].xml'); z=zipfile.ZipFile(src,'w'); z.writestr('[Content_Types].xml',"
                       "d); z.close()",
                       noWorkbook});
    // A workbook without any marked row: the template with its tags typed over.
    const QString unmarked = tmp.file("unmarked.xlsx");
    const QString unknownField = tmp.file("unknown.xlsx");
    // Runs one Python statement over every cell and saves the result under a new name. The
    // statement replaces %1 and has to fit on one line at that indentation. The covered cells of a
    // merged range are skipped, because openpyxl does not let their value be set.
    auto rewrite = [](const QString& from, const QString& to, const char* python) {
        QProcess::execute("/usr/bin/python3",
                          {"-c",
                           QString("from openpyxl import load_workbook; import sys\n"
                                   "wb=load_workbook(sys.argv[1]); ws=wb.active\n"
                                   "for row in ws.iter_rows():\n"
                                   "  for c in row:\n"
                                   "    if type(c).__name__ == 'MergedCell': continue\n"
                                   "    %1\n"
                                   "wb.save(sys.argv[2])")
                               .arg(python),
                           from, to});
    };
    // With the double braces turned into parentheses the tags become plain text and no row belongs
    // to a table any more.
    rewrite(templateFile("_CENSK"), unmarked,
            "c.value = c.value.replace('{{','(').replace('}}',')') if isinstance(c.value,str) "
            "else c.value");
    // Renames the field in the tag of B9 to one that mtTiskZasoby does not have. The message has
    // to name the sheet, the cell and the field so that the author of a template can find the
    // place.
    rewrite(templateFile("_CENSK"), unknownField,
            "c.value = c.value.replace('Katalog','Katalogg') if isinstance(c.value,str) else "
            "c.value");
    ASSERT_TRUE(QFileInfo::exists(unmarked) && QFileInfo::exists(unknownField));

    const struct {
        QString templ, message;
    } cases[] = {
        {tmp.file("chybi.xlsx"), "Šablona " + tmp.file("chybi.xlsx") + " neexistuje."},
        {text.fileName(),
         "Šablona " + text.fileName() + " není sešit .xlsx (nelze ji otevřít jako balíček ZIP)."},
        {noWorkbook, "Šablona " + noWorkbook + " je poškozená: chybí v ní část _rels/.rels."},
        {unmarked, "Šablona " + unmarked +
                       " neobsahuje žádný označený řádek (řádek s polem opakované tabulky, např. "
                       "{{mtTiskZasoby.Popis}})."},
        {unknownField, "Šablona " + unknownField +
                           ", list \"Ceník\": buňka B9 uvádí neznámé pole mtTiskZasoby.Katalogg."},
    };
    // The target gets a folder of its own, apart from the prepared templates, so that any file
    // found in it was left by the fill.
    const QString target = tmp.file("out/cenik.xlsx");
    QDir().mkpath(tmp.file("out"));
    for (const auto& c : cases) {
        // The exception is caught by hand because its message is compared. ADD_FAILURE does not
        // end the test, so the remaining cases still run.
        try {
            FillWorkbookTemplate(c.templ, target, t.data(true));
            ADD_FAILURE() << "no error for " << c.templ.toStdString();
        } catch (const WorkbookTemplateError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_TRUE(entries(tmp.file("out")).isEmpty());
    }
}

TEST(WorkbookTemplate, ATargetThatCannotBeWrittenKeepsWhatWasThere)
{
    TempFolder tmp;
    Tables t = sample();
    // A "folder" that is a file, and (not for root) a read-only folder holding an
    // earlier export.
    QFile notFolder(tmp.file("soubor"));
    // Creates an empty file, so the path soubor/cenik.xlsx leads through something that is not a
    // folder.
    ASSERT_TRUE(notFolder.open(QIODevice::WriteOnly));
    notFolder.close();
    const QString readOnly = tmp.file("ro");
    QDir().mkpath(readOnly);
    // The earlier export has to be written before the folder loses its write permission. The
    // permission is given back after the loop, so that the temporary folder can be removed.
    QFile old(readOnly + "/cenik.xlsx");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("starý");
    old.close();
    ::chmod(QFile::encodeName(readOnly).constData(), 0555);
    QStringList folders = {notFolder.fileName()};
    if (::geteuid() != 0) // root writes into read-only folders
        folders << readOnly;
    // Both folders must give the same message, naming the folder and not the target file.
    for (const QString& folder : folders) {
        try {
            FillWorkbookTemplate(templateFile("_CENSK"), folder + "/cenik.xlsx", t.data(true));
            ADD_FAILURE() << "wrote into " << folder.toStdString();
        } catch (const WorkbookTemplateError& e) {
            EXPECT_EQ(e.message(), "Do složky " + folder + " nelze zapisovat.");
        }
    }
    ::chmod(QFile::encodeName(readOnly).constData(), 0755);
    // Neither a temporary file nor a changed name may remain beside the earlier export, and its
    // bytes are compared below.
    EXPECT_EQ(entries(readOnly), QStringList{"cenik.xlsx"});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("starý"));
}

TEST(WorkbookTemplate, CancelHalfWayLeavesTheTargetAsItWas)
{
    ScriptedUi ui;
    TempFolder tmp;
    Tables t;
    t.sheet(1, "List");
    t.group(1, 1, "Skupina");
    // Progress is reported every 500 items, so 5000 of them leave plenty of work undone when the
    // cancel comes at 2000.
    for (int i = 0; i < 5000; ++i)
        t.item(1, 1, QStringLiteral("Položka %1").arg(i), i);
    const QString target = tmp.file("cenik.xlsx");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("předchozí export");
    old.close();
    TemplateData data = t.data(true);
    QList<qint64> seen;
    // Stands in for the working window: it records each report and raises the cancel flag from
    // within the fill. The total counts the items alone; the sheet and the group are not in it.
    data.progress = [&](qint64 done, qint64 total) {
        seen << done;
        EXPECT_EQ(total, 5000);
        if (done >= 2000)
            app().cancelRequested = true; // "Zrušit" in the working window
    };
    EXPECT_EQ(FillWorkbookTemplate(templateFile("_CENSK"), target, data), FillResult::Cancelled);
    // No report of 2500 may follow: the flag set during the report at 2000 has to stop the fill
    // before the next one.
    EXPECT_EQ(seen, QList<qint64>({500, 1000, 1500, 2000}));
    // The old file stands alone in the folder, so the part written before the cancel did not stay
    // behind under any name.
    EXPECT_EQ(entries(tmp.path()), QStringList{"cenik.xlsx"});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("předchozí export"));
    // The flag belongs to the whole program and would cancel the fills of tests that run later in
    // the same process.
    app().cancelRequested = false;
}
