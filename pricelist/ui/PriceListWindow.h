#pragma once

#include "store/CardMode.h"
#include "store/ui/ListWindowOpening.h"

#include <QString>

class QWidget;
class TfrmZasoby;
struct WindowPlacement;

// The routines of the price-list window and its item card. They work on the main
// window's lists db().adqSklady, db().adqSkupiny and db().adqZasoby (opened by the
// price-list navigation) and report through the Ui port; the window TfrmZasoby
// runs them from its buttons, and other parts of the program call them directly
// (the offer card chooses items through OpenPriceList).

// What happens to the window after it closes.
enum class PriceListKeep {
    Normal = 0, // the closing steps run
    Keep = 1,   // the window and its lists stay open to be shown again for the next item
    Finish = 2, // only run the closing steps of a window kept open earlier
};

// Opens the price-list window modally: browse (main window "Ceník") or choose (the
// offer card; the OK button "Přenést položku do nabídky (Enter)" shows only then).
// With closeAfter the three lists are closed when the window closes. Returns the
// window's result (QDialog::Accepted when an item was chosen).
int OpenPriceList(ListWindowMode mode, bool closeAfter, PriceListKeep keep);
// The long-lived window; null until the price list was first opened.
TfrmZasoby* priceListWindow();
// Where the window's placement ("Ceník - Left" ...) is kept; the main program sets it.
void setPriceListPlacement(WindowPlacement* placement);

// The item card for a new item (New), the current item of db().adqZasoby (Edit),
// or a copy of it saved as a new item (Copy). 0 when the card ran, -1 when it did not open.
int EditItemCard(CardMode mode);

// Enables the window's buttons for the focused grid and its rows, and shows the
// filter state on "Filtr". Does nothing while the window does not exist.
void UpdatePriceListButtons();

// Before moving, repricing and bulk edits: 1 when only groups are marked, 2 when
// only items are marked, -1 after the message otherwise.
int CheckMarkedSelection(bool forBulk);

// "Vyjmout" on the items grid: the current item, or all marked items in marking
// order. 0 when deleted, -1 when nothing was deleted (declined, vanished or
// locked), -2 when a lock stopped the marked deletion part-way.
int DeletePriceListItems();

// "Obnovit": re-reads the groups (when shown) and the items, marks cleared.
void RefreshPriceList();

// The check of OK in choose mode: false after the warning when the current item
// is marked as not recalculated (or there is none).
bool CanTransferCurrentItem();

// The help topics of the window and the card.
extern const char* const kPriceListHelpTopic; // "pgSezCen.htm"
extern const char* const kItemCardHelpTopic;  // "pgNovaCenKarta.htm"
