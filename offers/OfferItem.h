#pragma once

#include "store/Dataset.h"

#include <QList>
#include <QString>

// One line of an offer as the item dialog, the silent recomputation and the bulk
// operations see it: the fields of the offer card's items table (mtTmpPolozky),
// which are those of NabPolozky without ID and CisloNab, plus LockID and
// NakCenaPol.
struct OfferItem {
    qint64 lockId = -1; // ID in NabPolozky; -1 for an item not stored yet
    QString popis, katalog, barCode, plu, zkratka, poznamka, identif, mj;
    QString cenHladina; // the level the sale price came from; empty = basic sale price
    qint64 cisloKarty = 0, cisloSkladu = 0, cisloSkup = 0;
    double nakCena = 0;  // 4 decimals, without VAT
    double prodCena = 0; // 4 decimals, with VAT when sdph
    bool sdph = false;
    double sazbaDPH = 0;
    double sleva = 0;            // 2 decimals
    double prodCenaPo = 0;       // 4 decimals
    int zaok = 0;                // 0 nezaokrouhlovat, 1 na koruny, 2 na desetníky
    double marze = 0, rabat = 0; // 2 decimals
    double pocetMJ = 1;          // 4 decimals, at least 0.0001
    double pcbdphMJ = 0, pcsdphMJ = 0, vyseDPHMJ = 0;    // 4 decimals
    double pcbdphPol = 0, pcsdphPol = 0, vyseDPHPol = 0; // 2 decimals
    double ziskMJ = 0, ziskPol = 0;                      // 2 decimals
    double nakCenaPol = 0;                               // nakCena * pocetMJ (card only)
    qint64 poradi = 1;
    bool nakladova = false; // cost item: counts in the totals, not printed
    bool ignorHr = false;   // locked against bulk operations
    bool volitelna = false; // optional: priced and printed apart, outside the offer's totals
};

// The fields of the items table mtTmpPolozky, in NabPolozky's order, with LockID
// first and NakCenaPol last.
QList<FieldDef> offerItemFields();
// Reads and writes one row of a table with (at least) those fields.
OfferItem readOfferItem(const Dataset& items, int row);
void writeOfferItem(Dataset& items, int row, const OfferItem& item);
