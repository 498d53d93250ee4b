#pragma once

// The offer card for a new offer (isNew), the current offer of db().adqNabidky,
// or a copy of it (copy). 0 when the card was closed (saved or cancelled), -1 when
// it could not be opened or saving failed.
int EditOfferCard(bool isNew, bool copy);
