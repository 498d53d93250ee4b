#pragma once

#include "store/Dataset.h"

#include <QDate>
#include <QList>
#include <QString>

// Versions of one offer. Nabidky holds the current version of each offer (one row
// per Doklad, its number in Verze); every earlier version is a row of
// NabidkyVerze (the header as it stood, CisloNab = the offer's row in Nabidky)
// with its items in NabPolozkyVerze (CisloVerze = the version's row). The
// document links belong to the offer and are shared by its versions.
//
// A new version keeps the current one exactly as it is (copied to the tables of
// the earlier versions) and goes on in the offer's own row with the next number,
// in the state "korekce" (2), issued today and not settled.

// Who holds the offer's record lock while the version is made.
enum class VersionLock {
    Take,        // the list and the command line: taken for the run, refused when held
    HeldByCaller // the offer card, which holds it while open
};

enum class NewVersionResult {
    Made,    // `version` is the new current version
    InUse,   // another workstation has the offer open (the warning was shown)
    Changed, // the offer is no longer at the expected version (the warning was shown)
    Missing  // the offer is gone (the refresh warning was shown)
};

struct NewVersionOutcome {
    NewVersionResult result = NewVersionResult::Missing;
    int version = 0;
};

// "Nová verze" for the offer of Nabidky row `offerId`. With `expectedVersion` above
// 0 the offer must still stand at that version (what the caller showed); another
// workstation that made a version first wins and this one is told. The copy and
// the new number are one transaction: both or neither.
NewVersionOutcome MakeNewOfferVersion(qint64 offerId, int expectedVersion, VersionLock lock);

// The version of row `row` of a table of Nabidky or NabidkyVerze rows (1 when empty).
int offerVersionOf(const Dataset& offers, int row);
// Whether the rows are earlier versions (NabidkyVerze) rather than current offers.
bool isEarlierVersionTable(const Dataset& offers);
// Whether the offer of that row has more than one version: a current offer above
// version 1, an earlier version always.
bool hasSeveralVersions(const Dataset& offers, int row);
// The offer's row ID in Nabidky (the row's own ID, or CisloNab of an earlier version).
qint64 offerIdOf(const Dataset& offers, int row);
// The items of that row: NabPolozky of the current offer, NabPolozkyVerze of an
// earlier version.
Dataset readOfferRowItems(const Dataset& offers, int row);

// "NB00011 / verze 2" when the offer has several versions, else "NB00011".
QString offerNumberText(const QString& doklad, int version, bool several);
// The file name proposal's stem: "NB00011-v2" when several, else "NB00011".
QString offerFileStem(const QString& doklad, int version, bool several);

// The earlier versions of an offer (NabidkyVerze rows), by Verze.
Dataset readEarlierVersions(qint64 offerId);
// One version of the offer with number `doklad` (compared without regard to case):
// `version` 0 or the current number gives the Nabidky row, another number the
// NabidkyVerze row; empty when there is no such offer or version.
Dataset readOfferVersion(const QString& doklad, int version);

// One line of the versions window ("Verze nabídky").
struct OfferVersionEntry {
    qint64 id = 0; // NabidkyVerze.ID of an earlier version, Nabidky.ID of the current one
    int version = 1;
    bool current = false;      // the offer's own row
    QDate issued;              // DatVystaveni; null when empty
    int state = 0;             // IDStav
    double net = 0, gross = 0; // CelkemBDPH, Celkem
};
// All versions of the offer, the earlier ones first and the current one last.
QList<OfferVersionEntry> listOfferVersions(qint64 offerId);

// "Nabídka NB00011 neexistuje." or "Nabídka NB00011 nemá verzi 4." for a failed
// readOfferVersion.
QString missingOfferVersionText(const QString& doklad, int version);

// Messages.
extern const char* const kVersionInUse;   // + the offer's number
extern const char* const kVersionChanged; // + the offer's number and current version
