#include "addressbook/ui/AddressCardWindow.h"

#include "addressbook/AddressCard.h"
#include "addressbook/ui/TfrmAdrKart.h"
#include "store/DataModule.h"
#include "store/Ui.h"

#include <QApplication>
#include <QDialog>

int EditAddressCard(bool adding, bool copy, bool viewOnly)
{
    Dataset& list = db().adqAdresar;
    list.clearMarks();
    qint64 id = -1;
    if (!adding) {
        if (!list.isOpen() || list.eof())
            return -1;
        id = list.integer(QStringLiteral("ID"));
    }
    return EditAddressCardOf(id, adding, copy, viewOnly);
}

int EditAddressCardOf(qint64 id, bool adding, bool copy, bool viewOnly)
{
    AddressCard card;
    const AddressCard::Mode mode = adding     ? AddressCard::Mode::New
                                   : copy     ? AddressCard::Mode::Copy
                                   : viewOnly ? AddressCard::Mode::View
                                              : AddressCard::Mode::Edit;
    if (card.open(mode, id) != 0)
        return -1;
    TfrmAdrKart window(card, QApplication::activeWindow());
    if (ui().exec(window) != QDialog::Accepted) {
        card.cancel();
        return 0;
    }
    return card.save() == 0 ? 0 : -1;
}
