#include "offers/ui/OfferListWindow.h"

#include "offers/OfferList.h"
#include "offers/ui/TfrmNabFiltr.h"
#include "offers/ui/TfrmNabidky.h"
#include "store/DataAccess.h"
#include "store/DbError.h"
#include "store/FirmProfile.h"
#include "store/Ui.h"

#include "store/ui/ListWindowOpening.h"

#include <memory>

namespace {

ListWindowHolder<TfrmNabidky> g_window;

} // namespace

TfrmNabidky* offerListWindow()
{
    return g_window.window();
}

void setOfferListPlacement(WindowPlacement* placement)
{
    g_window.setPlacement(placement);
}

void UpdateOfferListButtons()
{
    g_window.updateButtons();
}

int OpenOfferList(ListWindowMode mode, bool closeAfter)
{
    OfferList& list = offerList();
    TfrmNabidky& window = g_window.ensure();
    // The filter dialog lives while the list is open: its settings survive between
    // filter calls and are gone with the next opening.
    auto filterDialog = std::make_unique<TfrmNabFiltr>(&window);
    window.setFilterDialog(filterDialog.get());
    const std::optional<int> opened = openListWindow(
        window, QStringLiteral("Načítám seznam Nabídek\rprosím čekejte..."),
        [&window, &list] {
            window.applyLayout(); // the profile of the firm now open
            list.open();
        },
        [&window, mode] { window.prepare(mode); }, [&window] { window.setFilterDialog(nullptr); });
    if (!opened)
        return QDialog::Rejected;
    const int result = *opened;

    list.remember();
    firmProfile().legendShown = window.legendShown();
    if (closeAfter)
        list.close();
    window.setFilterDialog(nullptr);
    return result;
}
