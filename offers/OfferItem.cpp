/*
 * Moves one offer line between a Dataset row and an OfferItem value, and supplies the column list
 * for the items table. Reading and writing both first look up the column positions by name for the
 * table they are given, then copy field by field through small helpers that tolerate a missing
 * column. This lets the same two functions serve the card's own items table and rows shaped like
 * NabPolozky, whose columns differ slightly. Prices, VAT and profit are copied as they stand, so
 * they must already agree with each other when an item is written. The one figure worked out here
 * is the line's purchase value, when the table has no column for it.
 */
#include "offers/OfferItem.h"

namespace {

// Field names of the items table, in the table's order.
const QString kLockID = QStringLiteral("LockID");
// Used only as the fallback for LockID; offerItemFields does not list it.
const QString kID = QStringLiteral("ID");
const QString kPoradi = QStringLiteral("Poradi");
const QString kCisloKarty = QStringLiteral("CisloKarty");
const QString kCisloSkladu = QStringLiteral("CisloSkladu");
const QString kCisloSkup = QStringLiteral("CisloSkup");
const QString kPopis = QStringLiteral("Popis");
const QString kKatalog = QStringLiteral("Katalog");
const QString kBarCode = QStringLiteral("BarCode");
const QString kPoznamka = QStringLiteral("Poznamka");
const QString kZaok = QStringLiteral("Zaok");
const QString kProdCena = QStringLiteral("ProdCena");
const QString kSDPH = QStringLiteral("SDPH");
const QString kSazbaDPH = QStringLiteral("SazbaDPH");
const QString kSleva = QStringLiteral("Sleva");
const QString kNakCena = QStringLiteral("NakCena");
const QString kPocetMJ = QStringLiteral("PocetMJ");
const QString kMJ = QStringLiteral("MJ");
const QString kPCSDPHMJ = QStringLiteral("PCSDPHMJ");
const QString kPCBDPHMJ = QStringLiteral("PCBDPHMJ");
const QString kPCSDPHPOL = QStringLiteral("PCSDPHPOL");
const QString kPCBDPHPOL = QStringLiteral("PCBDPHPOL");
const QString kZiskMJ = QStringLiteral("ZiskMJ");
const QString kZiskPol = QStringLiteral("ZiskPol");
const QString kProdCenaPo = QStringLiteral("ProdCenaPo");
const QString kVyseDPHMJ = QStringLiteral("VyseDPHMJ");
const QString kVyseDPHPol = QStringLiteral("VyseDPHPol");
const QString kNakladova = QStringLiteral("Nakladova");
const QString kPLU = QStringLiteral("PLU");
const QString kZkratka = QStringLiteral("Zkratka");
const QString kMarze = QStringLiteral("Marze");
const QString kRabat = QStringLiteral("Rabat");
const QString kCenHladina = QStringLiteral("CenHladina");
const QString kIgnorHr = QStringLiteral("IgnorHr");
const QString kIdentif = QStringLiteral("Identif");
const QString kVolitelna = QStringLiteral("Volitelna");
const QString kNakCenaPol = QStringLiteral("NakCenaPol");

// Field positions of one table, looked up once per table shape. A NabPolozky row has
// ID instead of LockID and no NakCenaPol.
struct ItemFields {
    // These members have no initial values, so each one needs its lookup in the constructor. A new
    // item column therefore needs a name constant, a member here, a lookup, an entry in
    // offerItemFields, and a line in both readOfferItem and writeOfferItem.
    int lockId, poradi, cisloKarty, cisloSkladu, cisloSkup, popis, katalog, barCode, poznamka, zaok,
        prodCena, sdph, sazbaDPH, sleva, nakCena, pocetMJ, mj, pcsdphMJ, pcbdphMJ, pcsdphPol,
        pcbdphPol, ziskMJ, ziskPol, prodCenaPo, vyseDPHMJ, vyseDPHPol, nakladova, plu, zkratka,
        marze, rabat, cenHladina, ignorHr, identif, volitelna, nakCenaPol;

    // Built by each read or write for the table at hand, so positions found in one table are not
    // used on another. A negative position marks a column the table lacks, and the helpers below
    // test for it before touching the row.
    explicit ItemFields(const Dataset& d)
    {
        lockId = d.fieldIndex(kLockID);
        // After this step lockId may point at the ID column, so the position alone no longer tells
        // which of the two was found. That is why writeOfferItem asks for LockID by name again.
        if (lockId < 0)
            lockId = d.fieldIndex(kID);
        poradi = d.fieldIndex(kPoradi);
        cisloKarty = d.fieldIndex(kCisloKarty);
        cisloSkladu = d.fieldIndex(kCisloSkladu);
        cisloSkup = d.fieldIndex(kCisloSkup);
        popis = d.fieldIndex(kPopis);
        katalog = d.fieldIndex(kKatalog);
        barCode = d.fieldIndex(kBarCode);
        poznamka = d.fieldIndex(kPoznamka);
        zaok = d.fieldIndex(kZaok);
        prodCena = d.fieldIndex(kProdCena);
        sdph = d.fieldIndex(kSDPH);
        sazbaDPH = d.fieldIndex(kSazbaDPH);
        sleva = d.fieldIndex(kSleva);
        nakCena = d.fieldIndex(kNakCena);
        pocetMJ = d.fieldIndex(kPocetMJ);
        mj = d.fieldIndex(kMJ);
        pcsdphMJ = d.fieldIndex(kPCSDPHMJ);
        pcbdphMJ = d.fieldIndex(kPCBDPHMJ);
        pcsdphPol = d.fieldIndex(kPCSDPHPOL);
        pcbdphPol = d.fieldIndex(kPCBDPHPOL);
        ziskMJ = d.fieldIndex(kZiskMJ);
        ziskPol = d.fieldIndex(kZiskPol);
        prodCenaPo = d.fieldIndex(kProdCenaPo);
        vyseDPHMJ = d.fieldIndex(kVyseDPHMJ);
        vyseDPHPol = d.fieldIndex(kVyseDPHPol);
        nakladova = d.fieldIndex(kNakladova);
        plu = d.fieldIndex(kPLU);
        zkratka = d.fieldIndex(kZkratka);
        marze = d.fieldIndex(kMarze);
        rabat = d.fieldIndex(kRabat);
        cenHladina = d.fieldIndex(kCenHladina);
        ignorHr = d.fieldIndex(kIgnorHr);
        identif = d.fieldIndex(kIdentif);
        volitelna = d.fieldIndex(kVolitelna);
        nakCenaPol = d.fieldIndex(kNakCenaPol);
    }
};

QString textOf(const Dataset& d, int row, int field)
{
    return field < 0 ? QString() : d.text(row, field);
}
// The fallback stands in for a missing column only. When the column exists, the result is whatever
// the Dataset returns for the row, even if that is 0.
double numberOf(const Dataset& d, int row, int field, double fallback = 0)
{
    return field < 0 ? fallback : d.number(row, field);
}
qint64 integerOf(const Dataset& d, int row, int field, qint64 fallback = 0)
{
    return field < 0 ? fallback : d.integer(row, field);
}
bool booleanOf(const Dataset& d, int row, int field)
{
    // The position is tested first, so the row is not read with a negative index; a missing column
    // counts as false.
    return field >= 0 && d.boolean(row, field);
}
// A value whose column is missing is dropped silently, so one list of put calls fits both table
// shapes.
void put(Dataset& d, int row, int field, const QVariant& value)
{
    if (field >= 0)
        d.setValue(row, field, value);
}

} // namespace

QList<FieldDef> offerItemFields()
{
    const FieldType I = FieldType::Integer, D = FieldType::Double, B = FieldType::Bool,
                    S = FieldType::String;
    // The third value is nonzero only for text columns, and Poznamka is the one text column that
    // has 0. The list has LockID and NakCenaPol, so a table built from it has its purchase value
    // read back as stored, not recomputed. Reading and writing find columns by name and do not
    // depend on this order.
    return {{kLockID, I, 0},    {kPoradi, I, 0},     {kCisloKarty, I, 0}, {kCisloSkladu, I, 0},
            {kCisloSkup, I, 0}, {kPopis, S, 50},     {kKatalog, S, 20},   {kBarCode, S, 20},
            {kPoznamka, S, 0},  {kZaok, I, 0},       {kProdCena, D, 0},   {kSDPH, B, 0},
            {kSazbaDPH, D, 0},  {kSleva, D, 0},      {kNakCena, D, 0},    {kPocetMJ, D, 0},
            {kMJ, S, 10},       {kPCSDPHMJ, D, 0},   {kPCBDPHMJ, D, 0},   {kPCSDPHPOL, D, 0},
            {kPCBDPHPOL, D, 0}, {kZiskMJ, D, 0},     {kZiskPol, D, 0},    {kProdCenaPo, D, 0},
            {kVyseDPHMJ, D, 0}, {kVyseDPHPol, D, 0}, {kNakladova, B, 0},  {kPLU, S, 6},
            {kZkratka, S, 20},  {kMarze, D, 0},      {kRabat, D, 0},      {kCenHladina, S, 10},
            {kIgnorHr, B, 0},   {kIdentif, S, 255},  {kVolitelna, B, 0},  {kNakCenaPol, D, 0}};
}

// The row is handed on without a range check, so the caller must pass an existing one. The lockId
// of the result is LockID, or ID for a table without LockID, or -1 when the table has neither.
OfferItem readOfferItem(const Dataset& items, int row)
{
    const ItemFields f(items);
    OfferItem item;
    item.lockId = integerOf(items, row, f.lockId, -1);
    item.popis = textOf(items, row, f.popis);
    item.katalog = textOf(items, row, f.katalog);
    item.barCode = textOf(items, row, f.barCode);
    item.plu = textOf(items, row, f.plu);
    item.zkratka = textOf(items, row, f.zkratka);
    item.poznamka = textOf(items, row, f.poznamka);
    item.identif = textOf(items, row, f.identif);
    item.mj = textOf(items, row, f.mj);
    item.cenHladina = textOf(items, row, f.cenHladina);
    item.cisloKarty = integerOf(items, row, f.cisloKarty);
    item.cisloSkladu = integerOf(items, row, f.cisloSkladu);
    item.cisloSkup = integerOf(items, row, f.cisloSkup);
    item.nakCena = numberOf(items, row, f.nakCena);
    item.prodCena = numberOf(items, row, f.prodCena);
    item.sdph = booleanOf(items, row, f.sdph);
    item.sazbaDPH = numberOf(items, row, f.sazbaDPH);
    item.sleva = numberOf(items, row, f.sleva);
    item.prodCenaPo = numberOf(items, row, f.prodCenaPo);
    // The stored 64-bit integer is narrowed to int here, so only values within the int range come
    // through unchanged.
    item.zaok = int(integerOf(items, row, f.zaok));
    item.marze = numberOf(items, row, f.marze);
    item.rabat = numberOf(items, row, f.rabat);
    // Must be read, like nakCena, before nakCenaPol below, which may be their product: nakCena
    // 12.5 and pocetMJ 4 give 50. With no PocetMJ column the quantity is 1, so the line's purchase
    // value then equals the unit's.
    item.pocetMJ = numberOf(items, row, f.pocetMJ, 1);
    item.pcbdphMJ = numberOf(items, row, f.pcbdphMJ);
    item.pcsdphMJ = numberOf(items, row, f.pcsdphMJ);
    item.vyseDPHMJ = numberOf(items, row, f.vyseDPHMJ);
    item.pcbdphPol = numberOf(items, row, f.pcbdphPol);
    item.pcsdphPol = numberOf(items, row, f.pcsdphPol);
    item.vyseDPHPol = numberOf(items, row, f.vyseDPHPol);
    item.ziskMJ = numberOf(items, row, f.ziskMJ);
    item.ziskPol = numberOf(items, row, f.ziskPol);
    // NabPolozky does not keep the purchase value of the line.
    item.nakCenaPol =
        f.nakCenaPol >= 0 ? items.number(row, f.nakCenaPol) : item.nakCena * item.pocetMJ;
    // Without a Poradi column the item gets position 1, not 0, in line with numbering that starts
    // at 1.
    item.poradi = integerOf(items, row, f.poradi, 1);
    item.nakladova = booleanOf(items, row, f.nakladova);
    item.ignorHr = booleanOf(items, row, f.ignorHr);
    item.volitelna = booleanOf(items, row, f.volitelna);
    return item;
}

// Overwrites the columns of a row that must already exist; it appends nothing and recalculates
// nothing.
void writeOfferItem(Dataset& items, int row, const OfferItem& item)
{
    const ItemFields f(items);
    // A NabPolozky-shaped table has ID in place of LockID: a key it keeps.
    if (items.fieldIndex(kLockID) >= 0)
        put(items, row, f.lockId, item.lockId);
    put(items, row, f.poradi, item.poradi);
    put(items, row, f.cisloKarty, item.cisloKarty);
    put(items, row, f.cisloSkladu, item.cisloSkladu);
    put(items, row, f.cisloSkup, item.cisloSkup);
    put(items, row, f.popis, item.popis);
    put(items, row, f.katalog, item.katalog);
    put(items, row, f.barCode, item.barCode);
    put(items, row, f.poznamka, item.poznamka);
    put(items, row, f.zaok, item.zaok);
    put(items, row, f.prodCena, item.prodCena);
    put(items, row, f.sdph, item.sdph);
    put(items, row, f.sazbaDPH, item.sazbaDPH);
    put(items, row, f.sleva, item.sleva);
    put(items, row, f.nakCena, item.nakCena);
    put(items, row, f.pocetMJ, item.pocetMJ);
    put(items, row, f.mj, item.mj);
    put(items, row, f.pcsdphMJ, item.pcsdphMJ);
    put(items, row, f.pcbdphMJ, item.pcbdphMJ);
    put(items, row, f.pcsdphPol, item.pcsdphPol);
    put(items, row, f.pcbdphPol, item.pcbdphPol);
    put(items, row, f.ziskMJ, item.ziskMJ);
    put(items, row, f.ziskPol, item.ziskPol);
    put(items, row, f.prodCenaPo, item.prodCenaPo);
    put(items, row, f.vyseDPHMJ, item.vyseDPHMJ);
    put(items, row, f.vyseDPHPol, item.vyseDPHPol);
    put(items, row, f.nakladova, item.nakladova);
    put(items, row, f.plu, item.plu);
    put(items, row, f.zkratka, item.zkratka);
    put(items, row, f.marze, item.marze);
    put(items, row, f.rabat, item.rabat);
    put(items, row, f.cenHladina, item.cenHladina);
    put(items, row, f.ignorHr, item.ignorHr);
    put(items, row, f.identif, item.identif);
    put(items, row, f.volitelna, item.volitelna);
    // Skipped for a table without this column. A value that differs from nakCena times pocetMJ is
    // then not kept: 49.99 written for 12.5 times 4 is read back as 50.
    put(items, row, f.nakCenaPol, item.nakCenaPol);
}
