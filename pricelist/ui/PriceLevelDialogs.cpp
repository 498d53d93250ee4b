/*
 * Shows the price level and price group windows and moves values between them and their callers.
 * The choosers open a shared list, position it, run the window and close the list only on request,
 * so the caller can read the chosen row. The card functions write back to their reference
 * arguments only after OK.
 */
#include "pricelist/ui/PriceLevelDialogs.h"

#include "pricelist/ItemCard.h"

#include "pricelist/PriceGroups.h"
#include "pricelist/ui/TfrmCenHlad.h"
#include "pricelist/ui/TfrmCenHladDetail.h"
#include "pricelist/ui/TfrmCenSkup.h"
#include "pricelist/ui/TfrmCenSkupDetail.h"
#include "pricelist/ui/TfrmCenaCenHlad.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/Ui.h"
#include "store/ui/PurchasePriceAction.h"
#include "store/ui/TfrmNapoveda.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

namespace {
QWidget* dialogParent()
{
    return QApplication::activeWindow();
}
} // namespace

int ChoosePriceLevel(int mode, const QString& code, bool closeAfter, bool manage)
{
    OpenPriceLevelList();
    // With an empty code the list stays on the row where opening left it.
    if (!code.isEmpty())
        db().adqCenHlad.locate(Col::Zkratka, code);
    int result = QDialog::Rejected;
    {
        // The window is destroyed at the end of this scope, before the list may be closed.
        TfrmCenHlad window(mode, manage, dialogParent());
        result = ui().exec(window);
    }
    if (closeAfter)
        db().adqCenHlad.close();
    return result;
}

int EditPriceLevel(CardMode mode)
{
    return EditPriceLevel(mode, &showPriceLevelCard);
}

int ChoosePriceGroup(int mode, qint64 groupId, bool closeAfter)
{
    OpenPriceGroupList();
    // Group ID 0 means no preselection, so no row is searched for.
    if (groupId != 0)
        db().adqCenSkup.locate(Col::ID, groupId);
    int result = QDialog::Rejected;
    {
        TfrmCenSkup window(mode, dialogParent());
        result = ui().exec(window);
    }
    if (closeAfter)
        db().adqCenSkup.close();
    return result;
}

int EditPriceGroup(CardMode mode)
{
    // The callback reduces the modal result to a bool: true only for OK.
    return EditPriceGroup(mode, [](PriceGroupCard& card, bool canSave) {
        TfrmCenSkupDetail window(card, canSave, dialogParent());
        return ui().exec(window) == QDialog::Accepted;
    });
}

bool showPriceLevelCard(PriceLevelValues& values, bool canSave)
{
    TfrmCenHladDetail card(dialogParent());
    card.setValues(values);
    card.setCanSave(canSave);
    if (ui().exec(card) != QDialog::Accepted)
        return false;
    values = card.values();
    return true;
}

bool showGroupLevelCard(PriceLevelValues& values, bool& prevzato)
{
    TfrmCenHladDetail card(dialogParent());
    card.setValues(values);
    card.setGroupRow(prevzato);
    if (ui().exec(card) != QDialog::Accepted)
        return false;
    values = card.values();
    // The take-over flag travels separately from the level values and, like them, changes only
    // after OK.
    prevzato = card.prevzato();
    return true;
}

int EditFixedLevelPrice(FixedLevelPriceEntry& entry)
{
    TfrmCenaCenHlad dialog(entry, dialogParent());
    const int result = ui().exec(dialog);
    if (result == QDialog::Accepted)
        dialog.takeInto(entry);
    return result;
}

int EditFixedLevelPrice(ItemCard& card, int row)
{
    // The row's level is copied field by field into an entry, so the dialog works apart from the
    // card and a cancel leaves the card untouched.
    const PriceLevel level = card.level(row);
    FixedLevelPriceEntry entry;
    entry.level.zkratka = level.zkratka;
    entry.level.hodnota = level.hodnota;
    entry.level.typHodnoty = level.typHodnoty;
    entry.level.vychCena = level.vychCena;
    entry.level.zaok = level.zaok;
    entry.level.sdph = level.sdph;
    entry.level.prepocitat = level.prepocitat;
    entry.rate = card.rate();
    const PricePair prices = card.levelPrice(row);
    entry.priceWithVat = prices.gross;
    entry.priceWithoutVat = prices.net;
    const int result = EditFixedLevelPrice(entry);
    // Only one price goes back, picked by entered(): with sdph set and a pair of 121 with VAT and
    // 100 without, the card receives 121; with sdph clear it receives 100.
    if (result == QDialog::Accepted)
        card.setFixedLevelPrice(row, entry.entered(), entry.level.sdph);
    return result;
}
