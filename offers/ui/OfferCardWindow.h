#pragma once

#include "store/CardMode.h"

// The offer card for a new offer (New), the current offer of db().adqNabidky
// (Edit), or a copy of it (Copy). 0 when the card was closed (saved or cancelled), -1 when
// it could not be opened or saving failed.
int EditOfferCard(CardMode mode);
