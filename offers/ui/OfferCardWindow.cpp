#include "offers/ui/OfferCardWindow.h"

#include "store/Ui.h"

// Interim: the offer card window is being built.
int EditOfferCard(bool, bool)
{
    ui().information(QStringLiteral("Karta nabídky zatím není k dispozici."));
    return -1;
}
