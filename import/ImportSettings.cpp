/*
 * Turns a stored import definition into settings and back, checks it before use and derives what
 * the definition window shows. The field tables drive both directions: the key of each target,
 * prefixed with Check, Source and Value, names its entries in the settings text, and its index
 * picks the matching row in the settings. Loading reads the source first, resets the rest, then
 * reads the entries for the kind and looks up names in the firm's database. Checking first settles
 * the reference pair from the chosen field, so that a later save writes a pair that agrees with
 * the rows.
 */
#include "import/ImportSettings.h"

#include "store/Connection.h"
#include "store/Dataset.h"
#include "store/FirmSettings.h"
#include "store/Ui.h"

#include <QFileInfo>
#include <QLocale>

namespace {

// The message constants are plain char arrays holding Czech text, so they have to be decoded as
// UTF-8 to keep their accents.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// An unknown kind is still shown, as a hash sign and its number: 7 gives "#7".
QString importKindText(int kind)
{
    switch (kind) {
    case ImportKind::PriceList:
        return QStringLiteral("import ceníku");
    case ImportKind::Addresses:
        return QStringLiteral("import adresáře firem");
    default:
        return QLatin1Char('#') + QString::number(kind);
    }
}

// ---------------------------------------------------------------- tables

QString sourceTypeCaption(ImportSourceType type)
{
    // A type outside the list gives an empty caption, because value() checks the index.
    return sourceTypeCaptions().value(int(type));
}

// The codes stand in the order of the enum values and are indexed directly, so the type must be
// one of the four. The same codes are written as DBSource and matched again by sourceTypeFromCode.
QString sourceTypeCode(ImportSourceType type)
{
    static const char* const codes[] = {"MDB", "XLS", "DBF", "CSV"};
    return QLatin1String(codes[int(type)]);
}

// The position in this list is the numeric value of the source type; a new type needs its caption
// here and its code in sourceTypeCode at the same index.
QStringList sourceTypeCaptions()
{
    return {QStringLiteral("Soubor Access (*.mdb)"), QStringLiteral("Sešit MS Excel (*.xls)"),
            QStringLiteral("Soubor dBase (*.dbf)"), QStringLiteral("Textový soubor (*.csv)")};
}

// The order must follow the F constants, since settings.items is addressed both by those constants
// and by the position of the target. The first text of an entry is part of the stored key, so
// changing it makes existing definitions lose that row. The true/false flag decides whether a
// fixed value is kept as a number or as text.
const std::array<ImportFieldTarget, ItemFieldCount>& itemFieldTargets()
{
    static const std::array<ImportFieldTarget, ItemFieldCount> targets = {{
        {"Popis", "Popis položky", "Popis", false, 50},
        {"Katalog", "Katalog", "Katalog", false, 20},
        {"BarCode", "Čárový kód", "BarCode", false, 20},
        {"PLU", "PLU", "PLU", false, 6},
        {"Poznamka", "Poznámka", "Poznamka", false, 0},
        {"Zkratka", "Zkratka", "Zkratka", false, 20},
        {"TextMJ", "Měrná jednotka", "TextMJ", false, 10},
        {"SazbaDPH", "Sazba DPH", "SazbaDPH", true, 0},
        {"Obrazek", "Obrázek (jméno soub.)", "Obrazek", false, 30},
        {"NakCena", "Nák. cena bez DPH", "NakCena", true, 0},
        {"Hodnota", "*)", "Marze", true, 0},
        {"ProdCena", "Zákl. prodejní cena *)", "PrCenaBDPH", true, 0},
    }};
    return targets;
}

// The order must follow the A constants in the same way. The keys carry the suffix Adr, which
// keeps them apart from item keys such as Poznamka.
const std::array<ImportFieldTarget, AddressFieldCount>& addressFieldTargets()
{
    static const std::array<ImportFieldTarget, AddressFieldCount> targets = {{
        {"NazevAdr", "Název firmy", "Nazev", false, 50},
        {"UliceAdr", "Ulice", "Ulice", false, 30},
        {"PSCAdr", "PSČ", "Psc", false, 10},
        {"MistoAdr", "Místo", "Misto", false, 40},
        {"StatAdr", "Stát", "Stat", false, 20},
        {"ICOAdr", "IČO", "ICO", false, 10},
        {"DICAdr", "DIČ", "DIC", false, 20},
        {"ZpravaAdr", "Zpráva", "Zprava", false, 255},
        {"TelefonAdr", "Telefon", "Telefon", false, 30},
        {"FaxAdr", "Fax", "Fax", false, 30},
        {"EmailAdr", "E-mail", "Email", false, 50},
        {"InternetAdr", "Internet", "WWW", false, 50},
        {"EANAdr", "EAN kód", "EANKod", false, 20},
        {"PoznamkaAdr", "Poznámka", "Poznamka", false, 0},
    }};
    return targets;
}

// Any kind other than Addresses gets the item choices. The position in the list is what
// referenceChoice holds, and the first entry is the fallback when a stored code isn't recognised.
// Codes must be in upper case, because the lookup compares them with upper-cased text.
const QList<ReferenceChoice>& referenceChoices(int kind)
{
    static const QList<ReferenceChoice> items = {
        {"Katalogu", "KATALOG", FKatalog, "Katalog"},
        {"Čár. kódu", "BARCODE", FBarCode, "BarCode"},
        {"PLU", "PLU", FPLU, "PLU"},
        {"Zkratky", "ZKRATKA", FZkratka, "Zkratka"},
        {"Popisu pol.", "POPIS", FPopis, "Popis"},
    };
    static const QList<ReferenceChoice> addresses = {
        {"IČO", "ICO", AICO, "ICO"},
        {"EAN kódu", "EANKOD", AEAN, "EANKod"},
        {"Názvu", "NAZEV", ANazev, "Nazev"},
    };
    return kind == ImportKind::Addresses ? addresses : items;
}

// Finds the position of a stored code regardless of case and surrounding blanks: " katalog " gives
// 0 for a price list, "NAZEV" gives 2 for addresses. An unknown or empty code gives -1.
int referenceChoiceIndex(int kind, const QString& code)
{
    const QString upper = code.trimmed().toUpper();
    const QList<ReferenceChoice>& choices = referenceChoices(kind);
    for (int i = 0; i < choices.size(); ++i)
        if (upper == QLatin1String(choices[i].code))
            return i;
    return -1;
}

// ---------------------------------------------------------------- settings

void ImportDefinitionSettings::setDefaults(int newKind)
{
    // The source is copied out first because the assignment below overwrites the whole object,
    // including these three values.
    const ImportSourceType keepType = sourceType;
    const QString keepFile = fileName;
    const QString keepTable = tableName;
    *this = ImportDefinitionSettings();
    kind = newKind;
    sourceType = keepType;
    fileName = keepFile;
    tableName = keepTable;
}

namespace {

// Reads the name belonging to a stored ID, where 0 means nothing chosen and needs no query. The
// table name goes into the SQL as it stands, so callers pass fixed names only.
QString lookUpName(Connection& firm, const QString& table, qint64& id)
{
    if (id == 0)
        return QString();
    const QVariant name = firm.scalar(QStringLiteral("SELECT Nazev FROM ") + table +
                                      QStringLiteral(" WHERE ID = ") + QString::number(id));
    if (!name.isValid()) {
        // The caller's ID is cleared when no name comes back. If sheet 12 is no longer in Sklady,
        // sheetNew becomes 0, and CheckImportDefinition then treats it as not chosen.
        id = 0;
        return QString();
    }
    return name.toString();
}

// Fills the rows from three entries per target, for example CheckNakCena, SourceNakCena and
// ValueNakCena. Only the member that fits the source is set; the others keep the values they had,
// which are the defaults after setDefaults.
template <size_t N>
void readRows(const SettingsText& s, const std::array<ImportFieldTarget, N>& targets,
              std::array<ImportFieldRow, N>& rows)
{
    for (size_t i = 0; i < N; ++i) {
        const QString key = QLatin1String(targets[i].key);
        ImportFieldRow& row = rows[i];
        row.check = s.boolean(QStringLiteral("Check") + key);
        // Only 1 means a fixed value; anything else is read as a column of the source.
        row.source = s.integer(QStringLiteral("Source") + key) == 1 ? 1 : 0;
        const QString value = s.text(QStringLiteral("Value") + key);
        if (row.source == 1) {
            // A numeric target is read again through number(), the counterpart of addNumber() in
            // writeRow; the text form serves fixed texts and column names.
            if (targets[i].number)
                row.fixedNumber = s.number(QStringLiteral("Value") + key);
            else
                row.fixedText = value;
        } else {
            row.column = value;
        }
    }
}

// Writes one row in the order Check, optional extra entry, Source, Value. N can't be deduced from
// the arguments, so callers have to name it.
template <size_t N>
void writeRow(SettingsText& s, const ImportFieldTarget& target, const ImportFieldRow& row,
              const QString& afterCheckKey = QString(), int afterCheckValue = 0)
{
    const QString key = QLatin1String(target.key);
    s.add(QStringLiteral("Check") + key, row.check);
    if (!afterCheckKey.isEmpty())
        s.add(afterCheckKey, afterCheckValue);
    s.add(QStringLiteral("Source") + key, row.source);
    // There is a single Value entry, so only the active side survives a save: a row switched to a
    // fixed value loses its column name once it is loaded again.
    if (row.source == 0)
        s.add(QStringLiteral("Value") + key, row.column);
    else if (target.number)
        s.addNumber(QStringLiteral("Value") + key, row.fixedNumber);
    else
        s.add(QStringLiteral("Value") + key, row.fixedText);
    Q_UNUSED(N);
}

// An unrecognised or empty code leaves the current type in place.
ImportSourceType sourceTypeFromCode(const QString& code, ImportSourceType current)
{
    const QString upper = code.trimmed().toUpper();
    for (int t = 0; t < 4; ++t)
        if (upper == sourceTypeCode(ImportSourceType(t)))
            return ImportSourceType(t);
    return current;
}

} // namespace

// Other kinds return at once and leave the settings untouched. The settings may already hold
// another definition; apart from a source type that can't be recognised, nothing of it remains.
void LoadImportSettings(int kind, const QString& text, ImportDefinitionSettings& settings,
                        Connection& firm)
{
    if (kind != ImportKind::PriceList && kind != ImportKind::Addresses)
        return;
    const SettingsText s(text);
    settings.sourceType =
        sourceTypeFromCode(s.text(QStringLiteral("DBSource")), settings.sourceType);
    settings.fileName = s.text(QStringLiteral("DBFileName"));
    settings.tableName = s.text(QStringLiteral("DBTableName"));
    // Must come before the remaining reads, as it resets everything except the kind and the three
    // source values just read.
    settings.setDefaults(kind);

    // An unknown code is kept in refField while the choice falls back to the first entry: "XYZ" in
    // a price list gives choice 0, Katalog. The next settleReferencePair brings the two into line.
    settings.refField = s.text(QStringLiteral("RefField")).toUpper();
    const int choice = referenceChoiceIndex(kind, settings.refField);
    settings.referenceChoice = choice < 0 ? 0 : choice;
    settings.refColumn = s.text(QStringLiteral("RefDBField"));
    settings.compare = s.boolean(QStringLiteral("Porovnavat"));
    settings.createNew = s.boolean(QStringLiteral("CheckNovaPolozka"));

    if (kind == ImportKind::PriceList) {
        settings.sheetNew = s.integer(QStringLiteral("IDListu"));
        settings.groupNew = s.integer(QStringLiteral("IDSkup"));
        settings.filter = s.boolean(QStringLiteral("CheckHledatPouzeV"));
        settings.sheetFilter = s.integer(QStringLiteral("IDListuHLedatV"));
        settings.filterInGroup = s.boolean(QStringLiteral("CheckHledatVeSkup"));
        settings.groupFilter = s.integer(QStringLiteral("IDSkupHledatV"));
        // The lookups must follow the reading of the IDs, because they may also set them to 0.
        settings.sheetNewName = lookUpName(firm, QStringLiteral("Sklady"), settings.sheetNew);
        settings.groupNewName = lookUpName(firm, QStringLiteral("Skupiny"), settings.groupNew);
        settings.sheetFilterName = lookUpName(firm, QStringLiteral("Sklady"), settings.sheetFilter);
        settings.groupFilterName =
            lookUpName(firm, QStringLiteral("Skupiny"), settings.groupFilter);

        readRows(s, itemFieldTargets(), settings.items);
        // Two-way options accept 1 and turn every other number into 0, so a damaged entry can't
        // select a state that doesn't exist.
        settings.typHodnota = s.integer(QStringLiteral("TypHodnota")) == 1 ? 1 : 0;
        settings.prodCenaTypCeny = s.integer(QStringLiteral("ProdCenaTypCeny")) == 1 ? 1 : 0;
        settings.onlyNew = s.boolean(QStringLiteral("CheckNastavNaNove"));
        settings.checkCenSkup = s.boolean(QStringLiteral("CheckCenSkup"));
        settings.cenSkupina = s.text(QStringLiteral("CenSkupina"));
        settings.checkIdentif = s.boolean(QStringLiteral("CheckIdentif"));
        settings.identif = s.text(QStringLiteral("Identif"));
        settings.checkZaokrouhleni = s.boolean(QStringLiteral("CheckZaokrouhleni"));
        const qint64 zaok = s.integer(QStringLiteral("ValueZaokrouhleni"));
        // The range is tested on the 64-bit value before narrowing: 5 and -1 give 0, and a huge
        // number can't wrap round into the range 0 to 2.
        settings.zaokrouhleni = zaok >= 0 && zaok <= 2 ? int(zaok) : 0;
        settings.checkTypCeny = s.boolean(QStringLiteral("CheckTypCeny"));
        settings.typCeny = s.integer(QStringLiteral("ValueTypCeny")) == 1 ? 1 : 0;
        settings.checkPrepocitat = s.boolean(QStringLiteral("CheckPrepocitat"));
        settings.prepocitat = s.integer(QStringLiteral("ValuePrepocitat")) == 1 ? 1 : 0;
        settings.prepocPodle = s.integer(QStringLiteral("ValuePrepocPodle")) == 1 ? 1 : 0;
    } else {
        readRows(s, addressFieldTargets(), settings.addresses);
        settings.onlyNewAddresses = s.boolean(QStringLiteral("CheckNastavNaNoveAdr"));
        settings.checkCenHlad = s.boolean(QStringLiteral("CheckCenHladAdr"));
        settings.cenHlad = s.text(QStringLiteral("CenHladAdr"));
    }
}

// Writes the entries LoadImportSettings reads, under the same keys. The reference pair is written
// as it stands, so it should be settled beforehand. Names of sheets and groups aren't stored;
// loading looks them up by ID.
QString SaveImportSettings(const ImportDefinitionSettings& settings)
{
    SettingsText s;
    s.add(QStringLiteral("DBSource"), sourceTypeCode(settings.sourceType));
    s.add(QStringLiteral("DBFileName"), settings.fileName);
    s.add(QStringLiteral("DBTableName"), definitionTableName(settings));
    s.add(QStringLiteral("Porovnavat"), settings.compare);
    s.add(QStringLiteral("RefField"), settings.refField);
    s.add(QStringLiteral("RefDBField"), settings.refColumn);
    s.add(QStringLiteral("CheckNovaPolozka"), settings.createNew);
    if (settings.kind == ImportKind::PriceList) {
        s.add(QStringLiteral("IDListu"), settings.sheetNew);
        s.add(QStringLiteral("IDSkup"), settings.groupNew);
        s.add(QStringLiteral("CheckHledatPouzeV"), settings.filter);
        s.add(QStringLiteral("IDListuHLedatV"), settings.sheetFilter);
        s.add(QStringLiteral("CheckHledatVeSkup"), settings.filterInGroup);
        s.add(QStringLiteral("IDSkupHledatV"), settings.groupFilter);
        const auto& targets = itemFieldTargets();
        for (int i = 0; i < ItemFieldCount; ++i) {
            // These two rows carry an extra type entry between their Check and Source entries,
            // giving for example CheckHodnota, TypHodnota, SourceHodnota, ValueHodnota.
            if (i == FHodnota)
                writeRow<ItemFieldCount>(s, targets[i], settings.items[i],
                                         QStringLiteral("TypHodnota"), settings.typHodnota);
            else if (i == FProdCena)
                writeRow<ItemFieldCount>(s, targets[i], settings.items[i],
                                         QStringLiteral("ProdCenaTypCeny"),
                                         settings.prodCenaTypCeny);
            else
                writeRow<ItemFieldCount>(s, targets[i], settings.items[i]);
        }
        s.add(QStringLiteral("CheckNastavNaNove"), settings.onlyNew);
        s.add(QStringLiteral("CheckCenSkup"), settings.checkCenSkup);
        s.add(QStringLiteral("CenSkupina"), settings.cenSkupina);
        s.add(QStringLiteral("CheckIdentif"), settings.checkIdentif);
        s.add(QStringLiteral("Identif"), settings.identif);
        s.add(QStringLiteral("CheckZaokrouhleni"), settings.checkZaokrouhleni);
        s.add(QStringLiteral("ValueZaokrouhleni"), settings.zaokrouhleni);
        s.add(QStringLiteral("CheckTypCeny"), settings.checkTypCeny);
        s.add(QStringLiteral("ValueTypCeny"), settings.typCeny);
        s.add(QStringLiteral("CheckPrepocitat"), settings.checkPrepocitat);
        s.add(QStringLiteral("ValuePrepocitat"), settings.prepocitat);
        s.add(QStringLiteral("ValuePrepocPodle"), settings.prepocPodle);
    } else {
        const auto& targets = addressFieldTargets();
        for (int i = 0; i < AddressFieldCount; ++i)
            writeRow<AddressFieldCount>(s, targets[i], settings.addresses[i]);
        s.add(QStringLiteral("CheckNastavNaNoveAdr"), settings.onlyNewAddresses);
        s.add(QStringLiteral("CheckCenHladAdr"), settings.checkCenHlad);
        s.add(QStringLiteral("CenHladAdr"), settings.cenHlad);
    }
    return s.toString();
}

// For dBase and text sources the table name follows from the file name, so a tableName left over
// from another source type is ignored. Access and Excel use the name that was entered.
QString definitionTableName(const ImportDefinitionSettings& settings)
{
    if (settings.sourceType == ImportSourceType::DBase ||
        settings.sourceType == ImportSourceType::Text)
        return importTableName(settings.fileName, settings.sourceType);
    return settings.tableName;
}

// Derives the stored reference pair from the row of the chosen field. With choice 1 in a price
// list and the BarCode row ticked and read from column "EAN", the pair becomes BARCODE and EAN. A
// row that is unticked, fixed or without a column empties both, which is how CheckImportDefinition
// recognises an unassigned reference.
void settleReferencePair(ImportDefinitionSettings& settings)
{
    const QList<ReferenceChoice>& choices = referenceChoices(settings.kind);
    // The choice is clamped because the lists differ in length: 4 is valid for items, but for
    // addresses it becomes 2.
    const ReferenceChoice& choice =
        choices[qBound(0, settings.referenceChoice, int(choices.size()) - 1)];
    // The field number has meaning only within its own kind, so the array must be picked by the
    // same kind as the choices.
    const ImportFieldRow& row = settings.kind == ImportKind::Addresses
                                    ? settings.addresses[size_t(choice.field)]
                                    : settings.items[size_t(choice.field)];
    if (row.check && row.fromSource() && !row.column.trimmed().isEmpty()) {
        settings.refField = QLatin1String(choice.code);
        settings.refColumn = row.column;
    } else {
        settings.refField.clear();
        settings.refColumn.clear();
    }
}

// Stops at the first failed condition, after showing its message. It also changes the settings,
// since the reference pair is settled on the way. Kinds other than the two known ones need only a
// name.
bool CheckImportDefinition(const QString& name, int kind, ImportDefinitionSettings& settings)
{
    if (name.isEmpty()) {
        ui().information(S(ImportMessages::EmptyName));
        return false;
    }
    if (kind != ImportKind::PriceList && kind != ImportKind::Addresses)
        return true;
    // Has to precede the comparison check, which reads the pair, and runs even without comparing
    // so that a saved pair matches the rows.
    settleReferencePair(settings);
    if (settings.compare && (settings.refField.isEmpty() || settings.refColumn.isEmpty())) {
        ui().warning(S(ImportMessages::ReferenceNotAssigned));
        return false;
    }
    if (kind != ImportKind::PriceList)
        return true;
    // A zero here means either that no place was chosen or that loading didn't find the stored
    // one.
    if (settings.newRowsArise() && (settings.sheetNew == 0 || settings.groupNew == 0)) {
        ui().warning(S(ImportMessages::NewItemsPlace));
        return false;
    }
    // The filter narrows the search for existing items, so its sheet and group are required only
    // when comparing is on; the group also needs its own tick.
    if (settings.compare && settings.filter && settings.sheetFilter == 0) {
        ui().warning(S(ImportMessages::FilterSheet));
        return false;
    }
    if (settings.compare && settings.filter && settings.filterInGroup &&
        settings.groupFilter == 0) {
        ui().warning(S(ImportMessages::FilterGroup));
        return false;
    }
    return true;
}

// Computes the whole state afresh from the settings, so it can be called after any change without
// regard to the previous state.
ImportWindowState importWindowState(const ImportDefinitionSettings& s)
{
    ImportWindowState w;
    for (size_t i = 0; i < w.items.size(); ++i)
        w.items[i] = {s.items[i].check, s.items[i].fromSource()};
    for (size_t i = 0; i < w.addresses.size(); ++i)
        w.addresses[i] = {s.addresses[i].check, s.addresses[i].fromSource()};
    w.referenceEnabled = s.compare;
    w.createNewVisible = s.compare;
    // Without comparing, rows aren't matched to existing items, so the place for new ones is
    // needed; with comparing it matters only if unmatched rows may be created.
    w.newPlaceEnabled = !s.compare || s.createNew;
    w.filterEnabled = s.compare;
    // A filter tick left on while comparing is off counts as off, so the controls hide and the
    // notice shows, though the tick itself is kept.
    const bool filterOn = s.compare && s.filter;
    w.filterControlsVisible = filterOn;
    w.filterOffNoticeVisible = !filterOn;
    w.filterGroupEnabled = filterOn && s.filterInGroup;
    w.cenSkupEnabled = s.checkCenSkup;
    w.identifEnabled = s.checkIdentif;
    w.zaokEnabled = s.checkZaokrouhleni;
    w.typCenyEnabled = s.checkTypCeny;
    w.prepocitatEnabled = s.checkPrepocitat;
    w.cenHladEnabled = s.checkCenHlad;
    // The same split as in definitionTableName: the name is offered only where it isn't derived
    // from the file.
    w.tableVisible =
        s.sourceType == ImportSourceType::Access || s.sourceType == ImportSourceType::Excel;
    w.tableLabel = s.sourceType == ImportSourceType::Excel
                       ? QStringLiteral("Název zdrojového listu")
                       : QStringLiteral("Název zdrojové tabulky");
    // Tests whether a rate is present, not its value, so a basic rate of 0 would still be
    // announced.
    if (const std::optional<double> vat = NewItemDefaultVat(s); vat && s.newRowsArise())
        w.newItemVatNote = newItemDefaultVatText(*vat);
    return w;
}

// Gives no value when the VAT row is ticked, as the rate then comes from that row; otherwise the
// firm's basic rate.
std::optional<double> NewItemDefaultVat(const ImportDefinitionSettings& settings)
{
    if (settings.items[FSazbaDPH].check)
        return std::nullopt;
    return firmSettings().vatBasic;
}

// The rate is formatted by the default locale: 21.0 appears as "21", and 12.5 as "12,5" under a
// Czech locale.
QString newItemDefaultVatText(double rate)
{
    return QStringLiteral("nové položky dostanou základní sazbu DPH ") + QLocale().toString(rate) +
           QStringLiteral(" %");
}
