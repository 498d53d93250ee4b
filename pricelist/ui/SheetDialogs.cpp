/*
 * Opens the sheet and group dialogs modally through the Ui port and connects them to the routines
 * of pricelist/Sheets.h. The two choosers first fill a shared dataset, then return the dialog's
 * result, so the choice is a current row and not a return value. The two card routines pass a
 * lambda that shows the card and hands back the typed texts.
 */
#include "pricelist/ui/SheetDialogs.h"

#include "pricelist/PriceListNavigation.h"
#include "pricelist/Sheets.h"
#include "pricelist/ui/TfrmKartaSkladu.h"
#include "pricelist/ui/TfrmKartaSkupiny.h"
#include "pricelist/ui/TfrmSklSkupiny.h"
#include "pricelist/ui/TfrmSklady.h"
#include "store/Columns.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/Ui.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

int ChooseSheet(int mode, bool manage)
{
    PriceListNavigation& nav = priceListNavigation();
    nav.OpenSheetList();
    // The list must be open before the search.
    db().adqSklady.locate(Col::ID, nav.activeSheetId());
    TfrmSklady dialog(mode, manage, sheetDialogParent());
    return ui().exec(dialog);
}

int ChooseGroup(qint64 sheetId)
{
    // The sheet ID is a number, so it can be joined into the SQL text without quoting.
    db().openFree(db().agendaFree1, db().agenda,
                  QStringLiteral("SELECT * FROM Skupiny WHERE Sklad = ") +
                      QString::number(sheetId));
    TfrmSklSkupiny dialog(sheetId, sheetDialogParent());
    return ui().exec(dialog);
}

int EditSheetCard(CardMode mode)
{
    return RunSheetCard(mode, [](SheetCardValues& values) {
        TfrmKartaSkladu card(sheetDialogParent());
        card.setValues(values);
        // On Storno the values stay as they came in.
        if (ui().exec(card) != QDialog::Accepted)
            return false;
        values.nazev = card.nazev();
        return true;
    });
}

int EditGroupCard(CardMode mode, GroupCardOrigin origin, qint64 sheetId, Dataset& dataset)
{
    return RunGroupCard(mode, origin, sheetId, dataset, [](GroupCardValues& values) {
        TfrmKartaSkupiny card(sheetDialogParent());
        card.setValues(values);
        if (ui().exec(card) != QDialog::Accepted)
            return false;
        values.nazev = card.nazev();
        values.kod = card.kod();
        return true;
    });
}

QWidget* sheetDialogParent()
{
    // A dialog opened from another modal dialog must belong to it, not to the window behind. The
    // result is null when neither window exists.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}
