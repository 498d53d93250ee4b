#pragma once

#include "store/ui/ListWindowOpening.h"

class TfrmAdresar;
struct WindowPlacement;

// How the rest of the program reaches the address book.

// addressId 0: shows the list window modally (choosing: OK "Přenést adresu do
// nabídky (Enter)" is shown). Returns 1 when a row was confirmed, 2 when the window
// was closed; db().adqAdresar then stands on the chosen row, and it is closed
// before returning only with closeAfter.
// addressId > 0: no list; the query is opened on that address and its card shown
// read-only (its result returned), or -1 after the warning when it is gone.
int OpenAddressList(ListWindowMode mode, bool closeAfter, int addressId);

// The long-lived window; null until the list was first opened.
TfrmAdresar* addressListWindow();
// Where the window's placement is kept; the main program sets it.
void setAddressListPlacement(WindowPlacement* placement);
// Enables the window's row commands by the list's rows; nothing without the window.
void UpdateAddressListButtons();

extern const char* const kAddressListHelpTopic; // "pgSezAdr.htm"
extern const char* const kAddressGoneMessage;   // the by-ID warning
