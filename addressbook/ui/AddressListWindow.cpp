#include "addressbook/ui/AddressListWindow.h"

#include "addressbook/ui/AddressCardWindow.h"

#include "addressbook/AddressList.h"
#include "addressbook/ui/TfrmAdresar.h"
#include "store/DataAccess.h"
#include "store/DbError.h"
#include "store/Ui.h"

#include <QApplication>
#include <QPointer>

const char* const kAddressListHelpTopic = "pgSezAdr.htm";
const char* const kAddressGoneMessage =
    "Detail nelze zobrazit - adresa již byla smazána z adresáře.";

namespace {

QPointer<TfrmAdresar> g_window;
WindowPlacement* g_placement = nullptr;

QWidget* mainWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmMain"))
            return top;
    return nullptr;
}

// The window's result as the callers read it: 1 confirmed, 2 closed.
constexpr int kConfirmed = 1;
constexpr int kClosed = 2;

} // namespace

TfrmAdresar* addressListWindow()
{
    return g_window.data();
}

void setAddressListPlacement(WindowPlacement* placement)
{
    g_placement = placement;
    if (g_window)
        g_window->setPlacement(placement);
}

void UpdateAddressListButtons()
{
    if (g_window)
        g_window->updateButtons();
}

int OpenAddressList(int mode, bool closeAfter, int addressId)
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
        const int result = EditAddressCardOf(addressId, CardMode::View);
        if (closeAfter)
            list.close();
        return result;
    }

    if (!g_window) {
        g_window = new TfrmAdresar(mainWindow());
        g_window->setPlacement(g_placement);
    }
    TfrmAdresar* window = g_window.data();
    ui().showWorking(true, QStringLiteral("Načítám seznam Adresáře\rprosím čekejte..."));
    try {
        window->applyLayout(); // the profile of the firm now open
        list.open();
    } catch (const DbError& e) {
        ui().showWorking(false);
        reportEngineError(e);
        return kClosed;
    }
    window->prepare(mode == int(AddressListMode::Select) ? TfrmAdresar::Select
                                                         : TfrmAdresar::Browse);
    ui().showWorking(false);

    const int result = ui().exec(*window) == QDialog::Accepted ? kConfirmed : kClosed;

    list.remember();
    if (closeAfter)
        list.close();
    return result;
}
