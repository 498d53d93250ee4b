#pragma once

#include "store/GridLayout.h"

#include <QString>

// The current user's values of the open firm (firm profile values and the long
// values of UzivMemo), held for the whole run. The numbers are the IDHodnoty of
// the stored rows; each field starts at its default.
struct FirmProfile {
    // Read by the settings load, written by the settings dialog.
    bool offerPrintOnCreate = true;  // 1: offer print offered after a new offer
    QString defaultTemplate;         // 2: template code for every new offer; empty for none
    bool askOnLeave = true;          // 21: ask before leaving an unsaved offer
    bool hidePurchasePrices = false; // 22: purchase prices and profit hidden by default

    // Read when a firm opens, written at the program's end.
    bool legendShown = true;                            // 5
    int activeSheetId = 1;                              // 6
    bool groupsShown = true;                            // 7
    int addressId = 1;                                  // 8
    QString addressSortField = QStringLiteral("NAZEV"); // 9, upper case
    int offerId = 1;                                    // 10
    QString offerSortField = QStringLiteral("DOKLAD");  // 11, upper case
    QString groupSortField = QStringLiteral("NAZEV");   // 12, upper case
    QString itemSortField = QStringLiteral("POPIS");    // 13, upper case
    int groupsPanelWidth = 161;                         // 14, pixels
    int importId = 1;                                   // 15
    QString backupFolder;                               // 23: the user's own folder
    bool backupToStandardFolder = true;                 // 24
    bool backupSharedData = false;                      // 25
    QString lastDocumentFolder;                         // 28
    int noteId = 1;                                     // 29: the note selected on the desktop
    QString value38;                                    // 38: kept as read
    bool sumMarkedItems = false;                        // 39: "součet ozn."

    // Long values: the remembered positions of the price list (memos 6 and 7, in
    // the form the price list writes) and the five grid layouts (memos 1 to 5).
    QString sheetPositions;
    QString groupPositions;
    GridLayout offerList{GridLayout::Grid::OfferList};
    GridLayout addressList{GridLayout::Grid::AddressList};
    GridLayout offerItems{GridLayout::Grid::OfferItems};
    GridLayout priceGroups{GridLayout::Grid::PriceGroups};
    GridLayout priceItems{GridLayout::Grid::PriceItems};
};

// The process-wide profile of the open firm.
FirmProfile& firmProfile();

// When a firm opens: builds the five grids by the layout rule and reads values 5
// to 15, 23 to 25, 28, 29, 38, 39 and memos 6 and 7 into firmProfile(); a missing
// or malformed value gets its default. A sort field that names no column of its
// grid is cleared.
void LoadFirmProfile();
// At the program's end: writes values 5 to 15, 23 to 25, 28, 29, 38, 39, the five
// grid layouts and memos 6 and 7 from firmProfile().
void SaveProfile();
// Values 1, 2, 21 and 22 (the settings dialog's profile switches).
void LoadSettingsProfileValues();
void SaveSettingsProfileValues();
