/*
 * Builds sample orders, items and stock cards for the offer import and writes them as dBase
 * tables. Two generators fill a MoneySample in memory by arithmetic on loop counters, so each run
 * gives the same data, and both end by computing the order totals from the items. Writing goes
 * through one generic table writer, fed with a field list and a callback that returns a value by
 * field index. Each table has such a pair, and the two must keep the same order. MoneyFileShape
 * acts only during writing, so one sample can be written in several forms.
 */
#include "tools/MoneySample.h"

#include "tests/support/DbfWriter.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QVariant>
#include <cmath>
#include <functional>

namespace {

// One field of a table: its name in the accounting system, its dBase type and size.
struct Field {
    // At most 10 characters, the limit of a dBase field name; also the key looked up in
    // MoneyFileShape.
    QByteArray name;
    char type;
    int length;
    // Used for type 'N' only; other types are declared with 0 decimals.
    int decimals = 0;
};

// Turns a name into dBase form: "Druh dokl." becomes "DRUH_DOKL_" and "Posl.N.Cen" becomes
// "POSL_N_CEN". The cast to unsigned char is needed because toupper is undefined for negative
// values. The cut to 10 characters changes none of the names listed below, so they stay distinct.
QByteArray dbaseName(const QByteArray& name)
{
    QByteArray out;
    for (const char c : name)
        out.append((c == ' ' || c == '.') ? '_'
                                          : char(std::toupper(static_cast<unsigned char>(c))));
    return out.left(10);
}

// Writes one table from its fields and a function giving the value of a field in a row.
bool writeTable(const QString& path, const QList<Field>& fields, qsizetype rows,
                const std::function<QVariant(qsizetype row, int field)>& value,
                const MoneyFileShape& shape, const QByteArray& baseName, QString* error)
{
    // Has to agree with the language byte given to the writer below; a change of one without the
    // other makes readers decode the Czech letters wrongly.
    QStringEncoder cp1250("windows-1250");
    QList<DbfFieldDef> defs;
    // Maps a written column to its index in `fields`. The value callbacks switch on the original
    // index, so an omitted field must not shift the ones after it: without field 0, column 0 still
    // asks for field 1.
    QList<int> kept;
    QList<char> types;
    for (int f = 0; f < fields.size(); ++f) {
        const Field& field = fields[f];
        // The shape is looked up by the original name, even when dBase names are written. It is
        // not tied to a table: omitting "Cislo" drops it from orders, items and cards alike.
        if (shape.omitted.contains(field.name))
            continue;
        const char type = shape.types.value(field.name, field.type);
        // Dates and memo references have fixed widths in dBase, 8 and 10. A field switched to
        // another type keeps its declared length, so a date written as 'C' still has room for
        // yyyyMMdd.
        const int length = type == 'D' ? 8 : (type == 'M' ? 10 : field.length);
        defs.append({shape.dbaseNames ? dbaseName(field.name) : field.name, type, length,
                     type == 'N' ? field.decimals : 0});
        kept.append(f);
        types.append(type);
    }
    DbfWriter writer(defs, 0xC8); // the language byte of code page 1250
    QList<QByteArray> record;
    for (qsizetype r = 0; r < rows; ++r) {
        record.clear();
        for (int k = 0; k < kept.size(); ++k) {
            const QVariant v = value(r, kept[k]);
            const Field& field = fields[kept[k]];
            switch (types[k]) {
            case 'N':
                // Fixed notation with a decimal point whatever the locale: 1.5 with 2 decimals
                // gives "1.50". A value that is not a number converts to 0.
                record.append(QByteArray::number(v.toDouble(), 'f', field.decimals));
                break;
            case 'D':
                // An unset date becomes eight blanks, the empty date of dBase.
                record.append(v.toDate().isValid() ? v.toDate().toString("yyyyMMdd").toLatin1()
                                                   : QByteArray(8, ' '));
                break;
            default:
                // Reached by 'C' and 'M' fields, including numbers and dates whose type the shape
                // changed to text. Such a number loses its trailing zeros: 21 is written as "21",
                // not "21.00". An invalid date gives an empty text.
                if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
                    record.append(QByteArray::number(v.toDouble(), 'g', 12));
                else if (v.typeId() == QMetaType::QDate)
                    record.append(v.toDate().toString("yyyyMMdd").toLatin1());
                else
                    record.append(cp1250.encode(v.toString()));
                break;
            }
        }
        writer.addRecord(record);
    }
    const auto save = [&](const QString& file, QByteArray bytes) {
        // Only the .dat is shortened, never the memo file. `bytes` is a copy, so the writer's
        // table stays whole, and a cut larger than the file leaves it empty.
        const int cut = shape.truncated.value(baseName, 0);
        if (cut > 0 && file.endsWith(QLatin1String(".dat")))
            bytes.chop(qMin<qsizetype>(cut, bytes.size()));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(bytes) != bytes.size()) {
            if (error)
                *error = QStringLiteral("Soubor %1 nelze zapsat: %2").arg(file, out.errorString());
            return false;
        }
        return true;
    };
    // The table goes first, so a failure on the memo file leaves the .dat already on disk.
    if (!save(path + QStringLiteral(".dat"), writer.table()))
        return false;
    if (writer.hasMemo() && !save(path + QStringLiteral(".dbt"), writer.memo()))
        return false;
    return true;
}

// The position in this list is the field index that orderValue switches on: "Druh dokl." is 0 and
// "Zaklad22" is 24. Inserting or moving an entry means renumbering the cases there. The memo
// fields are the reason this table needs a .dbt beside it.
const QList<Field>& orderFields()
{
    static const QList<Field> f{
        {"Druh dokl.", 'C', 2},  {"Vyrizeno", 'D', 8},     {"Doklad", 'C', 10},
        {"Cislo", 'N', 10},      {"Popis", 'C', 50},       {"PlatPodm", 'C', 20},
        {"Doprava", 'C', 20},    {"Vystaveno", 'D', 8},    {"Vyridit do", 'D', 8},
        {"O_NazevOb", 'C', 50},  {"O_UliceOb", 'C', 30},   {"O_PscOb", 'C', 10},
        {"O_MestoOb", 'C', 40},  {"A_ICO", 'C', 10},       {"A_DIC", 'C', 20},
        {"TextPredPo", 'M', 10}, {"TextZaPol", 'M', 10},   {"Poznamka", 'M', 10},
        {"A_Jmeno", 'C', 60},    {"SazbaDPH2", 'N', 6, 2}, {"SazbaDPH1", 'N', 6, 2},
        {"Celkem", 'N', 14, 2},  {"Zaklad0", 'N', 14, 2},  {"Zaklad5", 'N', 14, 2},
        {"Zaklad22", 'N', 14, 2}};
    return f;
}

QVariant orderValue(const MoneySampleOrder& o, int field)
{
    switch (field) {
    case 0:
        return o.druh;
    case 1:
        return o.vyrizeno;
    case 2:
        return o.doklad;
    case 3:
        return double(o.cislo);
    case 4:
        return o.popis;
    case 5:
        return o.platPodm;
    case 6:
        return o.doprava;
    case 7:
        return o.vystaveno;
    case 8:
        return o.vyriditDo;
    case 9:
        return o.nazev;
    case 10:
        return o.ulice;
    case 11:
        return o.psc;
    case 12:
        return o.mesto;
    case 13:
        return o.ico;
    case 14:
        return o.dic;
    case 15:
        return o.textPred;
    case 16:
        return o.textZa;
    case 17:
        return o.poznamka;
    case 18:
        return o.jmeno;
    case 19:
        return o.sazba2;
    case 20:
        return o.sazba1;
    case 21:
        return o.celkem;
    case 22:
        return o.zaklad0;
    case 23:
        return o.zaklad5;
    // Stands for index 24. A field added to the end of the list without its own case would
    // silently get this value as well.
    default:
        return o.zaklad22;
    }
}

// Indexes 0 to 17, matched by the cases of itemValue. "Cislo" repeats the number of the order and
// is what joins an item to it.
const QList<Field>& itemFields()
{
    static const QList<Field> f{
        {"Cislo", 'N', 10},       {"MasterCisl", 'N', 10},   {"TypPolozky", 'C', 1},
        {"Popis", 'C', 50},       {"Katalog", 'C', 20},      {"BarCode", 'C', 20},
        {"Poznamka", 'C', 100},   {"PLU", 'C', 6},           {"Zkratka", 'C', 20},
        {"Sazba DPH", 'N', 6, 2}, {"SlevaZakl", 'N', 14, 4}, {"PocetMJ", 'N', 12, 4},
        {"MJ", 'C', 10},          {"Poradi", 'N', 6},        {"Cislo Zas.", 'N', 10},
        {"Sklad", 'C', 6},        {"Cena s DPH", 'N', 1},    {"Sleva", 'N', 6, 2}};
    return f;
}

QVariant itemValue(const MoneySampleItem& i, int field)
{
    switch (field) {
    case 0:
        return double(i.cislo);
    case 1:
        return double(i.masterCisl);
    case 2:
        return i.typ;
    case 3:
        return i.popis;
    case 4:
        return i.katalog;
    case 5:
        return i.barCode;
    case 6:
        return i.poznamka;
    case 7:
        return i.plu;
    case 8:
        return i.zkratka;
    case 9:
        return i.sazba;
    case 10:
        return i.slevaZakl;
    case 11:
        return i.pocetMJ;
    case 12:
        return i.mj;
    case 13:
        return double(i.poradi);
    case 14:
        return double(i.cisloZas);
    case 15:
        return i.sklad;
    case 16:
        return double(i.cenaSDPH);
    // Index 17, the last entry of itemFields.
    default:
        return i.sleva;
    }
}

// The warehouse code and card number here are what an item's "Sklad" and "Cislo Zas." refer to.
const QList<Field>& cardFields()
{
    static const QList<Field> f{{"Sklad", 'C', 6}, {"Cislo", 'N', 10}, {"Posl.N.Cen", 'N', 14, 4}};
    return f;
}

QVariant cardValue(const MoneySampleCard& c, int field)
{
    switch (field) {
    case 0:
        return c.sklad;
    case 1:
        return double(c.cislo);
    default:
        return c.poslNCen;
    }
}

} // namespace

// Recomputes the totals from zero, so it can be called again after the items change. Items are
// matched to orders by number; if two orders share a number, the last one gets all the items and
// the others stay at 0.
void fillMoneyOrderTotals(MoneySample& sample)
{
    // Holds pointers into sample.orders, so no order may be added or removed while the map is in
    // use.
    QHash<qint64, MoneySampleOrder*> byNumber;
    for (MoneySampleOrder& o : sample.orders) {
        o.celkem = o.zaklad0 = o.zaklad5 = o.zaklad22 = 0;
        byNumber.insert(o.cislo, &o);
    }
    for (const MoneySampleItem& i : sample.items) {
        MoneySampleOrder* o = byNumber.value(i.cislo);
        // Items without an order are ignored, and so are parts of a set, because the set's own
        // line already carries the price: a set at 1250 with parts at 300 and 400 adds 1250, not
        // 1950.
        if (!o || i.masterCisl != 0)
            continue;
        // Price after the percentage discount, times the quantity. With a price of 100, a 5 %
        // discount and 2 units this is 190; at 21 % without VAT included, 190 goes to the base and
        // 229.90 to the total.
        const double price = i.slevaZakl * (1 - i.sleva / 100) * i.pocetMJ;
        // With codes 1 and 4 the VAT is taken out first: 121 at 21 % gives a net 100. Every other
        // code counts as a net price.
        const bool gross = i.cenaSDPH == 1 || i.cenaSDPH == 4;
        const double net = gross ? price / (1 + i.sazba / 100) : price;
        const double base = std::round(net * 100) / 100;
        // The zero rate is tested first, then the order's reduced rate; whatever is left, even a
        // rate the order does not name, falls into zaklad22. The exact comparison works because
        // the samples assign whole-number rates.
        if (i.sazba == 0)
            o->zaklad0 += base;
        else if (i.sazba == o->sazba1)
            o->zaklad5 += base;
        else
            o->zaklad22 += base;
        // Rounded per item from the unrounded net price, not from `base`, so the rounding of the
        // base is not carried into the total.
        o->celkem += std::round(net * (1 + i.sazba / 100) * 100) / 100;
    }
}

// Each property follows its own remainder of the counters, so the variants meet in many
// combinations without random numbers. Changing a list length or a divisor shifts which orders and
// items get which variant.
MoneySample moneyDemonstrationSample()
{
    MoneySample s;
    const QStringList firms{"Elektro Novák s.r.o.", "Stavební firma Dvořák a syn",
                            "Pekárna U Čápů",       "Obecní úřad Horní Růžodol",
                            "Truhlářství Šťastný",  "Autoservis Kříž v.o.s."};
    const QStringList streets{"Nádražní 12", "Husova 1487/3", "Na Příkopě 8",
                              "Žižkova 221", "Komenského 5",  "Třída Míru 90"};
    const QStringList towns{"Brno",          "Česká Třebová", "Plzeň",
                            "Horní Růžodol", "Jihlava",       "Ústí nad Labem"};
    const QStringList people{"Ing. Jan Novák", "Petr Dvořák",    "Marie Čápová",
                             "Jiří Řezníček",  "Zdeňka Šťastná", "Lukáš Kříž"};
    const QStringList goods{"Kabel CYKY 3x2,5",      "Jistič 16 A jednofázový",
                            "Zásuvka dvojitá bílá",  "Svítidlo LED 36 W",
                            "Rozvodnice 24 modulů",  "Vypínač řazení 1",
                            "Chránič proudový 40 A", "Krabice pod omítku"};
    // Kinds: mostly orders received ("N"), some issued orders ("V") and offers ("P").
    const QStringList kinds{"N", "N", "N", "V", "N", "P"};
    qint64 card = 1;
    for (int k = 0; k < 30; ++k) {
        MoneySampleOrder o;
        o.druh = kinds[k % kinds.size()];
        o.cislo = 1001 + k;
        o.doklad = QStringLiteral("OP26%1").arg(k + 1, 4, 10, QLatin1Char('0'));
        // Settled for k = 6, 13, 20 and 27; the other 26 orders keep an invalid date, which means
        // unsettled.
        o.vyrizeno = k % 7 == 6 ? QDate(2026, 11, 2 + k % 20) : QDate();
        o.popis = QStringLiteral("Objednávka materiálu – %1").arg(goods[k % goods.size()]);
        o.platPodm = k % 2 ? QStringLiteral("převodem 14 dní") : QStringLiteral("hotově");
        o.doprava = k % 3 ? QStringLiteral("vlastní odvoz") : QStringLiteral("PPL");
        o.vystaveno = QDate(2026, 11, 1).addDays(k);
        o.vyriditDo = k % 5 == 4 ? QDate() : QDate(2026, 12, 1).addDays(k);
        // One index picks the firm, street, town and person, so these four lists must have equal
        // length and matching order.
        const int f = k % firms.size();
        o.nazev = firms[f];
        o.ulice = streets[f];
        o.psc = QStringLiteral("%1 %2").arg(602 + f * 37).arg(10 + f, 2, 10, QLatin1Char('0'));
        o.mesto = towns[f];
        o.ico = QStringLiteral("%1").arg(25596641 + f * 1111);
        o.dic = QStringLiteral("CZ%1").arg(25596641 + f * 1111);
        o.textPred = QStringLiteral("Na základě Vaší objednávky č. %1 Vám nabízíme:").arg(o.doklad);
        o.textZa = k % 2 ? QStringLiteral("Děkujeme za důvěru.\nTěšíme se na další spolupráci.")
                         : QString();
        o.poznamka = k % 4 == 0 ? QStringLiteral("Zákazník žádá dodání do pátku.") : QString();
        o.jmeno = people[f];
        s.orders.append(o);

        // One to five ordinary items, 90 over the 30 orders.
        const int itemCount = 1 + k % 5;
        for (int n = 0; n < itemCount; ++n) {
            MoneySampleItem i;
            i.cislo = o.cislo;
            i.poradi = n + 1;
            // The remainder of k + n selects the goods, and the catalogue number, bar code,
            // abbreviation, PLU and price use the same one. The same goods therefore look alike in
            // every order: index 2 is always "EL-102" at 159.50.
            i.popis = goods[(k + n) % goods.size()];
            i.katalog = QStringLiteral("EL-%1").arg(100 + (k + n) % goods.size());
            i.barCode = QStringLiteral("859%1").arg(1000000000 + (k + n) % goods.size());
            i.zkratka = QStringLiteral("Z%1").arg((k + n) % goods.size());
            i.plu = QString::number(200 + (k + n) % goods.size());
            // Only the fourth item has the reduced rate, so it appears just in orders with four or
            // more items.
            i.sazba = n % 4 == 3 ? 12 : 21;
            i.slevaZakl = 85.5 + 37 * ((k + n) % goods.size());
            i.pocetMJ = 1 + (k + 2 * n) % 6;
            i.mj = n % 3 == 0 ? QStringLiteral("m") : QStringLiteral("ks");
            // Runs through all five codes, so prices with and without VAT both occur.
            i.cenaSDPH = QList<int>{0, 1, 2, 3, 4}[(k + n) % 5];
            i.sleva = n % 3 == 1 ? 5 : 0;
            if ((k + n) % 2 == 0) {
                i.sklad = QStringLiteral("HL");
                i.cisloZas = card;
                // Each such item gets a new card of its own, even for goods that already have one.
                // The purchase price is 72 % of the item price, rounded to hundredths: 85.50 gives
                // 61.56.
                s.cards.append({i.sklad, card, std::round(i.slevaZakl * 0.72 * 100) / 100});
                ++card;
            } else if ((k + n) % 9 == 5) {
                // Happens when k + n is 5 or 23. Real cards are numbered from 1 and stay below 90,
                // so numbers from 9000 up cannot hit one.
                i.sklad = QStringLiteral("HL");
                i.cisloZas = 9000 + k; // a card the stock does not have
            }
            s.items.append(i);
        }
        // Every fourth order holds a set with its two parts.
        if (k % 4 == 1) {
            MoneySampleItem set;
            set.cislo = o.cislo;
            // The set follows the ordinary items and its parts follow the set: with two items the
            // set is at position 3 and the parts at 4 and 5.
            set.poradi = itemCount + 1;
            set.typ = QStringLiteral("S");
            set.popis = QStringLiteral("Sada rozvaděče – kompletace");
            set.katalog = QStringLiteral("SADA-%1").arg(k);
            set.sazba = 0;
            set.slevaZakl = 1250;
            set.mj = QStringLiteral("sada");
            s.items.append(set);
            for (int p = 0; p < 2; ++p) {
                MoneySampleItem part;
                part.cislo = o.cislo;
                // Any value other than 0 marks a part and keeps it out of the order totals.
                part.masterCisl = 1;
                part.poradi = itemCount + 2 + p;
                part.popis = p ? QStringLiteral("Rozvodnice – součást sady")
                               : QStringLiteral("Jistič – součást sady");
                part.slevaZakl = 300 + 100 * p;
                s.items.append(part);
            }
        }
    }
    // Has to come last, when all items, including the sets, are in place.
    fillMoneyOrderTotals(s);
    return s;
}

MoneySample moneyBulkSample(int orders, int itemsPerOrder)
{
    MoneySample s;
    s.orders.reserve(orders);
    // The cast makes the product 64-bit on 64-bit platforms; 50000 orders of 50000 items would
    // overflow an int.
    s.items.reserve(qsizetype(orders) * itemsPerOrder);
    qint64 card = 1;
    for (int k = 0; k < orders; ++k) {
        MoneySampleOrder o;
        o.cislo = k + 1;
        o.doklad = QStringLiteral("B%1").arg(k + 1, 8, 10, QLatin1Char('0'));
        o.popis = QStringLiteral("Objednávka č. %1").arg(k + 1);
        // The remainder keeps issue dates between 1 January and 27 October 2026, however many
        // orders are made.
        o.vystaveno = QDate(2026, 1, 1).addDays(k % 300);
        o.vyriditDo = o.vystaveno.addDays(30);
        o.nazev = QStringLiteral("Odběratel %1 s.r.o.").arg(k % 500);
        o.ulice = QStringLiteral("Dlouhá %1").arg(k % 200);
        o.psc = QStringLiteral("110 00");
        o.mesto = QStringLiteral("Praha");
        // Different for each order, while the firm names repeat after 500 orders.
        o.ico = QString::number(10000000 + k);
        o.textPred = QStringLiteral("Nabízíme Vám:");
        o.jmeno = QStringLiteral("Jana Veselá");
        s.orders.append(o);
        for (int n = 0; n < itemsPerOrder; ++n) {
            MoneySampleItem i;
            i.cislo = o.cislo;
            i.poradi = n + 1;
            // Up to 5000 different goods, moving on by 7 with each order. The price below follows
            // another remainder, so the same goods can differ in price: "Zboží 7" costs 17 as item
            // n = 7 of the first order and 11 as item n = 0 of the second.
            i.popis = QStringLiteral("Zboží %1").arg((k * 7 + n) % 5000);
            i.katalog = QStringLiteral("K%1").arg((k * 7 + n) % 5000);
            i.slevaZakl = 10 + (k + n) % 900;
            i.pocetMJ = 1 + n % 4;
            i.cenaSDPH = n % 2 ? 1 : 0;
            i.sazba = n % 3 ? 21 : 12;
            // Even n gets a new card, so with two items per order there are as many cards as
            // orders.
            if (n % 2 == 0) {
                i.sklad = QStringLiteral("HL");
                i.cisloZas = card;
                s.cards.append({i.sklad, card, i.slevaZakl * 0.7});
                ++card;
            }
            s.items.append(i);
        }
    }
    fillMoneyOrderTotals(s);
    return s;
}

// Creates both folders, then writes orders, items and cards in turn. The first failure stops the
// rest and sets `error`; files written before it stay on disk.
bool writeMoneySample(const MoneySample& sample, const QString& agendaFolder,
                      const QString& yearFolder, const MoneyFileShape& shape, QString* error)
{
    for (const QString& folder : {agendaFolder, yearFolder}) {
        if (!QDir().mkpath(folder)) {
            if (error)
                *error = QStringLiteral("Složku %1 nelze vytvořit.").arg(folder);
            return false;
        }
    }
    // The base name is passed beside the path because it is the key for MoneyFileShape::truncated;
    // the two must be changed together.
    return writeTable(
               QDir(yearFolder).filePath(QStringLiteral("ObSezObj")), orderFields(),
               sample.orders.size(),
               [&](qsizetype r, int f) { return orderValue(sample.orders[r], f); }, shape,
               "ObSezObj", error) &&
           writeTable(
               QDir(yearFolder).filePath(QStringLiteral("ObPolObj")), itemFields(),
               sample.items.size(),
               [&](qsizetype r, int f) { return itemValue(sample.items[r], f); }, shape, "ObPolObj",
               error) &&
           writeTable(
               QDir(agendaFolder).filePath(QStringLiteral("SkSezZas")), cardFields(),
               sample.cards.size(),
               [&](qsizetype r, int f) { return cardValue(sample.cards[r], f); }, shape, "SkSezZas",
               error);
}
