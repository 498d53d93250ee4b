/*
 * Turns one offer, or a list of offers, into flat tables for printing and export. The offer fill
 * writes a one-row header, sorts the items into ordinary and optional ones while summing VAT, then
 * puts the totals into the header and builds the identifier breakdown. Its order matters, because
 * later steps read back the VAT rates and card numbers stored by earlier ones. A static pointer
 * may hold an earlier version's row, which then replaces the list's current offer in the
 * argument-free offer fill and in the number, file name and customer functions. The list fill
 * works independently of that pointer.
 */
#include "printing/OfferPrintData.h"
#include "printing/PrintTableFields.h"

#include "offers/IdentifierBreakdown.h"
#include "offers/OfferTotals.h"
#include "offers/OfferVersions.h"
#include "pricelist/PriceListColumns.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FirmSettings.h"
#include "store/OleDate.h"

#include <QBuffer>
#include <cmath>

namespace {

using namespace printfields;

FieldDef date(const char* name)
{
    return {QString::fromLatin1(name), FieldType::DateTime, 0};
}

// Amounts are summed in fixed point with four decimals, rounded half to even.
qint64 fixed(double value)
{
    // 12.3456 becomes 123456. Adding such whole numbers is exact, so the order of the items cannot
    // change a sum; dividing by 10000.0 leads back to the amount.
    return qint64(std::nearbyint(value * 10000.0));
}

QString dateText(const Dataset& ds, int row, const QString& field)
{
    // A null date and one that does not convert both give an empty text, so the report shows a
    // blank in place of a made-up day.
    if (ds.isNull(row, ds.fieldIndex(field)))
        return QString();
    const QDateTime when = fromOleDate(ds.number(row, field));
    return when.isValid() ? when.date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// A column missing from the source or a null value leaves the target field untouched, which lets
// rows of differing layout go through the same list of names. `field` is the target's name where
// it differs from the source's.
void copyText(const Dataset& from, int row, Dataset& to, int target, const char* source,
              const char* field = nullptr)
{
    const QString name = QString::fromLatin1(source);
    const int index = from.fieldIndex(name);
    if (index < 0 || from.isNull(row, index))
        return;
    to.setValue(target, QString::fromLatin1(field ? field : source), from.text(row, index));
}

// Unlike copyText this skips only a missing column: a null is not tested here, so the target gets
// whatever number() returns for it.
void copyNumber(const Dataset& from, int row, Dataset& to, int target, const char* source,
                const char* field = nullptr)
{
    const int index = from.fieldIndex(QString::fromLatin1(source));
    if (index < 0)
        return;
    to.setValue(target, QString::fromLatin1(field ? field : source), from.number(row, index));
}

// Step 4 for one item.
void copyItem(const Dataset& src, int r, Dataset& items)
{
    const int ir = items.appendRow();
    for (const char* f : {"Popis", "Katalog", "BarCode", "Poznamka", "MJ", "PLU", "Zkratka",
                          "CenHladina", "Identif"})
        copyText(src, r, items, ir, f);
    for (const char* f : {"SazbaDPH", "Sleva", "NakCena", "PocetMJ", "PCSDPHMJ", "PCBDPHMJ",
                          "PCSDPHPOL", "PCBDPHPOL", "ZiskMJ", "ZiskPol", "VyseDPHMJ", "VyseDPHPol",
                          "ProdCena", "Marze", "Rabat"})
        copyNumber(src, r, items, ir, f);
    // Poradi must be carried over, since both item tables are sorted by it at the end of the fill.
    items.setValue(ir, Col::Poradi, src.integer(r, Col::Poradi));
    // The purchase price of the whole line is worked out here and not copied: 3 units at 12.50
    // give 37.50. It is not rounded to four decimals as the VAT sums are.
    items.setValue(ir, QStringLiteral("NakCenaPol"),
                   src.number(r, QStringLiteral("PocetMJ")) * src.number(r, Col::NakCena));
    // The card number is stored under another name than in the source; step 5 reads IDKarty back
    // to find the picture, and 0 there means no card to look up.
    items.setValue(ir, QStringLiteral("IDKarty"), src.integer(r, QStringLiteral("CisloKarty")));
    items.setValue(ir, QStringLiteral("IDListu"), src.integer(r, QStringLiteral("CisloSkladu")));
    items.setValue(ir, QStringLiteral("IDSkupiny"), src.integer(r, QStringLiteral("CisloSkup")));
    // Starts as an empty text and stays so unless step 5 finds a picture for the card.
    items.setValue(ir, QStringLiteral("Obrazek"), QString());
}

} // namespace

// The fill writes to these fields by name, so a field renamed here must be renamed there too. The
// three dates are texts of 10 characters, exactly the length of "dd.MM.yyyy", because the fill
// stores them already formatted.
QList<FieldDef> offerHeaderPrintFields()
{
    return {text("Doklad", 10),
            text("Popis", 50),
            text("ZpPlatby", 20),
            text("Doprava", 20),
            text("DatVystaveni", 10),
            text("DatVyrizeni", 10),
            text("DatPlatnosti", 10),
            text("AdrNazev", 50),
            text("AdrUlice", 30),
            text("AdrPsc", 10),
            text("AdrMisto", 40),
            text("AdrICO", 10),
            text("AdrDIC", 20),
            text("Nadpis", 50),
            memo("TextPred"),
            memo("TextZa"),
            memo("Poznamka"),
            text("AdrKontakt", 85),
            num("Celkem"),
            text("DodNazev", 50),
            text("DodUlice", 30),
            text("DodPSC", 10),
            text("DodMisto", 40),
            text("DodICO", 10),
            text("DodDIC", 20),
            text("DodTel", 40),
            text("DodFax", 40),
            text("DodMobil", 40),
            text("DodEmail", 50),
            text("DodWWW", 50),
            num("CelkemBDPH"),
            text("DodStat", 20),
            {QStringLiteral("Logo"), FieldType::Blob, 0},
            num("CelkemNC"),
            num("Zisk"),
            text("Vytvoril", 50),
            text("Uzivatel", 50),
            text("AdrStat", 20),
            text("AdrTelefon", 30),
            text("AdrFax", 30),
            text("AdrEmail", 50),
            text("AdrWWW", 50),
            memo("AdrPoznamka"),
            text("AdrEANKod", 20),
            text("AdrZprava", 255),
            num("ZaklSazbaDPH"),
            num("SnizSazbaDPH"),
            num("ZakladDPHNula"),
            num("ZakladDPHSniz"),
            num("ZakladDPHZakl"),
            num("DPHSniz"),
            num("DPHZakl"),
            num("CelkemSDPHSniz"),
            num("CelkemSDPHZakl"),
            num("Zaokrouhleno"),
            num("ZaokrouhlenoBDPH"),
            integer("Verze"),
            text("DokladVerze", 30)};
}

QStringList offerHeaderPrintOnlyFields()
{
    return {QStringLiteral("ZaokrouhlenoBDPH")};
}

// Shared by the ordinary and the optional items. The breakdown step copies rows between the two
// tables by field position, so both have to keep being built from this one list.
QList<FieldDef> offerItemPrintFields()
{
    return {text("Popis", 50),    integer("Poradi"),   text("Katalog", 20),  text("BarCode", 20),
            memo("Poznamka"),     num("SazbaDPH"),     num("Sleva"),         num("NakCena"),
            num("PocetMJ"),       text("MJ", 10),      num("PCSDPHMJ"),      num("PCBDPHMJ"),
            num("PCSDPHPOL"),     num("PCBDPHPOL"),    num("ZiskMJ"),        num("ZiskPol"),
            num("VyseDPHMJ"),     num("VyseDPHPol"),   text("PLU", 6),       text("Zkratka", 20),
            num("ProdCena"),      num("NakCenaPol"),   num("Marze"),         num("Rabat"),
            integer("IDKarty"),   integer("IDListu"),  integer("IDSkupiny"), text("CenHladina", 10),
            text("Identif", 255), text("Obrazek", 255)};
}

// Here the dates are real DateTime fields, unlike the formatted texts of the offer header, and the
// total with VAT is called CelkemSDPH where the offer row has Celkem.
QList<FieldDef> offerListPrintFields()
{
    return {text("Doklad", 10),   text("Popis", 50),   text("ZpPlatby", 20),   text("Doprava", 20),
            date("DatVyst"),      date("DatVyrizeni"), date("DatPlat"),        text("AdrNazev", 50),
            text("AdrUlice", 30), text("AdrPsc", 10),  text("AdrMisto", 40),   text("AdrICO", 10),
            text("AdrDIC", 20),   memo("Poznamka"),    text("AdrKontakt", 85), num("CelkemSDPH"),
            num("CelkemBDPH"),    text("Vytvoril", 50)};
}

QList<FieldDef> offerListHeaderPrintFields()
{
    return {text("FaNazev", 50), num("CelkemBDPH"), num("CelkemSDPH"), text("Uzivatel", 50)};
}

// The breakdown gets no fields here: FillOfferPrintData assigns it as a whole from
// BuildIdentifierBreakdown, which brings its own layout.
OfferPrintTables::OfferPrintTables()
    : header(offerHeaderPrintFields()), items(offerItemPrintFields()),
      optional(offerItemPrintFields()), list(offerListPrintFields()),
      listHeader(offerListHeaderPrintFields())
{
}

void OfferPrintTables::close()
{
    header.clear();
    items.clear();
    optional.clear();
    breakdown.clear();
    list.clear();
    listHeader.clear();
}

OfferPrintTables& offerPrintTables()
{
    // Created at the first call and kept until the program ends, so the argument-free fills and
    // their readers share one set. Each new fill overwrites what the previous one left there.
    static OfferPrintTables tables;
    return tables;
}

int FillOfferPrintData(const Dataset& offers, int row, OfferPrintTables& t)
{
    // Emptying comes before the check of the row, so a call that returns -1 leaves no data of the
    // previously printed offer behind. The last fill left both item tables sorted by Poradi; that
    // order is dropped before new rows are added.
    t.header.clear();
    t.items.sortBy(QString());
    t.items.clear();
    t.optional.sortBy(QString());
    t.optional.clear();
    t.breakdown = Dataset();
    if (row < 0 || row >= offers.rowCount())
        return -1;

    // 1. The offer, the own firm, the user.
    Dataset& h = t.header;
    const int hr = h.appendRow();
    for (const char* f :
         {"Doklad", "Popis", "ZpPlatby", "Doprava", "AdrNazev", "AdrUlice", "AdrPsc", "AdrMisto",
          "AdrICO", "AdrDIC", "Nadpis", "TextPred", "TextZa", "Poznamka", "AdrKontakt", "Vytvoril"})
        copyText(offers, row, h, hr, f);
    // Dates go through dateText and not copyText, because the header holds them as formatted text.
    for (const char* f : {"DatVystaveni", "DatVyrizeni", "DatPlatnosti"})
        h.setValue(hr, QString::fromLatin1(f), dateText(offers, row, QString::fromLatin1(f)));
    for (const char* f : {"Celkem", "CelkemBDPH", "Zisk", "CelkemNC"})
        copyNumber(offers, row, h, hr, f);
    // The offer's own two VAT rates. They have to be in the header before step 3, which reads them
    // back to decide where an item's amounts belong.
    copyNumber(offers, row, h, hr, "SazDPHZakl", "ZaklSazbaDPH");
    copyNumber(offers, row, h, hr, "SazDPHSniz", "SnizSazbaDPH");
    const FirmSettings& firm = firmSettings();
    const QList<QPair<const char*, QString>> own = {
        {"DodNazev", firm.name},  {"DodUlice", firm.street}, {"DodPSC", firm.postalCode},
        {"DodMisto", firm.place}, {"DodICO", firm.ico},      {"DodDIC", firm.dic},
        {"DodTel", firm.phone},   {"DodFax", firm.fax},      {"DodMobil", firm.mobile},
        {"DodEmail", firm.email}, {"DodWWW", firm.web},      {"DodStat", firm.country}};
    for (const auto& [field, value] : own)
        h.setValue(hr, QString::fromLatin1(field), value);
    // Without a logo the blob field stays unset; otherwise the picture is stored as PNG bytes,
    // whatever format it was loaded from.
    if (!firm.logo.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        firm.logo.save(&buffer, "PNG");
        h.setValue(hr, QStringLiteral("Logo"), png);
    }
    h.setValue(hr, QStringLiteral("Uzivatel"), app().userName);
    const int version = offerVersionOf(offers, row);
    h.setValue(hr, QStringLiteral("Verze"), qint64(version));
    h.setValue(hr, QStringLiteral("DokladVerze"),
               offerNumberText(offers.text(row, QStringLiteral("Doklad")), version,
                               hasSeveralVersions(offers, row)));

    // 2. The customer's further data.
    const qint64 address = offers.integer(row, QStringLiteral("AdrCislo"));
    // Only an integer is joined into the statement, so no quoting is needed. When the customer has
    // no row in Adresar the further fields stay unset and the fill goes on.
    const Dataset adr = db().agenda.query(QStringLiteral("SELECT * FROM Adresar WHERE ID = ") +
                                          QString::number(address));
    if (adr.rowCount() > 0) {
        const QList<QPair<const char*, const char*>> fields = {
            {"Stat", "AdrStat"},     {"Telefon", "AdrTelefon"}, {"Fax", "AdrFax"},
            {"Email", "AdrEmail"},   {"WWW", "AdrWWW"},         {"Poznamka", "AdrPoznamka"},
            {"EANKod", "AdrEANKod"}, {"Zprava", "AdrZprava"}};
        for (const auto& [from, to] : fields)
            copyText(adr, 0, h, hr, from, to);
    }

    // 3.-4. Items: the VAT breakdown over all items but the optional ones, the copy
    // without cost items; optional items go to their own table. An earlier
    // version prints its own items.
    const Dataset src = readOfferRowItems(offers, row);
    // The index is -1 when the items have no such column; then they all count as ordinary ones.
    const int optionalField = src.fieldIndex(QStringLiteral("Volitelna"));
    const double basic = h.number(hr, QStringLiteral("ZaklSazbaDPH"));
    const double reduced = h.number(hr, QStringLiteral("SnizSazbaDPH"));
    qint64 baseZero = 0, baseReduced = 0, vatReduced = 0, grossReduced = 0;
    qint64 baseBasic = 0, vatBasic = 0, grossBasic = 0;
    // Two flags decide what happens to an item. With an ordinary item of 100, a cost item of 20
    // and an optional one of 50, all at the basic rate, the base is 120, the item table holds just
    // the first and the optional table the third. An item both optional and cost appears in
    // neither table nor in the sums.
    for (int r = 0; r < src.rowCount(); ++r) {
        const bool optional = optionalField >= 0 && src.boolean(r, optionalField);
        Dataset& items = optional ? t.optional : t.items;
        if (optional) {
            if (!src.boolean(r, QStringLiteral("Nakladova")))
                copyItem(src, r, items);
            continue;
        }
        const double rate = src.number(r, Col::SazbaDPH);
        // Each amount is rounded to four decimals before it is added, not the finished sum. Net,
        // VAT and gross are taken as stored with the item; none is derived from the others here.
        const qint64 net = fixed(src.number(r, QStringLiteral("PCBDPHPOL")));
        const qint64 vat = fixed(src.number(r, QStringLiteral("VyseDPHPol")));
        const qint64 gross = fixed(src.number(r, QStringLiteral("PCSDPHPOL")));
        if (rate == basic) {
            baseBasic += net;
            vatBasic += vat;
            grossBasic += gross;
        }
        if (rate == reduced) {
            baseReduced += net;
            vatReduced += vat;
            grossReduced += gross;
        }
        if (rate == 0)
            baseZero += net;
        // This test has to stay below the sums: a cost item is hidden from the print, yet its
        // amounts are part of the offer's totals.
        if (src.boolean(r, QStringLiteral("Nakladova")))
            continue;
        copyItem(src, r, items);
    }

    // 5. Item pictures, when the settings ask for them.
    for (Dataset* printed : {&t.items, &t.optional}) {
        Dataset& items = *printed;
        // The setting is the same for both tables, so the first pass already ends the loop when
        // pictures are off and no card is queried.
        if (!firm.loadPicturesForPrint)
            break;
        for (int r = 0; r < items.rowCount(); ++r) {
            const qint64 card = items.integer(r, QStringLiteral("IDKarty"));
            if (card == 0)
                continue;
            // Runs one query for each printed item with a card. An unknown card or a table without
            // the Obrazek column just leaves the item without a picture.
            const Dataset z = db().agenda.query(QStringLiteral("SELECT * FROM Zasoby WHERE ID = ") +
                                                QString::number(card));
            if (z.rowCount() == 0 || z.fieldIndex(QStringLiteral("Obrazek")) < 0)
                continue;
            const QString picture = z.text(0, QStringLiteral("Obrazek"));
            // Folder and name are joined with nothing between them, so pictureFolder must already
            // end with its separator.
            if (!picture.isEmpty())
                items.setValue(r, QStringLiteral("Obrazek"), QString(firm.pictureFolder + picture));
        }
    }

    // 6. The breakdown totals. With firm setting 18 the VAT of each rate comes from
    // the sum of its bases, as on the card.
    if (firm.vatFromRateSums) {
        // Replaces the VAT added up from the items. The base goes back from fixed point first,
        // 1234567 to 123.4567, and the gross amount is then rebuilt as base plus VAT so that the
        // three figures of a rate agree. The zero rate has no VAT and needs no such step.
        vatBasic = fixed(double(VatOfRateSum(baseBasic / 10000.0L, basic)));
        grossBasic = baseBasic + vatBasic;
        vatReduced = fixed(double(VatOfRateSum(baseReduced / 10000.0L, reduced)));
        grossReduced = baseReduced + vatReduced;
    }
    // Leads a fixed-point sum back to a plain amount, so 4000 is stored as 0.4.
    const auto put = [&](const char* field, qint64 value) {
        h.setValue(hr, QString::fromLatin1(field), double(value) / 10000.0);
    };
    put("ZakladDPHNula", baseZero);
    put("ZakladDPHSniz", baseReduced);
    put("DPHSniz", vatReduced);
    put("CelkemSDPHSniz", grossReduced);
    put("ZakladDPHZakl", baseBasic);
    put("DPHZakl", vatBasic);
    put("CelkemSDPHZakl", grossBasic);
    // What is left between the offer's total and the sum of the rates: a total of 1211.00 against
    // a gross sum of 1210.60 gives 12110000 - 12106000 = 4000, stored as 0.4. It must follow the
    // recalculation above, which may change the gross sums.
    put("Zaokrouhleno",
        fixed(h.number(hr, QStringLiteral("Celkem"))) - (grossBasic + grossReduced + baseZero));
    // The rounding of the total without VAT (NabZaok 1), so that the base column of
    // the print adds up to "Celkem bez DPH" as the other column adds up to "Celkem".
    put("ZaokrouhlenoBDPH",
        fixed(h.number(hr, QStringLiteral("CelkemBDPH"))) - (baseBasic + baseReduced + baseZero));

    // 7. Print order and the identifier breakdown, in which optional items count
    // like the others.
    t.items.sortBy(Col::Poradi);
    // Puts the table back on its first row after sorting, so a reader that walks from the current
    // row starts at the top. The same is done for the optional items and the header.
    t.items.first();
    t.optional.sortBy(Col::Poradi);
    t.optional.first();
    if (t.optional.rowCount() == 0) {
        t.breakdown = BuildIdentifierBreakdown(t.items);
    } else {
        // The optional rows are added to a separate Dataset, because the printed item table must
        // not show them. Sorting the joined rows by Poradi puts them back between the ordinary
        // ones before the breakdown is built.
        Dataset all = t.items;
        for (int r = 0; r < t.optional.rowCount(); ++r) {
            const int a = all.appendRow();
            for (int f = 0; f < t.optional.fieldCount(); ++f)
                all.setValue(a, f, t.optional.value(r, f));
        }
        all.sortBy(Col::Poradi);
        t.breakdown = BuildIdentifierBreakdown(all);
    }
    h.first();
    return 0;
}

namespace {

// Returns a reference to the pointer itself, so that EarlierVersionPrint can set and clear it
// through the same function the readers use. Null means that no earlier version is being printed.
Dataset*& printedVersion()
{
    static Dataset* row = nullptr;
    return row;
}

// The row printed: the earlier version, or the offer list's current row.
std::pair<const Dataset*, int> printedOffer()
{
    // The version's Dataset comes from a query by ID, so its row is 0. The pair {nullptr, -1}
    // stands for no offer: the list is closed or has no current row.
    if (const Dataset* version = printedVersion())
        return {version, 0};
    const Dataset& offers = db().adqNabidky;
    if (!offers.isOpen() || offers.eof())
        return {nullptr, -1};
    return {&offers, offers.currentRow()};
}

} // namespace

// There is one slot for the whole program. A second object replaces the row of the first, and the
// end of either clears it, so these objects must not overlap. An ID that is not found still leaves
// a Dataset, only without rows: the readers then return an empty text or -1 and do not fall back
// to the list's current offer.
EarlierVersionPrint::EarlierVersionPrint(qint64 versionId)
{
    delete printedVersion();
    printedVersion() = new Dataset(db().agenda.query(
        QStringLiteral("SELECT * FROM NabidkyVerze WHERE ID = ") + QString::number(versionId)));
    printedVersion()->first();
}

// The pointer has to be set to null after the delete, as it is what tells the readers to return to
// the offer list.
EarlierVersionPrint::~EarlierVersionPrint()
{
    delete printedVersion();
    printedVersion() = nullptr;
}

const Dataset* EarlierVersionPrint::row()
{
    return printedVersion();
}

QString printedOfferNumber()
{
    const auto [offers, row] = printedOffer();
    // The upper bound matters for a version that was not found, where the Dataset exists and row 0
    // does not.
    if (!offers || row < 0 || row >= offers->rowCount())
        return QString();
    return offerNumberText(offers->text(row, QStringLiteral("Doklad")),
                           offerVersionOf(*offers, row), hasSeveralVersions(*offers, row));
}

QString printedOfferFileStem()
{
    const auto [offers, row] = printedOffer();
    if (!offers || row < 0 || row >= offers->rowCount())
        return QString();
    return offerFileStem(offers->text(row, QStringLiteral("Doklad")), offerVersionOf(*offers, row),
                         hasSeveralVersions(*offers, row));
}

QString printedOfferCustomer()
{
    const auto [offers, row] = printedOffer();
    if (!offers || row < 0 || row >= offers->rowCount())
        return QString();
    return offers->text(row, QStringLiteral("AdrNazev"));
}

int FillOfferPrintData()
{
    // Takes the same choice of row as printedOffer, but leaves the check of its range to the
    // overload with arguments, which returns -1 for a row outside the data.
    if (const Dataset* version = printedVersion())
        return FillOfferPrintData(*version, 0, offerPrintTables());
    Dataset& offers = db().adqNabidky;
    return FillOfferPrintData(offers, offers.currentRow(), offerPrintTables());
}

void FillOfferListPrintData(Dataset& offers, OfferPrintTables& t)
{
    t.list.clear();
    t.listHeader.clear();
    const int saved = offers.currentRow();
    QList<int> rows;
    // One marked row is enough to leave the unmarked ones out; with no marks the whole list is
    // printed.
    if (offers.markedCount() > 0) {
        // Marked rows in the list's order, not in marking order.
        for (int r = 0; r < offers.rowCount(); ++r)
            if (offers.isMarked(r))
                rows << r;
    } else {
        for (int r = 0; r < offers.rowCount(); ++r)
            rows << r;
    }
    // Summed in fixed point like the VAT: 0.1 and 0.2 are added as 1000 + 2000 = 3000 and come out
    // as 0.3, where adding doubles would give 0.30000000000000004.
    qint64 gross = 0, net = 0;
    for (int r : rows) {
        const int lr = t.list.appendRow();
        for (const char* f :
             {"Doklad", "Popis", "ZpPlatby", "Doprava", "AdrNazev", "AdrUlice", "AdrPsc",
              "AdrMisto", "AdrICO", "AdrDIC", "Poznamka", "AdrKontakt", "Vytvoril"})
            copyText(offers, r, t.list, lr, f);
        // Source and target names differ for two of the three dates. They are copied as raw date
        // numbers into DateTime fields, and a null one is skipped so that it stays null and does
        // not become a day.
        const QList<QPair<const char*, const char*>> dates = {{"DatVystaveni", "DatVyst"},
                                                              {"DatVyrizeni", "DatVyrizeni"},
                                                              {"DatPlatnosti", "DatPlat"}};
        for (const auto& [from, to] : dates) {
            const int index = offers.fieldIndex(QString::fromLatin1(from));
            if (index >= 0 && !offers.isNull(r, index))
                t.list.setValue(lr, QString::fromLatin1(to), offers.number(r, index));
        }
        copyNumber(offers, r, t.list, lr, "Celkem", "CelkemSDPH");
        copyNumber(offers, r, t.list, lr, "CelkemBDPH");
        // Reads back the value just stored in the list row, so the sum is made of the same figures
        // as the printed column.
        gross += fixed(t.list.number(lr, QStringLiteral("CelkemSDPH")));
        net += fixed(t.list.number(lr, QStringLiteral("CelkemBDPH")));
    }
    // The header row is written even when the list has no rows; its sums are then 0.
    const int hr = t.listHeader.appendRow();
    t.listHeader.setValue(hr, QStringLiteral("FaNazev"), firmSettings().name);
    t.listHeader.setValue(hr, QStringLiteral("CelkemBDPH"), double(net) / 10000.0);
    t.listHeader.setValue(hr, QStringLiteral("CelkemSDPH"), double(gross) / 10000.0);
    t.listHeader.setValue(hr, QStringLiteral("Uzivatel"), app().userName);
    t.list.first();
    t.listHeader.first();
    // An empty list, or one without a current row at the start, has no position to restore.
    if (saved >= 0 && saved < offers.rowCount())
        offers.setCurrentRow(saved);
}

void FillOfferListPrintData()
{
    FillOfferListPrintData(db().adqNabidky, offerPrintTables());
}
