#include "addressbook/ui/PostalCodeWindows.h"

#include "addressbook/PostalCodes.h"
#include "addressbook/ui/TfrmPsc.h"
#include "addressbook/ui/TfrmPscDetail.h"
#include "store/DataModule.h"
#include "store/Ui.h"

#include <QApplication>

namespace {
QWidget* dialogParent()
{
    return QApplication::activeWindow();
}
} // namespace

int ChoosePostalCode(int mode, bool closeAfter)
{
    int result = QDialog::Rejected;
    {
        ui().showWorking(true, QStringLiteral("Načítám seznam PSČ\rprosím čekejte..."), false);
        OpenPostalCodeList();
        TfrmPsc window(mode, dialogParent());
        ui().showWorking(false);
        result = ui().exec(window);
    }
    RememberPostalCodeListState();
    if (closeAfter)
        DataModule::closeFree(db().globalFree1);
    return result;
}

int EditPostalCode(bool adding)
{
    return EditPostalCode(adding, [](PostalCodeValues& values, bool canSave) {
        TfrmPscDetail card(dialogParent());
        card.setValues(values);
        card.setCanSave(canSave);
        if (ui().exec(card) != QDialog::Accepted)
            return false;
        values = card.values();
        return true;
    });
}
