#pragma once

#include "import/ImportSource.h"
#include "store/SettingsText.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class Connection;

// An import definition (a row of the table Import) and its settings text: lines
// "name=value" separated by CR LF, read by name without regard to case (the first
// line with the name counts, a missing name reads as empty), booleans "-1" and "0".
//
// The definition window (TfrmImportNastaveni) shows and edits an
// ImportDefinitionSettings; the run reads the same struct. Both go through
// LoadImportSettings and SaveImportSettings, so what the window stores is what the
// run carries out.

// Kinds of definitions (Import.TypOperace).
namespace ImportKind {
inline constexpr int PriceList = 0;    // "import ceníku" into Zasoby
inline constexpr int Addresses = 1;    // "import adresáře firem" into Adresar
inline constexpr int MoneyOffers = 10; // offers from the accounting system (plain text here)
} // namespace ImportKind

// The text a kind shows in the box "Typ operace" and in lists.
QString importKindText(int kind);

// Source types in the order of "Zdroj dat".
QString sourceTypeCaption(ImportSourceType type); // "Soubor Access (*.mdb)", ...
QString sourceTypeCode(ImportSourceType type);    // "MDB", "XLS", "DBF", "CSV"
QStringList sourceTypeCaptions();

// One field row of a definition: check box, source choice (0 "z databáze", 1
// "pevná hodnota"), the source column, the fixed value.
struct ImportFieldRow {
    bool check = false;
    int source = 0;
    QString column;
    QString fixedText;      // text rows
    double fixedNumber = 0; // number rows
    bool fromSource() const { return source == 0; }
};

// A field row as the definitions and the run know it.
struct ImportFieldTarget {
    const char* key;     // key part F of CheckF, SourceF, ValueF
    const char* caption; // caption in the window
    const char* column;  // target column
    bool number;         // number (true) or text
    int limit;           // text limit, 0 none
};

// Price-list rows in the order of the settings text and the window.
enum ItemField {
    FPopis,
    FKatalog,
    FBarCode,
    FPLU,
    FPoznamka,
    FZkratka,
    FTextMJ,
    FSazbaDPH,
    FObrazek,
    FNakCena,
    FHodnota,
    FProdCena,
    ItemFieldCount
};
const std::array<ImportFieldTarget, ItemFieldCount>& itemFieldTargets();

// Address rows in the order of the settings text and the window.
enum AddressField {
    ANazev,
    AUlice,
    APsc,
    AMisto,
    AStat,
    AICO,
    ADIC,
    AZprava,
    ATelefon,
    AFax,
    AEmail,
    AInternet,
    AEAN,
    APoznamka,
    AddressFieldCount
};
const std::array<ImportFieldTarget, AddressFieldCount>& addressFieldTargets();

// The choices of "porovnávat podle": caption, RefField code and the field row that
// must supply the value.
struct ReferenceChoice {
    const char* caption;
    const char* code;
    int field;          // ItemField or AddressField
    const char* column; // the column of Zasoby or Adresar searched
};
const QList<ReferenceChoice>& referenceChoices(int kind);
// Index of the choice with this code (compared upper-cased); -1 when none.
int referenceChoiceIndex(int kind, const QString& code);

// Everything a definition of kind 0 or 1 holds, as the window shows it.
struct ImportDefinitionSettings {
    int kind = ImportKind::PriceList;
    ImportSourceType sourceType = ImportSourceType::Access;
    QString fileName;
    QString tableName;

    bool compare = false; // "porovnávat podle" (false: "neporovnávat (přidat vše jako nové)")
    int referenceChoice = 0; // index into referenceChoices(kind)
    QString refField;        // the stored pair (RefField, RefDBField), settled by the OK check
    QString refColumn;
    bool createNew = true; // "nebude-li položka nalezena, vytvoř novou"

    // ---- price list
    qint64 sheetNew = 0, groupNew = 0; // "Zařadit do listu", ">>> do skupiny"
    QString sheetNewName, groupNewName;
    bool filter = false; // "filtr - hledat referenční položku pouze..."
    qint64 sheetFilter = 0;
    QString sheetFilterName;
    bool filterInGroup = false; // "... ve skupině"
    qint64 groupFilter = 0;
    QString groupFilterName;
    std::array<ImportFieldRow, ItemFieldCount> items;
    int typHodnota = 0;      // 0 "pevná marže", 1 "pevný rabat"
    int prodCenaTypCeny = 0; // 0 "bez daně", 1 "s daní"
    bool onlyNew = false;    // "pouze na nově vytvořené"
    bool checkCenSkup = false;
    QString cenSkupina;
    bool checkIdentif = false;
    QString identif;
    bool checkZaokrouhleni = false;
    int zaokrouhleni = 0;
    bool checkTypCeny = false;
    int typCeny = 0;
    bool checkPrepocitat = false;
    int prepocitat = 0;  // 0 "ano", 1 "ne"
    int prepocPodle = 0; // 0 "pevné marže", 1 "pevného rabatu"

    // ---- addresses
    std::array<ImportFieldRow, AddressFieldCount> addresses;
    bool onlyNewAddresses = false;
    bool checkCenHlad = false;
    QString cenHlad;

    // The defaults of a new definition of `kind` (the file, table and source type
    // are kept: the window empties them itself).
    void setDefaults(int kind);
    // True when the run may create items or addresses.
    bool newRowsArise() const { return !compare || createNew; }
};

// Applies a settings text: the defaults of the kind first, then every key. The
// sheet and group IDs are looked up in Sklady and Skupiny on `firm`; an ID that is
// not found becomes 0 with an empty name. Kinds other than 0 and 1 do nothing.
void LoadImportSettings(int kind, const QString& text, ImportDefinitionSettings& settings,
                        Connection& firm);
// The settings text of a definition of kind 0 or 1 with every key of its kind, in
// the stored order.
QString SaveImportSettings(const ImportDefinitionSettings& settings);

// The reference pair the OK check settles: the chosen reference's code and the
// column of its field row when that row is checked and reads a source column;
// otherwise both empty.
void settleReferencePair(ImportDefinitionSettings& settings);

// The checks of the definition window's OK, in order, each with its message
// (information or warning); false keeps the window open. Settles the reference pair.
bool CheckImportDefinition(const QString& name, int kind, ImportDefinitionSettings& settings);

// The table a stored definition names for its source type: for dBase and text the
// name built from the file name.
QString definitionTableName(const ImportDefinitionSettings& settings);

// Messages of the definition window.
namespace ImportMessages {
inline constexpr char EmptyName[] = "Zadejte prosím libovolný název definice.";
inline constexpr char ReferenceNotAssigned[] =
    "Položka, podle které se mají záznamy porovnávat (tzv. referenční položka) není ze "
    "zdrojové databáze správně přiřazena.";
inline constexpr char NewItemsPlace[] =
    "Musíte určit, do kterého listu a do které skupiny se mají nové položky zařadit.";
inline constexpr char FilterSheet[] =
    "Musíte určit list, ve kterém bude program referenční položku hledat (nebo filtr vypněte).";
inline constexpr char FilterGroup[] =
    "Musíte určit skupinu, ve které bude program referenční položku hledat (nebo vypněte "
    "přepínač \"... ve skupině\").";
inline constexpr char ChooseNewSheetFirst[] =
    "Nejprve vyberte list, do kterého se nové položky zařadí.";
inline constexpr char ChooseFilterSheetFirst[] = "Nejprve vyberte list, ve kterém se bude hledat.";
inline constexpr char ChooseFileFirst[] = "Nejprve vyberte název zdrojového souboru.";
inline constexpr char SourceNotOpened[] = "Zadaný zdrojový soubor se nepodařilo korektně otevřít.";
inline constexpr char DeleteAsk[] = "Opravdu chcete vyjmout označenou definici ?";
inline constexpr char ListEmpty[] =
    "Seznam je zatím prázdný - tlačítkem \"Přidat\" nejprve nastavte parametry importu.";
inline constexpr char EnterSourceFile[] = "Zadejte název zdrojového souboru.";
inline constexpr char StructureError[] =
    "Při zjišťování struktury databáze došlo k následující chybě:";
inline constexpr char StructureNote[] =
    "Poznámka: zkontrolujte, zda nemáte soubor otevřený v nějaké jiné aplikaci (např. MS "
    "Excel, apod.).";
inline constexpr char StructureWorking[] =
    "Zjišťuji strukturu externí databáze - operace může chvilku trvat\rprosím čekejte...";
} // namespace ImportMessages

// The definition window's state for its values (kept current after every change):
// which controls are enabled and shown.
struct ImportWindowState {
    struct Row {
        bool enabled = false;      // source choice, column choice, fixed value (and extra choice)
        bool columnVisible = true; // "z databáze": the column choice; else the fixed-value box
    };
    std::array<Row, ItemFieldCount> items{};
    std::array<Row, AddressFieldCount> addresses{};
    bool referenceEnabled = false;      // the reference choice and "[referenční položka]"
    bool createNewVisible = false;      // "nebude-li položka (adr.) nalezena, vytvoř novou"
    bool newPlaceEnabled = false;       // sheet and group buttons for new items
    bool filterEnabled = false;         // the filter box
    bool filterControlsVisible = false; // "... v listu", its sheet, "... ve skupině", its group
    bool filterOffNoticeVisible = true; // "filtr je vypnutý - ..."
    bool filterGroupEnabled = false;    // the filter's group button
    bool cenSkupEnabled = false, identifEnabled = false, zaokEnabled = false,
         typCenyEnabled = false, prepocitatEnabled = false, cenHladEnabled = false;
    bool tableVisible = true; // the table label, field and button
    QString tableLabel;       // "Název zdrojového listu" or "Název zdrojové tabulky"
    QString newItemVatNote;   // beside "Sazba DPH" while unchecked: the rate new items get
};
ImportWindowState importWindowState(const ImportDefinitionSettings& settings);

// The VAT rate that the price-list run gives the items it adds when the definition
// maps no VAT (its "Sazba DPH" row unchecked): the firm's basic rate, as a new item
// on the card gets it. Empty when the definition maps the rate.
std::optional<double> NewItemDefaultVat(const ImportDefinitionSettings& settings);
// "nové položky dostanou základní sazbu DPH 21 %": the protocol's and the
// definition window's note of that rate.
QString newItemDefaultVatText(double rate);
