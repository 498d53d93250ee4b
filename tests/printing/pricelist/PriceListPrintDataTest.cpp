// The price-list print settings text and the four print tables built from it:
// sheets, groups and items as chosen, the item filter, cost items left out,
// settings naming vanished sheets and groups, the dealer columns against the
// pricing library, and cancel.
#include "printing/PriceListPrintData.h"
#include "pricelist/Pricing.h"
#include "printing/ReportEngine.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "tests/support/PricingFirmFixture.h"
#include "tests/support/PrintedTexts.h"

#include <gtest/gtest.h>

namespace {

// Fills a small firm database with sheets, groups and items, runs FillPriceListPrintTables on a
// settings text and a window view, and compares the resulting tables with expected columns.
// Settings are passed as text, so the build tests also cover writing and reading them. The tables
// are shared through priceListPrintTables(): a new build replaces the rows of the last one, and
// TearDown closes them. A build returns 0 on success and -1 when it is refused or cancelled, and
// then leaves no item rows. Czech literals go through S, which reads them as UTF-8.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

struct PriceListPrintDataTest : PricingFirmFixture {
    // Returns the ID of the new row, which the tests use as a foreign key. @@IDENTITY holds the
    // last number given on this connection, so it has to be read straight after the insert, before
    // another one replaces it.
    qint64 insert(const QString& sql, const QVariantMap& params = {})
    {
        firm.execute(sql, params);
        return firm.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
    }
    // Poradi sets the printing order of the sheets, independent of the order in which they are
    // inserted.
    qint64 sheet(const char* nazev, int poradi)
    {
        return insert(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES (:N, :P)"),
                      {{QStringLiteral("N"), S(nazev)}, {QStringLiteral("P"), poradi}});
    }
    qint64 group(qint64 sheetId, const char* nazev, const char* kod = "")
    {
        return insert(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES "
                                     "(:S, :N, :K, 0)"),
                      {{QStringLiteral("S"), sheetId},
                       {QStringLiteral("N"), S(nazev)},
                       {QStringLiteral("K"), S(kod)}});
    }
    // Describes an item by its differences from an ordinary one: 100 without VAT and 121 with it,
    // which fits the 21 % rate that item() stores. The tests fill it by position, so a member
    // added in the middle would shift their values; new ones belong at the end.
    struct Item {
        const char* popis;
        double net = 100;
        double gross = 121;
        // Stored in SDPH. The dealer test sets it for the item whose level prices are computed
        // from the price including VAT.
        bool sdph = false;
        // A true value marks a cost item, which the build leaves out of the print.
        bool cost = false;
        // Code of a price group in CenSkup; an empty one means the item has no level prices.
        const char* cenSkupina = "";
        double nakCena = 50;
        const char* katalog = "";
    };
    // Both prices are stored as given, without checking that they fit the 21 % rate, so a test can
    // tell which of the two was read. A groupId of 0 stands for an item without a group.
    qint64 item(qint64 sheetId, qint64 groupId, const Item& i)
    {
        return insert(
            QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, PrCenaBDPH, "
                           "PrCenaSDPH, SDPH, SazbaDPH, Nakladova, CenSkupina, NakCena, Obrazek) "
                           "VALUES (:Sk, :G, :P, :K, :B, :S, :D, 21, :N, :C, :NC, '')"),
            {{QStringLiteral("Sk"), sheetId},
             {QStringLiteral("G"), groupId},
             {QStringLiteral("P"), S(i.popis)},
             {QStringLiteral("K"), S(i.katalog)},
             {QStringLiteral("B"), i.net},
             {QStringLiteral("S"), i.gross},
             {QStringLiteral("D"), i.sdph},
             {QStringLiteral("N"), i.cost},
             {QStringLiteral("C"), S(i.cenSkupina)},
             {QStringLiteral("NC"), i.nakCena}});
    }

    // Reads one field of all rows as text, in row order, so that comparing two lists checks the
    // number of rows, their values and their order at once.
    static QStringList column(const Dataset& ds, const char* field)
    {
        QStringList values;
        for (int r = 0; r < ds.rowCount(); ++r)
            values << ds.text(r, QString::fromLatin1(field));
        return values;
    }
    static PriceListPrintTables& tables() { return priceListPrintTables(); }

    // The shared tables would outlive the test, so they are closed here, before the base fixture
    // takes its database down.
    void TearDown() override
    {
        tables().close();
        PricingFirmFixture::TearDown();
    }
};

// ---------------------------------------------------------------- settings text

TEST(PriceListPrintSettings, TextKeepsKeysInOrderWithBooleansAsMinusOneAndZero)
{
    PriceListPrintSettings s;
    s.sheets = SheetChoice::Selected;
    // The IDs are not in ascending order on purpose: the text must keep the order given, List1=7
    // and List2=3, with their count in OznacListu=2.
    s.sheetIds = {7, 3};
    s.groups = GroupChoice::Selected;
    s.groupIds = {12};
    s.dealer = true;
    s.ownHeading = true;
    // The text holds one value per line, so a line break inside the heading would split it. The
    // pair \r\n is written as a single blank.
    s.ownHeadingText = S("Ceník\r\npro dealery");
    s.columns[0] = {QStringLiteral("VO"), true, S("Velkoobchod")};
    // Only two of the six columns are set. The other four are still written, each as unset with 0
    // and an empty heading, so the text has the same keys whatever is chosen.
    s.columns[1] = {S(kColumnBasePrice), false, S("Základní")};
    s.noSheetNames = true;

    const QString expected = S("VyberListu=3\r\nList1=7\r\nList2=3\r\nOznacListu=2\r\n"
                               "VyberSkupin=2\r\nSkupina1=12\r\nOznacSkupin=1\r\n"
                               "Dealersky=-1\r\nTisknoutZPC=0\r\nVlastniNadpis=-1\r\n"
                               "VlastniNadpisText=Ceník pro dealery\r\n"
                               "Cena1=VO\r\nCenaSDPH1=-1\r\nNadpis1=Velkoobchod\r\n"
                               "Cena2=zákl. prodejní\r\nCenaSDPH2=0\r\nNadpis2=Základní\r\n"
                               "Cena3=< neurčeno >\r\nCenaSDPH3=0\r\nNadpis3=\r\n"
                               "Cena4=< neurčeno >\r\nCenaSDPH4=0\r\nNadpis4=\r\n"
                               "Cena5=< neurčeno >\r\nCenaSDPH5=0\r\nNadpis5=\r\n"
                               "Cena6=< neurčeno >\r\nCenaSDPH6=0\r\nNadpis6=\r\n"
                               "NetisknoutNazev=-1");
    EXPECT_EQ(s.toText(), expected);

    // Read back: everything but the line break the heading could not keep.
    PriceListPrintSettings back = PriceListPrintSettings::fromText(expected);
    s.ownHeadingText = S("Ceník pro dealery");
    EXPECT_EQ(back, s);
}

TEST(PriceListPrintSettings, ValuesThatDoNotConvertTakeTheirDefaults)
{
    const PriceListPrintSettings standard;
    // An empty text is valid input and gives the default settings; several builds below rely on
    // this by passing QString().
    EXPECT_EQ(PriceListPrintSettings::fromText(QString()), standard);

    struct Case {
        const char* text;
        SheetChoice sheets;
        QList<qint64> sheetIds;
        GroupChoice groups;
        bool dealer;
        const char* cena1;
        bool sdph1;
    };
    // The first case has choices that are no numbers, the second has numbers outside the known
    // choices; both fall back to the current sheet and all groups. The third shows that keys match
    // in any case, that \n alone ends a line, and that True and 1 count as true besides -1. In the
    // last one "ano" is not true, and an empty Cena1 means an unset column.
    const Case cases[] = {
        {"VyberListu=abc\r\nVyberSkupin=x",
         SheetChoice::Current,
         {},
         GroupChoice::All,
         false,
         kColumnUnset,
         false},
        {"VyberListu=7\r\nVyberSkupin=3",
         SheetChoice::Current,
         {},
         GroupChoice::All,
         false,
         kColumnUnset,
         false},
        {"vyberlistu=2\nDEALERSKY=True\ncena1=VO\ncenasdph1=1",
         SheetChoice::All,
         {},
         GroupChoice::All,
         true,
         "VO",
         true},
        // An ID that is no number counts as 0; a count that is no number reads none.
        {"VyberListu=3\r\nOznacListu=2\r\nList1=5\r\nList2=x",
         SheetChoice::Selected,
         {5, 0},
         GroupChoice::All,
         false,
         kColumnUnset,
         false},
        {"VyberListu=3\r\nOznacListu=zwei\r\nList1=5",
         SheetChoice::Selected,
         {},
         GroupChoice::All,
         false,
         kColumnUnset,
         false},
        {"VyberSkupin=2\r\nDealersky=ano\r\nCena1=\r\nCenaSDPH1=-1",
         SheetChoice::Current,
         {},
         GroupChoice::Selected,
         false,
         kColumnUnset,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PriceListPrintSettings s = PriceListPrintSettings::fromText(S(c.text));
        EXPECT_EQ(s.sheets, c.sheets);
        EXPECT_EQ(s.sheetIds, c.sheetIds);
        EXPECT_EQ(s.groups, c.groups);
        EXPECT_EQ(s.dealer, c.dealer);
        EXPECT_EQ(s.columns[0].source, S(c.cena1));
        EXPECT_EQ(s.columns[0].withVat, c.sdph1);
    }
}

// The second argument says whether groups are in use. An empty result means the selection can be
// printed; otherwise it is the message for the user. A filter set to Selected without a single ID
// is the problem looked for.
TEST(PriceListPrintSettings, SelectionProblems)
{
    PriceListPrintSettings s;
    EXPECT_EQ(priceListSelectionProblem(s, true), QString());
    s.sheets = SheetChoice::Selected;
    EXPECT_EQ(priceListSelectionProblem(s, true),
              S("Vyberte alespoň jeden list nebo filtr vypněte."));
    s.sheetIds = {1};
    s.groups = GroupChoice::Selected;
    EXPECT_EQ(priceListSelectionProblem(s, true),
              S("Vyberte alespoň jednu skupinu nebo filtr vypněte."));
    // Without groups the group filter is off, whatever the settings say.
    EXPECT_EQ(priceListSelectionProblem(s, false), QString());
}

// ---------------------------------------------------------------- the build

TEST_F(PriceListPrintDataTest, GroupsAndItemsOfTheChosenSheetsInOrderWithoutCostItems)
{
    // The sheets are inserted, and later chosen, with the second one first. The expected order can
    // therefore come only from Poradi, not from the IDs or the order of the selection.
    const qint64 second = sheet("Druhý", 2);
    const qint64 first = sheet("První", 1);
    const qint64 unused = sheet("Nepoužitý", 3);
    const qint64 gB = group(first, "Bazény", "B");
    const qint64 gA = group(first, "Armatury", "A");
    const qint64 gC = group(second, "Čerpadla", "C");
    group(unused, "Jiné");
    // Zátka goes in before Čistič. Comparing character codes would keep that order, since Č lies
    // far behind Z; Czech sorting puts Č right after C and so turns the two around.
    item(first, gB, {"Zátka"});
    item(first, gB, {"Čistič"});
    item(first, gB, {"Doprava", 10, 12.1, false, /*cost=*/true});
    item(first, gA, {"Ventil"});
    item(second, gC, {"Motor"});
    // This item and the group on the same sheet must not show up, because the sheet is not among
    // the chosen ones.
    item(unused, 0, {"Cizí"});

    PriceListPrintSettings s;
    s.sheets = SheetChoice::Selected;
    s.sheetIds = {second, first};
    PriceListPrintView view;
    ASSERT_EQ(FillPriceListPrintTables(s.toText(), view), 0);

    EXPECT_EQ(column(tables().sklady, "Nazev"), QStringList({S("První"), S("Druhý")}));
    EXPECT_EQ(column(tables().skupiny, "Nazev"),
              QStringList({S("Armatury"), S("Bazény"), S("Čerpadla")}));
    EXPECT_EQ(column(tables().skupiny, "Kod"), QStringList({"A", "B", "C"}));
    // Each group row carries the ID of its sheet, and below each item row that of its group. These
    // keys tie the tables together, so they are checked along with the names.
    EXPECT_EQ(
        column(tables().skupiny, "Sklad"),
        QStringList({QString::number(first), QString::number(first), QString::number(second)}));
    // Czech order within each group; the cost item is never printed.
    EXPECT_EQ(column(tables().zasoby, "Popis"),
              QStringList({S("Ventil"), S("Čistič"), S("Zátka"), S("Motor")}));
    EXPECT_EQ(column(tables().zasoby, "Skupina"),
              QStringList({QString::number(gA), QString::number(gB), QString::number(gB),
                           QString::number(gC)}));
    ASSERT_EQ(tables().hlavicka.rowCount(), 1);
    EXPECT_EQ(tables().hlavicka.text(0, "NadpisCen"), S("Ceník"));

    // Descending by the item sort the window passes; an unknown field sorts by Popis.
    view.itemSort = QStringLiteral("POPIS DESC");
    // Not a plain field name, so it is not used for sorting. The items checked below still come
    // from Zasoby, so no part of this text ran as a statement.
    view.groupSort = QStringLiteral("KOD; DROP TABLE Zasoby");
    ASSERT_EQ(FillPriceListPrintTables(s.toText(), view), 0);
    EXPECT_EQ(column(tables().skupiny, "Nazev"),
              QStringList({S("Armatury"), S("Bazény"), S("Čerpadla")}));
    // The descending sort works inside a group only: Zátka now precedes Čistič, while Ventil stays
    // first and Motor last because the sheets and groups keep their order.
    EXPECT_EQ(column(tables().zasoby, "Popis"),
              QStringList({S("Ventil"), S("Zátka"), S("Čistič"), S("Motor")}));
}

// The sheet Á is inserted second but has Poradi 1, so choosing it for current sheet 0 proves that
// Poradi decides and not the lowest ID.
TEST_F(PriceListPrintDataTest, SheetChoicesNamesAndTheCurrentSheet)
{
    const qint64 b = sheet("Bé", 2);
    const qint64 a = sheet("Á", 1);
    item(a, 0, {"Na listu A"});
    item(b, 0, {"Na listu B"});
    PriceListPrintView view;
    // The items here belong to no group, and with groups off the group table has to stay empty in
    // each case.
    view.groupsOn = false;

    struct Case {
        const char* what;
        SheetChoice choice;
        qint64 current;
        bool noNames;
        QStringList sheets;
        QStringList items;
    };
    // With all sheets chosen the current sheet has no effect: the third case passes b and still
    // gets both. In the last one the names are blank but the two rows remain, so the items keep a
    // sheet row to belong to.
    const Case cases[] = {
        {"current sheet 0 is the first by Poradi",
         SheetChoice::Current,
         0,
         false,
         {S("Á")},
         {S("Na listu A")}},
        {"current sheet given", SheetChoice::Current, b, false, {S("Bé")}, {S("Na listu B")}},
        {"all sheets by Poradi",
         SheetChoice::All,
         b,
         false,
         {S("Á"), S("Bé")},
         {S("Na listu A"), S("Na listu B")}},
        {"sheet rows stay without names",
         SheetChoice::All,
         0,
         true,
         {QString(), QString()},
         {S("Na listu A"), S("Na listu B")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PriceListPrintSettings s;
        s.sheets = c.choice;
        s.noSheetNames = c.noNames;
        view.currentSheet = int(c.current);
        ASSERT_EQ(FillPriceListPrintTables(s.toText(), view), 0);
        EXPECT_EQ(column(tables().sklady, "Nazev"), c.sheets);
        EXPECT_EQ(column(tables().zasoby, "Popis"), c.items);
        EXPECT_EQ(tables().skupiny.rowCount(), 0);
    }
}

TEST_F(PriceListPrintDataTest, StoredSettingNamingVanishedSheetsAndGroups)
{
    const qint64 kept = sheet("Zůstal", 1);
    const qint64 gone = sheet("Smazaný", 2);
    const qint64 keptGroup = group(kept, "Zůstala");
    const qint64 otherGroup = group(kept, "Nevybraná");
    const qint64 goneGroup = group(gone, "Smazaná");
    item(kept, keptGroup, {"Vybraná položka"});
    item(kept, otherGroup, {"Nevybraná položka"});
    PriceListPrintSettings s;
    s.sheets = SheetChoice::Selected;
    s.sheetIds = {gone, kept};
    s.groups = GroupChoice::Selected;
    s.groupIds = {goneGroup, keptGroup};
    // The text is taken before the deletions, so it goes on naming a sheet and a group that no
    // longer exist, as a stored setting can.
    const QString text = s.toText();
    firm.execute(QStringLiteral("DELETE FROM Skupiny WHERE ID = ") + QString::number(goneGroup));
    firm.execute(QStringLiteral("DELETE FROM Sklady WHERE ID = ") + QString::number(gone));

    // The window restores the remaining checks.
    PriceListFilterLists lists;
    // Loaded after the deletions, so the lists hold only what is left in the database;
    // reconcileWithLists drops the IDs it does not find there and keeps the others.
    lists.load();
    const PriceListPrintSettings restored =
        reconcileWithLists(PriceListPrintSettings::fromText(text), lists);
    EXPECT_EQ(restored.sheetIds, QList<qint64>({kept}));
    EXPECT_EQ(restored.groupIds, QList<qint64>({keptGroup}));
    // Both groups of the remaining sheet are listed, not just the selected one. The size is
    // asserted because the next line reads the first entry.
    ASSERT_EQ(lists.groups.size(), 2);
    EXPECT_EQ(lists.groups[0].nazev, S("(Zůstal) • Zůstala"));

    // The build gets the old text here, not the reconciled settings, so it has to cope with
    // vanished IDs by itself.
    ASSERT_EQ(FillPriceListPrintTables(text, PriceListPrintView()), 0);
    EXPECT_EQ(column(tables().sklady, "Nazev"), QStringList({S("Zůstal")}));
    EXPECT_EQ(column(tables().skupiny, "Nazev"), QStringList({S("Zůstala")}));
    EXPECT_EQ(column(tables().zasoby, "Popis"), QStringList({S("Vybraná položka")}));

    // Every named sheet gone: nothing goes out, and no malformed statement runs.
    firm.execute(QStringLiteral("DELETE FROM Sklady"));
    ASSERT_EQ(FillPriceListPrintTables(text, PriceListPrintView()), 0);
    EXPECT_EQ(tables().sklady.rowCount(), 0);
    EXPECT_EQ(tables().zasoby.rowCount(), 0);
    // The header row is written even when no sheet is left to print.
    EXPECT_EQ(tables().hlavicka.rowCount(), 1);
}

TEST_F(PriceListPrintDataTest, GroupsOffIgnoresTheStoredGroupSelection)
{
    const qint64 a = sheet("List", 1);
    const qint64 g1 = group(a, "Vybraná");
    const qint64 g2 = group(a, "Jiná");
    item(a, g1, {"První"});
    item(a, g2, {"Druhá"});
    PriceListPrintSettings s;
    s.groups = GroupChoice::Selected;
    s.groupIds = {g1};
    PriceListPrintView view;

    // A default view has groups on, so the stored selection counts and only the item of g1 is
    // printed.
    ASSERT_EQ(FillPriceListPrintTables(s.toText(), view), 0);
    EXPECT_EQ(column(tables().zasoby, "Popis"), QStringList({S("První")}));

    view.groupsOn = false;
    ASSERT_EQ(FillPriceListPrintTables(s.toText(), view), 0);
    EXPECT_EQ(tables().skupiny.rowCount(), 0);
    // Both items are printed now, sorted by Popis across the former groups: Druhá, from the second
    // group, comes before První.
    EXPECT_EQ(column(tables().zasoby, "Popis"), QStringList({S("Druhá"), S("První")}));
    // Without groups the code is 3, with groups 2; a true second argument adds 100, giving 103.
    EXPECT_EQ(priceListPrintCode(view.groupsOn, false), 3);
    EXPECT_EQ(priceListPrintCode(view.groupsOn, true), 103);
    EXPECT_EQ(priceListPrintCode(true, false), 2);
}

TEST_F(PriceListPrintDataTest, ItemFilterOfTheWindowIsRespected)
{
    const qint64 a = sheet("List", 1);
    const qint64 g = group(a, "Skupina");
    item(a, g, {"Kohout", 100, 121, false, false, "", 50, "K-1"});
    item(a, g, {"Ventil", 100, 121, false, false, "", 50, "V-1"});
    item(a, g, {"Kohoutek", 100, 121, false, false, "", 50, "K-2"});
    PriceListPrintView view;
    // The star stands for any run of characters: K-1 and K-2 pass, V-1 does not.
    view.itemFilter = QStringLiteral("Katalog LIKE 'K*'");

    view.itemFilterOn = true;
    ASSERT_EQ(FillPriceListPrintTables(QString(), view), 0);
    EXPECT_EQ(column(tables().zasoby, "Popis"), QStringList({S("Kohout"), S("Kohoutek")}));

    // The filter text stays in the view; the switch alone decides whether it applies, so all three
    // items return.
    view.itemFilterOn = false;
    ASSERT_EQ(FillPriceListPrintTables(QString(), view), 0);
    EXPECT_EQ(tables().zasoby.rowCount(), 3);

    // No item passes: the header and the sheet remain, no item row.
    view.itemFilterOn = true;
    view.itemFilter = QStringLiteral("Katalog = 'X'");
    ASSERT_EQ(FillPriceListPrintTables(QString(), view), 0);
    EXPECT_EQ(tables().zasoby.rowCount(), 0);
    EXPECT_EQ(tables().sklady.rowCount(), 1);
    EXPECT_EQ(tables().hlavicka.rowCount(), 1);

    // A filter the engine refuses is reported, not ignored.
    view.itemFilter = QStringLiteral("Neexistuje = 1");
    // The filter names a field that does not exist. The user gets exactly one warning, and the
    // rows of the previous successful build must not remain as if they were the result.
    EXPECT_EQ(FillPriceListPrintTables(QString(), view), -1);
    EXPECT_EQ(ui.texts(Ui::MessageKind::Warning).size(), 1);
    EXPECT_EQ(tables().zasoby.rowCount(), 0);
}

TEST_F(PriceListPrintDataTest, DealerColumnsAsThePricingLibraryComputesThem)
{
    const qint64 groupId = insert(QStringLiteral(
        "INSERT INTO CenSkup (Zkratka, Popis, Vlastni) VALUES ('DEAL', 'Dealeři', 1)"));
    // VO: a discount of 10 % from the basic price, to units; MO: a margin of 40 %
    // over the purchase price, to tenths.
    insert(QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Prepocitat, TypHodnoty, "
                          "Hodnota, VychCena, Zaok, SDPH, Prevzato) VALUES (:G, 'VO', 1, 0, 10, "
                          "0, 1, 0, 0)"),
           {{QStringLiteral("G"), groupId}});
    insert(QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Prepocitat, TypHodnoty, "
                          "Hodnota, VychCena, Zaok, SDPH, Prevzato) VALUES (:G, 'MO', 1, 1, 40, "
                          "1, 2, 0, 0)"),
           {{QStringLiteral("G"), groupId}});
    const qint64 a = sheet("List", 1);
    const qint64 g = group(a, "Skupina");
    // Popis orders the rows: A with the group (code in another case), B without one.
    item(a, g, {"A s cenovou skupinou", 826.45, 999.9999, true, false, "deal", 333.33});
    item(a, g, {"B bez cenové skupiny", 200, 242, false, false, "", 120});

    PriceListPrintSettings s;
    s.dealer = true;
    // Written in lower case on purpose, as level codes match in any case. The first two columns
    // show the same level without and with VAT, and the last one names a level that the group does
    // not have.
    s.columns[0] = {QStringLiteral("vo"), false, S("VO bez DPH")};
    s.columns[1] = {QStringLiteral("VO"), true, S("VO s DPH")};
    s.columns[2] = {QStringLiteral("MO"), true, S("MO s DPH")};
    s.columns[3] = {S(kColumnBasePrice), true, S("Základní s DPH")};
    s.columns[4] = {S(kColumnBasePrice), false, S("Základní bez DPH")};
    s.columns[5] = {QStringLiteral("XX"), true, S("Chybí")};

    // The two levels repeat the CenSkupPol rows inserted above and must be changed together with
    // them. The expected prices come from the pricing library itself, so the test checks that the
    // build feeds it the right inputs, not the rounding.
    PriceLevel vo;
    vo.zkratka = QStringLiteral("VO");
    vo.typHodnoty = LevelDiscount;
    vo.hodnota = 10;
    vo.vychCena = BaseSalePrice;
    vo.zaok = ToUnits;
    PriceLevel mo;
    mo.zkratka = QStringLiteral("MO");
    mo.typHodnoty = LevelMargin;
    mo.hodnota = 40;
    mo.vychCena = BasePurchasePrice;
    mo.zaok = ToTenths;
    const PricePair voA = ComputedLevelPrice(vo, true, 999.9999, 333.33, 21);
    const PricePair moA = ComputedLevelPrice(mo, true, 999.9999, 333.33, 21);

    for (const bool fallback : {false, true}) {
        SCOPED_TRACE(fallback ? "with the base-price fallback" : "without the fallback");
        s.baseFallback = fallback;
        ASSERT_EQ(FillPriceListPrintTables(s.toText(), PriceListPrintView()), 0);
        const Dataset& z = tables().zasoby;
        ASSERT_EQ(z.rowCount(), 2);
        // Only the sixth column depends on the fallback here, because the item's group has no
        // level XX. It gives 0 without the fallback and, as the column asks for VAT, 999.9999 with
        // it.
        const double expectedA[] = {
            double(voA.net), double(voA.gross),        double(moA.gross), 999.9999,
            826.45,          fallback ? 999.9999 : 0.0};
        // Item B has no price group, so each level column is 0 or falls back to its own base
        // price: 200 in the first column, without VAT, and 242 in the others. The two base-price
        // columns show 242 and 200 either way.
        const double expectedB[] = {
            fallback ? 200.0 : 0.0, fallback ? 242.0 : 0.0, fallback ? 242.0 : 0.0, 242, 200,
            fallback ? 242.0 : 0.0};
        for (int n = 0; n < 6; ++n) {
            SCOPED_TRACE(n + 1);
            // Columns count from 0 in the settings and from 1 in the table, so columns[0] is
            // printed from Cena1.
            const QString field = QStringLiteral("Cena") + QString::number(n + 1);
            EXPECT_DOUBLE_EQ(z.number(0, field), expectedA[n]);
            EXPECT_DOUBLE_EQ(z.number(1, field), expectedB[n]);
        }
    }
    EXPECT_NE(voA.net, 0); // the level prices are real prices, not the defaults
    EXPECT_NE(double(voA.gross), 999.9999);
    EXPECT_EQ(tables().hlavicka.text(0, "Nadpis2"), S("VO s DPH"));

    // Without dealer mode the columns stay 0 and the headings are written.
    s.dealer = false;
    ASSERT_EQ(FillPriceListPrintTables(s.toText(), PriceListPrintView()), 0);
    EXPECT_EQ(tables().zasoby.number(0, "Cena1"), 0);
    EXPECT_EQ(tables().zasoby.number(0, "Cena4"), 0);
    EXPECT_EQ(tables().hlavicka.text(0, "Nadpis1"), S("VO bez DPH"));
}

// Cancels at the first point where the build lets messages run.
struct CancellingUi : ScriptedUi {
    // Counts how often the build let messages run, which shows how far it got before it stopped.
    int calls = 0;
    // Only sets the shared flag, as a cancel during the build would; the build has to look at it
    // after this call returns.
    void processEvents() override
    {
        ++calls;
        app().cancelRequested = true;
    }
};

TEST_F(PriceListPrintDataTest, CancelLeavesNoTables)
{
    const qint64 a = sheet("List", 1);
    // With 45 items the build is far from finished when the flag is set after the 20th, so
    // carrying on would leave rows in the table or return 0.
    for (int i = 0; i < 45; ++i)
        item(a, 0, {"Položka"});
    PriceListPrintView view;
    view.groupsOn = false;
    {
        // Takes the place of the fixture's ui for as long as it exists, though it is not passed to
        // the build. The block ends its life, so the second build is not cancelled again.
        CancellingUi cancelling;
        EXPECT_EQ(FillPriceListPrintTables(QString(), view), -1);
        EXPECT_EQ(cancelling.calls, 1); // after the 20th row
        EXPECT_EQ(tables().zasoby.rowCount(), 0);
        // Nothing half-built stays behind: the header goes as well as the items, and the working
        // window is hidden on this way out too.
        EXPECT_EQ(tables().hlavicka.rowCount(), 0);
        EXPECT_FALSE(cancelling.workingVisible);
    }
    // A later build starts with the flag cleared.
    ASSERT_EQ(FillPriceListPrintTables(QString(), view), 0);
    EXPECT_EQ(tables().zasoby.rowCount(), 45);
}

} // namespace

TEST_F(PriceListPrintDataTest, TheHeadingIsPrintedWholeInTheTitleAsInTheFooter)
{
    const qint64 a = sheet("Kabely", 1);
    item(a, group(a, "Silové"), {"CYKY 3x1,5"});
    PriceListPrintSettings s;
    s.ownHeading = true;
    s.ownHeadingText = S("Ceník elektroinstalačního materiálu 2027");
    // Checked in the table first, so a failure further down points at the printed layout and not
    // at the data.
    ASSERT_EQ(FillPriceListPrintTables(s.toText(), PriceListPrintView()), 0);
    ASSERT_EQ(tables().hlavicka.text(0, "NadpisCen"), s.ownHeadingText);
    // The engines below get pointers to these tables, so they must not be closed or rebuilt while
    // an engine is in use.
    const PriceListPrintTables& t = tables();
    for (const char* report : {"_CENSK", "_CEN", "_CEND4SKP", "_CEND6"}) {
        // A new engine for each report, so that no layout or binding is carried over from the one
        // before.
        ReportEngine engine;
        ASSERT_TRUE(engine.load(QStringLiteral(TARVEL_SOURCE_DIR "/res/reports/") +
                                QString::fromLatin1(report) + QStringLiteral(".PTS")));
        // The header table has one row and leads the report. The other three are bound by the
        // names Listy, Skupiny and Položky, so a changed name here would no longer match the
        // report files.
        engine.setMaster(&t.hlavicka);
        engine.bind(QStringLiteral("Listy"), &t.sklady);
        engine.bind(QStringLiteral("Skupiny"), &t.skupiny);
        engine.bind(QStringLiteral("Položky"), &t.zasoby);
        // The whole list has to fit on one page, because only page 0 is read below.
        ASSERT_EQ(engine.layout(), 1) << report;
        const QStringList texts = PrintedTexts::of(engine, 0);
        // A heading wrapped onto several lines comes out as several texts. Joined with blanks they
        // read as the full heading again, so a wrapped title is found just like one on a single
        // line.
        const QString page = texts.join(QLatin1Char(' '));
        // U+2026 is the ellipsis character, the sign that a text was cut to fit its field.
        EXPECT_FALSE(page.contains(QChar(0x2026))) << report << ": " << page.toStdString();
        // The title (in one or more lines) and the footer.
        EXPECT_EQ(page.count(s.ownHeadingText), 2) << report << ": " << page.toStdString();
    }
}
