#pragma once

#include "printing/ReportEngine.h"
#include "store/Dataset.h"

#include <QString>

struct ReportEntry;

// The desktop note's print table mtPoznTisk (Nazev, Detail): the note desktop
// fills its one row before it opens the print window with module 5.
Dataset& notePrintTable();
void SetNotePrintData(const QString& nazev, const QString& detail);

// Fills the print data of a module and report type and binds it to the engine
// under the names the reports use (the engine's master data and its sources):
//   1/1 offer header (master), "Položky nabídky", "Rozpis identifikátorů"
//   1/2 offer-list header (master), "Seznam nabídek - doklady"
//   4   the address list (master, also "Seznam adres")
//   5   the note (master, also "Poznámka")
//   2   price-list header (master), "Listy", "Skupiny", "Položky"
//   3   price-list header (master), "Listy", "Položky"
// The price-list tables are never filled here: the price-list print window
// (FillPriceListPrintTables) fills them before the print window opens. `fill` false binds what the
// tables already hold (the command line fills them itself).
void BindPrintData(ReportEngine& engine, int code, int typSest, bool fill = true);

// PreparePrintJob for one report entry: checks the report file (the missing-file
// warning), reads the definition (a damaged file gives its error), fills and binds
// the data and lays out the pages. Returns 0, or -1 after the message.
int PreparePrintJob(ReportEngine& engine, int code, const ReportEntry& entry,
                    const QString& reportFile);

// After an offer was printed: for an offer in state 0 or 2 asks whether to mark it
// sent; Yes sets IDStav 1, clears the marks of the offer list and re-reads it at the
// same offer. `offers` is the offer list (db().adqNabidky).
void MarkOfferSent(Dataset& offers);
void MarkOfferSent();

// The file name (without extension) proposed for a printed offer: its number, for a
// later version of the offer "-v" and the version after it, then the customer's
// name: "NB00011 Elektro Dvořák", "NB00011-v2 Elektro Dvořák". Characters that
// file systems refuse or that change a path (\ / : * ? " < > | and control
// characters) become "_", runs of spaces one space, and dots and spaces at the
// ends are dropped; an empty result is "sestava".
QString OfferFileName(const QString& doklad, const QString& customer, int version = 1);

// Closes the print tables of a module after the print window (closing step 8).
void ClosePrintData(int code);
