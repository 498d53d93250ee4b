/*
 * Keeps one long-lived address list window and opens it modally, or shows a single address
 * read-only without it. Both ways load their rows through the shared address list object. The
 * window comes into being with the first list opening; the placement and button functions pass
 * straight to its holder.
 */
#include "addressbook/ui/AddressListWindow.h"

#include "addressbook/ui/AddressCardWindow.h"

#include "addressbook/AddressList.h"
#include "addressbook/ui/TfrmAdresar.h"
#include "store/DataAccess.h"
#include "store/DbError.h"
#include "store/Ui.h"

#include "store/ui/ListWindowOpening.h"

const char* const kAddressListHelpTopic = "pgSezAdr.htm";
const char* const kAddressGoneMessage =
    "Detail nelze zobrazit - adresa již byla smazána z adresáře.";

namespace {

ListWindowHolder<TfrmAdresar> g_window;

// The window's result as the callers read it: 1 confirmed, 2 closed.
constexpr int kConfirmed = 1;
constexpr int kClosed = 2;

} // namespace

TfrmAdresar* addressListWindow()
{
    return g_window.window();
}

void setAddressListPlacement(WindowPlacement* placement)
{
    g_window.setPlacement(placement);
}

void UpdateAddressListButtons()
{
    g_window.updateButtons();
}

int OpenAddressList(ListWindowMode mode, bool closeAfter, int addressId)
{
    AddressList& list = addressList();
    if (addressId > 0) {
        bool found = false;
        try {
            found = list.openById(addressId);
        } catch (const DbError& e) {
            reportEngineError(e);
            return -1;
        }
        if (!found) {
            ui().warning(QString::fromUtf8(kAddressGoneMessage));
            if (closeAfter)
                list.close();
            return -1;
        }
        // The card's own codes go back here, 0 or -1, not the 1 and 2 of the list window.
        const int result = EditAddressCardOf(addressId, CardMode::View);
        if (closeAfter)
            list.close();
        return result;
    }

    TfrmAdresar& window = g_window.ensure();
    // The window outlives one use, so its layout and mode are set again for each opening.
    const std::optional<int> opened = openListWindow(
        window, QStringLiteral("Načítám seznam Adresáře\rprosím čekejte..."),
        [&window, &list] {
            window.applyLayout(); // the profile of the firm now open
            list.open();
        },
        [&window, mode] { window.prepare(mode); });
    // Without a dialog result the caller gets 2, the same as for a closed window.
    if (!opened)
        return kClosed;
    const int result = *opened == QDialog::Accepted ? kConfirmed : kClosed;

    // Runs while the list is still open, ahead of the optional close.
    list.remember();
    if (closeAfter)
        list.close();
    return result;
}
