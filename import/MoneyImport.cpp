/*
 * Turns orders from the accounting system's tables into offers with items in the firm's database.
 * ImportMoneyOffers takes the lock, checks and opens the tables, sets the indexes and then walks
 * the orders, while OfferWriter decides on the current order and writes its offer, its items and
 * finally its sums. Both work on the same table cursors: the run moves the orders, the writer
 * seeks in the items and stock cards. The tables must therefore be open before the writer is
 * built, and indexed before it seeks. Transactions belong to the run; the writer only takes a
 * failed order out again.
 */
#include "import/MoneyImport.h"

#include "import/ImportSettings.h"
#include "offers/ItemPricing.h"
#include "offers/OfferItem.h"
#include "offers/OfferTotals.h"
#include "pricelist/BulkRun.h"
#include "pricelist/Pricing.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/FirmSettings.h"
#include "store/Paths.h"
#include "store/Rtf.h"
#include "store/TestHooks.h"
#include "store/Transaction.h"
#include "store/Ui.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <cmath>
#include <optional>

namespace {

using Style = ImportProtocol::Style;
using K = MoneyFieldKind;

// Window messages are let through, the progress moved and "Přerušit" looked at
// after this many orders.
constexpr int kOrdersPerStep = 5;
// Orders written in one transaction; each order is whole or absent in it.
constexpr int kOrdersPerBatch = 2000;

QString nowText()
{
    return QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

// An invalid date becomes a null parameter, so an order without that date leaves the column NULL.
QVariant dateParam(const QDate& date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

// Halves go away from zero: 2.125 becomes 212.5, then 213, then 2.13, and -2.125 becomes -2.13.
// The sums stay in long double until this last step.
double twoDecimals(long double value)
{
    return double(std::round(value * 100) / 100);
}

// The texts before and after the items are rich texts in the offer.
QString richText(const QString& plain)
{
    // Blank text stays empty rather than becoming a rich text document with nothing to show.
    if (plain.trimmed().isEmpty())
        return QString();
    return PlainTextRtf(plain, QStringLiteral("Arial"), 9);
}

// Each placeholder needs a key of the same name in the params of insertOffer, so a new column
// means a change in both places. Zisk and CelkemNC go in as 0 and get their values from
// insertItems.
const QString kInsertOffer = QStringLiteral(
    "INSERT INTO Nabidky (Doklad, Popis, ZpPlatby, Doprava, DatVystaveni, DatVyrizeni, "
    "DatPlatnosti, AdrCislo, AdrNazev, AdrUlice, AdrPsc, AdrMisto, AdrICO, AdrDIC, Nadpis, "
    "TextPred, TextZa, Poznamka, AdrKontakt, IDStav, SazDPHZakl, SazDPHSniz, NabZaok, Celkem, "
    "CelkemBDPH, Zisk, CelkemNC, CenHladAdr, CenHladina, VytvorID, UpravID, Vytvoril) VALUES "
    "(:Doklad, :Popis, :ZpPlatby, :Doprava, :DatVystaveni, :DatVyrizeni, :DatPlatnosti, "
    ":AdrCislo, :AdrNazev, :AdrUlice, :AdrPsc, :AdrMisto, :AdrICO, :AdrDIC, :Nadpis, :TextPred, "
    ":TextZa, :Poznamka, :AdrKontakt, :IDStav, :SazDPHZakl, :SazDPHSniz, :NabZaok, :Celkem, "
    ":CelkemBDPH, :Zisk, :CelkemNC, :CenHladAdr, :CenHladina, :VytvorID, :UpravID, :Vytvoril)");

// The placeholders are filled by itemParams under the same names. nakCenaPol, which currentItem
// may set, has no column here and is not stored.
const QString kInsertItem = QStringLiteral(
    "INSERT INTO NabPolozky (CisloNab, Popis, Katalog, BarCode, Poznamka, PLU, Zkratka, "
    "CisloKarty, CisloSkladu, CisloSkup, Zaok, CenHladina, MJ, Nakladova, ProdCena, SDPH, "
    "SazbaDPH, Sleva, NakCena, PocetMJ, PCSDPHMJ, PCBDPHMJ, PCSDPHPOL, PCBDPHPOL, ZiskMJ, ZiskPol, "
    "ProdCenaPo, VyseDPHMJ, VyseDPHPol, Poradi, Marze, Rabat, IgnorHr, Identif) VALUES "
    "(:CisloNab, :Popis, :Katalog, :BarCode, :Poznamka, :PLU, :Zkratka, :CisloKarty, "
    ":CisloSkladu, :CisloSkup, :Zaok, :CenHladina, :MJ, :Nakladova, :ProdCena, :SDPH, :SazbaDPH, "
    ":Sleva, :NakCena, :PocetMJ, :PCSDPHMJ, :PCBDPHMJ, :PCSDPHPOL, :PCBDPHPOL, :ZiskMJ, :ZiskPol, "
    ":ProdCenaPo, :VyseDPHMJ, :VyseDPHPol, :Poradi, :Marze, :Rabat, :IgnorHr, :Identif)");

// CisloNab ties the item to the offer's ID; insertItems and removeOffer both rely on that link.
QVariantMap itemParams(qint64 offerId, const OfferItem& item)
{
    return {{QStringLiteral("CisloNab"), offerId},
            {QStringLiteral("Popis"), item.popis},
            {QStringLiteral("Katalog"), item.katalog},
            {QStringLiteral("BarCode"), item.barCode},
            {QStringLiteral("Poznamka"), item.poznamka},
            {QStringLiteral("PLU"), item.plu},
            {QStringLiteral("Zkratka"), item.zkratka},
            {QStringLiteral("CisloKarty"), item.cisloKarty},
            {QStringLiteral("CisloSkladu"), item.cisloSkladu},
            {QStringLiteral("CisloSkup"), item.cisloSkup},
            {QStringLiteral("Zaok"), item.zaok},
            {QStringLiteral("CenHladina"), item.cenHladina},
            {QStringLiteral("MJ"), item.mj},
            {QStringLiteral("Nakladova"), item.nakladova},
            {QStringLiteral("ProdCena"), item.prodCena},
            {QStringLiteral("SDPH"), item.sdph},
            {QStringLiteral("SazbaDPH"), item.sazbaDPH},
            {QStringLiteral("Sleva"), item.sleva},
            {QStringLiteral("NakCena"), item.nakCena},
            {QStringLiteral("PocetMJ"), item.pocetMJ},
            {QStringLiteral("PCSDPHMJ"), item.pcsdphMJ},
            {QStringLiteral("PCBDPHMJ"), item.pcbdphMJ},
            {QStringLiteral("PCSDPHPOL"), item.pcsdphPol},
            {QStringLiteral("PCBDPHPOL"), item.pcbdphPol},
            {QStringLiteral("ZiskMJ"), item.ziskMJ},
            {QStringLiteral("ZiskPol"), item.ziskPol},
            {QStringLiteral("ProdCenaPo"), item.prodCenaPo},
            {QStringLiteral("VyseDPHMJ"), item.vyseDPHMJ},
            {QStringLiteral("VyseDPHPol"), item.vyseDPHPol},
            {QStringLiteral("Poradi"), item.poradi},
            {QStringLiteral("Marze"), item.marze},
            {QStringLiteral("Rabat"), item.rabat},
            {QStringLiteral("IgnorHr"), item.ignorHr},
            {QStringLiteral("Identif"), item.identif}};
}

// The item fields the offer's totals are summed from, in this order.
QList<FieldDef> totalsFields()
{
    // addToTotals writes by position, so a field added or moved here has to be added or moved in
    // its array too, and the loop bound of 6 adjusted.
    const FieldType D = FieldType::Double;
    return {{QStringLiteral("SazbaDPH"), D, 0},   {QStringLiteral("PCBDPHPOL"), D, 0},
            {QStringLiteral("VyseDPHPol"), D, 0}, {QStringLiteral("NakCena"), D, 0},
            {QStringLiteral("PocetMJ"), D, 0},    {QStringLiteral("Sleva"), D, 0}};
}

void addToTotals(Dataset& items, const OfferItem& item)
{
    const int row = items.appendRow();
    // Same order as totalsFields: position 0 is the VAT rate, position 5 the discount. A swap
    // would compile and give wrong totals.
    const double values[] = {item.sazbaDPH, item.pcbdphPol, item.vyseDPHPol,
                             item.nakCena,  item.pocetMJ,   item.sleva};
    for (int f = 0; f < 6; ++f)
        items.setValue(row, f, values[f]);
}

// One of the accounting system's tables as the run opens it.
struct RunTable {
    QString base; // the path without extension
    QString path; // with the extension
    QString name; // the file's base name
    QList<MoneyField> fields;
    // Not opened for the stock cards when ImportPC is off.
    TBFTable table;
};

// The positions of the fields the walk reads, looked up once.
struct OrderFields {
    // celkem, zaklad0, zaklad5 and zaklad22 are in the field list only with ImportPC, and
    // insertOffer reads them only then. The other positions are used in both modes.
    int druh, vyrizeno, doklad, cislo, popis, platPodm, doprava, vystaveno, vyriditDo, nazev, ulice,
        psc, mesto, ico, dic, textPred, textZa, poznamka, jmeno, sazba2, sazba1, celkem, zaklad0,
        zaklad5, zaklad22;
    explicit OrderFields(const TBFTable& t)
        : druh(t.field(QStringLiteral("Druh dokl."))),
          vyrizeno(t.field(QStringLiteral("Vyrizeno"))), doklad(t.field(QStringLiteral("Doklad"))),
          cislo(t.field(QStringLiteral("Cislo"))), popis(t.field(QStringLiteral("Popis"))),
          platPodm(t.field(QStringLiteral("PlatPodm"))),
          doprava(t.field(QStringLiteral("Doprava"))),
          vystaveno(t.field(QStringLiteral("Vystaveno"))),
          vyriditDo(t.field(QStringLiteral("Vyridit do"))),
          nazev(t.field(QStringLiteral("O_NazevOb"))), ulice(t.field(QStringLiteral("O_UliceOb"))),
          psc(t.field(QStringLiteral("O_PscOb"))), mesto(t.field(QStringLiteral("O_MestoOb"))),
          ico(t.field(QStringLiteral("A_ICO"))), dic(t.field(QStringLiteral("A_DIC"))),
          textPred(t.field(QStringLiteral("TextPredPo"))),
          textZa(t.field(QStringLiteral("TextZaPol"))),
          poznamka(t.field(QStringLiteral("Poznamka"))), jmeno(t.field(QStringLiteral("A_Jmeno"))),
          sazba2(t.field(QStringLiteral("SazbaDPH2"))),
          sazba1(t.field(QStringLiteral("SazbaDPH1"))), celkem(t.field(QStringLiteral("Celkem"))),
          zaklad0(t.field(QStringLiteral("Zaklad0"))), zaklad5(t.field(QStringLiteral("Zaklad5"))),
          zaklad22(t.field(QStringLiteral("Zaklad22")))
    {
    }
};

// The same for the items. cisloZas, sklad, cenaSDPH and sleva belong to ImportPC, and currentItem
// leaves before reading them when it is off.
struct ItemFields {
    int cislo, master, typ, popis, katalog, barCode, poznamka, plu, zkratka, sazba, slevaZakl,
        pocetMJ, mj, poradi, cisloZas, sklad, cenaSDPH, sleva;
    explicit ItemFields(const TBFTable& t)
        : cislo(t.field(QStringLiteral("Cislo"))), master(t.field(QStringLiteral("MasterCisl"))),
          typ(t.field(QStringLiteral("TypPolozky"))), popis(t.field(QStringLiteral("Popis"))),
          katalog(t.field(QStringLiteral("Katalog"))), barCode(t.field(QStringLiteral("BarCode"))),
          poznamka(t.field(QStringLiteral("Poznamka"))), plu(t.field(QStringLiteral("PLU"))),
          zkratka(t.field(QStringLiteral("Zkratka"))), sazba(t.field(QStringLiteral("Sazba DPH"))),
          slevaZakl(t.field(QStringLiteral("SlevaZakl"))),
          pocetMJ(t.field(QStringLiteral("PocetMJ"))), mj(t.field(QStringLiteral("MJ"))),
          poradi(t.field(QStringLiteral("Poradi"))),
          cisloZas(t.field(QStringLiteral("Cislo Zas."))), sklad(t.field(QStringLiteral("Sklad"))),
          cenaSDPH(t.field(QStringLiteral("Cena s DPH"))), sleva(t.field(QStringLiteral("Sleva")))
    {
    }
};

// The walk over the orders with what it needs.
class OfferWriter {
public:
    // Keeps references, so the settings, tables, protocol and counters must outlive the writer.
    // The tables have to be open already, because the field positions are looked up here. Without
    // ImportPC the stock table is closed, hence -1 in place of its price field.
    OfferWriter(const MoneyImportSettings& settings, TBFTable& orders, TBFTable& items,
                TBFTable& stock, ImportProtocol& protocol, MoneyImportCounters& counters)
        : m_settings(settings), m_orders(orders), m_items(items), m_stock(stock),
          m_protocol(protocol), m_counters(counters), o(orders), i(items),
          m_poslNCen(settings.importPC ? stock.field(QStringLiteral("Posl.N.Cen")) : -1)
    {
    }

    // The numbers of the offers already in the firm (upper-cased).
    void readExistingNumbers()
    {
        // Read once before the walk; from then on order() adds the numbers it creates. That is
        // enough only because the run lock keeps a second import of the firm out.
        const Dataset existing = db().agenda.query(QStringLiteral("SELECT Doklad FROM Nabidky"));
        for (int r = 0; r < existing.rowCount(); ++r)
            m_numbers.insert(existing.text(r, 0).trimmed().toUpper());
        testPausePoint("import-compare-read");
    }

    // Imports the current order when it is wanted.
    void order()
    {
        // Counted before the filters, so skipped orders are included in this number but not in the
        // offers.
        ++m_counters.orders;
        if (m_orders.text(o.druh).trimmed().compare(m_settings.druhDokl, Qt::CaseInsensitive) != 0)
            return;
        // A valid date in Vyrizeno means the order is settled.
        if (m_orders.date(o.vyrizeno).isValid())
            return;
        // An order without a number could not be recognised by a later run, so it is skipped.
        // Numbers are compared trimmed and upper-cased: " nv12 " counts as imported when "NV12" is
        // in the set.
        const QString doklad = m_orders.text(o.doklad).trimmed();
        if (doklad.isEmpty() || m_numbers.contains(doklad.toUpper()))
            return;

        // The offer and all its items, or nothing of them: what a failure left of
        // the order is taken out again before the error goes on.
        qint64 offerId = -1;
        // offerId stays -1 until insertOffer has returned, so a failure of the offer's own insert
        // leaves nothing to remove. The items counter is raised only after insertItems returns and
        // never includes rows of a failed order.
        try {
            offerId = insertOffer(doklad);
            m_counters.items += insertItems(offerId, doklad);
        } catch (...) {
            if (offerId > 0) {
                // The inner handler swallows a failed removal so that the rethrow below still
                // passes on the first error, the one that explains what went wrong.
                try {
                    removeOffer(offerId);
                } catch (...) {
                    m_halfOrderLeft = true; // the caller must not keep the batch
                }
            }
            throw;
        }
        // Only after success. A second order with the same number later in the walk is then
        // skipped as already imported.
        m_numbers.insert(doklad.toUpper());
        ++m_counters.offers;
    }

    // True when a failed order could not be taken out of the open batch.
    bool halfOrderLeft() const { return m_halfOrderLeft; }

private:
    // The items of the current order under the offer `offerId`, with the offer's
    // profit and purchase total; the number of items.
    qint64 insertItems(qint64 offerId, const QString& doklad)
    {
        // An order without items still becomes an offer; its count, profit and purchase total are
        // then 0.
        qint64 count = 0;
        long double zisk = 0;
        long double celkemNC = 0;
        // Filled only with ImportPC; otherwise the purchase total is summed directly in the loop.
        Dataset priced(totalsFields());
        const double cislo = m_orders.number(o.cislo);
        // Needs the "Cislo" index set by the run. Under it the rows of one order follow each
        // other, so the loop can stop at the first row with another number instead of reading the
        // whole table.
        if (m_items.seek(cislo) == TBFTable::Found) {
            for (; !m_items.eof() && m_items.number(i.cislo) == cislo; m_items.next()) {
                if (m_items.number(i.master) != 0)
                    continue; // a part of a set: the set's own row stands for it
                // Only a warning: the row is imported like any other, and the user is asked to
                // fill in the VAT rate by hand.
                if (m_items.text(i.typ).trimmed().compare(QLatin1String("S"),
                                                          Qt::CaseInsensitive) == 0)
                    m_protocol.WriteProtocolLine(
                        QStringLiteral("• VAROVÁNÍ - importovaný doklad č. ") + doklad +
                            QStringLiteral(" obsahuje položku typu SADA, - záznam bude "
                                           "naimportován s nulovou sazbou DPH. Otevřete "
                                           "naimportovaný doklad a sazbu DPH doplňte ručně!"),
                        Style::Red);
                // Reads the row the items cursor stands on, so it must come before the loop moves
                // on.
                const OfferItem item = currentItem();
                db().agenda.execute(kInsertItem, itemParams(offerId, item));
                ++count;
                zisk += item.ziskPol;
                // With ImportPC the row is collected for ComputeOfferTotals after the loop.
                // Without it each line's purchase price times quantity is rounded first and then
                // added, so the total is a sum of rounded lines.
                if (m_settings.importPC)
                    addToTotals(priced, item);
                else
                    celkemNC +=
                        RoundPrice(static_cast<long double>(item.nakCena) * item.pocetMJ, 2);
            }
        }
        // The purchase total as the offer card sums it: each item's purchase price
        // times its quantity.
        if (m_settings.importPC)
            celkemNC = ComputeOfferTotals(priced, 0, 0, 0).celkemNC;
        // Has to wait until all items are read, while the offer had to be inserted before them
        // because they need its ID. The offer is therefore written in two steps, both in the same
        // batch.
        db().agenda.execute(
            QStringLiteral("UPDATE Nabidky SET Zisk = :Zisk, CelkemNC = :CelkemNC WHERE ID = ") +
                QString::number(offerId),
            {{QStringLiteral("Zisk"), twoDecimals(zisk)},
             {QStringLiteral("CelkemNC"), twoDecimals(celkemNC)}});
        return count;
    }

    // Undoes one order inside the open transaction, items first and then the offer. A rollback
    // would also take away the orders stored earlier in the batch.
    void removeOffer(qint64 offerId)
    {
        const QString id = QString::number(offerId);
        db().agenda.execute(QStringLiteral("DELETE FROM NabPolozky WHERE CisloNab = ") + id);
        db().agenda.execute(QStringLiteral("DELETE FROM Nabidky WHERE ID = ") + id);
    }

    // Stores the offer's head from the current order and returns its new ID, which the items and
    // the later update refer to.
    qint64 insertOffer(const QString& doklad)
    {
        const bool pc = m_settings.importPC;
        // Without ImportPC both totals are 0. With it the total without VAT is the sum of the
        // three bases: 100, 200 and 300 give 600.
        const double celkem = pc ? m_orders.number(o.celkem) : 0;
        const double celkemBDPH = pc ? m_orders.number(o.zaklad0) + m_orders.number(o.zaklad5) +
                                           m_orders.number(o.zaklad22)
                                     : 0;
        // DatVyrizeni is null because order() lets through only orders without a valid settlement
        // date. AdrCislo is 0: the address is copied as text and not linked to a card number.
        const QVariantMap params{
            {QStringLiteral("Doklad"), doklad},
            {QStringLiteral("Popis"), m_orders.text(o.popis)},
            {QStringLiteral("ZpPlatby"), m_orders.text(o.platPodm)},
            {QStringLiteral("Doprava"), m_orders.text(o.doprava)},
            {QStringLiteral("DatVystaveni"), dateParam(m_orders.date(o.vystaveno))},
            {QStringLiteral("DatVyrizeni"), QVariant()},
            {QStringLiteral("DatPlatnosti"), dateParam(m_orders.date(o.vyriditDo))},
            {QStringLiteral("AdrCislo"), 0},
            {QStringLiteral("AdrNazev"), m_orders.text(o.nazev)},
            {QStringLiteral("AdrUlice"), m_orders.text(o.ulice)},
            {QStringLiteral("AdrPsc"), m_orders.text(o.psc)},
            {QStringLiteral("AdrMisto"), m_orders.text(o.mesto)},
            {QStringLiteral("AdrICO"), m_orders.text(o.ico)},
            {QStringLiteral("AdrDIC"), m_orders.text(o.dic)},
            {QStringLiteral("Nadpis"), QString::fromUtf8(MoneyImportTexts::OfferTitle)},
            {QStringLiteral("TextPred"), richText(m_orders.text(o.textPred))},
            {QStringLiteral("TextZa"), richText(m_orders.text(o.textZa))},
            {QStringLiteral("Poznamka"), m_orders.text(o.poznamka)},
            {QStringLiteral("AdrKontakt"), m_orders.text(o.jmeno)},
            {QStringLiteral("IDStav"), 0},
            {QStringLiteral("SazDPHZakl"), m_orders.number(o.sazba2)},
            {QStringLiteral("SazDPHSniz"), m_orders.number(o.sazba1)},
            {QStringLiteral("NabZaok"), firmSettings().roundOfferTotal ? 1 : 0},
            {QStringLiteral("Celkem"), celkem},
            {QStringLiteral("CelkemBDPH"), celkemBDPH},
            {QStringLiteral("Zisk"), 0.0},
            {QStringLiteral("CelkemNC"), 0.0},
            {QStringLiteral("CenHladAdr"), false},
            {QStringLiteral("CenHladina"), QString()},
            {QStringLiteral("VytvorID"), app().userNumber},
            {QStringLiteral("UpravID"), app().userNumber},
            {QStringLiteral("Vytvoril"), app().userName}};
        db().agenda.execute(kInsertOffer, params);
        // Asked for right after the insert, before the items add rows of their own.
        return db().agenda.lastInsertId();
    }

    // The current order item as an offer item, priced as the item dialog prices it
    // with ImportPC.
    OfferItem currentItem()
    {
        OfferItem item;
        item.popis = m_items.text(i.popis);
        item.katalog = m_items.text(i.katalog);
        item.barCode = m_items.text(i.barCode);
        item.poznamka = m_items.text(i.poznamka);
        item.plu = m_items.text(i.plu);
        item.zkratka = m_items.text(i.zkratka);
        item.mj = m_items.text(i.mj);
        item.zaok = 1;
        item.sazbaDPH = m_items.number(i.sazba);
        // Here SlevaZakl is taken as the purchase price and no sale price is set or recalculated.
        // A price of 12.5 and a quantity of 4 give nakCenaPol 50.
        if (!m_settings.importPC) {
            item.nakCena = m_items.number(i.slevaZakl);
            item.pocetMJ = m_items.number(i.pocetMJ);
            item.poradi = qint64(m_items.number(i.poradi));
            item.nakCenaPol = item.nakCena * item.pocetMJ;
            return item;
        }
        const double cenaSDPH = m_items.number(i.cenaSDPH);
        // The values 1 and 4 turn the flag on; every other value, 0 included, leaves it off.
        item.sdph = cenaSDPH == 1 || cenaSDPH == 4;
        item.poradi = qint64(m_items.number(i.poradi));
        item.nakCena = purchasePrice();
        // The same source field as above, but with ImportPC it is the sale price, and the purchase
        // price comes from the stock card.
        item.prodCena = m_items.number(i.slevaZakl);
        item.sleva = m_items.number(i.sleva);
        item.pocetMJ = m_items.number(i.pocetMJ);
        // Comes last because the rate, the VAT flag, the prices, the discount and the quantity
        // must be in place before the item is recalculated.
        RecalculateOfferItem(item, ItemRecalc::Standard);
        return item;
    }

    // "Posl.N.Cen" of the item's stock card; 0 without a card or when it is not found.
    double purchasePrice()
    {
        // Card number 0 means the item has no stock card, so no seek is made.
        const double card = m_items.number(i.cisloZas);
        if (card == 0)
            return 0;
        // The key values follow the parts of the "Sklad+Cislo" index: the store's text first, then
        // the card number. The other order would not match the index.
        if (m_stock.seek(QVariantList{m_items.text(i.sklad), card}) != TBFTable::Found)
            return 0;
        return m_stock.number(m_poslNCen);
    }

    const MoneyImportSettings& m_settings;
    // The run moves this cursor; the writer only reads the row it stands on. The items and stock
    // cursors below are moved by the writer itself.
    TBFTable& m_orders;
    TBFTable& m_items;
    TBFTable& m_stock;
    ImportProtocol& m_protocol;
    MoneyImportCounters& m_counters;
    OrderFields o;
    ItemFields i;
    int m_poslNCen;
    // Holds trimmed, upper-cased numbers; a lookup in any other form would miss and import the
    // order twice.
    QSet<QString> m_numbers;
    // Never reset: the error that sets it also ends the run.
    bool m_halfOrderLeft = false;
};

} // namespace

// ---------------------------------------------------------------- settings

MoneyImportSettings LoadMoneyImportSettings(const QString& text)
{
    const SettingsText st(text);
    MoneyImportSettings s;
    s.agendaPath = NormalizeFolder(st.text(QStringLiteral("AgendaPath")));
    s.yearPath = NormalizeFolder(st.text(QStringLiteral("YearPath")));
    // Anything but "0" or "False" leaves prices on, so " false " turns them off while "no" or an
    // empty value does not.
    const QString pc = st.text(QStringLiteral("ImportPC")).trimmed();
    s.importPC =
        !(pc == QLatin1String("0") || pc.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0);
    const QString druh = st.text(QStringLiteral("DruhDokl")).trimmed().toUpper();
    s.druhDokl = druh.isEmpty() ? QStringLiteral("N") : druh;
    return s;
}

// Replaces all of `settings`. The folders are not looked at here; a missing file shows only when
// ImportMoneyOffers checks the disk.
int PrepareMoneyImport(const QString& settingsText, MoneyImportSettings& settings)
{
    settings = LoadMoneyImportSettings(settingsText);
    return 0;
}

// ---------------------------------------------------------------- files

QList<MoneyField> MoneyFiles::orderFields(bool importPC)
{
    // The names must match the lookups in OrderFields character for character, spaces and dots
    // included. The kind decides how a field may be read: text, number or date.
    QList<MoneyField> f{
        {"Druh dokl.", K::Text}, {"Vyrizeno", K::Date},    {"Doklad", K::Text},
        {"Cislo", K::Number},    {"Popis", K::Text},       {"PlatPodm", K::Text},
        {"Doprava", K::Text},    {"Vystaveno", K::Date},   {"Vyridit do", K::Date},
        {"O_NazevOb", K::Text},  {"O_UliceOb", K::Text},   {"O_PscOb", K::Text},
        {"O_MestoOb", K::Text},  {"A_ICO", K::Text},       {"A_DIC", K::Text},
        {"TextPredPo", K::Text}, {"TextZaPol", K::Text},   {"Poznamka", K::Text},
        {"A_Jmeno", K::Text},    {"SazbaDPH2", K::Number}, {"SazbaDPH1", K::Number}};
    if (importPC)
        f += {{"Celkem", K::Number},
              {"Zaklad0", K::Number},
              {"Zaklad5", K::Number},
              {"Zaklad22", K::Number}};
    return f;
}

// Paired with ItemFields in the same way. Cislo is also the key by which an order's items are
// found, so it is needed in both modes.
QList<MoneyField> MoneyFiles::itemFields(bool importPC)
{
    QList<MoneyField> f{
        {"Cislo", K::Number},     {"MasterCisl", K::Number}, {"TypPolozky", K::Text},
        {"Popis", K::Text},       {"Katalog", K::Text},      {"BarCode", K::Text},
        {"Poznamka", K::Text},    {"PLU", K::Text},          {"Zkratka", K::Text},
        {"Sazba DPH", K::Number}, {"SlevaZakl", K::Number},  {"PocetMJ", K::Number},
        {"MJ", K::Text},          {"Poradi", K::Number}};
    if (importPC)
        f += {{"Cislo Zas.", K::Number},
              {"Sklad", K::Text},
              {"Cena s DPH", K::Number},
              {"Sleva", K::Number}};
    return f;
}

// The two key parts of the index and the one price that purchasePrice reads.
QList<MoneyField> MoneyFiles::stockCardFields()
{
    return {{"Sklad", K::Text}, {"Cislo", K::Number}, {"Posl.N.Cen", K::Number}};
}

// ---------------------------------------------------------------- the run

int ImportMoneyOffers(const MoneyImportSettings& settings, ImportProtocol& protocol,
                      MoneyImportCounters* counters)
{
    // Stands in when the caller passes no counters. The caller's own are cleared first, so a run
    // that fails early reports zeros and not the previous run's numbers.
    MoneyImportCounters own;
    MoneyImportCounters& c = counters ? *counters : own;
    c = MoneyImportCounters();
    const auto line = [&protocol](const QString& text, int style = Style::Normal) {
        protocol.WriteProtocolLine(text, style);
    };
    line(QStringLiteral("Import dat z Money - Start ") + nowText() + QStringLiteral(" hod"),
         Style::Bold);
    line(QString());
    // One import at a time per firm: a second one would not see the offers the
    // first has not committed yet and import them again.
    BulkRunLock runLock;
    // The lock object lives until the function returns and so covers every exit below.
    if (!runLock.tryTake()) {
        line(QString::fromUtf8(kBulkRunElsewhere), Style::Red);
        return -1;
    }
    // Clears a request left from before, which would otherwise stop this run at its first look.
    app().cancelRequested = false;
    line(QStringLiteral("Objednávky/nabídky"), Style::Bold);

    RunTable orders, items, stock;
    // The folder must end with "/", as LoadMoneyImportSettings leaves it: "data/" and "ObSezObj"
    // give the base "data/ObSezObj" and the path "data/ObSezObj.dat".
    const auto describe = [](RunTable& t, const QString& folder, const char* base,
                             QList<MoneyField> fields) {
        t.name = QString::fromUtf8(base);
        t.base = folder + t.name;
        t.path = t.base + QString::fromUtf8(MoneyFiles::Extension);
        t.fields = std::move(fields);
    };
    describe(orders, settings.yearPath, MoneyFiles::Orders,
             MoneyFiles::orderFields(settings.importPC));
    describe(items, settings.yearPath, MoneyFiles::OrderItems,
             MoneyFiles::itemFields(settings.importPC));
    describe(stock, settings.agendaPath, MoneyFiles::StockCards, MoneyFiles::stockCardFields());
    // The checks, the opening and the closing all go through this list, so without ImportPC the
    // stock file need not even exist.
    QList<RunTable*> tables{&orders, &items};
    if (settings.importPC)
        tables.append(&stock);
    // Also called when opening fails halfway, so it closes tables that the loop had not reached
    // yet.
    const auto closeTables = [&] {
        for (RunTable* t : tables)
            t->table.close();
    };

    line(QStringLiteral("• kontrola souborů na disku..."));
    // All files are checked before the first is opened, so a missing one ends the run with nothing
    // to close.
    for (RunTable* t : tables) {
        line(t->path);
        if (!QFileInfo(resolvePathCase(t->path)).isFile()) {
            line(QStringLiteral("!CHYBA - soubor ") + t->path + QStringLiteral(" neexistuje"),
                 Style::Red);
            return -1;
        }
    }
    line(QStringLiteral("...kontrola OK"));

    line(QStringLiteral("• otevření databází..."));
    for (RunTable* t : tables) {
        line(t->base);
        if (t->table.open(t->base, t->fields) != TBFTable::Opened) {
            line(QStringLiteral("!CHYBA - nelze otevřít databázi ") + t->path, Style::Red);
            line(QStringLiteral("  ") + t->table.errorText(), Style::Red);
            closeTables();
            return -1;
        }
    }
    line(QStringLiteral("...otevření OK"));

    line(QStringLiteral("• nastavení indexu..."));
    struct IndexStep {
        RunTable* table;
        const char* index;
    };
    // One index for each seek of the writer. The orders get none, as they are only walked from
    // first to last.
    QList<IndexStep> indexes;
    if (settings.importPC)
        indexes.append({&stock, "Sklad+Cislo"});
    indexes.append({&items, "Cislo"});
    for (const IndexStep& step : indexes) {
        line(step.table->name);
        if (step.table->table.setIndex(QString::fromUtf8(step.index)) != TBFTable::IndexSet) {
            line(QStringLiteral("!CHYBA - nelze nastavit index v ") + step.table->path, Style::Red);
            closeTables();
            return -1;
        }
    }
    line(QStringLiteral("...index OK"));

    OfferWriter writer(settings, orders.table, items.table, stock.table, protocol, c);
    // The orders are written in batches; a failed order takes itself out of the
    // batch, and the batch with the orders before it is kept.
    std::optional<Transaction> batch;
    // Called from the error handlers. There is no batch yet when reading the existing numbers
    // failed. If half an order is stuck in the batch, the whole batch goes back, its complete
    // orders too, because a later run would take the half order for imported and skip it.
    const auto keepBatch = [&] {
        if (!batch)
            return;
        if (writer.halfOrderLeft()) {
            batch->rollback();
            return;
        }
        // A failure of this commit is not passed on, so the handler can still report the error
        // that stopped the run.
        try {
            batch->commit();
        } catch (const DbError&) {
            // the engine ended the transaction itself: nothing of the batch stays
        }
    };
    try {
        line(QStringLiteral("• otevření interních databází..."));
        line(QStringLiteral("Nabidky"));
        writer.readExistingNumbers();
        line(QStringLiteral("NabPolozky"));
        line(QStringLiteral(".. interní databáze OK"));
        line(QStringLiteral("• import nových dokladů... prosím čekejte..."));

        TBFTable& walk = orders.table;
        // An empty table skips the walk and opens no transaction; the run still ends as done with
        // 0 offers.
        if (walk.recordCount() > 0) {
            walk.first();
            protocol.setProgressMaximum(walk.recordCount());
            batch.emplace(db().agenda);
            qint64 n = 0;
            for (; !walk.eof(); walk.next()) {
                writer.order();
                // Counts walked orders, skipped ones included: the batch is committed after orders
                // 2000, 4000 and so on, however many offers it holds.
                if (++n % kOrdersPerBatch == 0)
                    batch->commitAndContinue();
                // Handling the window messages is what lets "Přerušit" set the flag, so it must
                // come before the flag is read. Between orders no item is half written, and a
                // cancel waits for at most five orders.
                if (n % kOrdersPerStep == 0) {
                    ui().processEvents();
                    protocol.setProgress(n);
                    if (app().cancelRequested)
                        break;
                }
            }
            // Reached at the end of the table and after a cancel alike, so the orders finished
            // before "Přerušit" are kept.
            batch->commit();
        }
    } catch (const DbError& e) {
        // The batch is settled before the red line is written; by then order() has already tried
        // to take the failed order out.
        keepBatch();
        line(QStringLiteral("!CHYBA při ukládání do databáze: ") + e.message(), Style::Red);
        closeTables();
        return -1;
    } catch (const ImportError& e) {
        // The source could not be read; the orders stored before it are kept in the same way.
        keepBatch();
        line(QStringLiteral("!CHYBA při čtení zdroje: ") + e.message(), Style::Red);
        closeTables();
        return -1;
    }
    // Also reached after a cancel, so the request must not carry over to whatever looks at the
    // flag next.
    app().cancelRequested = false;
    protocol.setProgress(0);
    line(QStringLiteral("• celkem naimportovaných dokladů: ") + QString::number(c.offers));
    closeTables();
    line(QString());
    line(QStringLiteral("Import dat z Money - Dokončeno ") + nowText() + QStringLiteral(" hod"),
         Style::Bold);
    line(QString());
    line(QString());
    return 0;
}
