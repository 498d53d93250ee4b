#pragma once

#include "pricelist/Sheets.h"

#include <QtGlobal>
#include <functional>

class Dataset;
class QWidget;

// The sheet and group dialogs as the rest of the program opens them. The price-list
// window, the repricing and bulk-edit dialogs and the import definitions all use
// these; the rules behind them are in pricelist/Sheets.h.

// Opens the sheet list "Seznam listů" on the active sheet. mode 1 chooses; mode 2
// starts by adding a sheet. `manage` shows deleting, refreshing and reordering.
// Returns the dialog's result (1 = OK); the chosen sheet is then the current row
// of db().adqSklady (ID, Nazev).
int ChooseSheet(int mode, bool manage);
// Opens the group chooser on the groups of a sheet, read into db().agendaFree1.
// Returns the dialog's result (1 = OK); the caller reads ID and Nazev of the current
// row of db().agendaFree1 and closes it.
int ChooseGroup(qint64 sheetId);
// Adds a sheet or renames the current row of db().adqSklady through the sheet card.
// 0 when saved.
int EditSheetCard(CardMode mode);
// Adds, edits or copies a group through the group card (see RunGroupCard).
int EditGroupCard(CardMode mode, GroupCardOrigin origin, qint64 sheetId, Dataset& dataset);

// ---- shared by the dialogs of this folder
// The window a dialog opened by these routines belongs to.
QWidget* sheetDialogParent();
