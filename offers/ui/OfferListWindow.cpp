#include "offers/ui/OfferListWindow.h"

#include "store/Ui.h"

// Interim: the offer list window is being built.
int OpenOfferList(int, bool)
{
    ui().information(QStringLiteral("Seznam nabídek zatím není k dispozici."));
    return 0;
}

void UpdateOfferListButtons() {}
