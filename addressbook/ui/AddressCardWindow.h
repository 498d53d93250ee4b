#pragma once

#include "store/CardMode.h"

#include <QtGlobal>

// Opens the address card: a new address (New), the address list's current row
// (db().adqAdresar) to edit (Edit), a copy of it saved as a new address (Copy), or
// the row to view only (View). 0 when the card was closed (saved or cancelled), -1 when opening or
// saving failed.
int EditAddressCard(CardMode mode);
// The same for the address `id` (ignored for New), e.g. the detail of an
// offer's customer.
int EditAddressCardOf(qint64 id, CardMode mode);
