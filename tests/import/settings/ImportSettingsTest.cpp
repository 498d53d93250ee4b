/*
 * Checks how an import definition becomes stored text and is read back, which definitions the OK
 * check accepts, and which controls the window enables or shows. The tests share a fixture that
 * puts one sheet and one group into the firm database, because loading looks up stored IDs there.
 * Round trips fill a settings struct, settle its reference pair, save, load and save again, then
 * compare the two texts. The check and window tests start from the price list defaults and change
 * a few fields at a time.
 */
#include "import/ImportSettings.h"
#include "store/DataModule.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/QtPrinters.h"

#include <QLocale>

namespace {

using Kind = Ui::MessageKind;

// The two IDs belong to rows inserted afresh in SetUp, so tests refer to them through these
// members and not through fixed numbers.
struct ImportSettingsTest : FirmDatabaseFixture {
    qint64 sheet = 0, group = 0;
    void SetUp() override
    {
        FirmDatabaseFixture::SetUp();
        // Sets the process-wide default locale, so numbers are written with a decimal comma: the
        // round trip below expects 12.5 to be stored as 12,5.
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
        firm.execute("INSERT INTO Sklady (Nazev, Poradi) VALUES ('Kabely', 1)");
        sheet = firm.lastInsertId();
        // The group row points to its sheet, so the sheet goes in first and its ID is read before
        // this insert changes the last inserted ID.
        firm.execute("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES (:S, 'CYKY', '', 0)",
                     {{"S", sheet}});
        group = firm.lastInsertId();
    }
    void TearDown() override
    {
        // The default locale outlives the fixture, so it is put back to C to keep Czech number
        // formats out of later tests.
        QLocale::setDefault(QLocale::c());
        FirmDatabaseFixture::TearDown();
    }
    // Loads into a new struct without calling setDefaults, so no value from the saved definition
    // can leak into the result.
    ImportDefinitionSettings load(int kind, const QString& text)
    {
        ImportDefinitionSettings s;
        LoadImportSettings(kind, text, s, firm);
        return s;
    }
};

// Takes the part before the first '=' of each CR LF line. A line break at the end of the text
// would add an empty last key, so the size and last-key checks also prove that there is none.
QStringList keys(const QString& text)
{
    QStringList out;
    for (const QString& line : text.split("\r\n"))
        out << line.section('=', 0, 0);
    return out;
}

// Every value the window shows survives storing and loading, and the text holds
// every key of its kind in the stored order, unchecked rows included.
TEST_F(ImportSettingsTest, APriceListDefinitionSurvivesStoringAndLoading)
{
    ImportDefinitionSettings s;
    s.setDefaults(ImportKind::PriceList);
    s.sourceType = ImportSourceType::DBase;
    s.fileName = "/data/CENIK.DBF";
    s.compare = true;
    s.referenceChoice = 1;
    s.createNew = false;
    s.sheetNew = sheet;
    s.groupNew = group;
    s.filter = true;
    s.sheetFilter = sheet;
    s.filterInGroup = true;
    s.groupFilter = group;
    // The initializer order is check, source, column, fixed text, fixed number. Source 0 reads a
    // column and source 1 uses a fixed value.
    s.items[FBarCode] = {true, 0, "EAN", {}, 0};
    s.items[FPLU] = {true, 1, {}, "12", 0};
    s.items[FNakCena] = {true, 1, {}, {}, 12.5};
    // An unchecked row that still has a column name: the name has to be stored although the row is
    // off.
    s.items[FHodnota] = {false, 0, "Marze", {}, 0};
    s.typHodnota = 1;
    s.prodCenaTypCeny = 1;
    s.onlyNew = true;
    s.checkCenSkup = true;
    s.cenSkupina = "KAB";
    s.checkIdentif = true;
    s.identif = "_A_B_";
    s.checkZaokrouhleni = true;
    s.zaokrouhleni = 2;
    s.checkTypCeny = true;
    s.typCeny = 1;
    s.checkPrepocitat = true;
    s.prepocitat = 1;
    s.prepocPodle = 1;
    // Must run before saving. It derives the stored reference pair from the choice and its row:
    // choice 1 with the bar code row on column EAN gives BARCODE and EAN, which are not set by
    // hand here.
    settleReferencePair(s);
    const QString text = SaveImportSettings(s);

    // No table name was set, so it comes from the file name: /data/CENIK.DBF gives CENIK.
    EXPECT_TRUE(text.contains("DBTableName=CENIK\r\n"));
    EXPECT_TRUE(text.contains("RefField=BARCODE\r\nRefDBField=EAN\r\n"));
    EXPECT_TRUE(text.contains("ValueNakCena=12,5\r\n"));
    const QStringList k = keys(text);
    EXPECT_EQ(k.mid(0, 13), (QStringList{"DBSource", "DBFileName", "DBTableName", "Porovnavat",
                                         "RefField", "RefDBField", "CheckNovaPolozka", "IDListu",
                                         "IDSkup", "CheckHledatPouzeV", "IDListuHLedatV",
                                         "CheckHledatVeSkup", "IDSkupHledatV"}));
    // These two rows have four keys instead of three, with the extra type key directly after the
    // check key.
    EXPECT_EQ(k.mid(k.indexOf("CheckHodnota"), 8),
              (QStringList{"CheckHodnota", "TypHodnota", "SourceHodnota", "ValueHodnota",
                           "CheckProdCena", "ProdCenaTypCeny", "SourceProdCena", "ValueProdCena"}));
    // 13 leading keys, 12 rows of three, the two extra type keys and 12 closing option keys make
    // 63.
    EXPECT_EQ(k.size(), 13 + 12 * 3 + 2 + 12);
    EXPECT_EQ(k.last(), "ValuePrepocPodle");

    const ImportDefinitionSettings back = load(ImportKind::PriceList, text);
    // Comparing texts covers all stored fields at once. A key missing from both texts would pass
    // here, which is why the key count is checked above.
    EXPECT_EQ(SaveImportSettings(back), text);
    // The names were not set before saving, so they can come only from looking up the stored IDs
    // in the database.
    EXPECT_EQ(back.sheetNewName, "Kabely");
    EXPECT_EQ(back.groupFilterName, "CYKY");
    EXPECT_DOUBLE_EQ(back.items[FNakCena].fixedNumber, 12.5);
}

TEST_F(ImportSettingsTest, AnAddressDefinitionSurvivesStoringAndLoading)
{
    ImportDefinitionSettings s;
    s.setDefaults(ImportKind::Addresses);
    s.sourceType = ImportSourceType::Text;
    s.fileName = "/data/adresy.2024.csv";
    s.compare = true;
    s.referenceChoice = 2;
    s.addresses[ANazev] = {true, 0, "Firma", {}, 0};
    s.addresses[AStat] = {true, 1, {}, "CZ", 0};
    s.onlyNewAddresses = true;
    s.checkCenHlad = true;
    s.cenHlad = "VO";
    settleReferencePair(s);
    const QString text = SaveImportSettings(s);
    // For a text source the extension stays and dots become '#', unlike the dBase name, which
    // loses its extension.
    EXPECT_TRUE(text.contains("DBTableName=adresy#2024#csv\r\n"));
    const QStringList k = keys(text);
    EXPECT_EQ(k.size(), 7 + 14 * 3 + 3);
    EXPECT_EQ(k.mid(7, 3), (QStringList{"CheckNazevAdr", "SourceNazevAdr", "ValueNazevAdr"}));
    EXPECT_EQ(SaveImportSettings(load(ImportKind::Addresses, text)), text);
}

// Reading follows the settings-text rules: names without regard to case, the
// first line counts, LF or CR LF, odd values read as false or 0, IDs that are gone
// become 0.
TEST_F(ImportSettingsTest, ReadingAStoredText)
{
    // Mixes LF with CR LF, changes the case of names and gives the reference column twice, so Kod
    // must win over druhy.
    const QString text = "porovnavat=-1\nRefField=katalog\nREFDBFIELD=Kod\nRefDBField=druhy\n"
                         "CheckNovaPolozka=ano\nIDListu=" +
                         QString::number(sheet) +
                         "\r\nIDSkup=999\nDBSource=xls\nCheckPopis=-1\n"
                         "SourcePopis=1\nValuePopis=pevný text\nCheckNakCena=-1\n"
                         "SourceNakCena=1\nValueNakCena=abc\nValueZaokrouhleni=7";
    const ImportDefinitionSettings s = load(ImportKind::PriceList, text);
    EXPECT_TRUE(s.compare);
    EXPECT_EQ(s.referenceChoice, 0);
    EXPECT_EQ(s.refField, "KATALOG");
    EXPECT_EQ(s.refColumn, "Kod");
    EXPECT_FALSE(s.createNew);
    EXPECT_EQ(s.sheetNew, sheet);
    EXPECT_EQ(s.sheetNewName, "Kabely");
    // No group has ID 999, so the reference is dropped while the valid sheet beside it is kept.
    EXPECT_EQ(s.groupNew, 0);
    EXPECT_EQ(s.sourceType, ImportSourceType::Excel);
    EXPECT_EQ(s.items[FPopis].fixedText, "pevný text");
    EXPECT_TRUE(s.items[FPopis].check);
    EXPECT_DOUBLE_EQ(s.items[FNakCena].fixedNumber, 0);
    // 7 is a readable number but not an accepted choice, so it falls back to 0, whereas 2 survives
    // the round trip above.
    EXPECT_EQ(s.zaokrouhleni, 0);

    // An unknown reference field falls back to the first choice, and the missing CheckNovaPolozka
    // key reads as false.
    const ImportDefinitionSettings d = load(ImportKind::Addresses, "RefField=nesmysl");
    EXPECT_EQ(d.referenceChoice, 0); // IČO
    EXPECT_TRUE(d.createNew == false);
}

// The OK checks in their order, each keeping the window open with its message.
TEST_F(ImportSettingsTest, OkChecks)
{
    // prepare changes settings that already hold the price list defaults. For accepted cases kind
    // is not compared.
    struct Case {
        const char* name;
        QString defName;
        std::function<void(ImportDefinitionSettings&)> prepare;
        Kind kind;
        QString message; // empty: accepted
    };
    // Fills in the place for new items, so that a case gets past that check and reaches a later
    // one.
    const auto place = [this](ImportDefinitionSettings& s) {
        s.sheetNew = sheet;
        s.groupNew = group;
    };
    const QList<Case> cases = {
        {"empty name", "", [](ImportDefinitionSettings&) {}, Kind::Information,
         ImportMessages::EmptyName},
        {"add-all without a group", "D",
         [this](ImportDefinitionSettings& s) { s.sheetNew = sheet; }, Kind::Warning,
         ImportMessages::NewItemsPlace},
        {"compare without reference row", "D",
         [&](ImportDefinitionSettings& s) {
             place(s);
             s.compare = true;
         },
         Kind::Warning, ImportMessages::ReferenceNotAssigned},
        {"compare by bar code from a fixed value", "D",
         [&](ImportDefinitionSettings& s) {
             place(s);
             s.compare = true;
             s.referenceChoice = 1;
             // The row is checked, but a fixed value gives no source column to compare by, so it
             // counts as unassigned.
             s.items[FBarCode] = {true, 1, {}, "123", 0};
         },
         Kind::Warning, ImportMessages::ReferenceNotAssigned},
        {"compare without new items needs no place", "D",
         [](ImportDefinitionSettings& s) {
             s.compare = true;
             s.createNew = false;
             s.items[FKatalog] = {true, 0, "Kat", {}, 0};
         },
         Kind::Information, ""},
        {"filter without sheet", "D",
         [&](ImportDefinitionSettings& s) {
             place(s);
             s.compare = true;
             s.items[FKatalog] = {true, 0, "Kat", {}, 0};
             s.filter = true;
         },
         Kind::Warning, ImportMessages::FilterSheet},
        {"filter in group without group", "D",
         [&](ImportDefinitionSettings& s) {
             place(s);
             s.compare = true;
             s.items[FKatalog] = {true, 0, "Kat", {}, 0};
             s.filter = true;
             s.sheetFilter = sheet;
             // The group ID stays unset while the sheet is given, so the sheet check passes and
             // the group check is the one that stops.
             s.filterInGroup = true;
         },
         Kind::Warning, ImportMessages::FilterGroup},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ui.clear();
        ImportDefinitionSettings s;
        s.setDefaults(ImportKind::PriceList);
        k.prepare(s);
        EXPECT_EQ(CheckImportDefinition(k.defName, ImportKind::PriceList, s), k.message.isEmpty());
        if (k.message.isEmpty()) {
            EXPECT_TRUE(ui.messages.isEmpty());
            // The case sets just the row, so an accepted check has also settled the reference pair
            // that will be stored.
            EXPECT_EQ(s.refField, "KATALOG");
            EXPECT_EQ(s.refColumn, "Kat");
        } else {
            // Exactly one message means that checking stops at the first failure. ASSERT leaves
            // the test here, so an empty list is not indexed below.
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages[0].kind, k.kind);
            EXPECT_EQ(ui.messages[0].text, k.message);
        }
    }
    // Money offers are accepted with just a name, even on settings without defaults.
    ImportDefinitionSettings plain;
    ui.clear();
    EXPECT_TRUE(CheckImportDefinition("Money", ImportKind::MoneyOffers, plain));
    EXPECT_TRUE(ui.messages.isEmpty());
}

// The window's rules for what is enabled and shown.
TEST_F(ImportSettingsTest, WindowState)
{
    ImportDefinitionSettings s;
    s.setDefaults(ImportKind::PriceList);
    s.items[FNakCena] = {true, 1, {}, {}, 0};
    s.items[FPopis] = {true, 0, "Nazev", {}, 0};
    s.checkCenSkup = true;
    // The state is computed from the settings at the time of the call, so it has to be fetched
    // again after each change below.
    ImportWindowState w = importWindowState(s);
    EXPECT_FALSE(w.items[FKatalog].enabled);
    EXPECT_TRUE(w.items[FPopis].enabled && w.items[FPopis].columnVisible);
    // A fixed-value row stays enabled but hides its column control.
    EXPECT_TRUE(w.items[FNakCena].enabled && !w.items[FNakCena].columnVisible);
    EXPECT_TRUE(w.cenSkupEnabled && !w.identifEnabled);
    // Add-all mode: every row becomes new, no reference, no filter.
    EXPECT_TRUE(w.newPlaceEnabled);
    EXPECT_FALSE(w.referenceEnabled || w.createNewVisible || w.filterEnabled);
    EXPECT_TRUE(w.filterOffNoticeVisible);
    EXPECT_TRUE(w.tableVisible); // Access shows the table
    EXPECT_EQ(w.tableLabel, "Název zdrojové tabulky");

    s.compare = true;
    s.createNew = false;
    w = importWindowState(s);
    EXPECT_TRUE(w.referenceEnabled && w.createNewVisible && w.filterEnabled);
    // With comparing on and new items off, nothing is added, so the place for new items is
    // disabled.
    EXPECT_FALSE(w.newPlaceEnabled);

    s.filter = true;
    w = importWindowState(s);
    EXPECT_TRUE(w.filterControlsVisible);
    // Turning the filter on shows its controls, but the group stays disabled until filtering
    // within a group is also chosen.
    EXPECT_FALSE(w.filterOffNoticeVisible || w.filterGroupEnabled);
    s.filterInGroup = true;
    EXPECT_TRUE(importWindowState(s).filterGroupEnabled);

    s.sourceType = ImportSourceType::Excel;
    EXPECT_EQ(importWindowState(s).tableLabel, "Název zdrojového listu");
    for (ImportSourceType t : {ImportSourceType::DBase, ImportSourceType::Text}) {
        s.sourceType = t;
        EXPECT_FALSE(importWindowState(s).tableVisible);
    }
}

} // namespace
