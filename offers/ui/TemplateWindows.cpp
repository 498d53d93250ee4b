/*
 * Opens the template list and the template card as modal windows over the active window, handing
 * the shared template query or one set of field values between the window and the caller.
 */
#include "offers/ui/TemplateWindows.h"

#include "offers/Templates.h"
#include "offers/ui/TfrmSablony.h"
#include "offers/ui/TfrmSablonyDetail.h"
#include "store/DataModule.h"
#include "store/Ui.h"

#include <QApplication>

int OpenTemplateList(int mode, bool closeAfter, bool show)
{
    OpenTemplateQuery();
    int result = 0;
    if (show) {
        TfrmSablony window(mode, QApplication::activeWindow());
        result = ui().exec(window);
    }
    if (closeAfter)
        db().adqNabSablony.close();
    return result;
}

int EditTemplateCard(CardMode mode)
{
    // A cancelled card returns false and leaves the values as they were; the inputs are copied
    // back after OK.
    return EditTemplate(mode, [](TemplateValues& values, bool canSave) {
        TfrmSablonyDetail card(QApplication::activeWindow());
        card.setValues(values);
        card.setCanSave(canSave);
        if (ui().exec(card) != QDialog::Accepted)
            return false;
        values = card.values();
        return true;
    });
}
