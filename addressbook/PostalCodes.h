#pragma once

#include "store/CardMode.h"

#include <QString>
#include <functional>

// The list of postal codes and places (table Mista of the global database): the
// place looked up for a code, and the list's edits as its window runs them on the
// global free query db().globalFree1.

// One row of Mista as the card edits it.
struct PostalCodeValues {
    qint64 id = -1;
    QString psc;
    QString misto;
};

// The code as it is stored: trimmed, without any space ("110 00" -> "11000").
QString normalizePostalCode(const QString& code);

// The place stored for the code (spaces in it do not matter). False, with
// `place` untouched, when the code is empty or no row has it.
bool LookupPlace(const QString& psc, QString& place);

// Reads "SELECT * FROM Mista" into db().globalFree1, sorted by the remembered
// field and standing on the remembered row. A remembered field the list does
// not show (only PSC and MISTO) is forgotten.
void OpenPostalCodeList();
// After the list window closed: remembers its current ID and sort field.
void RememberPostalCodeListState();

// The card's OK: normalises the code (the card shows the result) and refuses an
// empty code or place with "Musíte vyplnit PSČ a Místo.". True when accepted.
bool acceptPostalCodeCard(PostalCodeValues& values);

// Shows the card with `values`; true after OK with the values entered. `canSave`
// is false when another user edits the row: the card cannot be confirmed.
using PostalCodeCardFn = std::function<bool(PostalCodeValues& values, bool canSave)>;

// Adds a code (adding) or edits the current row of the list through the card,
// holding the row's lock while the card is open. 1 after a stored change, 0 when
// nothing was stored (Storno, a gone row, a failed save).
int EditPostalCode(CardMode mode, const PostalCodeCardFn& card);
// Deletes the current row of the list (no question). 0 when deleted, -1 otherwise.
int DeletePostalCode();
