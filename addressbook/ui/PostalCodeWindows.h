#pragma once

#include "store/CardMode.h"

// The postal-code windows as the address card and the contact dialog open them.

// The list "Seznam PSČ" on all codes, at the row and sort remembered from its
// last use. mode 1 chooses (OK; Enter and double click choose), mode 0 browses
// (Enter and double click edit). After a choice the global free query
// db().globalFree1 stands on the chosen row: the caller reads PSC and Misto and
// closes it. `closeAfter` closes it here. Returns the window's modal result.
int ChoosePostalCode(int mode, bool closeAfter);
// The card for a new code or the list's current one: 1 after a stored change.
int EditPostalCode(CardMode mode);

class QLineEdit;
class QWidget;
// The postal-code pair of an address or contact form: leaving the code edit with
// a code entered fills an empty place (LookupPlace; a filled place is never
// overwritten), and the returned button "Výběr PSČ a Místa ze seznamu" replaces
// both from the list.
QWidget* attachPostalCodeHelpers(QLineEdit* psc, QLineEdit* misto, QWidget* parent);
