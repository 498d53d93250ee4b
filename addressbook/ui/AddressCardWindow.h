#pragma once

#include <QtGlobal>

// Opens the address card: a new address, the address list's current row
// (db().adqAdresar) to edit, a copy of it saved as a new address, or the row to
// view only. 0 when the card was closed (saved or cancelled), -1 when opening or
// saving failed.
int EditAddressCard(bool adding, bool copy, bool viewOnly);
// The same for the address `id` (ignored when adding), e.g. the detail of an
// offer's customer.
int EditAddressCardOf(qint64 id, bool adding, bool copy, bool viewOnly);
