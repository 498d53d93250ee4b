#pragma once

#include "store/Dataset.h"

// The print tables of offers, filled before an offer or the offer list is printed,
// mailed or exported, and read by the reports under the band names of the print
// window:
//   header      mtHlavickaNab  (one row: the offer, the firm, the VAT breakdown) - master
//   items       mtPolozkyNab   "Položky nabídky" (without cost items, by Poradi)
//   breakdown   the identifier breakdown of the items, "Rozpis identifikátorů"
//   list        mtSeznamNab    "Seznam nabídek - doklady"
//   listHeader  mtHlavNab      (one row: own firm, sums, user) - master
struct OfferPrintTables {
    Dataset header;
    Dataset items;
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

// Fills header, items and breakdown from row `row` of `offers` (rows of Nabidky):
// firm data and logo from firmSettings(), the customer's further data from
// Adresar, the items from NabPolozky (db().agenda), the VAT sums in fixed point
// with four decimals. Returns 0, -1 without such a row.
int FillOfferPrintData(const Dataset& offers, int row, OfferPrintTables& tables);
// The same for the current row of the offer list (db().adqNabidky).
int FillOfferPrintData();

// Fills list and listHeader from the marked rows of `offers` or, without marks,
// from all its rows in view order; the current row is kept.
void FillOfferListPrintData(Dataset& offers, OfferPrintTables& tables);
// The same for the offer list (db().adqNabidky).
void FillOfferListPrintData();
