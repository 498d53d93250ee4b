#include "offers/ui/OfferItemDialogs.h"

#include "offers/ui/TfrmPolozkaNab.h"
#include "store/DataModule.h"
#include "store/Ui.h"

// The item dialog; the other routines of the header live beside their windows.

bool EditOfferItemDialog(OfferItem& item, bool isNew, bool fromPriceList,
                         const OfferItemContext& context, QWidget* parent)
{
    TfrmPolozkaNab dialog(parent);
    const Dataset& zasoby = db().adqZasoby;
    const bool newFromList = isNew && fromPriceList;
    dialog.load(item, isNew, fromPriceList, context, newFromList ? &zasoby : nullptr,
                newFromList ? zasoby.currentRow() : -1);
    if (ui().exec(dialog) != QDialog::Accepted)
        return false;
    item = dialog.item();
    return true;
}
