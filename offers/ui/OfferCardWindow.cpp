#include "offers/ui/OfferCardWindow.h"

#include "offers/OfferCard.h"
#include "offers/ui/OfferItemsGrid.h"
#include "offers/ui/OfferListWindow.h"
#include "offers/ui/TfrmNabidkaKart.h"
#include "pricelist/ui/PriceListWindow.h"
#include "printing/ui/PrintWindow.h"
#include "store/FirmProfile.h"
#include "store/Ui.h"

#include <QApplication>

int EditOfferCard(CardMode mode)
{
    OfferCard card;
    if (card.open(mode) != 0) {
        UpdateOfferListButtons();
        return -1;
    }
    int result = 0;
    bool saved = false;
    bool priceListKept = false;
    {
        TfrmNabidkaKart window(card, QApplication::activeWindow());
        const bool accepted = ui().exec(window) == QDialog::Accepted;
        firmProfile().sumMarkedItems = window.sumMarked();
        priceListKept = window.priceListKept();
        // The columns as the user left them, saved with the profile at the end.
        firmProfile().offerItems.build(window.itemsGrid()->savedLayout(), QString());
        if (accepted) {
            saved = card.save() == 0;
            result = saved ? 0 : -1;
        }
    }
    card.close(saved);
    UpdateOfferListButtons();
    // A price-list window kept open for choosing items closes with the card.
    if (priceListKept)
        OpenPriceList(ListWindowMode::Choose, false, PriceListKeep::Finish);
    if (saved && card.printAfterSave())
        OpenPrintWindow(1, QStringLiteral("TypSest=1"));
    return result;
}
