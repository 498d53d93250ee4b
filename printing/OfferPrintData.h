#pragma once

#include "store/Dataset.h"

// The print tables of offers, filled before an offer or the offer list is printed,
// mailed or exported, and read by the reports under the band names of the print
// window:
//   header      mtHlavickaNab  (one row: the offer, the firm, the VAT breakdown) - master
//   items       mtPolozkyNab   "Položky nabídky" (without cost and optional items, by Poradi)
//   optional    the optional items, "Volitelné položky" (fields of mtPolozkyNab, by Poradi)
//   breakdown   the identifier breakdown of the items, "Rozpis identifikátorů"
//   list        mtSeznamNab    "Seznam nabídek - doklady"
//   listHeader  mtHlavNab      (one row: own firm, sums, user) - master
struct OfferPrintTables {
    Dataset header;
    Dataset items;
    Dataset optional;
    Dataset breakdown;
    Dataset list;
    Dataset listHeader;
    OfferPrintTables();
    void close(); // empties all five
};

OfferPrintTables& offerPrintTables();

QList<FieldDef> offerHeaderPrintFields();
QList<FieldDef> offerItemPrintFields();
// Header fields that only the reports read; the XML export leaves them out, so its
// layout stays as the receiving programs know it.
QStringList offerHeaderPrintOnlyFields();
QList<FieldDef> offerListPrintFields();
QList<FieldDef> offerListHeaderPrintFields();

// Fills header, items, optional items and breakdown from row `row` of `offers`
// (rows of Nabidky, or of NabidkyVerze for an earlier version): firm data and
// logo from firmSettings(), the customer's further data from Adresar, the items
// from NabPolozky (NabPolozkyVerze) of db().agenda, the VAT sums in fixed point
// with four decimals, optional items left out of them. The header's Verze and
// DokladVerze ("NB00011 / verze 2" when the offer has several versions) carry
// the version. Returns 0, -1 without such a row.
int FillOfferPrintData(const Dataset& offers, int row, OfferPrintTables& tables);
// The same for the current row of the offer list (db().adqNabidky), or for the
// earlier version being printed (EarlierVersionPrint).
int FillOfferPrintData();

// While it lives, the offer print window prints, saves and mails the earlier
// version `versionId` (a NabidkyVerze row) in place of the list's current offer,
// and nothing marks the offer sent.
class EarlierVersionPrint {
public:
    explicit EarlierVersionPrint(qint64 versionId);
    ~EarlierVersionPrint();
    EarlierVersionPrint(const EarlierVersionPrint&) = delete;
    EarlierVersionPrint& operator=(const EarlierVersionPrint&) = delete;
    // The version's row while one is printed, else nullptr.
    static const Dataset* row();
};

// The printed offer's number with its version for the e-mail subject
// ("NB00011 / verze 2"), and the file name proposal's stem ("NB00011-v2"); empty
// without an offer.
QString printedOfferNumber();
QString printedOfferFileStem();
// The customer of the offer printed, for the file name proposal.
QString printedOfferCustomer();

// Fills list and listHeader from the marked rows of `offers` or, without marks,
// from all its rows in view order; the current row is kept.
void FillOfferListPrintData(Dataset& offers, OfferPrintTables& tables);
// The same for the offer list (db().adqNabidky).
void FillOfferListPrintData();
