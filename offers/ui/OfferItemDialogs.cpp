/*
 * Runs the item dialog and writes its values back to the caller's item only after OK.
 */
#include "offers/ui/OfferItemDialogs.h"

#include "offers/ui/TfrmPolozkaNab.h"
#include "store/DataModule.h"
#include "store/Ui.h"

// The item dialog; the other routines of the header live beside their windows.

bool EditOfferItemDialog(OfferItem& item, CardMode mode, ItemOrigin origin,
                         const OfferItemContext& context, QWidget* parent)
{
    TfrmPolozkaNab dialog(parent);
    const Dataset& zasoby = db().adqZasoby;
    const bool newFromList = mode == CardMode::New && origin == ItemOrigin::PriceList;
    // An edited or freely typed item gets no dataset and row -1, so the price list's current row
    // is not offered to it.
    dialog.load(item, mode, origin, context, newFromList ? &zasoby : nullptr,
                newFromList ? zasoby.currentRow() : -1);
    if (ui().exec(dialog) != QDialog::Accepted)
        return false;
    item = dialog.item();
    return true;
}
