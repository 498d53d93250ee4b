/*
 * Runs the address card as a modal window: one function takes the record id from the address list,
 * the other opens the card data, shows the window and then saves or cancels.
 */
#include "addressbook/ui/AddressCardWindow.h"

#include "addressbook/AddressCard.h"
#include "addressbook/ui/TfrmAdrKart.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/Ui.h"

#include <QApplication>
#include <QDialog>

int EditAddressCard(CardMode mode)
{
    Dataset& list = db().adqAdresar;
    list.clearMarks();
    // New needs no current row, so it goes on with -1 even when the list is closed.
    qint64 id = -1;
    if (mode != CardMode::New) {
        if (!list.isOpen() || list.eof())
            return -1;
        id = list.integer(Col::ID);
    }
    return EditAddressCardOf(id, mode);
}

int EditAddressCardOf(qint64 id, CardMode mode)
{
    AddressCard card;
    if (card.open(mode, id) != 0)
        return -1;
    TfrmAdrKart window(card, QApplication::activeWindow());
    if (ui().exec(window) != QDialog::Accepted) {
        card.cancel();
        return 0;
    }
    return card.save() == 0 ? 0 : -1;
}
