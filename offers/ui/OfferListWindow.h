#pragma once

#include "store/ui/ListWindowOpening.h"

class TfrmNabidky;
struct WindowPlacement;

// How the rest of the program reaches the offer list (db().adqNabidky).

// Shows the offer list modally; with closeAfter the list's query
// is closed when the window closes. Returns the window's result.
int OpenOfferList(ListWindowMode mode, bool closeAfter);
// Enables the list's row commands and shows the filter state on "Filtr"; nothing
// while the window does not exist.
void UpdateOfferListButtons();

// The long-lived window; null until the list was first opened.
TfrmNabidky* offerListWindow();
// Where the window's placement is kept ("Seznam nabídek"); the main program sets it.
void setOfferListPlacement(WindowPlacement* placement);
