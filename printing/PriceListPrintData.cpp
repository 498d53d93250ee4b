/*
 * Turns a settings text and the price-list window's view into four in-memory tables (header,
 * sheets, groups, items) for a price-list print or export. The build parses the text, drops IDs
 * that no longer exist, then fills the tables in that order, because groups are queried per chosen
 * sheet and items per group or sheet already written. Dealer columns are priced item by item from
 * the price-group tables, which the build loads beforehand. The setup class at the end keeps
 * settings and filter lists in step: loading pushes the IDs into the lists, saving and checking
 * pull the marks back. The tables are one shared instance, so a new build replaces the previous
 * result.
 */
#include "printing/PriceListPrintData.h"
#include "printing/PrintTableFields.h"

#include "pricelist/NamedSettings.h"
#include "pricelist/PriceGroupTables.h"
#include "pricelist/PriceListColumns.h"
#include "pricelist/Pricing.h"
#include "store/AppState.h"
#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FirmSettings.h"
#include "store/Profile.h"
#include "store/SettingsText.h"
#include "store/Ui.h"

#include <QBuffer>
#include <QSet>

namespace {

using namespace printfields;

// Columns of the one-row header table. The widths of Nadpis1 to Nadpis6 (30) and NadpisCen (255)
// are the lengths the build cuts those texts to, so change both places together.
QList<FieldDef> headerFields()
{
    QList<FieldDef> f;
    for (int n = 1; n <= 6; ++n)
        f << FieldDef{QStringLiteral("Nadpis") + QString::number(n), FieldType::String, 30};
    f << text("DodNazev", 50) << text("DodUlice", 30) << text("DodPSC", 10) << text("DodMisto", 40)
      << text("DodICO", 10) << text("DodDIC", 20) << text("DodTel", 30) << text("DodFax", 30)
      << text("DodMobil", 30) << text("DodEmail", 50) << text("DodWWW", 50) << text("DodStat", 20)
      << FieldDef{QStringLiteral("Logo"), FieldType::Blob, 0} << text("NadpisCen", 255);
    return f;
}

QList<FieldDef> itemFields()
{
    QList<FieldDef> f{integer("Sklad"),    integer("Skupina"),  text("Popis", 50),
                      integer("ID"),       text("Katalog", 20), text("BarCode", 20),
                      text("Poznamka", 0), num("NakCena"),      num("PrCenaSDPH"),
                      num("PrCenaBDPH"),   num("SazbaDPH"),     text("TextMJ", 10),
                      text("PLU", 6),      text("Zkratka", 20)};
    // Cena1 to Cena6 must stay adjacent and in this order: the build looks up only Cena1 and
    // reaches the others by adding 0 to 5 to its index.
    for (int n = 1; n <= 6; ++n)
        f << FieldDef{QStringLiteral("Cena") + QString::number(n), FieldType::Double, 0};
    f << text("Obrazek", 255);
    return f;
}

// The first three are field names of the item rows; the rest are keys of the settings text, shared
// by toText and fromText so that writer and reader cannot drift apart.
const QString kPrCenaSDPH = QStringLiteral("PrCenaSDPH");
const QString kPrCenaBDPH = QStringLiteral("PrCenaBDPH");
const QString kCenSkupina = QStringLiteral("CenSkupina");
const QString kVyberListu = QStringLiteral("VyberListu");
const QString kOznacListu = QStringLiteral("OznacListu");
const QString kVyberSkupin = QStringLiteral("VyberSkupin");
const QString kOznacSkupin = QStringLiteral("OznacSkupin");

// A value of the text, or `fallback` when it is not a whole number.
qint64 storedInteger(const SettingsText& s, const QString& key, qint64 fallback)
{
    bool ok = false;
    // Empty text, other characters and a number too large for 64 bits all leave ok false: " 12 "
    // gives 12, "1.5" gives the fallback.
    const qint64 n = s.text(key).trimmed().toLongLong(&ok);
    return ok ? n : fallback;
}

// One line of text, as an edit field holds it.
QString oneLine(QString value)
{
    // The pair goes first so that it becomes one space; replacing the single characters first
    // would turn "A\r\nB" into "A  B" with two.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

// The sort of the price-list window's lists: a field name, optionally followed
// by ASC or DESC. A name the list lacks gives the default field. The text never
// reaches a statement.
void applySort(Dataset& list, const QString& sort, const QString& defaultField)
{
    // Extra blanks are collapsed, so "Nazev   desc" still gives two words. Empty text gives none,
    // and three or more words are refused; both end in the default field, ascending.
    const QStringList words = sort.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString field = defaultField;
    bool ascending = true;
    if (words.size() == 1 || words.size() == 2) {
        bool known = true;
        bool up = true;
        if (words.size() == 2) {
            // A second word that is no direction discredits the whole text: "Nazev x" sorts by the
            // default field even though Nazev exists.
            if (words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
                up = false;
            else if (words[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
                known = false;
        }
        // Field and direction are taken over together, so an unknown field with DESC does not turn
        // the default sort around.
        if (known && list.fieldIndex(words[0]) >= 0) {
            field = words[0];
            ascending = up;
        }
    }
    list.sortBy(field, ascending);
}

} // namespace

// ---------------------------------------------------------------- tables

PriceListPrintTables::PriceListPrintTables()
    : hlavicka(headerFields()), sklady({integer("ID"), text("Nazev", 30)}),
      skupiny({integer("Sklad"), text("Nazev", 50), text("Kod", 10), integer("ID")}),
      zasoby(itemFields())
{
}

// Called at the start of a build and again by its guard when the build ends early. The build
// appends rows and resolves fields by name straight afterwards.
void PriceListPrintTables::close()
{
    hlavicka.clear();
    sklady.clear();
    skupiny.clear();
    zasoby.clear();
}

// Created on the first call and kept until the program ends, so the reference stays valid. Its
// rows do not: the next build clears them, so a reader must be done with them by then.
PriceListPrintTables& priceListPrintTables()
{
    static PriceListPrintTables tables;
    return tables;
}

// ---------------------------------------------------------------- settings text

QString PriceListPrintSettings::toText() const
{
    // The choices are stored as the numbers of their enumerators, so renumbering SheetChoice or
    // GroupChoice would change the meaning of texts already saved.
    SettingsText s;
    s.add(kVyberListu, int(sheets));
    // Lists are stored as numbered keys from 1 plus a count: sheet IDs 7 and 12 give List1 = 7,
    // List2 = 12 and OznacListu = 2. The groups follow the same pattern.
    for (int i = 0; i < sheetIds.size(); ++i)
        s.add(QStringLiteral("List") + QString::number(i + 1), sheetIds[i]);
    s.add(kOznacListu, int(sheetIds.size()));
    s.add(kVyberSkupin, int(groups));
    for (int i = 0; i < groupIds.size(); ++i)
        s.add(QStringLiteral("Skupina") + QString::number(i + 1), groupIds[i]);
    s.add(kOznacSkupin, int(groupIds.size()));
    s.add(QStringLiteral("Dealersky"), dealer);
    s.add(QStringLiteral("TisknoutZPC"), baseFallback);
    s.add(QStringLiteral("VlastniNadpis"), ownHeading);
    // An entry takes one line of the text, so a line break inside a value would cut it short. It
    // becomes a space, which means such a heading is not read back exactly as it was typed.
    s.add(QStringLiteral("VlastniNadpisText"), oneLine(ownHeadingText));
    for (int n = 1; n <= 6; ++n) {
        const PriceColumn& c = columns[size_t(n - 1)];
        const QString number = QString::number(n);
        s.add(QStringLiteral("Cena") + number, oneLine(c.source));
        s.add(QStringLiteral("CenaSDPH") + number, c.withVat);
        s.add(QStringLiteral("Nadpis") + number, oneLine(c.heading));
    }
    s.add(QStringLiteral("NetisknoutNazev"), noSheetNames);
    return s.toString();
}

PriceListPrintSettings PriceListPrintSettings::fromText(const QString& text)
{
    const SettingsText s(text);
    PriceListPrintSettings r;
    // A missing, unreadable or unknown number ends in the default branch and selects the current
    // sheet, which is also the standard state.
    switch (storedInteger(s, kVyberListu, 1)) {
    case 2:
        r.sheets = SheetChoice::All;
        break;
    case 3:
        r.sheets = SheetChoice::Selected;
        break;
    default:
        r.sheets = SheetChoice::Current;
        break;
    }
    const qint64 sheetCount = storedInteger(s, kOznacListu, 0);
    // The count comes from stored text, so the limit keeps a damaged value from running the loop
    // almost endlessly. A zero or negative count reads nothing; a numbered key missing within the
    // count gives ID 0, which reconcileWithLists drops unless a row has that ID.
    for (qint64 i = 1; i <= sheetCount && i <= 100000; ++i)
        r.sheetIds << storedInteger(s, QStringLiteral("List") + QString::number(i), 0);
    r.groups = storedInteger(s, kVyberSkupin, 1) == 2 ? GroupChoice::Selected : GroupChoice::All;
    const qint64 groupCount = storedInteger(s, kOznacSkupin, 0);
    for (qint64 i = 1; i <= groupCount && i <= 100000; ++i)
        r.groupIds << storedInteger(s, QStringLiteral("Skupina") + QString::number(i), 0);
    r.dealer = s.boolean(QStringLiteral("Dealersky"));
    r.baseFallback = s.boolean(QStringLiteral("TisknoutZPC"));
    r.ownHeading = s.boolean(QStringLiteral("VlastniNadpis"));
    r.ownHeadingText = s.text(QStringLiteral("VlastniNadpisText"));
    for (int n = 1; n <= 6; ++n) {
        PriceColumn& c = r.columns[size_t(n - 1)];
        const QString number = QString::number(n);
        const QString source = s.text(QStringLiteral("Cena") + number);
        // A missing source becomes the unset caption, so a column read from an empty text compares
        // equal to a default PriceColumn.
        c.source = source.isEmpty() ? QString::fromUtf8(kColumnUnset) : source;
        c.withVat = s.boolean(QStringLiteral("CenaSDPH") + number);
        c.heading = s.text(QStringLiteral("Nadpis") + number);
    }
    r.noSheetNames = s.boolean(QStringLiteral("NetisknoutNazev"));
    return r;
}

// ---------------------------------------------------------------- filter lists

void PriceListFilterLists::load()
{
    sheets.clear();
    groups.clear();
    const Dataset s = db().agenda.query(QStringLiteral("SELECT * FROM Sklady ORDER BY Poradi"));
    // Filled while the sheets are read because the group captions below need the names; the sheets
    // therefore have to be loaded first.
    QHash<qint64, QString> sheetNames;
    for (int r = 0; r < s.rowCount(); ++r) {
        const Row row{s.integer(r, Col::ID), false, s.text(r, Col::Nazev)};
        sheetNames.insert(row.id, row.nazev);
        sheets << row;
    }
    const Dataset g = db().agenda.query(QStringLiteral("SELECT * FROM Skupiny ORDER BY Sklad"));
    // Group "Barvy" of sheet "Sklad 1" is shown as "(Sklad 1) • Barvy". A group whose sheet is not
    // in the list gets empty brackets but stays selectable.
    for (int r = 0; r < g.rowCount(); ++r)
        groups << Row{g.integer(r, Col::ID), false,
                      QLatin1Char('(') + sheetNames.value(g.integer(r, QStringLiteral("Sklad"))) +
                          QStringLiteral(") • ") + g.text(r, Col::Nazev)};
}

// Writes the mark of each row in both directions, so nothing is left over from earlier settings,
// and empty ID lists uncheck everything. ResetPriceListSettings relies on this.
void PriceListFilterLists::check(const PriceListPrintSettings& settings)
{
    const QSet<qint64> s(settings.sheetIds.begin(), settings.sheetIds.end());
    for (Row& row : sheets)
        row.checked = s.contains(row.id);
    const QSet<qint64> g(settings.groupIds.begin(), settings.groupIds.end());
    for (Row& row : groups)
        row.checked = g.contains(row.id);
}

namespace {
// The result follows the order of the rows, not the order in which IDs were stored or checked.
QList<qint64> checkedIds(const QList<PriceListFilterLists::Row>& rows)
{
    QList<qint64> ids;
    for (const PriceListFilterLists::Row& row : rows)
        if (row.checked)
            ids << row.id;
    return ids;
}
} // namespace

QList<qint64> PriceListFilterLists::checkedSheets() const
{
    return checkedIds(sheets);
}

QList<qint64> PriceListFilterLists::checkedGroups() const
{
    return checkedIds(groups);
}

// Runs the IDs through the marks of a copy of the lists, so the caller's own marks stay as they
// are. This drops unknown IDs, removes duplicates and restores list order in one go: stored IDs 9,
// 4, 4 against a list of 3 and 4 give just 4.
PriceListPrintSettings reconcileWithLists(const PriceListPrintSettings& settings,
                                          const PriceListFilterLists& lists)
{
    PriceListFilterLists checked = lists;
    checked.check(settings);
    PriceListPrintSettings r = settings;
    r.sheetIds = checked.checkedSheets();
    r.groupIds = checked.checkedGroups();
    return r;
}

// Only an explicit "selected" choice with nothing checked is a problem. The group choice counts
// only with groups on, as in the build, and the sheet message comes first when both fail.
QString priceListSelectionProblem(const PriceListPrintSettings& settings, bool groupsOn)
{
    if (settings.sheets == SheetChoice::Selected && settings.sheetIds.isEmpty())
        return QStringLiteral("Vyberte alespoň jeden list nebo filtr vypněte.");
    if (groupsOn && settings.groups == GroupChoice::Selected && settings.groupIds.isEmpty())
        return QStringLiteral("Vyberte alespoň jednu skupinu nebo filtr vypněte.");
    return QString();
}

// The tens of the module number stay the same and export adds 100: with groups 2 or 102, without
// groups 3 or 103.
int priceListPrintCode(bool groupsOn, bool exportToFile)
{
    return (groupsOn ? 2 : 3) + (exportToFile ? 100 : 0);
}

// ---------------------------------------------------------------- dealer columns

std::array<std::optional<double>, 6>
DealerColumnPrices::compute(const PriceListPrintSettings& settings, const Dataset& items, int row)
{
    // All six start without a value, and a column that is skipped or finds no price stays that
    // way. The caller then leaves its field null instead of writing zero.
    std::array<std::optional<double>, 6> prices{};
    const double gross = items.number(row, kPrCenaSDPH);
    const double net = items.number(row, kPrCenaBDPH);
    // The values below matter only for level columns, so they are read when the first such column
    // turns up. An item with only unset or base-price columns never needs a group lookup.
    bool itemRead = false;
    qint64 groupId = -1;
    bool enteredWithVat = false;
    LevelSlots slots;
    long double rate = 0, nakCena = 0;
    for (size_t n = 0; n < prices.size(); ++n) {
        const PriceColumn& column = settings.columns[n];
        const QString& source = column.source;
        if (source.isEmpty() || source == QString::fromUtf8(kColumnUnset))
            continue;
        // The column's own VAT choice picks the base: with 121 gross and 100 net, a column without
        // VAT gets 100. The same value serves as the fallback for a missing level.
        const double base = column.withVat ? gross : net;
        if (source == QString::fromUtf8(kColumnBasePrice)) {
            prices[n] = base;
            continue;
        }
        if (!itemRead) { // what a level needs, read once per item
            itemRead = true;
            const QString code = items.text(row, kCenSkupina);
            if (!code.isEmpty()) {
                // Codes differing only in case share one cache entry, so they resolve to the same
                // group.
                const QString key = code.toLower();
                auto it = m_groupIds.constFind(key);
                if (it == m_groupIds.constEnd()) {
                    const std::optional<PriceGroup> group =
                        findPriceGroupByCode(db().mtCenSkup, code);
                    // A code without a group is remembered too, as -1, so it is not searched again
                    // for the next item. The entries live as long as this object; after the group
                    // tables are reloaded a new object is needed.
                    it = m_groupIds.insert(key, group ? group->id : -1);
                }
                groupId = it.value();
            }
            enteredWithVat = items.boolean(row, Col::SDPH);
            slots = readLevelSlots(items, row);
            rate = items.number(row, Col::SazbaDPH);
            nakCena = items.number(row, Col::NakCena);
        }
        // The price passed in is on the basis the item was entered with, gross or net, and the
        // flag says which. The result carries both sides, so the column's VAT choice is applied
        // only afterwards.
        const std::optional<PricePair> pair =
            ComputeGroupLevelPrice(db().mtCenSkupPol, groupId, source, enteredWithVat, slots, rate,
                                   enteredWithVat ? gross : net, nakCena);
        // With 121 gross and 100 net, a level missing from the group gives a VAT column 121 when
        // the fallback is on and leaves it empty when it is off.
        if (pair)
            prices[n] = double(column.withVat ? pair->gross : pair->net);
        else if (settings.baseFallback)
            prices[n] = base;
    }
    return prices;
}

// ---------------------------------------------------------------- the build

namespace {

// Keeps field positions so that the row loop does not look up names for each value. The target
// half is set once by the constructor; the source half has to be bound again for each query
// result.
struct ItemCopy {
    // Indexes in the Zasoby rows, found once per result (every result has the
    // table's fields).
    int id, sklad, skupina, popis, katalog, barCode, poznamka, nakCena, prCenaSDPH, prCenaBDPH,
        sazbaDPH, textMJ, plu, zkratka, nakladova, obrazek;
    // Indexes in mtTiskZasoby.
    int tId, tSklad, tSkupina, tPopis, tKatalog, tBarCode, tPoznamka, tNakCena, tPrCenaSDPH,
        tPrCenaBDPH, tSazbaDPH, tTextMJ, tPLU, tZkratka, tCena1, tObrazek;

    // Uses requireField because the target's fields are defined by itemFields in this program; a
    // name changed there has to be changed here as well.
    explicit ItemCopy(const Dataset& target)
    {
        auto t = [&](const char* name) { return target.requireField(QString::fromLatin1(name)); };
        tId = t("ID");
        tSklad = t("Sklad");
        tSkupina = t("Skupina");
        tPopis = t("Popis");
        tKatalog = t("Katalog");
        tBarCode = t("BarCode");
        tPoznamka = t("Poznamka");
        tNakCena = t("NakCena");
        tPrCenaSDPH = t("PrCenaSDPH");
        tPrCenaBDPH = t("PrCenaBDPH");
        tSazbaDPH = t("SazbaDPH");
        tTextMJ = t("TextMJ");
        tPLU = t("PLU");
        tZkratka = t("Zkratka");
        tCena1 = t("Cena1");
        tObrazek = t("Obrazek");
    }
    // Must run before the first row of a result is read, since the positions belong to that
    // result.
    void bindSource(const Dataset& z)
    {
        auto f = [&](const char* name) { return z.fieldIndex(QString::fromLatin1(name)); };
        id = f("ID");
        sklad = f("Sklad");
        skupina = f("Skupina");
        popis = f("Popis");
        katalog = f("Katalog");
        barCode = f("BarCode");
        poznamka = f("Poznamka");
        nakCena = f("NakCena");
        prCenaSDPH = f("PrCenaSDPH");
        prCenaBDPH = f("PrCenaBDPH");
        sazbaDPH = f("SazbaDPH");
        textMJ = f("TextMJ");
        plu = f("PLU");
        zkratka = f("Zkratka");
        nakladova = f("Nakladova");
        obrazek = f("Obrazek");
    }
};

// Clears the tables on every way out unless the build finished.
struct CloseUnlessDone {
    PriceListPrintTables& tables;
    bool done = false;
    // Runs on a plain return as well as on an exception, so no exit from the build has to clear
    // the tables itself.
    ~CloseUnlessDone()
    {
        if (!done)
            tables.close();
    }
};

} // namespace

// Works through settings, header, sheets, groups and items, each step reading what the previous
// one wrote. An early return gives -1 and leaves the tables empty through the guard; success is
// marked only at the very end.
int FillPriceListPrintTables(const QString& settingsText, const PriceListPrintView& view)
{
    AppState& state = app();
    // Cleared before any work so that a cancel left from an earlier operation does not stop this
    // one at its first check.
    state.cancelRequested = false;
    const WorkingScope working(
        QStringLiteral("Načítám data pro tisk/export - operace může trvat delší dobu, v "
                       "závislosti na rozsahu vybrané množiny dat - [prosím čekejte...]"),
        true);

    // The lists are read afresh, so sheets or groups deleted since the settings were saved drop
    // out before any query is built.
    PriceListFilterLists lists;
    lists.load();
    const PriceListPrintSettings settings =
        reconcileWithLists(PriceListPrintSettings::fromText(settingsText), lists);
    const bool groupsOn = view.groupsOn;
    const bool selectedGroups = groupsOn && settings.groups == GroupChoice::Selected;
    const QSet<qint64> checkedGroups(settings.groupIds.begin(), settings.groupIds.end());
    // DealerColumnPrices reads these tables but does not load them, so this must come before the
    // item loop. Without dealer prices the loading is spared.
    if (settings.dealer) {
        LoadPriceGroupsToMemory();
        LoadPriceGroupLevels(0);
    }

    PriceListPrintTables& t = priceListPrintTables();
    t.close();
    // Set up right after the tables are emptied and before the first row is added, so each later
    // exit is covered.
    CloseUnlessDone guard{t};

    // Header.
    const FirmSettings& firm = firmSettings();
    Dataset& h = t.hlavicka;
    const int hr = h.appendRow();
    for (int n = 1; n <= 6; ++n)
        h.setValue(hr, QStringLiteral("Nadpis") + QString::number(n),
                   settings.columns[size_t(n - 1)].heading.left(30));
    const QList<QPair<const char*, QString>> own = {
        {"DodNazev", firm.name},  {"DodUlice", firm.street}, {"DodPSC", firm.postalCode},
        {"DodMisto", firm.place}, {"DodICO", firm.ico},      {"DodDIC", firm.dic},
        {"DodTel", firm.phone},   {"DodFax", firm.fax},      {"DodMobil", firm.mobile},
        {"DodEmail", firm.email}, {"DodWWW", firm.web},      {"DodStat", firm.country}};
    for (const auto& [field, value] : own)
        h.setValue(hr, QString::fromLatin1(field), value);
    // The picture is stored as PNG bytes written through the buffer into the array. Without a logo
    // the field is not set.
    if (!firm.logo.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        firm.logo.save(&buffer, "PNG");
        h.setValue(hr, QStringLiteral("Logo"), png);
    }
    h.setValue(hr, QStringLiteral("NadpisCen"),
               settings.ownHeading ? settings.ownHeadingText.left(255) : QStringLiteral("Ceník"));

    // Sheets.
    QString sheetSql = QStringLiteral("SELECT * FROM Sklady");
    switch (settings.sheets) {
    case SheetChoice::Current: {
        qint64 current = view.currentSheet;
        // 0 means that the window named no sheet, so the first one by Poradi is used. With no
        // sheets at all the condition stays ID = 0.
        if (current == 0 && !lists.sheets.isEmpty())
            current = lists.sheets.first().id;
        sheetSql += QStringLiteral(" WHERE ID = ") + QString::number(current);
        break;
    }
    case SheetChoice::Selected: {
        // IDs 4 and 9 give "ID = 4 OR ID = 9". The terms are built from integers only, so no text
        // from the settings gets into the statement.
        QStringList terms;
        for (const qint64 id : settings.sheetIds)
            terms << QStringLiteral("ID = ") + QString::number(id);
        // No checked sheet left (they were all deleted): no sheet goes out.
        sheetSql +=
            QStringLiteral(" WHERE ") +
            (terms.isEmpty() ? QStringLiteral("ID = -1") : terms.join(QStringLiteral(" OR ")));
        break;
    }
    case SheetChoice::All:
        break;
    }
    sheetSql += QStringLiteral(" ORDER BY Poradi");
    const Dataset sheets = db().agenda.query(sheetSql);
    for (int r = 0; r < sheets.rowCount(); ++r) {
        const int row = t.sklady.appendRow();
        t.sklady.setValue(row, 0, sheets.integer(r, Col::ID));
        // With names off the row is still written with its ID, because groups and items are linked
        // to it; only the caption is empty.
        t.sklady.setValue(row, 1, settings.noSheetNames ? QString() : sheets.text(r, Col::Nazev));
    }

    // Groups.
    if (groupsOn) {
        // One query per sheet keeps the groups together in sheet order, with the window's sort
        // applying inside each sheet.
        for (int r = 0; r < sheets.rowCount(); ++r) {
            const qint64 sheetId = sheets.integer(r, Col::ID);
            Dataset groups = db().agenda.query(
                QStringLiteral("SELECT * FROM Skupiny WHERE Sklad = ") + QString::number(sheetId));
            applySort(groups, view.groupSort, Col::Nazev);
            for (int g = 0; g < groups.rowCount(); ++g) {
                const qint64 id = groups.integer(g, Col::ID);
                // The check comes after the sheet query, so a checked group whose sheet is not
                // chosen never goes out.
                if (selectedGroups && !checkedGroups.contains(id))
                    continue;
                // The positions 0 to 3 are Sklad, Nazev, Kod and ID as declared in the
                // PriceListPrintTables constructor; reordering the fields there would misplace the
                // values here.
                const int row = t.skupiny.appendRow();
                t.skupiny.setValue(row, 0, sheetId);
                t.skupiny.setValue(row, 1, groups.text(g, Col::Nazev));
                t.skupiny.setValue(row, 2, groups.text(g, QStringLiteral("Kod")));
                t.skupiny.setValue(row, 3, id);
            }
        }
    }

    // Items.
    QStringList sources;
    // With groups on, items are fetched through the groups just written, so the sheet and group
    // choices both apply without being tested again. An item whose Skupina matches none of these
    // groups does not go out.
    if (groupsOn) {
        for (int r = 0; r < t.skupiny.rowCount(); ++r)
            sources << QStringLiteral("SELECT * FROM Zasoby WHERE Skupina = ") +
                           QString::number(t.skupiny.integer(r, 3));
    } else {
        for (int r = 0; r < t.sklady.rowCount(); ++r)
            sources << QStringLiteral("SELECT * FROM Zasoby WHERE Sklad = ") +
                           QString::number(t.sklady.integer(r, 0));
    }
    Dataset& z = t.zasoby;
    ItemCopy c(z);
    const QString picturePrefix = firm.pictureFolder;
    // One object for the whole build, so a group code found for one query is reused in the
    // following ones.
    DealerColumnPrices pricer;
    int read = 0;
    for (const QString& sql : sources) {
        Dataset items = db().agenda.query(sql);
        // The filter runs on the loaded result, not in the statement. A refused expression stops
        // the build at the first query; with no group or sheet to query it is not tested at all.
        if (view.itemFilterOn && !view.itemFilter.isEmpty()) {
            QString error;
            if (!items.setFilter(view.itemFilter, &error)) {
                ui().warning(error);
                return -1;
            }
        }
        applySort(items, view.itemSort, Col::Popis);
        c.bindSource(items);
        for (int r = 0; r < items.rowCount(); ++r) {
            // The counter runs across all queries and includes rows skipped below, so events are
            // handled at rows 20, 40, 60 and so on. That is when a cancel click can take effect; a
            // build reading fewer than 20 rows does not look for one.
            if (++read % 20 == 0) {
                ui().processEvents();
                if (state.cancelRequested)
                    return -1;
            }
            // Tested before the row is appended, so a skipped item leaves no empty row behind.
            if (items.boolean(r, c.nakladova))
                continue;
            const int row = z.appendRow();
            z.setValue(row, c.tId, items.integer(r, c.id));
            z.setValue(row, c.tSklad, items.integer(r, c.sklad));
            z.setValue(row, c.tSkupina, items.integer(r, c.skupina));
            z.setValue(row, c.tPopis, items.text(r, c.popis));
            z.setValue(row, c.tKatalog, items.text(r, c.katalog));
            z.setValue(row, c.tBarCode, items.text(r, c.barCode));
            z.setValue(row, c.tPoznamka, items.text(r, c.poznamka));
            z.setValue(row, c.tNakCena, items.number(r, c.nakCena));
            z.setValue(row, c.tPrCenaSDPH, items.number(r, c.prCenaSDPH));
            z.setValue(row, c.tPrCenaBDPH, items.number(r, c.prCenaBDPH));
            z.setValue(row, c.tSazbaDPH, items.number(r, c.sazbaDPH));
            z.setValue(row, c.tTextMJ, items.text(r, c.textMJ));
            z.setValue(row, c.tPLU, items.text(r, c.plu));
            z.setValue(row, c.tZkratka, items.text(r, c.zkratka));
            // A column without a price stays null: empty in the print and the export.
            if (settings.dealer) {
                const std::array<std::optional<double>, 6> prices =
                    pricer.compute(settings, items, r);
                // Column n of the settings goes to Cena(n + 1): index 0 to Cena1, index 5 to
                // Cena6.
                for (int n = 0; n < 6; ++n)
                    if (prices[size_t(n)])
                        z.setValue(row, c.tCena1 + n, *prices[size_t(n)]);
            }
            // A result without this field is treated like an item without a picture.
            const QString picture = c.obrazek >= 0 ? items.text(r, c.obrazek) : QString();
            // The folder text and the file name are joined as they stand, with no separator added.
            // An empty name stays empty, so a bare folder is never passed on as a picture.
            z.setValue(row, c.tObrazek, picture.isEmpty() ? QString() : picturePrefix + picture);
        }
    }
    // Keeps the guard from emptying the tables; it has to stay the last step before the successful
    // return.
    guard.done = true;
    return 0;
}

// ---------------------------------------------------------------- the window's state

PriceListPrintSetup::PriceListPrintSetup() : settingName(QStringLiteral("<naposledy použité>")) {}

// The lists must be loaded before the last used settings: reconciling against empty lists would
// drop all stored sheet and group IDs. The new view replaces the old one as a whole.
void PriceListPrintSetup::open(const PriceListPrintView& priceListView)
{
    view = priceListView;
    ResetPriceListSettings();
    lists.load();
    LoadPriceListSettings(-1);
}

// Also unchecks the lists, since otherwise the next takeChecks would bring the old selection back.
// The setting's name and ID are left alone.
void PriceListPrintSetup::ResetPriceListSettings()
{
    settings = PriceListPrintSettings();
    lists.check(settings);
}

// Settings and marks agree afterwards, as the IDs are reconciled first and then checked in the
// lists. The name and ID of the setting are not changed here; that is left to the caller.
void PriceListPrintSetup::LoadPriceListSettings(qint64 source)
{
    const QString text =
        source == -1 ? ProfileMemo(ProfileMode::Load, LastUsedMemo) : NamedSettings::value(source);
    settings = reconcileWithLists(PriceListPrintSettings::fromText(text), lists);
    lists.check(settings);
}

// The marks are taken over first because the lists, not the settings, hold what the user last
// checked. Saving as last used reports true without a result to test.
bool PriceListPrintSetup::SavePriceListSettings(qint64 target)
{
    takeChecks();
    const QString text = settings.toText();
    if (target == -1) {
        ProfileMemo(ProfileMode::Save, LastUsedMemo, text);
        return true;
    }
    if (target == 0) {
        const qint64 id = NamedSettings::saveAs(NamedSettings::PriceListPrint, settingName, text);
        if (id < 0)
            return false;
        // Taken over only after the new row was saved, so a failed save keeps the previously
        // loaded setting's ID.
        settingId = id;
        return true;
    }
    return NamedSettings::save(target, NamedSettings::PriceListPrint, settingName, text);
}

// The reverse of PriceListFilterLists::check. Until it runs, changed marks are not in the
// settings, so call it before using settings.sheetIds or settings.groupIds directly.
void PriceListPrintSetup::takeChecks()
{
    settings.sheetIds = lists.checkedSheets();
    settings.groupIds = lists.checkedGroups();
}

// The settings take over the marks even when the check fails, so they match what the lists show
// after the message.
bool PriceListPrintSetup::checkSelection()
{
    takeChecks();
    const QString problem = priceListSelectionProblem(settings, view.groupsOn);
    if (problem.isEmpty())
        return true;
    ui().information(problem);
    return false;
}
