#include "offers/ui/OfferItemDialogs.h"

#include "store/Ui.h"

// Interim: the item dialogs are being built.
bool EditOfferItemDialog(OfferItem&, bool, bool, const OfferItemContext&, QWidget*)
{
    return false;
}
bool AdjustPriceByPercent(const QString&, double, double*, QWidget*) { return false; }
int AskBulkValue(int, double*, QWidget*) { return -1; }
void ShowInformationWindow(const QStringList& lines, QWidget*)
{
    ui().information(lines.join(QStringLiteral("\r")));
}
bool ShowIdentifierBreakdown(Dataset&, QWidget*) { return false; }
