#pragma once

#include "pricelist/BulkRun.h"
#include "pricelist/ItemMoves.h"
#include "pricelist/PriceGroups.h"

// The bulk operations as the main window and the price-list window open them.

// The repricing wizard. WholeList from the main window (with the filter page);
// MarkedGroups and MarkedItems from the price-list window on its marks. 0 when
// the run finished, -1 when the wizard was closed without a run.
int OpenRepricingWizard(BulkRunMode mode);
// The bulk text wizard; the same modes and results.
int OpenBulkTextWizard(BulkRunMode mode);
// The move dialog on the price-list window's marks: items (ItemsToGroup into a
// group of `sheetId`, ItemsToSheet) or groups (GroupsToSheet). The dialog's result.
int OpenMoveDialog(MoveKind kind, qint64 sheetId);

// Where the runs show the information window; the main program sets it. Without
// it the lines go to an information message.
void setBulkInformationWindow(InformationWindowFn show);
